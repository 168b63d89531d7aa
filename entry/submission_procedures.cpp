// The submission's registration: the wizard under its name.
#include "entry/submission_procedures.h"

#include "core/procedures.h"
#include "entry/submission_wizard.h"

namespace tdp {

void RegisterSubmissionProcedures() {
    RegisterProcedures({
        {kCDDBSubmissionWizard, CDDBSubmissionWizard},
    });
}

} // namespace tdp
