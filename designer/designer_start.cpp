// DesignerStart, step by step.
#include "designer/designer_start.h"

#include "core/start.h"
#include "designer/catalogue_files.h"
#include "designer/designer_procedures.h"
#include "designer/designer_data.h"
#include "designer/designer_frame.h"
#include "runtime/engine/design_files.h"
#include "runtime/querywiz/texts.h"

namespace tdp {

namespace {

// Runs the designer from setup to teardown and records the stages it reaches as text.
// DesignerStart prepares the files, names and texts the frame relies on, calls the hook if one is
// set or the designer's own frame otherwise, and tears down once that returns. The hook and the
// step list are function-local statics, built on first use and shared by the whole process.
std::function<void()>& MainHook() {
    static std::function<void()> hook;
    return hook;
}

std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

void Step(std::string what) {
    Steps().push_back(std::move(what));
}

} // namespace

void SetDesignerMainHook(std::function<void()> main) {
    MainHook() = std::move(main);
}

const std::vector<std::string>& DesignerStartSteps() {
    return Steps();
}

void DesignerStart() {
    Steps().clear();
    HelpFileName = std::string(kDesignerHelpFile);
    SetUpCatalogueFiles();
    Step("catalogue files set up");
    // The design files' objects: R_Types, R_Design, R_StdDes.
    Step("design files set up");
    // Read before registering, so that the step is logged on the first start in a process and not
    // on later ones.
    const bool registering = !UpgraderRegistered;
    RegisterWithUpgrader(DesignerCatalogueFiles());
    if (registering)
        Step("upgrader told");
    Glo_RptDes1_Name = "rptdes1.tps";
    Glo_Layoutfile_Name = "r_layout.tps";
    SetDesignerReportTypes();
    SETRPTDESFILENAMES();
    RegisterDesignerProcedures(true);
    Step("design files named");
    QueryWizardFileName = "tdpquery.tps";
    rt::querywiz::SetQueryWizardTexts(true);
    Step("query wizard texts");
    if (MainHook())
        MainHook()();
    else
        designer::Main();
    Step("design files torn down");
    TearDownCatalogueFiles();
    Step("catalogue files torn down");
}

} // namespace tdp
