// The layout editor's page set-up of a design: paper (Letter or A4), orientation and margins.
#pragma once

#include "runtime/engine/layout_model.h"

namespace rt::engine {

inline constexpr std::string_view kPageSetupTitle = "Page Set-up";

enum PageSetupControl : int {
    kPagePaperPrompt = 1,
    kPagePaper,
    kPageOrientationPrompt,
    kPageOrientation,
    kPageMarginsGroup,
    kPageLeftPrompt,
    kPageLeft,
    kPageTopPrompt,
    kPageTop,
    kPageRightPrompt,
    kPageRight,
    kPageBottomPrompt,
    kPageBottom,
    kPageOk,
    kPageCancel,
};

// True when the design's page set-up was changed. Margins that leave no room for the bands
// or controls are named in a message and the window stays.
bool EditPageSetup(LayoutModel& model);

} // namespace rt::engine
