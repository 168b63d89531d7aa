// The Qt application of a benchmark that opens windows: offscreen unless a
// display platform is chosen, alive for the benchmark's whole run.
#pragma once

#include <QApplication>

namespace bench {

class OffscreenApp {
public:
    OffscreenApp() : app_(WithPlatformChosen(argc_), argv_) {}

private:
    // The platform must be chosen before the application is made.
    static int& WithPlatformChosen(int& argc) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    int argc_ = 1;
    char name_[9] = "tdpbench";
    char* argv_[2] = {name_, nullptr};
    QApplication app_;
};

} // namespace bench
