// What the preview window shows, without the window.
#include "runtime/print/preview_state.h"

#include <algorithm>

namespace rt::print {

// Tracks which pages a preview shows and turns that into button states, texts and cell positions.
// The setters and paging methods change the page, grid or mode and end in Refresh, which works out
// afresh whether Next and Previous are possible. A new setter must do the same, or the buttons go
// stale. The total is at least 1, which keeps the clamp in SetPage valid even for an empty report.
PreviewState::PreviewState(int totalPages) : total_(std::max(1, totalPages)) {
    Refresh();
}

void PreviewState::Refresh() {
    if (!Browsable()) {
        next_ = previous_ = false;
        return;
    }
    previous_ = current_ > 1;
    // In a zoomed view one page is on show, so Next and Previous step by one
    // page and work whenever there is a page that way.
    next_ = Zoomed() ? current_ < total_ : current_ + Thumbnails() <= total_;
}

// Thumbnails move by a whole grid, and only if that lands on an existing page. With 10 pages and 4
// cells the steps are 1, 5, 9, and there it stops.
void PreviewState::Next() {
    if (!Browsable())
        return;
    if (Zoomed()) {
        if (current_ < total_)
            ++current_;
    } else if (current_ + Thumbnails() <= total_) {
        current_ += Thumbnails();
    }
    Refresh();
}

// A step that would pass the start lands on page 1: from page 3 with 4 cells, -1 becomes 1.
void PreviewState::Previous() {
    if (!Browsable())
        return;
    if (Zoomed())
        current_ = std::max(1, current_ - 1);
    else
        current_ = std::max(1, current_ - Thumbnails());
    Refresh();
}

void PreviewState::SetPage(int page) {
    current_ = std::clamp(page, 1, total_);
    Refresh();
}

void PreviewState::SetAcross(int across) {
    across_ = std::clamp(across, 1, 10);
    mode_ = ZoomMode::NoZoom;
    Refresh();
}

void PreviewState::SetDown(int down) {
    down_ = std::clamp(down, 1, 10);
    mode_ = ZoomMode::NoZoom;
    Refresh();
}

void PreviewState::SetGrid(int across, int down) {
    across_ = std::clamp(across, 1, 10);
    down_ = std::clamp(down, 1, 10);
    Refresh();
}

void PreviewState::SetMode(ZoomMode mode) {
    mode_ = mode;
    Refresh();
}

void PreviewState::ClickThumbnail(int k) {
    // The cell lies beyond the last page and shows nothing, so the click is ignored.
    if (current_ + k > total_)
        return;
    current_ += k;
    SetMode(ZoomMode::PageWidth);
}

std::string PreviewState::PageText() const {
    const std::string of = " of " + std::to_string(total_);
    const int last = std::min(total_, current_ + Thumbnails() - 1);
    // On the last page this avoids a range such as "Pages 10-10". Page 9 of 10 with 4 cells still
    // reads "Pages 9-10 of 10".
    if (Zoomed() || Thumbnails() == 1 || current_ == total_)
        return "Page " + std::to_string(current_) + of;
    return "Pages " + std::to_string(current_) + "-" + std::to_string(last) + of;
}

std::string PreviewState::ZoomText() const {
    switch (mode_) {
    case ZoomMode::NoZoom:
        return "No Zoom";
    case ZoomMode::PageWidth:
        return "Zoom (Page Width)";
    case ZoomMode::Z50:
        return "Zoom (50%)";
    case ZoomMode::Z75:
        return "Zoom (75%)";
    case ZoomMode::Z100:
        return "Zoom (100%)";
    case ZoomMode::Z200:
        return "Zoom (200%)";
    case ZoomMode::Z300:
        break;
    }
    return "Zoom (300%)";
}

std::vector<PreviewState::Cell> PreviewState::Grid(int width, int height, double aspect) const {
    // Leaves 3 units between cells and 1 at each outer edge. A width of 205 with 2 across gives
    // (205 - 5) / 2 = 100, with cells at 1 and 104.
    int w = (width - (3 * across_ - 1)) / across_;
    int h = (height - 18 - (3 * down_ - 1)) / down_;
    // A window too small for the grid still shows each cell, one unit big.
    w = std::max(1, w);
    h = std::max(1, h);
    if (aspect > 0) {
        // The page is taller in shape than the cell, so height limits it: a 100 x 100 cell with
        // aspect 1.25 becomes 80 x 100.
        if (aspect > static_cast<double>(h) / w)
            w = std::max(1, static_cast<int>(h / aspect));
        else
            h = std::max(1, static_cast<int>(w * aspect));
    }
    std::vector<Cell> cells;
    for (int k = 0; k < Thumbnails(); ++k) {
        const int row = k / across_, column = k % across_;
        const int page = current_ + k <= total_ ? current_ + k : 0;
        cells.push_back({1 + column * (w + 3), 1 + row * (h + 3), w, h, page});
    }
    return cells;
}

double PreviewState::Factor(int width, int naturalWidth) const {
    switch (mode_) {
    case ZoomMode::PageWidth:
        return naturalWidth > 0 ? static_cast<double>(width) / naturalWidth : 1.0;
    case ZoomMode::Z50:
        return 0.5;
    case ZoomMode::Z75:
        return 0.75;
    case ZoomMode::Z200:
        return 2;
    case ZoomMode::Z300:
        return 3;
    // NoZoom and Z100 both draw at natural size.
    default:
        return 1;
    }
}

} // namespace rt::print
