// The "reports" set: songs by artist (the standard two-line list) over a large song file:
// time to the preview (every page generated), PDF writing, pages a second, peak memory,
// the longest gap between two handled events (one reading tick or one PDF slice), and the
// time to read back a page the preview has not shown yet.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "core/files.h"
#include "reports/report_frame.h"
#include "reports/song_lists.h"
#include "runtime/base/datetime.h"
#include "runtime/print/page_job.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <sys/resource.h>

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

double PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

} // namespace

int RunReportBench(const std::vector<std::string>& args) {
    auto options = bench::ParseOptions(args);
    if (std::find(args.begin(), args.end(), "--rows") == args.end())
        options.rows = 100000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tdpbench";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    bench::WorkDir dir(options.dir);
    if (Fill(options.rows)) {
        std::fprintf(stderr, "tdpbench: cannot build the song file\n");
        return 1;
    }
    if (Categories.Create() != 0 && Categories.Open() != 0) {
        std::fprintf(stderr, "tdpbench: cannot open the categories\n");
        return 1;
    }
    if (!Categories.IsOpen() && Categories.Open() != 0)
        return 1;
    for (long id = 1; id <= 12; ++id) {
        Categories.Clear();
        CAT.CategoryID = rt::Decimal<11>(id);
        CAT.Category = "Catégorie " + std::to_string(id);
        Categories.Add();
    }
    std::printf("songs: %ld rows\n", options.rows);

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
