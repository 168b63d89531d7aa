// Long reads of the data layer (sorting a large file for an unkeyed order, a pass over every
// record for a condition) stop every few milliseconds so that the program's windows stay
// live. The data layer knows nothing of windows: the program installs what a pause does
// (let the other threads and the screen run) for as long as such reads may happen.
#pragma once

#include <chrono>
#include <functional>

namespace rt {

// Installs `pause` as what a long read does between its slices, for this object's lifetime;
// the one installed before comes back afterwards. Without one, long reads run straight through.
class SlicePause {
public:
    explicit SlicePause(std::function<void()> pause);
    ~SlicePause();
    SlicePause(const SlicePause&) = delete;
    SlicePause& operator=(const SlicePause&) = delete;

private:
    std::function<void()> previous_;
};

// The time a slice of a long read may take before it pauses.
inline constexpr std::chrono::milliseconds kSliceTime{15};

// A long read's clock: Due() when the present slice has used its time and a pause is
// installed; Pause() runs the pause and starts the next slice.
class SliceClock {
public:
    SliceClock();
    bool Due() const;
    void Pause();
    // Whether a pause is installed at all.
    static bool Active();

private:
    std::chrono::steady_clock::time_point start_;
};

} // namespace rt
