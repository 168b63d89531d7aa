// The "Reading CD" progress window of a disc read.
#include "entry/reading_cd_window.h"

#include "runtime/ui/window.h"

#include <algorithm>

namespace tdp {

namespace {

// Builds a small window with two text lines and a bar, open from construction to destruction,
// which the disc read updates through SetLine and Step.
enum { kUpper = 1, kLower = 2, kBar = 3, kCancel = 4 };

} // namespace

ReadingCdWindow::ReadingCdWindow() : w_(std::make_unique<rt::Window>("Reading CD", 160, 62)) {
    w_->Dialog().Centered();
    w_->String(kUpper, "", {6, 4, 148, 10});
    w_->String(kLower, "Serial Number", {6, 16, 148, 10});
    w_->Progress(kBar, {6, 28, 148, 10}).Range(0, 100);
    w_->Button(kCancel, "Cancel", {58, 42, 45, 14});
    w_->Open();
    w_->SetProgress(kBar, 0);
}

ReadingCdWindow::~ReadingCdWindow() = default;

void ReadingCdWindow::SetLine(const std::string& text) {
    w_->SetText(kLower, text);
}

void ReadingCdWindow::Step() {
    ++steps_;
    // Thirteen steps give 52; from the 25th on the bar stays at 100, and an unchanged value is not
    // drawn again.
    const int percent = std::min(100, steps_ * 100 / 25);
    if (percent != percent_) {
        percent_ = percent;
        w_->SetProgress(kBar, percent);
    }
}

} // namespace tdp
