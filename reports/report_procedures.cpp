// The reports' registration: the song and album lists, standard and brief, and the query
// reports, each under its name.
#include "reports/report_procedures.h"

#include "core/procedures.h"
#include "reports/album_lists.h"
#include "reports/playlist_reports.h"
#include "reports/query_reports.h"
#include "reports/song_lists.h"
#include "reports/wizard_reports.h"

namespace tdp {

namespace {

// Wraps a song list as a procedure without running it. The order and the flag are captured by
// value because the closure runs after this call has returned, when references to the parameters
// would dangle.
tdp::Procedure SongList(SongListOrder order, bool brief) {
    return [order, brief] { ReportSongList(order, brief); };
}

// Works as SongList does, for the album orders: `brief` false gives the standard list, true the
// brief one.
tdp::Procedure AlbumList(AlbumListOrder order, bool brief) {
    return [order, brief] { ReportAlbumList(order, brief); };
}

// These reports have no brief form, so the enum value alone tells RunQueryReport what to run.
tdp::Procedure Query(QueryReport report) {
    return [report] { RunQueryReport(report); };
}

} // namespace

// Only ties names to closures; no report opens its files or asks anything until its procedure is
// called.
void RegisterReportProcedures() {
    using O = SongListOrder;
    // Each order takes two entries that differ only in the flag: kReportSongsByBPM runs
    // ReportSongList(BPM, false) and kReportSongsByBPMBrief runs it with true. A swapped flag or
    // order would still compile, so check both against the name when adding a pair.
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
    using A = AlbumListOrder;
    // The album orders come in the same standard and brief pairs; the query reports and the songs
    // of one album have a single entry each.
    tdp::RegisterProcedures({
        {tdp::kReportAlbumsByArtist, AlbumList(A::Artist, false)},
        {tdp::kReportAlbumsByArtistBrief, AlbumList(A::Artist, true)},
        {tdp::kReportAlbumsByAlbum, AlbumList(A::Album, false)},
        {tdp::kReportAlbumsByAlbumBrief, AlbumList(A::Album, true)},
        {tdp::kReportAlbumsByFileNumber, AlbumList(A::FileNumber, false)},
        {tdp::kReportAlbumsByFileNumberBrief, AlbumList(A::FileNumber, true)},
        {tdp::kReportAlbumsByCategory, AlbumList(A::Category, false)},
        {tdp::kReportAlbumsByCategoryBrief, AlbumList(A::Category, true)},
        {tdp::kReportAlbumsWithSongs, Query(QueryReport::AlbumsWithSongs)},
        {tdp::kReportPaperSaverByArtist, Query(QueryReport::PaperSaverByArtist)},
        {tdp::kReportPaperSaverByTitle, Query(QueryReport::PaperSaverByTitle)},
        {tdp::kReportDJLog, Query(QueryReport::DJLog)},
        {tdp::kReportSongsOfAlbum, [] { ReportSongsOfAlbum(); }},
    });
    // These reports take no order or flag, so their lambdas capture nothing and just forward the
    // call.
    tdp::RegisterProcedures({
        {tdp::kReportPlaylist, [] { ReportPlaylist(); }},
        {tdp::kReportTop40, [] { ReportTop40(); }},
        {tdp::kReportWizardAlbums, [] { ReportWizardAlbums(); }},
        {tdp::kReportWizardSongs, [] { ReportWizardSongs(); }},
        {tdp::kReportWizardPlaylist, [] { ReportWizardPlaylist(); }},
    });
}

} // namespace tdp
