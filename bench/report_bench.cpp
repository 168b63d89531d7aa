// The "reports" set:
//  - songs by artist (the standard two-line list) over a large song file ("--rows", default
//    100,000): time to the preview (every page generated), PDF writing, pages a second, peak
//    memory, and the longest gap between two handled events (one reading tick or one PDF
//    slice), and the time to read back a page the preview has not shown yet;
//  - the same list with criteria (the songs of one first name, about one in 24) over
//    "--criteria-rows" songs (default 1,000,000), run as the user runs it: the progress window
//    live until the preview opens; its time and the longest gap between handled events. The
//    song file is kept in a cache folder ("--cache D", default /tmp/tdpbench-cache).
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/settings.h"
#include "reports/criteria.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "reports/song_lists.h"
#include "runtime/base/datetime.h"
#include "runtime/base/text.h"
#include "runtime/print/page_job.h"
#include "runtime/ui/thread.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::Ms;

int Fill(long rows) {
    bench::SongText text(6103);
    return bench::LoadSongs(rows, [&](long i) {
        TUN.Artist = text.Artist();
        TUN.Title = text.Title();
        TUN.Album = text.Words(3);
        TUN.Media = text.Media();
        TUN.FileNumber = "CD-" + std::to_string(i % 5000);
        TUN.ReleaseDate = static_cast<rt::Long>(60000 + text.Number(20000));
        TUN.TrackNumber = static_cast<rt::Byte>(1 + text.Number(20));
        TUN.CategoryID = static_cast<rt::Long>(1 + text.Number(12));
        TUN.ID = static_cast<rt::Long>(i);
    });
}

// The categories the songs refer to.
bool AddCategories() {
    if (Categories.Create() != 0 && Categories.Open() != 0)
        return false;
    if (!Categories.IsOpen() && Categories.Open() != 0)
        return false;
    for (long id = 1; id <= 12; ++id) {
        Categories.Clear();
        CAT.CategoryID = rt::Decimal<11>(id);
        CAT.Category = "Catégorie " + std::to_string(id);
        Categories.Add();
    }
    return true;
}

double PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// The whole list without criteria, read by ticks in a loop of its own, then written to PDF.
int ListRun(long rows) {
    if (Fill(rows)) {
        std::fprintf(stderr, "tdpbench: cannot build the song file\n");
        return 1;
    }
    if (!AddCategories()) {
        std::fprintf(stderr, "tdpbench: cannot open the categories\n");
        return 1;
    }
    std::printf("songs: %ld rows\n", rows);

    auto model = tdp::StandardSongList(tdp::SongListOrder::Artist);
    auto source = tdp::OpenSongList(tdp::SongListOrder::Artist, false, rt::Today());
    tdp::ReportRun run(model, *source, true);
    double longest = 0;
    const auto t0 = Clock::now();
    for (;;) {
        const auto t = Clock::now();
        const bool done = run.Tick(tdp::kTickSlice);
        longest = std::max(longest, Ms(Clock::now() - t));
        QCoreApplication::processEvents();
        if (done)
            break;
    }
    run.Finish();
    const double toPreview = Ms(Clock::now() - t0);
    const rt::print::Pages pages = run.TakePages();
    std::printf("pages: %zu\n", pages.size());
    std::printf("time_to_preview: %.0f ms\n", toPreview);
    std::printf("pages_per_second_generated: %.0f\n", pages.size() / (toPreview / 1000));
    std::printf("longest_tick: %.1f ms\n", longest);

    QTemporaryDir out;
    const QString pdf = out.path() + "/songs.pdf";
    auto job = rt::print::PageJob::ToPdf(pages, pdf, "Songs by Artist");
    double longestSlice = 0;
    const auto t1 = Clock::now();
    for (;;) {
        const auto t = Clock::now();
        const bool done = job->Step(tdp::kTickSlice);
        longestSlice = std::max(longestSlice, Ms(Clock::now() - t));
        QCoreApplication::processEvents();
        if (done)
            break;
    }
    const double pdfMs = Ms(Clock::now() - t1);
    std::printf("pdf_time: %.0f ms\n", pdfMs);
    std::printf("pdf_pages_per_second: %.0f\n", pages.size() / (pdfMs / 1000));
    std::printf("pdf_size: %.1f MB\n", QFileInfo(pdf).size() / 1048576.0);
    std::printf("longest_pdf_slice: %.1f ms\n", longestSlice);
    std::printf("longest_gap: %.1f ms\n", std::max(longest, longestSlice));
    // The preview's cost of a page it has not shown yet: read back from disk.
    std::mt19937 pick(11);
    const auto t2 = Clock::now();
    constexpr int kReads = 200;
    for (int i = 0; i < kReads; ++i)
        (void)pages[pick() % pages.size()];
    std::printf("page_read_back: %.3f ms\n", Ms(Clock::now() - t2) / kReads);
    std::printf("whole_report: %.0f ms\n", toPreview + pdfMs);
    std::printf("peak_memory: %.0f MB\n", PeakMb());
    return job->Failed() ? 1 : 0;
}

