// The report progress window: ticks a run while it stays open; Cancel asks first.
//
// The report frame and the CD flap and binder pages share it: each gives its
// own run (how a tick reads, what the percent line says, what Cancel stops)
// and the texts its window shows.
#pragma once

#include <string>

namespace tdp {

// What the window drives.
class ProgressRun {
public:
    virtual ~ProgressRun() = default;
    // One slice of work; true once the run is done.
    virtual bool Tick() = 0;
    virtual bool Done() const = 0;
    // 0..100: the bar, and whether the percent line is redrawn.
    virtual int Percent() const = 0;
    virtual std::string PercentLine() const = 0;
    // The user confirmed Cancel: true when the partial-preview question is to
    // be asked; otherwise the run has stopped with nothing to show.
    virtual bool ConfirmCancel() = 0;
    // Answers to the partial-preview question (Ignore goes on).
    virtual void PreviewPartial() = 0;
    virtual void StopCancelled() = 0;
};

struct ProgressTexts {
    std::string title;
    std::string userLine;
    std::string percentLine; // before the first tick
    std::string sureTitle, sureText;
    std::string partialTitle, partialText;
};

// Opens the window and ticks `run` until it is done or the user stopped it.
// Cancel, Esc and the close box ask whether to cancel, then (when the run
// says so) whether to preview what was made so far.
void RunProgressWindow(const ProgressTexts& texts, ProgressRun& run);

} // namespace tdp
