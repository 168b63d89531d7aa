// The "albums" set: the album browse over 100,000 albums with 1,000,000 songs (ten an album),
// a 20-row page, in each of its five orders; moving the highlight in "Browse Albums and
// Songs", where the song list follows each move; and the first page under queries on song
// fields, each with its longest gap between handled events and the sqlite3 tool's time for
// the same semi-join. Each figure is the mean time of one operation unless named max.
// "--queries" leaves out the five orders.
//
// Without --dir the catalogue is kept in /tmp/tdpbench-albums and reused by the next run.
#include "bench/bench.h"
#include "bench/blank_page.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "catalogue/albums/album_browse_member.h"
#include "catalogue/albums/album_song_pane.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "runtime/base/message.h"
#include "runtime/ui/thread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using bench::Clock;
using bench::Mean;
using bench::Ms;
using bench::Report;

constexpr long kAlbums = 100000;

// Lets the event loop run a few milliseconds, so that the gap probe's timer fires.
void LetLoopRun() {
    const auto until = Clock::now() + std::chrono::milliseconds(3);
    while (Clock::now() < until)
        rt::Yield();
}
constexpr int kCategories = 20;
constexpr const char* kCacheDir = "/tmp/tdpbench-albums";

int FillSongs(long rows) {
    bench::SongText text(2114);
    return bench::LoadSongs(rows, [&](long i) {
        TUN.ID = static_cast<rt::Long>(i);
        TUN.Artist = text.Artist();
        TUN.Title = text.Title();
        TUN.Mix = text.Mix();
        TUN.Media = text.Media();
        TUN.FileNumber = "F" + std::to_string(100000 + text.Number(900000));
        TUN.BeatsPerMinute = static_cast<rt::Long>(60 + text.Number(140));
        // Spread over the albums, as songs are added to them over the years.
        TUN.AlbumID = static_cast<rt::Long>(1 + (i - 1) % kAlbums);
        TUN.Side = static_cast<rt::Byte>(1 + ((i - 1) / kAlbums) % 2);
        TUN.TrackNumber = static_cast<rt::Byte>(1 + (i - 1) / kAlbums);
    });
}

int FillAlbums() {
    for (const char* f : {"tdpalbum.tps", "TDPCAT.tps"})
        std::filesystem::remove(f);
    if (Album.Create() || Album.Open() || Categories.Create() || Categories.Open())
        return 1;
    bench::SongText text(2118);
    for (long i = 1; i <= kAlbums; ++i) {
        if ((i - 1) % 50000 == 0)
            Album.Stream();
        Album.Clear();
        ALB.AlbumID = static_cast<rt::Long>(i);
        ALB.Artist = text.Artist();
        ALB.Album = text.Words(3) + " " + std::to_string(i);
        ALB.Media = text.Media();
        ALB.FileNumber = "A" + std::to_string(100000 + text.Number(900000));
        ALB.CategoryID.SetScaled(1 + text.Number(kCategories));
        if (Album.Add())
            return 1;
        if (i % 50000 == 0 || i == kAlbums)
            Album.Flush();
    }
    for (int i = 1; i <= kCategories; ++i) {
        Categories.Clear();
        CAT.CategoryID.SetScaled(i);
        CAT.Category = "Category " + std::to_string(i);
        if (Categories.Add())
            return 1;
    }
    return 0;
}

} // namespace

