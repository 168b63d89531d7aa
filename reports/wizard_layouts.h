// The designs of the report-wizard reports: each report's layout with its designed detail
// band (one numbered control per offered column), the columns, fields and sort orders the
// chooser offers, and what the layout generator keeps of the page header.
#pragma once

#include "runtime/print/report_model.h"
#include "runtime/repwiz/layout.h"
#include "runtime/repwiz/wizard.h"

#include <string>
#include <vector>

namespace tdp {

struct WizardReportDesign {
    std::string chooserTitle; // "Album", "Songs", "Playlist"
    rt::print::ReportModel model;
    std::vector<rt::repwiz::Column> offered; // by caption
    std::vector<rt::repwiz::Field> fields;   // by name
    std::vector<rt::repwiz::SortOrder> sortOrders;
    rt::repwiz::LayoutSpec spec;
};

WizardReportDesign AlbumsWizardDesign();
WizardReportDesign SongsWizardDesign();
WizardReportDesign PlaylistWizardDesign();

} // namespace tdp
