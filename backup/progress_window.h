// The progress window of a backup, test or restore run: an overall bar, a
// bar for the current item in a group captioned with the item's name, and
// Cancel. It lives exactly as long as the run.
#pragma once

#include <memory>
#include <string>

namespace rt {
class Window;
}

namespace tdp {

class LSZipArchive;

enum ProgressControls {
    kProgressGroup = 1,
    kProgressOverall = 2,
    kProgressOverallText = 3,
    kProgressFileGroup = 4,
    kProgressFile = 5,
    kProgressFileText = 6,
    kProgressCancel = 7,
};

class ArchiveProgressWindow {
public:
    // Opens the window with the run's title and binds it to the archive
    // object (APPREF and the control numbers of the progress texts).
    ArchiveProgressWindow(LSZipArchive& archive, const std::string& title);
    ~ArchiveProgressWindow(); // closes it; nothing of it outlives the run
    ArchiveProgressWindow(const ArchiveProgressWindow&) = delete;
    ArchiveProgressWindow& operator=(const ArchiveProgressWindow&) = delete;
    rt::Window& Window() { return *w_; }

private:
    LSZipArchive& a_;
    std::unique_ptr<rt::Window> w_;
};

} // namespace tdp
