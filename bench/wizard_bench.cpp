// The "wizard" set: the songs wizard report over a large catalogue (the song file of
// "--catalogue D", default /tmp/m1, copied into the work folder first) with six columns:
//  - in each named order, the time until the run has laid out its first page (the median of
//    five runs), against the sqlite3 library reading the first rows of the same order in one
//    query over the same file (ratio), and when the tick that laid it out ended;
//  - the whole run to PDF in the artist order against the report core's songs by artist
//    over the same file (ratio);
//  - the whole run to PDF in the category order, which no key covers (the view walks a
//    sorted snapshot), beside the artist order's, with the memory it took at its peak;
//  - the view alone walking every song in those two orders, both ways (no report);
//  - the longest gap between handled events while the runs read (the view's opening
//    included), and the longest of each order's first page.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "core/files.h"
#include "core/settings.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "reports/song_lists.h"
#include "reports/wizard_layouts.h"
#include "reports/wizard_reports.h"
#include "runtime/base/datetime.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/slices.h"
#include "runtime/data/view.h"
#include "runtime/print/page_job.h"
#include "runtime/ui/thread.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::Ms;

const char* const kColumns[] = {"TUN:Artist", "TUN:Title",      "TUN:Album",
                                "TUN:Media",  "TUN:FileNumber", "TUN:Time"};

struct Timed {
    double firstPage = 0; // ms, the moment the run had laid out its first page
    double firstTick = 0; // ms, the end of the tick that laid it out
    double opening = 0;   // ms, the source's opening
    long firstRows = 0;   // the records read when the first page was whole
    double whole = 0;     // ms, reading
    double longest = 0;   // ms, one tick or the view's opening
    rt::print::Pages pages;
};

// The source as the run reads it, stamping the moment the first page is whole: the run
// fetches the record after its last detail only once that page is laid out, so the fetch
// that sees a second page started is that moment (mid-tick; the tick reads on after it).
class Stamped : public tdp::RecordSource {
public:
    // `stamp` is given the records read by then.
    Stamped(std::unique_ptr<tdp::RecordSource> inner, const tdp::ReportRun*& run,
            std::function<void(long)> stamp)
        : inner_(std::move(inner)), run_(run), stamp_(std::move(stamp)) {}
    long Total() override { return inner_->Total(); }
    bool Fetch() override {
        if (stamp_ && run_ && run_->Pages().size() >= 2)
            std::exchange(stamp_, nullptr)(read_);
        ++read_;
        return inner_->Fetch();
    }
    bool AcceptsAny() override { return inner_->AcceptsAny(); }
    tdp::RecordStatus Classify() override { return inner_->Classify(); }
    bool PrintTest() override { return inner_->PrintTest(); }
    void BeforeDetail(rt::print::ReportModel& m) override { inner_->BeforeDetail(m); }
    rt::Value Field(std::string_view name) override { return inner_->Field(name); }
    std::optional<std::string> Formatted(const rt::print::Control& c,
                                         const rt::Value& v) override {
        return inner_->Formatted(c, v);
    }

private:
    std::unique_ptr<tdp::RecordSource> inner_;
    const tdp::ReportRun*& run_;
    std::function<void(long)> stamp_;
    long read_ = 0;
};

// Runs a source through the run in ticks, as the progress window does; stops at the end of
// the tick that laid out the first page when `firstOnly`.
Timed Drive(rt::print::ReportModel& model,
            const std::function<std::unique_ptr<tdp::RecordSource>()>& open,
            std::function<void(rt::print::ReportModel&)> onOpen, bool firstOnly) {
    Timed t;
    const auto t0 = Clock::now();
    const tdp::ReportRun* running = nullptr;
    Stamped source(open(), running, [&](long read) {
        t.firstPage = Ms(Clock::now() - t0);
        t.firstRows = read;
    });
    t.opening = Ms(Clock::now() - t0);
    t.longest = t.opening;
    tdp::ReportRun run(model, source, true, std::move(onOpen));
    running = &run;
    // As the progress window ticks: a long read inside a tick pauses for the events (the
    // program's pause lets the other fibers run); a gap ends at each pause and each tick.
    auto mark = Clock::now();
    const rt::SlicePause pause([&] {
        t.longest = std::max(t.longest, Ms(Clock::now() - mark));
        QCoreApplication::processEvents();
        mark = Clock::now();
    });
    for (;;) {
        mark = Clock::now();
        bool done;
        {
            const rt::ReadScope reads; // a tick reads in one read transaction, as the program's
            done = run.Tick(tdp::kTickSlice);
        }
        t.longest = std::max(t.longest, Ms(Clock::now() - mark));
        QCoreApplication::processEvents();
        if (t.firstTick == 0 && (run.Pages().size() >= 2 || done)) {
            t.firstTick = Ms(Clock::now() - t0);
            if (t.firstPage == 0) { // a run of one page: it is whole at the end
                t.firstPage = t.firstTick;
                t.firstRows = run.RecordsRead();
            }
        }
        if (done || (firstOnly && t.firstTick > 0))
            break;
    }
    run.Finish();
    t.whole = Ms(Clock::now() - t0);
    t.pages = run.TakePages();
    return t;
}

