// The "songs" set: the song browse over a large song file with its albums and categories
// joined, a 30-row page, in each of its eight orders; the first page under a query that
// matches one song in a thousand; and the query wizard's own filters from rare to common
// matches, each beside the sqlite3 tool ("--only wizard" runs those alone). Each figure is
// the mean time of one operation.
#include "bench/bench.h"
#include "bench/blank_page.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "catalogue/songs/browse_songs.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "runtime/base/message.h"
#include "runtime/querywiz/query.h"
#include "runtime/ui/thread.h"

#include <QElapsedTimer>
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

// What the sqlite3 tool takes for the same walk: the tool has none of our functions, so
// its SQL folds letter case with its own upper(), which the bench's artists allow.
double ToolMs(const std::string& sql) {
    const std::string cmd = "sqlite3 tdpdata.tps \"ATTACH 'tdpalbum.tps' AS a; ATTACH "
                            "'TDPCAT.tps' AS c; " +
                            sql + "\" > /dev/null";
    const auto start = Clock::now();
    const int rc = std::system(cmd.c_str());
    const double ms = Ms(Clock::now() - start);
    if (rc != 0)
        std::fprintf(stderr, "tdpbench: the sqlite3 tool failed (%d)\n", rc);
    return ms;
}

// The tool's starting cost (open, attach, nothing read), taken off each of its figures.
double ToolBaseMs() {
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, ToolMs("SELECT 1"));
    return best;
}

struct WizardCase {
    const char* name;
    std::vector<rt::querywiz::Condition> conditions;
    const char* toolWhere; // the same condition for the sqlite3 tool
};

