// Internal to runtime/zip: its own sources (and their tests) include it, no other library.
// A blocking step of a run (opening a large archive, flushing the disk) carried out on a
// system thread while the calling thread keeps asking the progress receiver's Abort(), which
// is where the receiver lets its windows live. The step itself never touches the receiver.
#pragma once

#include "runtime/zip/kit.h"

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace rt::zipkit {

// A receiver for a step that runs beside the caller: it keeps what the step reports, for the
// caller to pass on to the real receiver from its own thread, and answers Abort() with what
// the real receiver last answered there.
class Relay : public ZipProgress {
public:
    void Item(const std::string& name) override;
    void Percent(int percent) override;
    bool Abort() override { return stop_.load(std::memory_order_relaxed); }
    // On the caller's thread: passes on what came since the last time (every item started,
    // the latest percentage) and asks `to` whether to stop; true once it has asked.
    bool Forward(ZipProgress* to);

private:
    std::mutex mutex_;
    std::vector<std::string> items_, passing_;
    std::atomic<int> percent_{-1};
    int lastPercent_ = -1;
    std::atomic<bool> stop_{false};
};

// Runs `step` to its end and returns once it has ended; beside the caller when there is a
// receiver, else right here. True when the receiver asked to stop meanwhile (the step has run
// all the same: the caller acts on the answer). A step that reports to `relay` has it passed
// on as it goes, and sees a stop there.
bool Beside(ZipProgress* progress, const std::function<void()>& step, Relay* relay = nullptr);

// A step started on a system thread at once, for the caller to go on with other work and wait
// for it later. It has always ended once the object is gone.
class Ahead {
public:
    explicit Ahead(std::function<void()> step);
    ~Ahead();
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
    // Waits for the step, asking the receiver as Beside does: true when it asked to stop.
    bool Wait(ZipProgress* progress, Relay* relay = nullptr);

private:
    std::future<void> done_;
};

} // namespace rt::zipkit
