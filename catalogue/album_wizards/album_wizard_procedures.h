// The album wizards' registration.
#pragma once

namespace tdp {

void RegisterAlbumWizardProcedures();

} // namespace tdp
