// The report progress window: its timer, Cancel and the two cancel questions.
#include "reports/progress_window.h"

#include "runtime/base/message.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Drives a ProgressRun from a timer while a small window shows its progress and offers Cancel.
// Each tick does one slice of work and refreshes the bar; Cancel, or closing the window, leads to
// the two questions, whose answers go back to the run. The closing flag tells a close the code
// posted itself from one the user asked for.
enum Controls { kBar = 1, kUserLine = 2, kPercentLine = 3, kCancel = 4 };

} // namespace

void RunProgressWindow(const ProgressTexts& texts, ProgressRun& run) {
    rt::Window w(texts.title, 162, 64);
    w.Dialog().Centered();
    w.Progress(kBar, {8, 8, 146, 10});
    w.String(kUserLine, texts.userLine, {8, 22, 146, 10});
    w.String(kPercentLine, texts.percentLine, {8, 33, 146, 10});
    w.Button(kCancel, "Cancel", {58, 45, 45, 14}).Default();
    w.Open();
    int shown = 0;
    bool closing = false;
    auto cancel = [&] {
        // No tick may work on while a question is open; the timer starts again below if the run
        // goes on.
        w.SetTimer(0);
        const int sure = rt::Message(texts.sureText, texts.sureTitle, rt::Icon::Question,
                                     rt::ButtonYes | rt::ButtonNo, rt::ButtonNo);
        // No to the first question calls nothing on the run. Ignore at the second likewise leaves
        // it going: Done stays false and the timer restarts.
        if (sure == rt::ButtonYes && run.ConfirmCancel()) {
            const int partial = rt::Message(texts.partialText, texts.partialTitle,
                                            rt::Icon::Question,
                                            rt::ButtonYes | rt::ButtonNo | rt::ButtonIgnore,
                                            rt::ButtonNo);
            if (partial == rt::ButtonYes)
                run.PreviewPartial();
            else if (partial == rt::ButtonNo)
                run.StopCancelled();
        }
        if (run.Done()) {
            closing = true;
            w.Post(rt::Event::CloseWindow);
        } else {
            w.SetTimer(1);
        }
    };
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            // Ticks follow each other at once while no other event waits.
            w.SetTimer(1);
            break;
        case rt::Event::Timer:
            if (run.Tick()) {
                w.SetTimer(0);
                // Set before the close is posted, so that the CloseWindow case lets it through
                // instead of asking.
                closing = true;
                w.Post(rt::Event::CloseWindow);
            }
            // Redrawn only when the percent moved.
            if (run.Percent() != shown) {
                shown = run.Percent();
                w.SetProgress(kBar, shown);
                w.SetText(kPercentLine, run.PercentLine());
            }
            break;
        case rt::Event::Accepted:
            if (ev->control == kCancel && !closing)
                cancel();
            break;
        case rt::Event::CloseWindow:
            if (!closing) {
                // Holds the window open while the user is asked. If the run ends there, cancel
                // posts a second close, which then passes.
                w.KeepOpen();
                cancel();
            }
            break;
        default:
            break;
        }
    }
}

} // namespace tdp
