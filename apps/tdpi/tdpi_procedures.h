// Every procedure of TDPI under its name: the registration of each area in turn. The program
// runs it at start; the check of the procedure names runs it too.
#pragma once

#include "catalogue/albums/album_procedures.h"
#include "catalogue/explorer/explorer_procedures.h"
#include "catalogue/lookups/lookup_list_procedures.h"
#include "catalogue/playlists/playlist_procedures.h"
#include "catalogue/songs/song_procedures.h"
#include "catalogue/housekeeping/housekeeping_procedures.h"
#include "entry/cd_player_procedures.h"
#include "entry/submission_procedures.h"
#include "entry/quick_entry_procedures.h"
#include "exchange/exchange_procedures.h"
#include "labels/label_procedures.h"
#include "catalogue/album_wizards/album_wizard_procedures.h"
#include "shell/shell_procedures.h"
#include "reports/report_procedures.h"
#include "entry/cd_player_engine.h"
#include "runtime/base/text.h"
#include "shell/about.h"

namespace tdp {

inline void RegisterTdpiProcedures() {
    RegisterShellProcedures();
    RegisterHousekeepingProcedures();
    RegisterSongProcedures();
    RegisterAlbumProcedures();
    RegisterPlaylistProcedures();
    RegisterLookupListProcedures();
    RegisterExplorerProcedures();
    RegisterQuickEntryProcedures();
    RegisterExchangeProcedures();
    RegisterLabelProcedures();
    RegisterAlbumWizardProcedures();
    RegisterReportProcedures();
    RegisterSubmissionProcedures();
    RegisterCdPlayerProcedures();
    SetIncidentVersion([] { return std::string(rt::RTrim(VersionText.str())); });
}

} // namespace tdp
