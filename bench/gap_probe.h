// The longest gap between two events the program handled while a path ran: what a user
// meets as a frozen window. Measured on the main fiber with the event loop live.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace bench {

// The longest time the event loop went without running: a timer on the main fiber that
// should fire every millisecond notes the largest interval between two of its firings.
class GapProbe {
public:
    GapProbe() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 ns = clock_.nsecsElapsed();
            if (last_ >= 0)
                longest_ = std::max(longest_, ns - last_);
            else
                first_ = ns;
            last_ = ns;
        });
    }
    void Start() {
        longest_ = 0;
        last_ = -1;
        clock_.start();
        timer_.start(1);
    }
    double StopMs() {
        timer_.stop();
        return longest_ / 1e6;
    }
    // The same, counting also the stretch from Start to the first firing and
    // from the last firing to now: a path that holds the loop as it starts or
    // ends is frozen all the same.
    double StopWithEndsMs() {
        timer_.stop();
        const qint64 now = clock_.nsecsElapsed();
        const qint64 ends = last_ < 0 ? now : std::max(first_, now - last_);
        return std::max(longest_, ends) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 first_ = 0; // when the first firing came
    qint64 longest_ = 0;
};

} // namespace bench