double Pdf(const rt::print::Pages& pages, const char* name) {
    QTemporaryDir out;
    auto job = rt::print::PageJob::ToPdf(pages, out.path() + "/" + name, name);
    const auto t0 = Clock::now();
    while (!job->Step(tdp::kTickSlice))
        QCoreApplication::processEvents();
    return Ms(Clock::now() - t0);
}

// The same order read by one query: the first `rows` rows, folded text columns as the keys
// fold them.
double SqlFirstRows(const std::string& sort, int rows) {
    std::string order;
    for (const auto& f : rt::repwiz::SortFields(sort)) {
        const std::string col = f.substr(4);
        const bool text = col != "Side" && col != "TrackNumber" && col != "CategoryID" &&
                          col != "ChartNumber" && col != "BeatsPerMinute";
        order += (order.empty() ? "" : ",") + (text ? "_f_" + col : col);
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2("tdpdata.tps", &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql =
        "SELECT Artist,Title,Album,Media,FileNumber,Time FROM records ORDER BY " + order +
        ",_pointer LIMIT " + std::to_string(rows);
    const auto t0 = Clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    const double ms = Ms(Clock::now() - t0);
    sqlite3_close(db);
    return ms;
}

struct Walked {
    double ms = 0, longest = 0;
    long rows = 0;
};

// Every song through a view in `order`, forward or back, a tick's worth of steps inside one
// read scope as a report's tick reads them; the gap ends at each tick and each pause.
Walked WalkView(const std::string& order, bool forward) {
    Walked w;
    const auto t0 = Clock::now();
    auto mark = t0;
    const rt::SlicePause pause([&] {
        w.longest = std::max(w.longest, Ms(Clock::now() - mark));
        QCoreApplication::processEvents();
        mark = Clock::now();
    });
    rt::View v(Tunedeck);
    v.Order(TUN_SongsByArtist);
    if (v.Order(order) != 0 || v.Open() != 0)
        return w;
    for (bool more = true; more;) {
        {
            rt::ReadScope reads;
            const auto until = Clock::now() + tdp::kTickSlice;
            while ((more = (forward ? v.Next() : v.Previous()) == 0) && Clock::now() < until)
                ++w.rows;
            w.rows += more ? 1 : 0;
        }
        w.longest = std::max(w.longest, Ms(Clock::now() - mark));
        QCoreApplication::processEvents();
        mark = Clock::now();
    }
    w.ms = Ms(Clock::now() - t0);
    return w;
}

// The process's resident memory at its peak since the last ResetPeakMemory(), in MB.
double PeakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int RunWizardBench(const std::vector<std::string>& args) {
    auto options = bench::ParseOptions(args);
    bench::OffscreenApp app;
    const fs::path catalogue = fs::absolute(options.catalogue);
    bench::WorkDir dir(options.dir);
    if (bench::CopyCatalogue(catalogue, {"tdpdata.tps"}))
        return 1;
    if (Tunedeck.Open() != 0) {
        std::fprintf(stderr, "tdpbench: cannot open the song file\n");
        return 1;
    }
    std::printf("songs: %lld rows\n", static_cast<long long>(Tunedeck.Records()));
    tdp::PrepareReportTexts();
    tdp::DateFormat = "";

    const tdp::WizardReportDesign design = tdp::SongsWizardDesign();
    rt::repwiz::Choice choice;
    for (const char* c : kColumns)
        for (const auto& o : design.offered)
            if (o.name == c)
                choice.columns.push_back(o);
    auto layOut = [&](rt::print::ReportModel& m) { rt::repwiz::LayOut(m, choice, design.spec); };
    const rt::Date today = rt::Today();
    double longest = 0;
    for (const auto& order : design.sortOrders) {
        choice.sortOrder = order.sort;
        const std::string viewOrder = rt::repwiz::ViewOrder(order.sort, design.sortOrders).value();
        // Sub-millisecond figures: the median of five runs, each side.
        constexpr int kRuns = 5;
        std::vector<Timed> runs;
        std::vector<double> sqls, firsts;
        for (int r = 0; r < kRuns; ++r) {
            auto model = design.model;
            runs.push_back(Drive(
                model, [&] { return tdp::OpenWizardRecords(true, viewOrder, "", today); },
                layOut, true));
            firsts.push_back(runs.back().firstPage);
            // The same rows: as many as the run had read when its first page was whole.
            sqls.push_back(SqlFirstRows(order.sort, static_cast<int>(runs.back().firstRows)));
        }
        const double first = bench::Median(firsts), sql = bench::Median(sqls);
        const Timed& t = *std::max_element(runs.begin(), runs.end(), [](auto& a, auto& b) {
            return a.longest < b.longest;
        });
        longest = std::max(longest, t.longest);
        std::string key = order.desc;
        for (char& c : key)
            c = c == ' ' || c == '/' ? '_' : static_cast<char>(std::tolower(c));
        std::printf("first_page_%s: %.2f ms (slowest %.2f)\n", key.c_str(), first,
                    *std::max_element(firsts.begin(), firsts.end()));
        std::printf("sql_first_rows_%s: %.2f ms (%ld rows)\n", key.c_str(), sql, t.firstRows);
        std::printf("first_page_ratio_%s: %.2f\n", key.c_str(), sql > 0 ? first / sql : 0);
        std::printf("first_page_%s_first_tick_end: %.1f ms\n", key.c_str(), t.firstTick);
        std::printf("first_page_%s_longest_gap: %.1f ms\n", key.c_str(), t.longest);
    }

    // The whole run to PDF in the artist order, against the report core's songs by artist.
    choice.sortOrder = design.sortOrders.front().sort;
    const std::string artistOrder =
        rt::repwiz::ViewOrder(choice.sortOrder, design.sortOrders).value();
    auto model = design.model;
    const Timed wizard = Drive(
        model, [&] { return tdp::OpenWizardRecords(true, artistOrder, "", today); }, layOut, false);
    const double wizardPdf = Pdf(wizard.pages, "wizard.pdf");
    longest = std::max(longest, wizard.longest);
    Categories.Create();
    Categories.Open();
    auto listModel = tdp::StandardSongList(tdp::SongListOrder::Artist);
    const Timed list = Drive(
        listModel, [&] { return tdp::OpenSongList(tdp::SongListOrder::Artist, false, today); }, {},
        false);
    const double listPdf = Pdf(list.pages, "list.pdf");
    std::printf("wizard_pages: %zu\n", wizard.pages.size());
    std::printf("wizard_whole_run: %.0f ms\n", wizard.whole + wizardPdf);
    std::printf("wizard_whole_run_longest_gap: %.1f ms\n", wizard.longest);
    std::printf("core_songs_by_artist_pages: %zu\n", list.pages.size());
    std::printf("core_songs_by_artist_whole_run: %.0f ms\n", list.whole + listPdf);
    std::printf("whole_run_ratio: %.2f\n", (wizard.whole + wizardPdf) / (list.whole + listPdf));

    // The same run in an order no key covers.
    const auto unkeyed = std::find_if(design.sortOrders.begin(), design.sortOrders.end(),
                                      [](const auto& o) { return o.desc == "Songs By Category"; });
    if (unkeyed != design.sortOrders.end()) {
        choice.sortOrder = unkeyed->sort;
        const std::string categoryOrder =
            rt::repwiz::ViewOrder(choice.sortOrder, design.sortOrders).value();
        const double before = PeakMemoryMb();
        ResetPeakMemory();
        auto byCategory = design.model;
        const Timed category = Drive(
            byCategory, [&] { return tdp::OpenWizardRecords(true, categoryOrder, "", today); },
            layOut, false);
        const double peak = PeakMemoryMb();
        const double categoryPdf = Pdf(category.pages, "category.pdf");
        longest = std::max(longest, category.longest);
        std::printf("wizard_category_pages: %zu\n", category.pages.size());
        std::printf("wizard_whole_run_category: %.0f ms\n", category.whole + categoryPdf);
        std::printf("whole_run_ratio_category_to_artist: %.2f\n",
                    (category.whole + categoryPdf) / (wizard.whole + wizardPdf));
        std::printf("wizard_category_longest_gap: %.1f ms\n", category.longest);
        std::printf("peak_memory_before_category_run: %.0f MB\n", before);
        std::printf("peak_memory_category_run: %.0f MB\n", peak);

        // The view alone, keyed and unkeyed, both ways.
        for (const auto& [name, order] :
             {std::pair{"artist", artistOrder}, std::pair{"category", categoryOrder}})
            for (const bool forward : {true, false}) {
                const double base = PeakMemoryMb();
                ResetPeakMemory();
                const Walked w = WalkView(order, forward);
                const char* way = forward ? "forward" : "back";
                std::printf("view_walk_%s_%s: %.0f ms (%ld rows)\n", name, way, w.ms, w.rows);
                std::printf("view_walk_%s_%s_peak_memory: %.0f MB (%.0f MB before)\n", name, way,
                            PeakMemoryMb(), base);
                std::printf("view_walk_%s_%s_longest_gap: %.1f ms\n", name, way, w.longest);
                longest = std::max(longest, w.longest);
            }
    }
    std::printf("longest_gap: %.1f ms\n", longest);
    Tunedeck.Close();
    Categories.Close();
    return 0;
}
