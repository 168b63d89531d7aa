// The "songs" set: the song browse over a large song file with its albums and categories
// joined, a 30-row page, in each of its eight orders; and the first page under a query that
// matches one song in a thousand. Each figure is the mean time of one operation.
#include "bench/bench.h"
#include "bench/blank_page.h"
#include "bench/catalogue_gen.h"
#include "catalogue/songs/browse_songs.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "runtime/base/message.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using bench::Clock;
using bench::Ms;

constexpr long kAlbums = 50000;
constexpr int kCategories = 20;
// Songs with this BPM: one in a thousand, spread over the file.
constexpr rt::Long kRareBpm = 777;

int FillSongs(long rows) {
    bench::SongText text(2117);
    return bench::LoadSongs(rows, [&](long i) {
        TUN.ID = static_cast<rt::Long>(i);
        TUN.Artist = text.Artist();
        TUN.Title = text.Title();
        TUN.Mix = text.Mix();
        TUN.Album = text.Words(2);
        TUN.Media = text.Media();
        TUN.FileNumber = "F" + std::to_string(100000 + text.Number(900000));
        TUN.CategoryID = static_cast<rt::Long>(1 + text.Number(kCategories));
        TUN.ChartNumber = static_cast<rt::Byte>(text.Number(101));
        TUN.BeatsPerMinute =
            i % 1000 == 0 ? kRareBpm : static_cast<rt::Long>(60 + text.Number(140));
        TUN.UserDefinedKeyField = text.Words(1);
        TUN.AlbumID = static_cast<rt::Long>(1 + text.Number(kAlbums + kAlbums / 10)); // some none
        TUN.Side = 1;
        TUN.TrackNumber = static_cast<rt::Byte>(1 + i % 20);
    });
}

int FillAlbumsAndCategories() {
    for (const char* f : {"tdpalbum.tps", "TDPCAT.tps", "tdpmedia.tps"})
        std::filesystem::remove(f);
    if (Album.Create() || Album.Open() || Categories.Create() || Categories.Open() ||
        Media.Create() || Media.Open())
        return 1;
    bench::SongText text(2111);
    Album.Stream();
    for (long i = 1; i <= kAlbums; ++i) {
        Album.Clear();
        ALB.AlbumID = static_cast<rt::Long>(i);
        ALB.Artist = text.Artist();
        ALB.Album = text.Words(3) + " " + std::to_string(i);
        if (Album.Add())
            return 1;
    }
    Album.Flush();
    for (int i = 1; i <= kCategories; ++i) {
        Categories.Clear();
        CAT.CategoryID.SetScaled(i);
        CAT.Category = "Category " + std::to_string(i);
        if (Categories.Add())
            return 1;
    }
    Media.Clear();
    MED.Media = "CD";
    return Media.Add() ? 1 : 0;
}

} // namespace

int RunSongsBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    const long rows = options.rows;
    bench::WorkDir dir(options.dir);
    bool reuse = false;
    if (!dir.Own() && std::filesystem::exists("tdpdata.tps") &&
        std::filesystem::exists("tdpalbum.tps") && Tunedeck.Open() == 0) {
        reuse = Tunedeck.Records() == rows && Tunedeck.KeyNamed("TUN:SongsByMedia").index >= 0;
        Tunedeck.Close();
    }
    auto t0 = Clock::now();
    if (!reuse) {
        if (FillSongs(rows) || Tunedeck.Close() || FillAlbumsAndCategories()) {
            std::fprintf(stderr, "tdpbench: cannot build the catalogue: %s\n",
                         rt::FileErrorText().c_str());
            return 1;
        }
        Album.Close();
        Categories.Close();
        Media.Close();
    }
    std::printf("songs: %ld rows%s\n", rows, reuse ? " (reused)" : "");
    if (!reuse)
        std::printf("load_time: %.2f s\n",
                    std::chrono::duration<double>(Clock::now() - t0).count());
    if (Tunedeck.Open() || Album.Open() || Categories.Open() || Media.Open())
        return 1;
    rt::ScriptedMessages quiet; // a warning would wait for a button otherwise

    // The form answers at once: what is timed is the browse's reposition around it.
    tdp::RegisterProcedure("UpdateSong", [] {
        tdp::CallRequest = 0;
        tdp::CallResponse = tdp::ResponseCompleted;
    });
    bench::BlankPage list(30);
    tdp::SongBrowse songs;
    const int reps = 20;
    bench::Slowest slowest;
    const char* orderNames[] = {"artist",   "title", "album", "media",
                                "category", "chart", "bpm",   "udk"};
    for (int order = 0; order < 8; ++order) {
        MED.Media = "CD";
        CAT.CategoryID.SetScaled(7);
        const std::string prefix = std::string(orderNames[order]) + "_";
        {
            // The window's opening: the view, the step table and the first page.
            double total = 0;
            const int opens = 10;
            for (int r = 0; r < opens; ++r) {
                tdp::BrowseEngine first(songs.Member(), list);
                songs.Attach(first);
                auto start = Clock::now();
                first.Open();
                first.TabChosen(order);
                first.OpenedWindow();
                total += Ms(Clock::now() - start);
            }
            slowest.Note(prefix + "first_display", total / opens);
        }
        tdp::BrowseEngine e(songs.Member(), list);
        songs.Attach(e);
        e.Open();
        e.TabChosen(order);
        e.OpenedWindow();
        auto time = [&](const char* name, const std::function<void(int)>& op) {
            slowest.Note(prefix + name, bench::Mean(reps, op));
        };
        const char* typed = order >= tdp::kByChart && order <= tdp::kByBPM ? "1357" : "MJSBZR";
        time("page_down", [&](int) { e.Scroll(tdp::BrowseScroll::PageDown); });
        time("page_up", [&](int) { e.Scroll(tdp::BrowseScroll::PageUp); });
        time("line_down", [&](int) { e.Scroll(tdp::BrowseScroll::LineDown); });
        time("end", [&](int) { e.Scroll(tdp::BrowseScroll::Bottom); });
        time("home", [&](int) { e.Scroll(tdp::BrowseScroll::Top); });
        time("thumb_middle", [&](int r) { e.ThumbDragged(r % 2 ? 50 : 52); });
        // One locate each: a character typed, then taken back.
        time("locate_typed", [&](int r) {
            e.Typed(r % 2 ? std::string("\b") : std::string(1, typed[(r / 2) % 4]));
        });
        time("select_row", [&](int r) { e.NewSelection(1 + r % 30); });
        time("refresh_after_form", [&](int r) {
            e.NewSelection(1 + r % 30);
            e.PressChange();
        });
        e.Close();
    }
    bench::Report("worst_operation_" + slowest.name, slowest.ms);

    // The first page under a query matching one song in a thousand.
    for (int order : {tdp::kByArtist, tdp::kByMedia}) {
        tdp::BrowseEngine e(songs.Member(), list);
        songs.Attach(e);
        e.Open();
        e.TabChosen(order);
        e.OpenedWindow();
        e.ResetReadCount();
        auto start = Clock::now();
        e.SetQuery("TUN:BeatsPerMinute = " + std::to_string(kRareBpm));
        std::printf("query_reads_%s: %lld reads\n", orderNames[order],
                    static_cast<long long>(e.ReadCount()));
        bench::Report(std::string("query_first_page_") + orderNames[order],
                      Ms(Clock::now() - start));
        std::printf("query_first_page_%s_rows: %zu rows\n", orderNames[order], e.Rows().size());
        e.Close();
    }

    Media.Close();
    Categories.Close();
    Album.Close();
    Tunedeck.Close();
    return 0;
}