int RunAlbumsBench(const std::vector<std::string>& args) {
    auto options = bench::ParseOptions(args);
    // The query figures run with a live event loop, as in the window.
    bench::OffscreenApp app;
    if (options.dir.empty())
        options.dir = kCacheDir;
    const long rows = options.rows;
    bench::WorkDir dir(options.dir);
    bool reuse = false;
    if (std::filesystem::exists("tdpdata.tps") && std::filesystem::exists("tdpalbum.tps") &&
        Tunedeck.Open() == 0) {
        if (Album.Open() == 0) {
            reuse = Tunedeck.Records() == rows && Album.Records() == kAlbums;
            Album.Close();
        }
        Tunedeck.Close();
    }
    const auto t0 = Clock::now();
    if (!reuse) {
        if (FillSongs(rows) || Tunedeck.Close() || FillAlbums()) {
            std::fprintf(stderr, "tdpbench: cannot build the catalogue: %s\n",
                         rt::FileErrorText().c_str());
            return 1;
        }
        Album.Close();
        Categories.Close();
    }
    std::printf("albums: %ld albums, %ld songs%s\n", kAlbums, rows, reuse ? " (reused)" : "");
    if (!reuse)
        std::printf("load_time: %.2f s\n",
                    std::chrono::duration<double>(Clock::now() - t0).count());
    if (Tunedeck.Open() || Album.Open() || Categories.Open())
        return 1;
    rt::ScriptedMessages quiet; // a warning would wait for a button otherwise
    // The form answers at once: what is timed is the browse's reposition around it.
    tdp::RegisterProcedure("UpdateAlbum", [] {
        tdp::CallRequest = 0;
        tdp::CallResponse = tdp::ResponseCompleted;
    });

    bench::BlankPage albumRows(20);
    const int reps = 20;
    bench::Slowest slowest;
    auto note = [&](const std::string& name, double ms) { slowest.Note(name, ms); };
    const char* orderNames[] = {"album", "artist", "file_number", "category", "cat_art"};
    const bool queriesOnly = std::find(args.begin(), args.end(), "--queries") != args.end();
    std::string only;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--query")
            only = args[i + 1];
    for (int order = 0; order < (queriesOnly ? 0 : 5); ++order) {
        tdp::AlbumBrowse albums(tdp::AlbumWindow::Albums);
        CAT.CategoryID.SetScaled(7);
        const std::string prefix = std::string(orderNames[order]) + "_";
        note(prefix + "first_display", Mean(10, [&](int) {
                 tdp::BrowseEngine first(albums.Member(), albumRows);
                 albums.Attach(first);
                 first.Open();
                 first.TabChosen(order);
                 first.OpenedWindow();
             }));
        tdp::BrowseEngine e(albums.Member(), albumRows);
        albums.Attach(e);
        e.Open();
        e.TabChosen(order);
        e.OpenedWindow();
        const char* typed = order == tdp::kByAlbumFileNumber ? "A357" : "MJSBZR";
        note(prefix + "page_down", Mean(reps, [&](int) { e.Scroll(tdp::BrowseScroll::PageDown); }));
        note(prefix + "page_up", Mean(reps, [&](int) { e.Scroll(tdp::BrowseScroll::PageUp); }));
        note(prefix + "line_down", Mean(reps, [&](int) { e.Scroll(tdp::BrowseScroll::LineDown); }));
        note(prefix + "end", Mean(reps, [&](int) { e.Scroll(tdp::BrowseScroll::Bottom); }));
        note(prefix + "home", Mean(reps, [&](int) { e.Scroll(tdp::BrowseScroll::Top); }));
        note(prefix + "thumb_middle", Mean(reps, [&](int r) { e.ThumbDragged(r % 2 ? 50 : 52); }));
        note(prefix + "locate_typed", Mean(reps, [&](int r) {
                 e.Typed(r % 2 ? std::string("\b") : std::string(1, typed[(r / 2) % 4]));
             }));
        note(prefix + "refresh_after_form", Mean(reps, [&](int r) {
                 e.NewSelection(1 + r % 20);
                 e.PressChange();
             }));
        e.Close();
    }
    if (!queriesOnly)
        Report("worst_operation_" + slowest.name, slowest.ms);

    // Browse Albums and Songs: each move of the album list's highlight (a new row, or a line
    // scrolled in) and the song list read again for the album now highlighted.
    {
        tdp::AlbumBrowse albums(tdp::AlbumWindow::AlbumsAndSongs);
        tdp::BrowseEngine e(albums.Member(), albumRows);
        albums.Attach(e);
        e.Open();
        e.TabChosen(tdp::kByAlbumArtist);
        e.OpenedWindow();
        tdp::AlbumSongPane pane(e, {});
        bench::BlankPage songRows(12);
        tdp::BrowseEngine songs(pane.Member(), songRows);
        songs.Open();
        songs.OpenedWindow();
        const int moves = 400;
        double total = 0, most = 0;
        rt::Long shown = 0, changes = 0;
        for (int r = 0; r < moves; ++r) {
            const auto s = Clock::now();
            if (r % 4 == 3)
                e.Scroll(tdp::BrowseScroll::LineDown);
            else
                e.NewSelection(1 + (r * 7) % 20);
            songs.Refresh(false);
            const double ms = Ms(Clock::now() - s);
            total += ms;
            most = std::max(most, ms);
            if (pane.ShownAlbum() != shown) {
                shown = pane.ShownAlbum();
                ++changes;
            }
        }
        std::printf("both_moves: %d moves, %lld times another album, %zu songs on the last\n",
                    moves, static_cast<long long>(changes), songs.Rows().size());
        Report("both_move_mean", total / moves);
        Report("both_move_max", most);
        songs.Close();

        // The first page under a query on song fields, from common to none passing, with the
        // event loop live; beside it the sqlite3 tool's first page of the same semi-join.
        const struct {
            const char* name;
            const char* filter;
            const char* songs;  // the song condition in the tool's SQL
            const char* albums; // the album condition
        } allQueries[] = {
            {"query_song_title_first_page", "(CONTAINS(UPPER(TUN:Title), UPPER('Midnight')))",
             "instr(upper(Title), 'MIDNIGHT') > 0", "1"},
            {"query_album_and_song_first_page",
             "(BEGINSWITH(UPPER(ALB:Artist), UPPER('Zoë'))) AND (TUN:BeatsPerMinute > 190)",
             "BeatsPerMinute > 190", "_f_Artist >= 'ZOE' AND _f_Artist < 'ZOF'"},
            {"query_song_rare_first_page", "(TUN:BeatsPerMinute = 199) AND (TUN:Side = 2)",
             "BeatsPerMinute = 199 AND Side = 2", "1"},
            {"query_song_none_first_page", "(TUN:BeatsPerMinute = 500)", "BeatsPerMinute = 500",
             "1"},
        };
        // "--query NAME" runs that query alone.
        for (const auto& q : allQueries) {
            if (!only.empty() && only != q.name)
                continue;
            e.ResetReadCount();
            bench::GapProbe gaps;
            double ms = 0, gap = 0;
            rt::Run([&] {
                gaps.Start();
                // The probe fires on each side of the path, so that a path that never lets
                // the loop run counts as one gap.
                LetLoopRun();
                const auto s = Clock::now();
                albums.ApplyQuery(q.filter);
                ms = Ms(Clock::now() - s);
                LetLoopRun();
                gap = gaps.StopMs();
            });
            Report(q.name, ms);
            Report(std::string(q.name) + "_longest_gap", gap);
            std::printf("%s_rows: %zu rows, %lld album reads\n", q.name, e.Rows().size(),
                        static_cast<long long>(e.ReadCount()));
            const std::string sql =
                "ATTACH 'tdpdata.tps' AS s; SELECT AlbumID FROM records WHERE (" +
                std::string(q.albums) +
                ") AND (Artist <> '' OR Album <> '') AND AlbumID IN (SELECT AlbumID FROM "
                "s.records WHERE " +
                q.songs + ") ORDER BY _f_Artist, _f_Album LIMIT 20;";
            const auto t = Clock::now();
            const int rc =
                std::system(("sqlite3 tdpalbum.tps \"" + sql + "\" > /dev/null").c_str());
            if (rc == 0)
                Report(std::string(q.name) + "_sqlite3", Ms(Clock::now() - t));
        }
        albums.ApplyQuery("");
        e.Close();
    }

    Categories.Close();
    Album.Close();
    Tunedeck.Close();
    return 0;
}
