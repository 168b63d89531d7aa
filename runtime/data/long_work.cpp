// A long file operation's progress, its stop request and its carrier.
#include "runtime/data/long_work.h"

#include <algorithm>

namespace rt {

int LongWork::Percent() const {
    std::lock_guard lock(mutex_);
    const int measured = measure_ ? measure_() : 0;
    // A measure that lapses (the journal gone at the commit) must not take the bar back.
    shown_ = std::clamp(std::max({shown_, percent_, measured}), 0, 100);
    return shown_;
}

std::string LongWork::Step() const {
    std::lock_guard lock(mutex_);
    return step_;
}

void LongWork::Report(const std::string& step, int percent) {
    {
        std::lock_guard lock(mutex_);
        step_ = step;
        percent_ = percent;
    }
    if (onReport)
        onReport(step, percent);
}

void LongWork::Measure(std::function<int()> measure) {
    std::lock_guard lock(mutex_);
    measure_ = std::move(measure);
}

} // namespace rt
