// Every procedure of TDPI under its name: the registration of each area in turn. The program
// runs it at start; the check of the procedure names runs it too.
#pragma once

#include "catalogue/album_procedures.h"
#include "catalogue/explorer_procedures.h"
#include "catalogue/lookup_list_procedures.h"
#include "catalogue/playlist_procedures.h"
#include "catalogue/song_procedures.h"
#include "core/housekeeping_procedures.h"
#include "core/shell_procedures.h"
#include "reports/report_procedures.h"

namespace tdp {

inline void RegisterTdpiProcedures() {
    RegisterShellProcedures();
    RegisterHousekeepingProcedures();
    RegisterSongProcedures();
    RegisterAlbumProcedures();
    RegisterPlaylistProcedures();
    RegisterLookupListProcedures();
    RegisterExplorerProcedures();
    reports::RegisterReportProcedures();
}

} // namespace tdp
