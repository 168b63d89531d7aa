// The shell's registration: the frame's own windows under their names.
#include "core/shell_procedures.h"

#include "core/about.h"
#include "core/preferences.h"
#include "core/procedures.h"
#include "core/setup_wizard.h"
#include "core/splash.h"

namespace tdp {

void RegisterShellProcedures(bool onlyMissing) {
    RegisterProcedures(
        {
            {kAboutBox, AboutBox},
            {kSplashWindow, SplashWindow},
            {kSetupWizard, SetupWizard},
            {kPreferences, Preferences},
        },
        onlyMissing);
}

} // namespace tdp
