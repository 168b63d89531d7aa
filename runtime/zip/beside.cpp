// Blocking steps of a run carried out beside the calling thread.
#include "runtime/zip/beside.h"

#include <chrono>

namespace rt::zipkit {

Ahead::Ahead(std::function<void()> step) : done_(std::async(std::launch::async, std::move(step))) {}

Ahead::~Ahead() {
    if (done_.valid())
        done_.wait();
}

void Relay::Item(const std::string& name) {
    std::lock_guard lock(mutex_);
    items_.push_back(name);
}

void Relay::Percent(int percent) {
    percent_.store(percent, std::memory_order_relaxed);
}

bool Relay::Forward(ZipProgress* to) {
    passing_.clear();
    {
        std::lock_guard lock(mutex_);
        passing_.swap(items_);
    }
    for (const std::string& item : passing_)
        to->Item(item);
    const int percent = percent_.load(std::memory_order_relaxed);
    if (percent != lastPercent_ && percent >= 0)
        to->Percent(lastPercent_ = percent);
    if (to->Abort())
        stop_.store(true, std::memory_order_relaxed);
    return stop_.load(std::memory_order_relaxed);
}

bool Ahead::Wait(ZipProgress* progress, Relay* relay) {
    if (!done_.valid())
        return false;
    bool stop = false;
    // A short wait at a time: the receiver decides how often the windows get their turn.
    while (done_.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        if (progress)
            stop = (relay ? relay->Forward(progress) : progress->Abort()) || stop;
    done_.get();
    if (progress && relay)
        stop = relay->Forward(progress) || stop; // what came at the very end
    return stop;
}

bool Beside(ZipProgress* progress, const std::function<void()>& step, Relay* relay) {
    if (!progress) {
        step();
        return false;
    }
    return Ahead(step).Wait(progress, relay);
}

} // namespace rt::zipkit
