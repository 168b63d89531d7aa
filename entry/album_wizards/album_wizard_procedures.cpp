// The album wizards' registration: each under its name.
#include "entry/album_wizards/album_wizard_procedures.h"

#include "core/procedures.h"
#include "entry/album_wizards/album_wizard.h"

namespace tdp {

void RegisterAlbumWizardProcedures() {
    RegisterProcedures({
        {kAlbumWizard, AlbumWizard},
        {kCDDBWizard, CDDBWizard},
    });
}

} // namespace tdp
