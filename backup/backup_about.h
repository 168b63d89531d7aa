// The backup assistant's two information windows: "About" (picture, name, environment line,
// notice) and "System Info" (the releases of the zip libraries, the kit and the runtime).
#pragma once

#include <string>

namespace tdp {

enum AboutBackupControls {
    kAbClose = 1,
    kAbPicture = 2,
    kAbName = 3,
    kAbEnvironment = 4,
    kAbNotice1 = 5,
    kAbNotice2 = 6,
    kAbNotice3 = 7,
    kAbPanel = 13,
    kAbLine = 14,
    kAbPanelText1 = 15,
    kAbPanelText2 = 16,
    kAbSystemInfo = 19,
};

enum SystemInfoControls {
    kSiBox = 1,
    kSiLine1 = 2,
    kSiLine2 = 3,
    kSiZipLabel = 4,
    kSiZipVersion = 5,
    kSiUnzipLabel = 6,
    kSiUnzipVersion = 7,
    kSiKitLabel = 8,
    kSiRuntimeLabel = 9,
    kSiRuntimeVersion = 10,
    kSiKitRelease = 11,
    kSiOk = 12,
};

// The runtime library's version as the window shows it: at most four characters.
std::string RuntimeVersionText();

// Each opens its window on the caller's thread and returns when it is closed.
void AboutBackup();
void SystemInfo();

} // namespace tdp
