// "Select design to print": the designs of one report type, chosen from the list or typed.
//
// The caller reads the report type into the R_Types buffer, clears R_Design, sets
// R_D:TypeNumber and CallRequest (select). The window keeps the type number it found when it
// opened, whatever another window reads into R_Types meanwhile. It answers CallResponse 1
// with the chosen design in the R_Design buffer, or 2. "&Designer" starts the layout editor
// and leaves the window open; a design saved meanwhile shows when the window is next active.
#pragma once

#include <string_view>

namespace tdp {

enum SelectDesignControl : int {
    kSelectDesignOk = 1,
    kSelectDesignCancel = 2,
    kSelectDesignPrompt = 3,
    kSelectDesignName = 4,
    kSelectDesignList = 5,
    kSelectDesignDesigner = 6,
};

inline constexpr std::string_view kSelectDesignTitle = "Select design to print";
inline constexpr std::string_view kOpenExistingDesign = "Open Existing Design";
inline constexpr std::string_view kSelectExistingDesign = "Please select an existing design";
inline constexpr std::string_view kDesignDoesNotExist =
    "This design does not exist.  Please select an existing design";

void SelectDesign();

} // namespace tdp
