// The "explore" set: the explorer song view over a large song file, a 30-row page, ordered
// by a column that no key covers (the title alone, and the song length): the first page
// (which sorts the snapshot), page down, the end, and a typed locate. Each later figure is
// the mean time of one operation. A catalogue the songs set left in --dir is used as it is.
#include "bench/bench.h"
#include "bench/blank_page.h"
#include "bench/catalogue_gen.h"
#include "catalogue/explorer/xplore_view.h"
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

} // namespace

int RunExploreBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    const long rows = options.rows;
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

    bench::Slowest slowest;
    struct Column {
        const char* name;
        const char* order;
        const char* field;
        const char* typed;
    } columns[] = {{"title", "+TUN:Title", "TUN:Title", "MJSBZR"},
                   {"time", "+TUN:Time", "TUN:Time", "123456"}};
    bench::BlankPage list(30);
    for (const Column& c : columns) {
        const std::string prefix = std::string(c.name) + "_";
        tdp::BrowseEngine e(tdp::XploreSongsMember(), list);
        auto start = Clock::now();
        e.Open();
        tdp::BrowseColumnOrder order;
        order.order = c.order;
        order.field = c.field;
        if (e.OrderByColumn(order) != 0)
            return 1;
        e.OpenedWindow();
        bench::Report(prefix + "first_page", Ms(Clock::now() - start));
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
        e.Close();
    }
    bench::Report("worst_later_operation_" + slowest.name, slowest.ms);
    Categories.Close();
    Tunedeck.Close();
    return 0;
}
