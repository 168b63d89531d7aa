// A browse's list without a window: it keeps the rows the engine shows, the highlighted row
// and the last popup text, and answers popups with a chosen item.
#pragma once

#include "engines/browse_engine.h"

#include <string>
#include <vector>

namespace fixture {

struct BrowsePage : tdp::BrowseSurface {
    int visible = 10;
    std::vector<tdp::BrowseRow> rows;
    int highlighted = 0;
    std::string popup;
    int popupAnswer = 0;
    int VisibleRows() const override { return visible; }
    void ShowRows(const std::vector<tdp::BrowseRow>& r, int h) override {
        rows = r;
        highlighted = h;
    }
    void SetThumb(int, bool) override {}
    int PopupMenu(const std::string& text) override {
        popup = text;
        return popupAnswer;
    }
};

} // namespace fixture
