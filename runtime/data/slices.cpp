// The pause between slices of the data layer's long reads; see slices.h.
#include "runtime/data/slices.h"

#include <utility>

namespace rt {

namespace {

std::function<void()>& Installed() {
    static std::function<void()> pause;
    return pause;
}

} // namespace

SlicePause::SlicePause(std::function<void()> pause) : previous_(std::move(Installed())) {
    Installed() = std::move(pause);
}

SlicePause::~SlicePause() {
    Installed() = std::move(previous_);
}

SliceClock::SliceClock() : start_(std::chrono::steady_clock::now()) {}

bool SliceClock::Active() {
    return static_cast<bool>(Installed());
}

bool SliceClock::Due() const {
    return Active() && std::chrono::steady_clock::now() - start_ >= kSliceTime;
}

void SliceClock::Pause() {
    // A copy: the pause may run code that installs or removes one.
    if (auto pause = Installed())
        pause();
    start_ = std::chrono::steady_clock::now();
}

} // namespace rt
