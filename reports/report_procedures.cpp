// The reports' registration: each song list, standard and brief, under its name.
#include "reports/report_procedures.h"

#include "core/procedures.h"
#include "reports/song_lists.h"

namespace tdp {

namespace {

tdp::Procedure SongList(SongListOrder order, bool brief) {
    return [order, brief] { ReportSongList(order, brief); };
}

} // namespace

void RegisterReportProcedures() {
    using O = SongListOrder;
    tdp::RegisterProcedures({
        {tdp::kReportSongsByArtist, SongList(O::Artist, false)},
        {tdp::kReportSongsByArtistBrief, SongList(O::Artist, true)},
        {tdp::kReportSongsByAlbum, SongList(O::Album, false)},
        {tdp::kReportSongsByAlbumBrief, SongList(O::Album, true)},
        {tdp::kReportSongsByTitle, SongList(O::Title, false)},
        {tdp::kReportSongsByTitleBrief, SongList(O::Title, true)},
        {tdp::kReportSongsByMedia, SongList(O::Media, false)},
        {tdp::kReportSongsByMediaBrief, SongList(O::Media, true)},
        {tdp::kReportSongsByBPM, SongList(O::BPM, false)},
        {tdp::kReportSongsByBPMBrief, SongList(O::BPM, true)},
        {tdp::kReportSongsByUDK, SongList(O::UDK, false)},
        {tdp::kReportSongsByUDKBrief, SongList(O::UDK, true)},
        {tdp::kReportSongsByChartNumber, SongList(O::ChartNumber, false)},
        {tdp::kReportSongsByChartNumberBrief, SongList(O::ChartNumber, true)},
        {tdp::kReportSongsByCategory, SongList(O::Category, false)},
        {tdp::kReportSongsByCategoryBrief, SongList(O::Category, true)},
    });
}

} // namespace tdp
