// "Preferences": every user setting on seven tabs, bound straight to the settings globals
// (a change is in effect at once); OK writes them to the settings file, Cancel reloads them
// from it. Also the way to the housekeeping tools and back into the setup wizard. While the
// setup wizard has never been finished, the wizard runs in its place.
#pragma once

namespace tdp {

// Runs on the caller's thread and returns when the window has closed.
void Preferences();

// Control numbers of the window.
enum PreferencesControl {
    kPrefSheet = 1,
    kPrefTabGeneral,
    kPrefTabStartUp,
    kPrefTabAdding,
    kPrefTabLabels,
    kPrefTabCddb,
    kPrefTabHousekeeping,
    kPrefTabLogo,
    // General
    kPrefInterface = 10,
    kPrefStandard,
    kPrefExplorer,
    kPrefDatePrompt,
    kPrefDate,
    kPrefPromptsGroup,
    kPrefKeyFieldPrompt,
    kPrefKeyField,
    kPrefNotesPrompt,
    kPrefNotes,
    // Start Up
    kPrefShowGroup = 30,
    kPrefAlbums,
    kPrefSongs,
    kPrefLabels,
    kPrefPlaylists,
    kPrefTipsGroup,
    kPrefShowTips,
    kPrefSaveLastTab,
    // Adding
    kPrefAddMode = 40,
    kPrefAddNormal,
    kPrefAddCompilation,
    kPrefAddSingleArtist,
    kPrefAddAsk,
    kPrefWizardCompilation,
    kPrefAutoAdd,
    // Labels
    kPrefLabelOrder = 50,
    kPrefArtistTitle,
    kPrefTitleArtist,
    kPrefDelimiter,
    kPrefDelimiterFirst, // six radios: . ] > ) * }
    kPrefAltCassette = kPrefDelimiterFirst + 6,
    kPrefForcePreview,
    // CDDB
    kPrefCddbText = 70, // five lines
    kPrefCddbAutomatic = kPrefCddbText + 5,
    // Housekeeping
    kPrefHousekeepingText = 80, // two lines
    kPrefCreateAlbums = kPrefHousekeepingText + 2,
    kPrefTestLinks,
    kPrefMassModifications,
    kPrefFileManager,
    kPrefUseLog,
    // Logo
    kPrefLogoPrompt = 90,
    kPrefLogo,
    kPrefLogoBrowse,
    // below the sheet
    kPrefOk = 100,
    kPrefCancel,
    kPrefUseWizard,
};

} // namespace tdp