// The pristine song file of `rows` songs in the cache, generated when missing.
fs::path CachedSongs(const fs::path& cache, long rows) {
    const fs::path file = cache / ("report-songs-" + std::to_string(rows) + ".tps");
    if (fs::exists(file))
        return file;
    fs::create_directories(cache);
    const auto t0 = Clock::now();
    if (Fill(rows) || Tunedeck.Close())
        return {};
    std::printf("generate_songs: %.1f s\n", Ms(Clock::now() - t0) / 1000);
    fs::copy_file("tdpdata.tps", file.string() + ".part", fs::copy_options::overwrite_existing);
    fs::rename(file.string() + ".part", file);
    return file;
}

// The standard list by artist with "Selected" and a first name, as the user runs it: the
// progress window reads in ticks on the main fiber until the preview would open.
int CriteriaRun(const fs::path& cache, long rows) {
    Tunedeck.Close();
    const fs::path songs = CachedSongs(cache, rows);
    if (songs.empty()) {
        std::fprintf(stderr, "tdpbench: cannot build the song file\n");
        return 1;
    }
    fs::copy_file(songs, "tdpdata.tps", fs::copy_options::overwrite_existing);
    if (Tunedeck.Open() != 0 || (!Categories.IsOpen() && !AddCategories())) {
        std::fprintf(stderr, "tdpbench: cannot open the catalogue\n");
        return 1;
    }
    const char* selection = "Nina";
    std::printf("criteria_songs: %ld rows, artists starting with \"%s\"\n", rows, selection);

    tdp::PrepareReportTexts();
    tdp::SelectedOrAll = "Selected";
    tdp::ReportSelection = selection;
    tdp::ReportJob job;
    job.model = tdp::StandardSongList(tdp::SongListOrder::Artist);
    job.preview = true;
    job.open = [] { return tdp::OpenSongList(tdp::SongListOrder::Artist, false, rt::Today()); };

    bench::GapProbe gaps;
    double toPreview = 0, longest = 0;
    std::size_t pages = 0;
    const auto previous = tdp::SetPreviewHook(
        [&](const rt::print::Pages& p, const std::string&, int&, const tdp::PrintAction&) {
            longest = gaps.StopMs();
            pages = p.size();
            return 0;
        });
    rt::Run([&] {
        gaps.Start();
        const auto t0 = Clock::now();
        tdp::RunReportJob(job);
        toPreview = Ms(Clock::now() - t0);
    });
    tdp::SetPreviewHook(previous);
    std::printf("criteria_pages: %zu\n", pages);
    std::printf("criteria_time_to_preview: %.0f ms\n", toPreview);
    std::printf("criteria_longest_gap: %.1f ms\n", longest);
    Tunedeck.Close();

    // The sqlite3 tool reading the same songs in the same order (its upper() folds ASCII
    // letters only, which changes nothing for this selection).
    const std::string sql =
        "SELECT * FROM records WHERE instr(upper(Artist), '" + rt::Upper(selection) +
        "') = 1 AND instr(Artist, '(*)') = 0 AND instr(Title, '(Skips)') = 0 AND Skips = 0 AND "
        "DoNotPlay = 0 ORDER BY _f_Artist, _f_Title, _f_Mix, _pointer";
    const auto t1 = Clock::now();
    const int tool = std::system(("sqlite3 tdpdata.tps \"" + sql + "\" > /dev/null").c_str());
    if (tool != 0)
        std::fprintf(stderr, "tdpbench: the sqlite3 tool failed (%d)\n", tool);
    else
        std::printf("criteria_sqlite3_same_rows: %.0f ms\n", Ms(Clock::now() - t1));
    return pages > 0 ? 0 : 1;
}

} // namespace

int RunReportBench(const std::vector<std::string>& args) {
    auto options = bench::ParseOptions(args);
    if (std::find(args.begin(), args.end(), "--rows") == args.end())
        options.rows = 100000;
    long criteriaRows = 1000000;
    fs::path cache = "/tmp/tdpbench-cache";
    std::string only;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--criteria-rows")
            criteriaRows = std::atol(args[i + 1].c_str());
        else if (args[i] == "--cache")
            cache = args[i + 1];
        else if (args[i] == "--only")
            only = args[i + 1];
    }
    bench::OffscreenApp app;
    cache = fs::absolute(cache);
    bench::WorkDir dir(options.dir);
    int rc = 0;
    if (only.empty() || only == "list")
        rc |= ListRun(options.rows);
    if (only.empty() || only == "criteria")
        rc |= CriteriaRun(cache, criteriaRows);
    Tunedeck.Close();
    Categories.Close();
    return rc;
}
