// Blocking steps of a run carried out beside the calling thread.
#include "runtime/zip/beside.h"

#include <chrono>

namespace rt::zipkit {

Ahead::Ahead(std::function<void()> step) : done_(std::async(std::launch::async, std::move(step))) {}

Ahead::~Ahead() {
    if (done_.valid())
        done_.wait();
}

bool Ahead::Wait(ZipProgress* progress) {
    if (!done_.valid())
        return false;
    bool stop = false;
    // A short wait at a time: the receiver decides how often the windows get their turn.
    while (done_.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        stop = (progress && progress->Abort()) || stop;
    done_.get();
    return stop;
}

bool Beside(ZipProgress* progress, const std::function<void()>& step) {
    if (!progress) {
        step();
        return false;
    }
    return Ahead(step).Wait(progress);
}

} // namespace rt::zipkit
