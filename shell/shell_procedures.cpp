// The shell's registration: the frame's own windows and the File Manager under their names.
#include "shell/shell_procedures.h"

#include "core/procedures.h"
#include "shell/about.h"
#include "shell/file_manager.h"
#include "shell/preferences.h"
#include "shell/setup_wizard.h"
#include "shell/splash.h"

namespace tdp {

void RegisterShellProcedures(bool onlyMissing) {
    RegisterProcedures(
        {
            {kAboutBox, AboutBox},
            {kSplashWindow, SplashWindow},
            {kSetupWizard, SetupWizard},
            {kPreferences, Preferences},
            {kFileManager, FileManager},
        },
        onlyMissing);
}

} // namespace tdp
