// Blocking steps of a run carried out beside the calling thread.
#include "runtime/zip/beside.h"

#include <chrono>
#include <future>

namespace rt::zipkit {

bool Beside(ZipProgress* progress, const std::function<void()>& step) {
    if (!progress) {
        step();
        return false;
    }
    std::future<void> done = std::async(std::launch::async, step);
    bool stop = false;
    // A short wait at a time: the receiver decides how often the windows get their turn.
    while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        stop = progress->Abort() || stop;
    done.get();
    return stop;
}

} // namespace rt::zipkit
