// The album wizards' figures of the "entry" set, over the set's song file and 100,000 albums:
// leaving the lookup wizard's album step (album fields to the 99 songs of the album) and
// Cancel with 99 songs, each beside a straight SQL update and delete of the same rows made in
// the same run; and "&Finish" with the next album's reservation.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "catalogue/albums/album_songs.h"
#include "core/files.h"
#include "catalogue/album_wizards/wizard_album.h"
#include "runtime/base/message.h"

#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <string>

namespace {

using bench::Clock;
using bench::Ms;

constexpr long kAlbums = 100000;
// Sql also takes this as the exact number of rows a statement must change, and it has to fit the
// byte-sized TrackNumber.
constexpr int kSongs = 99;

// Builds the album file anew and returns 0, or 1 at the first step that fails. The file is closed
// first so that it can be removed and created again.
int FillAlbums() {
    Album.Close();
    std::filesystem::remove("tdpalbum.tps");
    if (Album.Create() || Album.Open())
        return 1;
    // The fixed seed gives the same artists and titles in every run.
    bench::SongText text(3117);
    for (long i = 1; i <= kAlbums; ++i) {
        // Stream and Flush bracket batches of 50,000: Stream comes before albums 1 and 50,001,
        // Flush after 50,000 and 100,000.
        if ((i - 1) % 50000 == 0)
            Album.Stream();
        Album.Clear();
        ALB.AlbumID = static_cast<rt::Long>(i);
        ALB.Artist = text.Artist();
        ALB.Album = text.Words(3) + " " + std::to_string(i);
        ALB.Media = "CD";
        if (Album.Add())
            return 1;
        if (i % 50000 == 0 || i == kAlbums)
            Album.Flush();
    }
    return 0;
}

// The songs a disc read writes for the album: one transaction.
bool WriteSongs(rt::Long albumId) {
    Tunedeck.Set(TUN_KEYID);
    // In ID order, Previous reads the song with the highest ID, and new songs count on from there.
    // In an empty file it fails, so the first song gets ID 1.
    rt::Long id = Tunedeck.Previous() == 0 ? TUN.ID : 0;
    Tunedeck.Stream();
    for (int t = 1; t <= kSongs; ++t) {
        Tunedeck.Clear();
        TUN.ID = ++id;
        TUN.AlbumID = albumId;
        TUN.Side = 1;
        TUN.TrackNumber = static_cast<rt::Byte>(t);
        TUN.Title = "Track " + std::to_string(t);
        TUN.Media = "CD";
        if (Tunedeck.Add())
            return false;
    }
    return Tunedeck.Flush() == 0;
}

// Runs one prepared statement in its own transaction and returns its milliseconds, or -1 on
// failure.
double Sql(const std::string& path, const std::string& sql, rt::Long albumId) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    // Opening and preparing stay outside the time; the transaction's begin and commit are inside
    // it.
    const auto start = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int64(st, 1, albumId);
    // A statement that runs but touches other than 99 rows also counts as failed, so a figure for
    // the wrong work is not reported.
    bool failed = sqlite3_step(st) != SQLITE_DONE || sqlite3_changes(db) != kSongs;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        failed = true;
    const double ms = Ms(Clock::now() - start);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return failed ? -1 : ms;
}

// The album's songs by the song file's album key (a partial index: "AlbumID <> 0" lets the
// query use it).
constexpr const char* kSqlUpdate =
    "UPDATE records SET Album = 'Bench Album', _f_Album = lower('Bench Album'), FileNumber = "
    "'F1', _f_FileNumber = lower('F1'), CategoryID = 2, ReleaseDate = 2026, Artist = 'Bench "
    "Artist', _f_Artist = lower('Bench Artist') WHERE AlbumID = ?1 AND AlbumID <> 0";
constexpr const char* kSqlDelete = "DELETE FROM records WHERE AlbumID = ?1 AND AlbumID <> 0";

} // namespace

int RunAlbumWizardFigures() {
    if (FillAlbums()) {
        std::fprintf(stderr, "tdpbench: cannot build tdpalbum.tps: %s\n",
                     rt::FileErrorText().c_str());
        return 1;
    }
    if (!Tunedeck.IsOpen() && Tunedeck.Open())
        return 1;
    rt::ScriptedMessages quiet;
    std::printf("albums: %ld\n", kAlbums);
    const int reps = 10;
    double copyTotal = 0, cancelTotal = 0, sqlUpdateTotal = 0, sqlDeleteTotal = 0;
    double finishTotal = 0;
    tdp::WizardAlbum a;
    a.Start();
    for (int r = 0; r < reps; ++r) {
        if (!a.Reserve() || !WriteSongs(a.Id()))
            return 1;
        ALB.Artist = "Bench Artist";
        ALB.Album = "Bench Album " + std::to_string(r);
        ALB.FileNumber = "F1";
        a.Keep();
        auto start = Clock::now();
        const bool copied = a.CopyToSongs();
        copyTotal += Ms(Clock::now() - start);
        start = Clock::now();
        const bool cancelled = a.Cancel();
        cancelTotal += Ms(Clock::now() - start);
        // The copy and cancel count only if no song of the album is left. Id() is read here after
        // Cancel and must still give the cancelled album.
        if (!copied || !cancelled || tdp::CountAlbumSongs(a.Id()) != 0) {
            std::fprintf(stderr, "tdpbench: the wizard's copy or cancel failed\n");
            return 1;
        }
        // The same rows by hand, in the same file.
        const rt::Long id = a.Id();
        // Cancel took the songs away, so the same 99 are written again under the same album for
        // the SQL to work on.
        if (!WriteSongs(id))
            return 1;
        // The path is read while the file is open; then the file is closed, leaving it to the SQL
        // connection until the check below opens it again.
        const std::string path = Tunedeck.OpenedPath();
        Tunedeck.Close();
        // The update has to come first: after the delete it would find no rows and return -1.
        const double update = Sql(path, kSqlUpdate, id);
        const double remove = Sql(path, kSqlDelete, id);
        if (update < 0 || remove < 0 || Tunedeck.Open()) {
            std::fprintf(stderr, "tdpbench: the SQL update or delete failed\n");
            return 1;
        }
        sqlUpdateTotal += update;
        sqlDeleteTotal += remove;
    }
    for (int r = 0; r < reps; ++r) {
        // Only the first round reserves here. Later rounds use the album reserved in the timed
        // part of the round before.
        if (r == 0 && !a.Reserve())
            return 1;
        ALB.Artist = "Bench Artist";
        ALB.Album = "Bench Finished " + std::to_string(r);
        a.Keep();
        const auto start = Clock::now();
        // Reserve runs only once Finish has saved, and both are inside the time.
        const bool saved = a.Finish() == tdp::FinishOutcome::Saved && a.Reserve();
        finishTotal += Ms(Clock::now() - start);
        if (!saved) {
            std::fprintf(stderr, "tdpbench: Finish failed\n");
            return 1;
        }
    }
    // The last round has reserved an album that no round will finish, so it is cancelled.
    a.Cancel();
    bench::Report("cddb_wizard_leave_step2_99_songs", copyTotal / reps);
    bench::Report("sql_update_99_songs", sqlUpdateTotal / reps);
    bench::Report("wizard_cancel_99_songs", cancelTotal / reps);
    bench::Report("sql_delete_99_songs", sqlDeleteTotal / reps);
    bench::Report("wizard_finish_and_reserve_next", finishTotal / reps);
    Album.Close();
    return 0;
}
