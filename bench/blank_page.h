// A browse list of a fixed number of rows that draws nothing: what the sets time is the
// engine behind it, not the painting.
#pragma once

#include "engines/browse_engine.h"

#include <vector>

namespace bench {

class BlankPage : public tdp::BrowseSurface {
public:
    explicit BlankPage(int rows) : rows_(rows) {}
    int VisibleRows() const override { return rows_; }
    void ShowRows(const std::vector<tdp::BrowseRow>&, int) override {}
    void SetThumb(int, bool) override {}

private:
    int rows_;
};

} // namespace bench
