// Internal to entry: its own sources (and their tests) include it, no other library.
// The "Reading CD" progress window of a disc read. It only shows: the read takes no
// events while it runs, so its Cancel button does nothing.
#pragma once

#include <memory>
#include <string>

namespace rt {
class Window;
}

namespace tdp {

class ReadingCdWindow {
public:
    ReadingCdWindow();
    ~ReadingCdWindow();
    ReadingCdWindow(const ReadingCdWindow&) = delete;
    ReadingCdWindow& operator=(const ReadingCdWindow&) = delete;

    void SetLine(const std::string& text); // the lower text line
    void Step();                           // one step of 25 on the bar, at most 100%
    int Percent() const { return percent_; }

private:
    std::unique_ptr<rt::Window> w_;
    int steps_ = 0;
    int percent_ = 0;
};

} // namespace tdp
