// The "browse" set: the page-loaded browse engine over a large song file in artist order
// with a 30-row page. Each figure is the mean time of one operation and the records it read.
#include "bench/bench.h"
#include "bench/blank_page.h"
#include "bench/catalogue_gen.h"
#include "core/calling.h"
#include "core/files.h"
#include "engines/browse_engine.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using bench::Clock;
using bench::Ms;

// Times a browse engine over a song file that is either built here or left by an earlier run. Fill
// writes the file and closes it; RunBrowseBench opens it again, describes the list to the engine,
// and times first display on fresh engines. One further engine then goes through paging, jumps,
// typed locates and form calls in turn, so each figure starts from the position the one before it
// left. The engine works through the global Tunedeck file, which has to stay open until the engine
// is closed.
int Fill(long rows) {
    bench::SongText text(2101);
    if (bench::LoadSongs(rows, [&](long i) {
            // The calls draw from one random sequence, so changing their order or number changes
            // every later song. Mix is left blank by the Clear() that LoadSongs does before each
            // fill.
            TUN.Artist = text.Artist();
            TUN.Title = text.Words(2);
            TUN.ID = static_cast<rt::Long>(i);
        }))
        return 1;
    return Tunedeck.Close();
}

} // namespace

int RunBrowseBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    const long rows = options.rows;
    bench::WorkDir dir(options.dir);
    // Must follow the WorkDir, since the check looks in the current folder. Only the number of
    // songs is compared, so a file of the same length from another set is reused as well.
    const bool reuse = bench::SongFileFits(dir, rows);
    auto t0 = Clock::now();
    // The test of reuse comes first because Fill would delete the file that is to be kept.
    if (!reuse && Fill(rows)) {
        std::fprintf(stderr, "tdpbench: cannot build tdpdata.tps: %s\n",
                     rt::FileErrorText().c_str());
        return 1;
    }
    std::printf("songs: %ld rows%s\n", rows, reuse ? " (reused)" : "");
    if (!reuse)
        std::printf("load_time: %.2f s\n",
                    std::chrono::duration<double>(Clock::now() - t0).count());
    if (Tunedeck.Open())
        return 1;

    bool formChanges = true;
    tdp::BrowseMember m;
    m.name = "BenchSongsByArtist";
    m.file = &Tunedeck;
    m.title = "Songs";
    m.sortOrders = {{"Artist", "TUN:SongsByArtist", "", "", tdp::BrowseLocator::Step, "TUN:Artist",
                     tdp::BrowseThumb::TextSteps, "TUN:Artist", 50, 1}};
    m.pageFields = {"TUN:Artist", "TUN:Title", "TUN:Mix", "TUN:ID"};
    m.listFormat = "80L(2)|M~Artist~@s50@80L(2)|M~Title~@s50@80L(2)|M~Mix~@s30@";
    m.quickScan = true;
    // The form answers at once: what is timed is the browse's reposition around it.
    m.form = [&] {
        // The flag is captured by reference, so clearing it later turns the same form into one
        // that was cancelled, without a new engine.
        tdp::CallRequest = 0;
        tdp::CallResponse = formChanges ? tdp::ResponseCompleted : tdp::ResponseCancelled;
    };
    bench::BlankPage list(30);

    auto report = [](const char* name, double ms, double reads) {
        std::printf("%s: %.3f ms\n%s_rows_read: %.1f rows\n", name, ms, name, reads);
    };
    const int reps = 50;
    {
        double total = 0, reads = 0;
        for (int r = 0; r < reps; ++r) {
            // A new engine for each round makes every display a first one and starts its read
            // count afresh; constructing it is outside the timed part.
            tdp::BrowseEngine e(m, list);
            auto start = Clock::now();
            e.Open();
            e.OpenedWindow();
            total += Ms(Clock::now() - start);
            reads += static_cast<double>(e.ReadCount());
        }
        report("first_display", total / reps, reads / reps);
    }

    tdp::BrowseEngine e(m, list);
    e.Open();
    e.OpenedWindow();
    auto time = [&](const char* name, const std::function<void(int)>& op) {
        double total = 0, reads = 0;
        for (int r = 0; r < reps; ++r) {
            // Reset before the clock starts, so the count covers this one operation and not the
            // earlier ones.
            e.ResetReadCount();
            auto start = Clock::now();
            op(r);
            total += Ms(Clock::now() - start);
            reads += static_cast<double>(e.ReadCount());
        }
        report(name, total / reps, reads / reps);
    };
    time("page_down", [&](int) { e.Scroll(tdp::BrowseScroll::PageDown); });
    time("page_up", [&](int) { e.Scroll(tdp::BrowseScroll::PageUp); });
    time("end", [&](int) { e.Scroll(tdp::BrowseScroll::Bottom); });
    time("home", [&](int) { e.Scroll(tdp::BrowseScroll::Top); });
    // Alternates 52 and 50, starting with 52, so no two drags in a row ask for the same place.
    time("thumb_middle", [&](int r) { e.ThumbDragged(r % 2 ? 50 : 52); });
    const char* letters = "MJSBZR";
    // The letters are out of alphabetical order, so successive locates jump both ways: M, back to
    // J, on to S, and round again at the seventh.
    time("locate_typed", [&](int r) { e.Typed(std::string(1, letters[r % 6])); });
    time("refresh_after_form", [&](int r) {
        // Walks the rows 1 to 30 and starts over (r = 29 gives 30, r = 30 gives 1); the range has
        // to match the 30 rows of the page above.
        e.NewSelection(1 + r % 30);
        e.PressChange();
    });
    formChanges = false;
    time("refresh_after_cancelled_form", [&](int r) {
        e.NewSelection(1 + r % 30);
        e.PressChange();
    });
    e.Close();

    Tunedeck.Close();
    return 0;
}
