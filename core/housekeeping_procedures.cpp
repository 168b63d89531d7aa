// The housekeeping registration: every housekeeping procedure under its name.
#include "core/housekeeping_procedures.h"

#include "core/file_manager.h"
#include "core/housekeeping.h"
#include "core/procedures.h"

namespace tdp {

// Fills the shared name registry with one row per housekeeping procedure, so that StartProcedure
// and CallProcedure find them by name. With onlyMissing true a name that already has a callable
// procedure keeps it; otherwise the row replaces what was there.
void RegisterHousekeepingProcedures(bool onlyMissing) {
    RegisterProcedures(
        {
            {kCreateAlbumsFromSongs, CreateAlbumsFromSongs},
            {kTestLinkIntegrity, TestLinkIntegrity},
            {kCalculateAlbumTimes, CalculateAlbumTimes},
            {kConvertSongDates, ConvertSongDates},
            {kConvertAlbumDates, ConvertAlbumDates},
            {kSetSideDiscToOne, SetSideDiscToOne},
            {kPadSongFileNumbers, PadSongFileNumbers},
            {kPadAlbumFileNumbers, PadAlbumFileNumbers},
            {kFileManager, FileManager},
        },
        onlyMissing);
}

} // namespace tdp
