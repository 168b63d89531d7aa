// The "entry" set: the quick-add window's OK of 99 staged tracks over a large song file
// whose ids have gaps, beside a straight SQL insert of the same 99 songs in one transaction
// made in the same run; a move of the last of 99 staged tracks to the top; then the album
// wizards' figures (album_wizard_bench.cpp).
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "core/files.h"
#include "entry/quick_add_ok.h"
#include "entry/staged_tracks.h"
#include "runtime/base/message.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Ms;

constexpr int kTracks = 99;
constexpr rt::Long kInstance = 1;
constexpr rt::Long kIdStep = 3; // ids 3, 6, 9 ...: the record count is far below the highest

int FillSongs(long rows) {
    bench::SongText text(2203);
    return bench::LoadSongs(rows, [&](long i) {
        TUN.ID = static_cast<rt::Long>(i * kIdStep);
        TUN.Artist = text.Artist();
        TUN.Title = text.Title();
        TUN.Album = text.Words(2);
        TUN.Media = text.Media();
        TUN.AlbumID = static_cast<rt::Long>(1 + i / 12);
        TUN.Side = 1;
        TUN.TrackNumber = static_cast<rt::Byte>(1 + i % 12);
    });
}

bool Stage() {
    AddWizard.Stream();
    for (int t = 1; t <= kTracks; ++t) {
        AddWizard.Clear();
        AW.Instance = kInstance;
        AW.Side = 1;
        AW.Track = t;
        AW.TITLE = "Staged track " + std::to_string(t);
        AW.TIME = 18501;
        if (AddWizard.Add())
            return false;
    }
    return AddWizard.Flush() == 0;
}

// The songs the runs added, taken out again so that every run meets the same file.
void RemoveAbove(rt::Long highest) {
    for (;;) {
        Tunedeck.Set(TUN_KEYID);
        if (Tunedeck.Previous() != 0 || TUN.ID <= highest || Tunedeck.Delete() != 0)
            return;
    }
}

rt::Long HighestId() {
    Tunedeck.Set(TUN_KEYID);
    return Tunedeck.Previous() == 0 ? TUN.ID : 0;
}

// The same 99 songs by hand: one transaction, one prepared insert that copies a song's row
// under a new id, track and title (every column, the key columns included).
double SqlInsert(const std::string& path, rt::Long firstId, std::int64_t templatePointer) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    std::vector<std::string> columns;
    sqlite3_exec(
        db, "SELECT name FROM pragma_table_info('records')",
        [](void* out, int, char** v, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(v[0]);
            return 0;
        },
        &columns, nullptr);
    std::string names, values;
    for (const std::string& c : columns) {
        if (c == "_pointer") // the record pointer: the new row's own
            continue;
        names += (names.empty() ? "" : ",") + ("\"" + c + "\"");
        std::string v = "\"" + c + "\"";
        if (c == "ID")
            v = "?1";
        else if (c == "TrackNumber")
            v = "?2";
        else if (c == "Title")
            v = "?3";
        else if (c == "_f_Title")
            v = "lower(?3)";
        values += (values.empty() ? "" : ",") + v;
    }
    const std::string sql = "INSERT INTO records (" + names + ") SELECT " + values +
                            " FROM records WHERE _pointer = " + std::to_string(templatePointer);
    bool failed = false;
    const auto start = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    for (int t = 1; t <= kTracks; ++t) {
        const std::string title = "Staged track " + std::to_string(t);
        sqlite3_bind_int64(st, 1, firstId + t - 1);
        sqlite3_bind_int(st, 2, t);
        sqlite3_bind_text(st, 3, title.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            failed = true;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        failed = true;
    const double ms = Ms(Clock::now() - start);
    sqlite3_close(db);
    return failed ? -1 : ms;
}

} // namespace

int RunEntryBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    const long rows = options.rows;
    bench::WorkDir dir(options.dir);
    bool reuse = false;
    if (bench::SongFileFits(dir, rows) && Tunedeck.Open() == 0) {
        reuse = HighestId() == rows * kIdStep;
        Tunedeck.Close();
    }
    auto t0 = Clock::now();
    if (!reuse) {
        if (FillSongs(rows) || Tunedeck.Close()) {
            std::fprintf(stderr, "tdpbench: cannot build tdpdata.tps: %s\n",
                         rt::FileErrorText().c_str());
            return 1;
        }
    }
    std::printf("songs: %ld rows, ids up to %ld%s\n", rows, rows * kIdStep,
                reuse ? " (reused)" : "");
    if (!reuse)
        std::printf("load_time: %.2f s\n",
                    std::chrono::duration<double>(Clock::now() - t0).count());
    for (const char* f : {"tdpalbum.tps", "TDPAdWiz.tps"})
        std::filesystem::remove(f);
    if (Tunedeck.Open() || Album.Create() || Album.Open() || AddWizard.Create() || AddWizard.Open())
        return 1;
    rt::ScriptedMessages quiet; // a message would wait for a button otherwise

    const rt::Long highest = HighestId();
    const std::int64_t highestPointer = Tunedeck.Pointer();
    const int reps = 10;
    double okTotal = 0, sqlTotal = 0;
    for (int r = 0; r < reps; ++r) {
        if (!Stage())
            return 1;
        Tunedeck.Clear();
        TUN.Artist = "Bench Artist";
        TUN.Album = "Bench Album " + std::to_string(r);
        TUN.Media = "CD";
        TUN.Side = 1;
        tdp::QuickAddOk ok;
        ok.instance = kInstance;
        ok.addAlbum = true;
        auto start = Clock::now();
        const tdp::QuickAddOutcome out = tdp::WriteQuickAdd(ok);
        okTotal += Ms(Clock::now() - start);
        if (!out.committed || out.songsAdded != kTracks) {
            std::fprintf(stderr, "tdpbench: the OK wrote %d songs\n", out.songsAdded);
            return 1;
        }
        RemoveAbove(highest);
        // Closed meanwhile: an open read of this program's would hold the commit up.
        const std::string path = Tunedeck.OpenedPath();
        Tunedeck.Close();
        const double sql = SqlInsert(path, highest + 1, highestPointer);
        if (sql < 0) {
            std::fprintf(stderr, "tdpbench: the SQL insert failed\n");
            return 1;
        }
        sqlTotal += sql;
        if (Tunedeck.Open())
            return 1;
        RemoveAbove(highest);
    }
    const double okMs = okTotal / reps;
    const double sqlMs = sqlTotal / reps;
    bench::Report("ok_99_staged_tracks", okMs);
    bench::Report("sql_insert_99_songs", sqlMs);
    std::printf("ok_to_sql_ratio: %.2f\n", okMs / sqlMs);

    if (!Stage())
        return 1;
    bench::Report("move_last_to_top_of_99", bench::Mean(20, [](int) {
                      AddWizard.Clear();
                      AW.Instance = kInstance;
                      AW.Side = 1;
                      AddWizard.SetAt(AW_KeyInstance, 2);
                      AddWizard.Previous();
                      tdp::MoveStagedTrack(tdp::SequenceMove::Top);
                  }));
    return RunAlbumWizardFigures();
}
