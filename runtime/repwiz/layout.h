// The report wizard's layout generator (URINIT, URINITCONTROL, URPOST, URADJUST in one):
// from the chosen columns it builds, on the open report, the caption row under the page
// header's titles, the detail band 506 (kWizardDetailBand) with each column's designed
// control (its field, picture and font, after the date-picture pass), the group bands of the
// layout options on the first one or two sort fields, and a closing band with totals. When
// the columns do not fit the body, the page turns to landscape and, if they still do not
// fit, every column gets narrower (its text is cut); the named title controls are then
// re-centred over the new width.
//
// Totals are made only where a sum means something: a time column sums its durations; a
// column the report lets be totalled (dates, ids, numbers, flags) is counted.
#pragma once

#include "runtime/print/report_model.h"
#include "runtime/repwiz/wizard.h"

#include <string>
#include <vector>

namespace rt::repwiz {

inline constexpr const char* kWizardDetailBand = "506";
inline constexpr const char* kWizardClosingBand = "507";

struct LayoutSpec {
    // The designed detail band (never printed: band 506 takes its place).
    std::string detailBand;
    // Page-header controls centred over the body's width (titles).
    std::vector<int> titles;
    // A page-header caption the layout designs itself, standing for a column: it is placed
    // over that column when chosen (the caption row leaves the column to it) and dropped
    // otherwise.
    struct FixedCaption {
        int control = 0;
        std::string column;
    };
    std::vector<FixedCaption> fixedCaptions;
};

struct LayoutResult {
    int closingBand = 0; // 507 when a closing band was made, else 0
    bool widthChanged = false;
    bool landscape = false;
    bool narrowed = false;
};

LayoutResult LayOut(print::ReportModel& model, const Choice& choice, const LayoutSpec& spec);

} // namespace rt::repwiz
