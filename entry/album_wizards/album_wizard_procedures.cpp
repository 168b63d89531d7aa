// The album wizards' registration: each under its name.
#include "entry/album_wizards/album_wizard_procedures.h"

#include "core/procedures.h"
#include "entry/album_wizards/album_wizard.h"
#include "entry/album_wizards/multi_compilation_wizard.h"

namespace tdp {

void RegisterAlbumWizardProcedures() {
    RegisterProcedures({
        {kAlbumWizard, AlbumWizard},
        {kCDDBWizard, CDDBWizard},
        {kToolMultiCompilationWizard, ToolMultiCompilationWizard},
    });
}

} // namespace tdp
