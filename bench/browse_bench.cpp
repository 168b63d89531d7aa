// The "browse" set: the page-loaded browse engine over a large song file in artist order
// with a 30-row page. Each figure is the mean time of one operation and the records it read.
#include "bench/bench.h"
#include "catalogue/browse_engine.h"
#include "core/calling.h"
#include "core/files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Page30 : tdp::BrowseSurface {
    int VisibleRows() const override { return 30; }
    void ShowRows(const std::vector<tdp::BrowseRow>&, int) override {}
    void SetThumb(int, bool) override {}
};

const char* kNames[] = {"Adams",  "Baker",   "Björk",  "Clarke", "Dupont",   "Évora",     "Fischer",
                        "García", "Hughes",  "Ishii",  "Jones",  "Kowalski", "Lindqvist", "Müller",
                        "Nuñez",  "O'Brien", "Petrov", "Quinn",  "Rossi",    "Smith",     "Tanaka",
                        "Ulrich", "Vega",    "Walsh",  "Xu",     "Young",    "Zoë"};
const char* kWords[] = {"Love",  "Night", "Dance", "Heart", "Rain",  "Summer", "Fire",
                        "Dream", "Blue",  "Road",  "Café",  "Light", "Time",   "Soul"};

int Fill(long rows) {
    std::filesystem::remove("tdpdata.tps");
    if (Tunedeck.Create() || Tunedeck.Open())
        return 1;
    std::mt19937 rng(2101);
    const long batch = 50000;
    for (long i = 1; i <= rows; ++i) {
        if ((i - 1) % batch == 0)
            Tunedeck.Stream();
        Tunedeck.Clear();
        TUN.Artist = std::string(kNames[rng() % 27]) + " " + kNames[rng() % 27];
        TUN.Title = std::string(kWords[rng() % 14]) + " " + kWords[rng() % 14];
        TUN.ID = static_cast<rt::Long>(i);
        if (Tunedeck.Add())
            return 1;
        if (i % batch == 0 || i == rows)
            Tunedeck.Flush();
    }
    return Tunedeck.Close();
}

} // namespace

int RunBrowseBench(const std::vector<std::string>& args) {
    long rows = 1000000;
    std::string dir;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--rows")
            rows = std::atol(args[i + 1].c_str());
        else if (args[i] == "--dir")
            dir = args[i + 1];
    }
    const bool own = dir.empty();
    if (own) {
        char pattern[] = "/tmp/tdpbench-XXXXXX";
        dir = mkdtemp(pattern);
    }
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // A file of the right size left by an earlier run in --dir is used again.
    bool reuse = false;
    if (!own && std::filesystem::exists("tdpdata.tps") && Tunedeck.Open() == 0) {
        reuse = Tunedeck.Records() == rows;
        Tunedeck.Close();
    }
    auto t0 = Clock::now();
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
        tdp::CallRequest = 0;
        tdp::CallResponse = formChanges ? tdp::ResponseCompleted : tdp::ResponseCancelled;
    };
    Page30 list;

    auto report = [](const char* name, double ms, double reads) {
        std::printf("%s: %.3f ms, %.1f rows read\n", name, ms, reads);
    };
    const int reps = 50;
    {
        double total = 0, reads = 0;
        for (int r = 0; r < reps; ++r) {
            tdp::BrowseEngine e(m, list);
            auto start = Clock::now();
            e.Open();
            e.OpenedWindow();
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
            e.ResetReadCount();
            auto start = Clock::now();
            op(r);
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            reads += static_cast<double>(e.ReadCount());
        }
        report(name, total / reps, reads / reps);
    };
    time("page_down", [&](int) { e.Scroll(tdp::BrowseScroll::PageDown); });
    time("page_up", [&](int) { e.Scroll(tdp::BrowseScroll::PageUp); });
    time("end", [&](int) { e.Scroll(tdp::BrowseScroll::Bottom); });
    time("home", [&](int) { e.Scroll(tdp::BrowseScroll::Top); });
    time("thumb_middle", [&](int r) { e.ThumbDragged(r % 2 ? 50 : 52); });
    const char* letters = "MJSBZR";
    time("locate_typed", [&](int r) { e.Typed(std::string(1, letters[r % 6])); });
    time("refresh_after_form", [&](int r) {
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
    std::filesystem::current_path(old);
    if (own)
        std::filesystem::remove_all(dir);
    return 0;
}
