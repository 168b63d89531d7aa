// What the report preview window shows, without the window: the current
// page, the thumbnail grid, the zoom mode, which of Next and Previous work,
// and the status texts. The window (report_preview.h) draws from it.
#pragma once

#include <string>
#include <vector>

namespace rt::print {

enum class ZoomMode { NoZoom, PageWidth, Z50, Z75, Z100, Z200, Z300 };

class PreviewState {
public:
    explicit PreviewState(int totalPages);

    int Total() const { return total_; }
    int Current() const { return current_; }
    int Across() const { return across_; }
    int Down() const { return down_; }
    ZoomMode Mode() const { return mode_; }
    int Thumbnails() const { return across_ * down_; }
    bool Zoomed() const { return mode_ != ZoomMode::NoZoom; }
    // One page: the page, across and down boxes and the View menu are off.
    bool Browsable() const { return total_ > 1; }
    bool NextEnabled() const { return next_; }
    bool PreviousEnabled() const { return previous_; }

    void Next();
    void Previous();
    // Values beyond the bounds are pulled back to them.
    void SetPage(int page);
    void SetAcross(int across); // back to the thumbnails
    void SetDown(int down);
    void SetGrid(int across, int down); // keeps the mode
    void SetMode(ZoomMode mode);
    // A click on thumbnail k (from 0) opens its page at page width.
    void ClickThumbnail(int k);
    // A click on the zoomed page goes back to the thumbnails.
    void ClickZoomed() { SetMode(ZoomMode::NoZoom); }

    // Status texts: "Page 8 of 8", "Pages 5-8 of 10"; "No Zoom", "Zoom (50%)".
    std::string PageText() const;
    std::string ZoomText() const;

    // The thumbnail cells in a window of `width` x `height` (the toolbar's
    // 18 already counted in), pages of height/width `aspect`. Every cell is
    // at least 1 x 1, however small the window.
    struct Cell {
        int x, y, w, h;
        int page; // 0: beyond the last page, hidden
    };
    std::vector<Cell> Grid(int width, int height, double aspect) const;
    // The zoom factor of the mode; Page Width fits `width` to the page.
    double Factor(int width, int naturalWidth) const;

private:
    void Refresh();

    int total_;
    int current_ = 1;
    int across_ = 1;
    int down_ = 1;
    ZoomMode mode_ = ZoomMode::NoZoom;
    bool next_ = true;
    bool previous_ = false;
};

} // namespace rt::print
