// The "albumsongs" set: the albums with their songs (grouped by file number) over 100,000
// albums and 1,000,000 songs, no query, run as the user runs it (the progress window open
// until the preview would open, or until the pages are printed to a PDF file): each whole
// run, pages a second, peak memory and the longest gap between handled events; then the
// sqlite3 tool reading the same rows in the same order (albums left-joined to their songs),
// and the ratio of the two.
//
// The catalogue is a copy of "--catalogue D" (default /tmp/m1, made by "tdpbench data --rows
// 1000000") topped up with albums without songs to 100,000 albums.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "core/files.h"
#include "core/query_fields.h"
#include "core/settings.h"
#include "reports/criteria.h"
#include "reports/display_strings.h"
#include "reports/query_report_layouts.h"
#include "reports/query_reports.h"
#include "reports/report_frame.h"
#include "runtime/base/message.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"

#include <QFileInfo>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::Ms;

constexpr long kAlbums = 100000;

double PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Albums without songs up to kAlbums, after the highest album id.
int TopUpAlbums() {
    long have = static_cast<long>(Album.Records());
    if (have >= kAlbums)
        return 0;
    Album.Stream();
    for (long i = have + 1; i <= kAlbums; ++i) {
        Album.Clear();
        ALB.AlbumID = static_cast<rt::Long>(1000000 + i);
        ALB.Artist = "Ørjan " + std::to_string(i);
        ALB.Album = "Tomt album " + std::to_string(i);
        ALB.FileNumber = "G" + std::to_string(100000 + i);
        if (Album.Add())
            return 1;
    }
    return Album.Flush();
}

struct RunFigures {
    double ms = 0;
    double gap = 0;
    std::size_t pages = 0;
    double openMs = 0; // the view opened, before the progress window
};

// One whole run through the procedure's job, as the menu item runs it without its wizard.
RunFigures RunOnce(bool preview, const QString& pdf) {
    const auto model = tdp::AlbumsWithSongsLayout();
    rt::querywiz::FieldsQueue offered;
    rt::Long error = 0;
    tdp::QueryFieldSetUp(offered, error, tdp::QueryReportFields(tdp::QueryReport::AlbumsWithSongs),
                         tdp::kSongQuerySet);
    tdp::ReportJob job;
    job.model = model;
    job.preview = preview;
    const rt::print::ReportModel& m = job.model;
    RunFigures f;
    job.open = [&] {
        const auto t = Clock::now();
        auto source =
            tdp::OpenQueryReport(tdp::QueryReport::AlbumsWithSongs, "", offered, rt::Today(), m);
        f.openMs = Ms(Clock::now() - t);
        return source;
    };
    bench::GapProbe gaps;
    const auto previous = tdp::SetPreviewHook(
        [&](const rt::print::Pages& p, const std::string&, int&, const tdp::PrintAction&) {
            f.pages = p.size();
            return 0;
        });
    QPrinter& printer = rt::ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The print's file, named as a user would name it.
    rt::ScriptedDialogs dialogs({rt::DialogAnswer{true, pdf.toStdString()}});
    rt::Run([&] {
        gaps.Start();
        const auto t0 = Clock::now();
        tdp::RunReportJob(job);
        f.ms = Ms(Clock::now() - t0);
        f.gap = gaps.StopWithEndsMs();
    });
    tdp::SetPreviewHook(previous);
    return f;
}

} // namespace

int RunAlbumSongsBench(const std::vector<std::string>& args) {
    auto options = bench::ParseOptions(args);
    bench::OffscreenApp app;
    const fs::path catalogue = fs::absolute(options.catalogue);
    bench::WorkDir dir(options.dir);
    if (bench::CopyCatalogue(catalogue, {"tdpdata.tps", "tdpalbum.tps", "TDPCAT.tps"}))
        return 1;
    if (Tunedeck.Open() || Album.Open() || TopUpAlbums()) {
        std::fprintf(stderr, "tdpbench: cannot open the catalogue in %s\n", catalogue.c_str());
        return 1;
    }
    std::printf("albums: %ld albums, %ld songs\n", static_cast<long>(Album.Records()),
                static_cast<long>(Tunedeck.Records()));
    rt::ScriptedMessages quiet;
    tdp::PrepareReportTexts();
    tdp::SelectedOrAll = "All";

    const QString pdf = QString::fromStdString(fs::absolute("albumsongs.pdf").string());
    const RunFigures shown = RunOnce(true, pdf);
    std::printf("preview_pages: %zu\n", shown.pages);
    std::printf("preview_run: %.0f ms\n", shown.ms);
    std::printf("preview_pages_per_second: %.0f\n", shown.pages / (shown.ms / 1000));
    std::printf("preview_longest_gap: %.1f ms\n", shown.gap);
    std::printf("view_open: %.1f ms\n", shown.openMs);
    const RunFigures printed = RunOnce(false, pdf);
    std::printf("pdf_run: %.0f ms\n", printed.ms);
    std::printf("pdf_pages_per_second: %.0f\n", shown.pages / (printed.ms / 1000));
    std::printf("pdf_longest_gap: %.1f ms\n", printed.gap);
    std::printf("pdf_size: %.1f MB\n", QFileInfo(pdf).size() / 1048576.0);
    std::printf("peak_memory: %.0f MB\n", PeakMb());
    Tunedeck.Close();
    Album.Close();

    // The same rows read by one SQL statement: albums with a file number in its folded order,
    // each left-joined to its songs by side and track, the skip rule on the songs.
    const std::string sql =
        "ATTACH 'tdpdata.tps' AS s; SELECT a.*, t.* FROM records a LEFT JOIN s.records t ON "
        "t.AlbumID = a.AlbumID AND t.AlbumID <> 0 WHERE a.FileNumber <> '' AND (t._pointer IS "
        "NULL OR (instr(t.Artist, '(*)') = 0 AND instr(t.Title, '(Skips)') = 0 AND t.Skips = 0 "
        "AND t.DoNotPlay = 0)) ORDER BY a._f_FileNumber, a._pointer, t.Side, t.TrackNumber, "
        "t._pointer;";
    const auto t1 = Clock::now();
    const int tool = std::system(("sqlite3 tdpalbum.tps \"" + sql + "\" > /dev/null").c_str());
    if (tool != 0) {
        std::fprintf(stderr, "tdpbench: the sqlite3 tool failed (%d)\n", tool);
        return 1;
    }
    const double sqlMs = Ms(Clock::now() - t1);
    std::printf("sqlite3_same_rows: %.0f ms\n", sqlMs);
    std::printf("preview_run_to_sql: %.1f\n", shown.ms / sqlMs);
    std::printf("pdf_run_to_sql: %.1f\n", printed.ms / sqlMs);
    return shown.pages > 0 ? 0 : 1;
}
