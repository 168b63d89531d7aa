// The quick album entry's registration: every procedure under its name.
#include "entry/quick_entry_procedures.h"

#include "core/procedures.h"
#include "entry/quick_add.h"
#include "entry/update_add_wizard.h"

namespace tdp {

void RegisterQuickEntryProcedures() {
    RegisterProcedures({
        {kAddSingleArtist, AddSingleArtist},
        {kAddCompilation, AddCompilation},
        {kUpdateAddWizardNoArtist, UpdateAddWizardNoArtist},
        {kUpdateAddWizard, UpdateAddWizard},
    });
}

} // namespace tdp
