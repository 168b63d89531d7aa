// A long file operation in progress (a key rebuild, a pack): how far it has come, how to stop
// it, and who carries its heavy part out.
//
// The heavy part of such an operation touches nothing but the operation's own connection and
// this object: not the process-wide error state, not the windows. So the caller may carry it
// out on a thread of the system while its own fiber waits and its windows stay live; the
// operation sets the error state itself once the heavy part has ended, on the caller's side.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace rt {

using ProgressFn = std::function<void(const std::string& step, int percent)>;

class LongWork {
public:
    // Runs `heavy` and returns once it has ended; by default right here.
    std::function<void(const std::function<void()>& heavy)> carry;
    // Hears each report as it is made, on the thread that runs the heavy part.
    ProgressFn onReport;

    // How far the work is (0 to 100; never less than it said before) and the step it is on
    // ("" when it names none). Safe from any thread while the work runs.
    int Percent() const;
    std::string Step() const;
    // Asks the work to give up. The file stays as it was and the operation fails with 90
    // (SQLite's "interrupted"); a phase that cannot be broken off runs to its end first.
    void Stop() { stop_ = true; }
    bool Stopped() const { return stop_; }

    // The operation's side: a report, and a measure for a phase that reports nothing
    // itself (read off the disk when Percent() is asked; empty to drop it).
    void Report(const std::string& step, int percent);
    void Measure(std::function<int()> measure);

private:
    mutable std::mutex mutex_;
    std::string step_;
    int percent_ = 0;
    mutable int shown_ = 0;
    std::function<int()> measure_;
    std::atomic<bool> stop_{false};
};

} // namespace rt
