// The housekeeping registration: every housekeeping procedure under its name.
#include "catalogue/housekeeping/housekeeping_procedures.h"

#include "catalogue/housekeeping/housekeeping.h"
#include "core/procedures.h"

namespace tdp {

// Binds each housekeeping function to its name constant in one table, through which CallProcedure
// and the like can find it. The flag is handed on unchanged and covers the whole table, not single
// entries.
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
        },
        onlyMissing);
}

} // namespace tdp
