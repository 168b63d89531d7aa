// The labels' registration.
#include "labels/label_procedures.h"

#include "core/procedures.h"
#include "labels/album_page_runs.h"
#include "labels/label_prints.h"
#include "labels/label_windows.h"
#include "labels/label_wizard.h"

namespace tdp {

// Registers each label procedure under its name constant, so that callers such as the wizard can
// start it by name; cassette labels are reached through the CD entries.
void RegisterLabelProcedures() {
    RegisterProcedures({
        {kBrowseLabels, BrowseLabels},
        {kLabelWizard, LabelWizard},
        {kPrintCDLabel, PrintCDLabel},
        {kPreviewCDLabel, PreviewCDLabel},
        {kCDBinderPages, CDBinderPages},
        {kReportCDFlapPages, ReportCDFlapPages},
    });
}

} // namespace tdp
