// The "explore" set: the explorer song view over a large song file, a 30-row page. Opening
// the view (ordered by its first column, the artist), the first and a second time; then the
// first page of a column order, by a click on its header: the title (which leads a key), the
// title flipped, the song length and the category (which no key covers); then page down, the
// end, a typed locate and the refresh after the form in that order. Each first display runs
// with the event loop live and gives its longest gap between handled events; beside it the
// sqlite3 tool reads the same first page with the same SQL from the same file. Each later
// figure is the mean time of one operation. A catalogue the songs set left in --dir is used
// as it is.
#include "bench/bench.h"
#include "bench/blank_page.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "catalogue/explorer/xplore_view.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "runtime/base/message.h"
#include "runtime/data/slices.h"
#include "runtime/ui/thread.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using bench::Clock;
using bench::Ms;

constexpr const char* kIni = "./explore.ini";

int FillSongs(long rows) {
    bench::SongText text(2121);
    return bench::LoadSongs(rows, [&](long i) {
        TUN.ID = static_cast<rt::Long>(i);
        TUN.Artist = text.Artist();
        TUN.Title = text.Title();
        TUN.Mix = text.Mix();
        TUN.Album = text.Words(2);
        TUN.Media = text.Media();
        TUN.CategoryID = static_cast<rt::Long>(1 + text.Number(20));
        TUN.Time = static_cast<rt::Long>(1 + 100 * (60 + text.Number(600)));
        TUN.BeatsPerMinute = static_cast<rt::Long>(60 + text.Number(140));
    });
}

// Lets the event loop run a few milliseconds, so that the gap probe's timer fires on each
// side of a path that never lets it run.
void LetLoopRun() {
    const auto until = Clock::now() + std::chrono::milliseconds(3);
    while (Clock::now() < until)
        rt::Yield();
}

// Runs `path` on a thread with the event loop live, as the window runs it: its time and the
// longest gap between handled events, reported under `name`.
void Live(const std::string& name, const std::function<void()>& path) {
    bench::GapProbe gaps;
    double ms = 0, gap = 0;
    rt::Run([&] {
        const rt::SlicePause pause([] { rt::Yield(); }); // as the explorer window has it
        gaps.Start();
        LetLoopRun();
        const auto s = Clock::now();
        path();
        ms = Ms(Clock::now() - s);
        LetLoopRun();
        gap = gaps.StopMs();
    });
    bench::Report(name, ms);
    bench::Report(name + "_longest_gap", gap);
}

// The sqlite3 tool's time for `sql` over the song file (the category file attached as c).
void Tool(const std::string& name, const std::string& sql) {
    const std::string command =
        "sqlite3 tdpdata.tps \"ATTACH 'TDPCAT.tps' AS c; " + sql + "\" > /dev/null";
    const auto t = Clock::now();
    if (std::system(command.c_str()) == 0)
        bench::Report(name + "_sqlite3", Ms(Clock::now() - t));
}

// The explorer as its window holds it.
struct Explorer {
    bench::BlankPage list{30};
    tdp::XploreBrowse explorer{tdp::XploreSongsSpec()};
    std::unique_ptr<tdp::BrowseEngine> engine;

    void Open() {
        std::filesystem::remove(kIni); // every view opens on the first column, as designed
        engine = std::make_unique<tdp::BrowseEngine>(tdp::XploreSongsMember(), list);
        engine->Open();
        explorer.Attach(*engine);
        tdp::XploreListSettings designed;
        designed.width = 358;
        designed.height = 136;
        explorer.Open(kIni, designed);
        engine->OpenedWindow();
    }
    void Close() {
        explorer.Close(kIni);
        engine->Close();
    }
    int Place(const char* header) {
        for (const auto& c : explorer.Columns().Shown())
            if (c.header == header)
                return c.seq;
        return 0;
    }
};

} // namespace

int RunExploreBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    const long rows = options.rows;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char appName[] = "tdpbench";
    char* argv[] = {appName, nullptr};
    QApplication app(argc, argv);
    bench::WorkDir dir(options.dir);
    const bool reuse = bench::SongFileFits(dir, rows);
    auto t0 = Clock::now();
    if (!reuse) {
        std::filesystem::remove("TDPCAT.tps");
        if (FillSongs(rows) || Tunedeck.Close() || Categories.Create()) {
            std::fprintf(stderr, "tdpbench: cannot build the catalogue: %s\n",
                         rt::FileErrorText().c_str());
            return 1;
        }
    }
    std::printf("explore: %ld rows%s\n", rows, reuse ? " (reused)" : "");
    if (!reuse)
        std::printf("load_time: %.2f s\n",
                    std::chrono::duration<double>(Clock::now() - t0).count());
    if (!std::filesystem::exists("TDPCAT.tps") && Categories.Create())
        return 1;
    if (Tunedeck.Open() || Categories.Open())
        return 1;
    rt::ScriptedMessages quiet; // a warning would wait for a button otherwise
    tdp::RegisterProcedure("UpdateSong", [] {
        tdp::CallRequest = 0;
        tdp::CallResponse = tdp::ResponseCancelled;
    });

    // Opening: the list ordered by the artist, its first column, which leads a key.
    for (const char* name : {"view_open_first", "view_open_again"}) {
        Explorer x;
        Live(name, [&] { x.Open(); });
        x.Close();
    }
    Tool("view_open", "SELECT * FROM records ORDER BY _f_Artist, _f_Title, _f_Mix, _pointer "
                      "LIMIT 30");

    bench::Slowest slowest;
    struct Column {
        const char* name;
        const char* header;
        int clicks; // a second click flips the order
        const char* typed;
        const char* sql; // the tool's first page
    } columns[] = {
        {"title", "Title", 1, "MJSBZR",
         "SELECT * FROM records ORDER BY _f_Title, _pointer LIMIT 30"},
        {"title_flipped", "Title", 2, "MJSBZR",
         "SELECT * FROM records ORDER BY _f_Title DESC, _pointer LIMIT 30"},
        {"time", "Time", 1, "123456", "SELECT * FROM records ORDER BY Time, _pointer LIMIT 30"},
        {"category", "Category", 1, "MJSBZR",
         "SELECT s.* FROM records s LEFT JOIN c.records k ON k.CategoryID = s.CategoryID "
         "ORDER BY upper(k.Category), s._pointer LIMIT 30"},
    };
    for (const Column& c : columns) {
        const std::string prefix = std::string(c.name) + "_";
        Explorer x;
        x.Open();
        const int place = x.Place(c.header);
        for (int i = 1; i < c.clicks; ++i)
            x.explorer.HeaderClick(place);
        Live(prefix + "first_page", [&] { x.explorer.HeaderClick(place); });
        Tool(prefix + "first_page", c.sql);
        tdp::BrowseEngine& e = *x.engine;
        // The first locate goes into the middle of the order: for a sorted snapshot, the
        // whole sort.
        Live(prefix + "first_locate", [&] { e.Typed(std::string(1, c.typed[0])); });
        e.Typed("\b");
        const int reps = 20;
        auto time = [&](const char* name, const std::function<void(int)>& op) {
            slowest.Note(prefix + name, bench::Mean(reps, op));
        };
        time("page_down", [&](int) { e.Scroll(tdp::BrowseScroll::PageDown); });
        time("end",
             [&](int r) { e.Scroll(r % 2 ? tdp::BrowseScroll::Top : tdp::BrowseScroll::Bottom); });
        time("locate_typed", [&](int r) {
            e.Typed(r % 2 ? std::string("\b") : std::string(1, c.typed[(r / 2) % 6]));
        });
        time("refresh_after_form", [&](int r) {
            e.NewSelection(1 + r % 30);
            e.PressChange();
        });
        x.Close();
    }
    bench::Report("worst_later_operation_" + slowest.name, slowest.ms);
    Categories.Close();
    Tunedeck.Close();
    return 0;
}