// The filters the query wizard writes for the song browse, from rare to common matches;
// each is timed to its first page, Ctrl+End and Ctrl+Home in artist order, beside the
// tool's time for the same first and last pages, with the longest gap between events.
void WizardQueries(tdp::SongBrowse& songs, bench::BlankPage& list) {
    using rt::querywiz::Condition;
    using rt::querywiz::Link;
    using rt::querywiz::Op;
    rt::querywiz::FieldsQueue queue;
    rt::Long error = 0;
    rt::querywiz::AddFieldsQueueData(queue, error, tdp::SongQueryDescriptor());
    const std::string join =
        " FROM records AS t LEFT JOIN a.records AS al ON al._pointer = "
        "(SELECT _pointer FROM a.records WHERE AlbumID = t.AlbumID AND "
        "AlbumID <> 0 ORDER BY AlbumID, _pointer LIMIT 1) LEFT JOIN c.records AS ca ON "
        "ca._pointer = (SELECT _pointer FROM c.records WHERE CategoryID = "
        "t.CategoryID AND CategoryID <> 0 ORDER BY CategoryID, _pointer "
        "LIMIT 1)";
    const WizardCase cases[] = {
        {"bpm_rare",
         {{Link::And, "TUN:BeatsPerMinute", Op::Equal, std::to_string(kRareBpm)}},
         "t.BeatsPerMinute = 777"},
        // Rare in either catalogue (the one the set builds, or one "tdpbench data" made):
        // about one song in seven thousand, spread over the whole artist order.
        {"title_contains_rating_rare",
         {{Link::And, "TUN:Title", Op::Contains, "señorita city"},
          {Link::And, "TUN:Rating", Op::Equal, "10"}},
         "instr(upper(t.Title), upper('señorita city')) > 0 AND t.Rating = 10"},
        {"artist_begins_rating",
         {{Link::And, "TUN:Artist", Op::BeginsWith, "zoë"},
          {Link::And, "TUN:Rating", Op::Greater, "8"}},
         "instr(upper(t.Artist), upper('zoë')) = 1 AND t.Rating > 8"},
        {"artist_begins",
         {{Link::And, "TUN:Artist", Op::BeginsWith, "zoë"}},
         "instr(upper(t.Artist), upper('zoë')) = 1"},
        {"title_contains_or_bpm_range",
         {{Link::And, "TUN:Title", Op::Contains, "señorita city"},
          {Link::Or, "TUN:BeatsPerMinute", Op::GreaterEqual, "100"},
          {Link::And, "TUN:BeatsPerMinute", Op::LessEqual, "101"}},
         "instr(upper(t.Title), upper('señorita city')) > 0 OR (t.BeatsPerMinute >= 100 AND "
         "t.BeatsPerMinute <= 101)"},
        {"album_joined_and_category",
         {{Link::And, "ALB:Album", Op::Contains, "golden"},
          {Link::And, "CAT:Category", Op::Equal, "Category 7"}},
         "instr(upper(coalesce(al.Album, '')), 'GOLDEN') > 0 AND upper(coalesce(ca.Category, "
         "'')) = 'CATEGORY 7'"},
        {"no_match",
         {{Link::And, "TUN:Artist", Op::BeginsWith, "qqq"},
          {Link::Or, "TUN:Rating", Op::Equal, "11"}},
         "instr(upper(t.Artist), 'QQQ') = 1 OR t.Rating = 11"},
    };
    bench::OffscreenApp app;
    const double toolBase = ToolBaseMs();
    std::printf("sqlite3_tool_start: %.1f ms (taken off the tool's figures)\n", toolBase);
    const std::string columns = "SELECT t.*, al.*, ca.*";
    for (const auto& c : cases) {
        const auto built = rt::querywiz::BuildFilter(queue, c.conditions);
        if (!built.ok()) {
            std::fprintf(stderr, "tdpbench: %s: %s\n", c.name, built.error.c_str());
            continue;
        }
        std::printf("wizard_%s_filter: %s\n", c.name, built.filter.c_str());
        tdp::BrowseEngine e(songs.Member(), list);
        songs.Attach(e);
        e.Open();
        e.TabChosen(tdp::kByArtist);
        e.OpenedWindow();
        bench::GapProbe gaps;
        double first = 0, end = 0, home = 0, longest = 0;
        e.ResetReadCount();
        // The event loop runs a little before and after each operation, so the probe sees
        // the gap each one makes.
        auto live = [] {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 5)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        };
        rt::Run([&] {
            gaps.Start();
            live();
            auto start = Clock::now();
            e.SetQuery(built.filter);
            first = Ms(Clock::now() - start);
            live();
            start = Clock::now();
            e.Scroll(tdp::BrowseScroll::Bottom);
            end = Ms(Clock::now() - start);
            live();
            start = Clock::now();
            e.Scroll(tdp::BrowseScroll::Top);
            home = Ms(Clock::now() - start);
            live();
            longest = gaps.StopMs();
        });
        const long long reads = static_cast<long long>(e.ReadCount());
        const std::string order = " ORDER BY t._f_Artist, t._f_Title, t._f_Mix, t._pointer";
        const std::string where = " WHERE " + std::string(c.toolWhere);
        const double toolFirst = ToolMs(columns + join + where + order + " LIMIT 30") - toolBase;
        const std::string back = " ORDER BY t._f_Artist DESC, t._f_Title DESC, t._f_Mix DESC, "
                                 "t._pointer DESC";
        const double toolEnd = ToolMs(columns + join + where + back + " LIMIT 30") - toolBase;
        const std::string prefix = std::string("wizard_") + c.name;
        std::printf("%s_rows: %zu rows, %lld reads\n", prefix.c_str(), e.Rows().size(), reads);
        bench::Report(prefix + "_first_page", first);
        bench::Report(prefix + "_sqlite3_first_page", toolFirst);
        // An empty list has no end to go to: Ctrl+End and Ctrl+Home do nothing there.
        if (e.Rows().empty())
            std::printf("%s_ctrl_end: none (no rows)\n", prefix.c_str());
        else
            bench::Report(prefix + "_ctrl_end", end);
        bench::Report(prefix + "_sqlite3_last_page", toolEnd);
        if (!e.Rows().empty())
            bench::Report(prefix + "_ctrl_home", home);
        std::printf("%s_longest_gap: %.1f ms\n", prefix.c_str(), longest);
        std::fflush(stdout);
        e.Close();
    }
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
    // "--only wizard": the query wizard's filters alone.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2)
        if (args[i] == "--only" && args[i + 1] == "wizard") {
            WizardQueries(songs, list);
            Media.Close();
            Categories.Close();
            Album.Close();
            Tunedeck.Close();
            return 0;
        }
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

    WizardQueries(songs, list);

    Media.Close();
    Categories.Close();
    Album.Close();
    Tunedeck.Close();
    return 0;
}
