// A blocking step of a run (opening a large archive, flushing the disk) carried out on a
// system thread while the calling thread keeps asking the progress receiver's Abort(), which
// is where the receiver lets its windows live. The step itself never touches the receiver.
#pragma once

#include "runtime/zip/kit.h"

#include <functional>
#include <future>

namespace rt::zipkit {

// Runs `step` to its end and returns once it has ended; beside the caller when there is a
// receiver, else right here. True when the receiver asked to stop meanwhile (the step has run
// all the same: the caller acts on the answer).
bool Beside(ZipProgress* progress, const std::function<void()>& step);

// A step started on a system thread at once, for the caller to go on with other work and wait
// for it later. It has always ended once the object is gone.
class Ahead {
public:
    explicit Ahead(std::function<void()> step);
    ~Ahead();
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
    // Waits for the step, asking the receiver as Beside does: true when it asked to stop.
    bool Wait(ZipProgress* progress);

private:
    std::future<void> done_;
};

} // namespace rt::zipkit
