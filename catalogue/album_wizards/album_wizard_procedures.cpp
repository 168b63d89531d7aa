// The album wizards' registration: each under its name.
#include "catalogue/album_wizards/album_wizard_procedures.h"

#include "core/procedures.h"
#include "catalogue/album_wizards/album_wizard.h"
#include "catalogue/album_wizards/multi_compilation_wizard.h"

namespace tdp {

void RegisterAlbumWizardProcedures() {
    RegisterProcedures({
        {kAlbumWizard, AlbumWizard},
        {kCDDBWizard, CDDBWizard},
        {kToolMultiCompilationWizard, ToolMultiCompilationWizard},
    });
}

} // namespace tdp
