// The first-run "Setup Wizard": five pages that ask for the program's date format, the name
// of the user-defined key field and what to show at start, bound straight to the settings
// globals; Finish writes them (with the other loaded settings) to the settings file and
// offers to cut the stored release dates to years when "Year Only" was chosen.
#pragma once

namespace tdp {

// Runs the wizard on the caller's thread and returns when it has closed.
void SetupWizard();

// Control numbers of the wizard's window.
enum SetupWizardControl {
    kWizardSheet = 1,
    kWizardTabWelcome,
    kWizardTabDate,
    kWizardTabKeyField,
    kWizardTabStartUp,
    kWizardTabDone,
    kWizardDate = 10,
    kWizardKeyField,
    kWizardAlbums,
    kWizardSongs,
    kWizardLabels,
    kWizardPlaylists,
    kWizardTipsGroup,
    kWizardShowTips,
    kWizardCancel = 20,
    kWizardBack,
    kWizardNext,
    kWizardFinish,
    kWizardFirstText = 30, // pictures and texts of the pages from here on
};

inline constexpr int kWizardPages = 5;

} // namespace tdp
