// The "reports" set. Every report runs as the user runs it: the progress window live, each
// tick reading in its read transaction, to the preview, whose Print then writes a PDF file.
// Over a generated song file ("--rows", default 100,000) and over a copy of the catalogue
// ("--catalogue D", default /tmp/m1, made by "tdpbench data --dir D"):
//  - songs by artist (the standard two-line list): time to the preview (every page made),
//    pages a second, the Print to PDF, the longest gap between handled events, the time to
//    read back a page the preview has not shown yet, beside the sqlite3 tool reading the same
//    rows (songs with their categories, the skip rule) in the same order;
//  - the same list with criteria (the songs of one first name, about one in 24) to the
//    preview, with its longest gap, beside the tool reading the same rows in the same order;
//  - and peak memory.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/offscreen_app.h"
#include "bench/report_drive.h"
#include "core/files.h"
#include "core/settings.h"
#include "reports/criteria.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "reports/song_lists.h"
#include "runtime/base/datetime.h"
#include "runtime/base/text.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::Ms;

const char* const kSelection = "Nina";

// The generated songs with their keys built: the load puts the keys off, and the first
// report would otherwise pay for building them, which the tool (run after it) never does.
int Fill(long rows) {
    bench::SongText text(6103);
    const int rc = bench::LoadSongs(rows, [&](long i) {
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
    return rc != 0 ? rc : Tunedeck.SettleKeys();
}

// The twelve categories the generated songs refer to, in a new file.
bool AddCategories() {
    Categories.Close();
    fs::remove("TDPCAT.tps");
    if (Categories.Create() != 0 || Categories.Open() != 0)
        return false;
    for (long id = 1; id <= 12; ++id) {
        Categories.Clear();
        CAT.CategoryID = rt::Decimal<11>(id);
        CAT.Category = "Catégorie " + std::to_string(id);
        if (Categories.Add() != 0)
            return false;
    }
    return true;
}

// The sqlite3 tool reading the rows the list reads, in its order: each song left-joined to its
// category, the skip rule, and `where` (its upper() folds ASCII letters only, which changes
// nothing for the selection used). Milliseconds, or -1 when the tool failed.
double ToolSameRows(const std::string& where) {
    const std::string sql =
        "ATTACH 'TDPCAT.tps' AS c; SELECT t.*, k.* FROM records t LEFT JOIN c.records k ON "
        "k.CategoryID = t.CategoryID WHERE " +
        where +
        "instr(t.Artist, '(*)') = 0 AND instr(t.Title, '(Skips)') = 0 AND t.Skips = 0 AND "
        "t.DoNotPlay = 0 ORDER BY t._f_Artist, t._f_Title, t._f_Mix, t._pointer;";
    const auto t0 = Clock::now();
    const int tool = std::system(("sqlite3 tdpdata.tps \"" + sql + "\" > /dev/null").c_str());
    if (tool != 0) {
        std::fprintf(stderr, "tdpbench: the sqlite3 tool failed (%d)\n", tool);
        return -1;
    }
    return Ms(Clock::now() - t0);
}

tdp::ReportJob ByArtist() {
    tdp::ReportJob job;
    job.model = tdp::StandardSongList(tdp::SongListOrder::Artist);
    job.preview = true;
    job.open = [] { return tdp::OpenSongList(tdp::SongListOrder::Artist, false, rt::Today()); };
    return job;
}

void Ratio(const std::string& name, double ms, double toolMs) {
    if (toolMs > 0)
        std::printf("%s: %.2f\n", name.c_str(), ms / toolMs);
}

// Songs by artist over the open song file, to the preview and to PDF, then beside the tool.
bool ListRun(const std::string& p) {
    tdp::SelectedOrAll = "All";
    tdp::ReportSelection = "";
    tdp::ReportJob job = ByArtist();
    QTemporaryDir out;
    const QString pdf = out.path() + "/songs.pdf";
    double readBack = 0;
    const bench::ReportFigures f =
        bench::RunReport(job, pdf, [&](const rt::print::Pages& pages) {
            // The preview's cost of a page it has not shown yet: read back from disk.
            std::mt19937 pick(11);
            constexpr int kReads = 200;
            const auto t = Clock::now();
            for (int i = 0; i < kReads && !pages.empty(); ++i)
                (void)pages[pick() % pages.size()];
            readBack = Ms(Clock::now() - t) / kReads;
        });
    std::printf("%spages: %zu\n", p.c_str(), f.pages);
    std::printf("%stime_to_preview: %.0f ms\n", p.c_str(), f.toPreview);
    std::printf("%spages_per_second_generated: %.0f\n", p.c_str(),
                f.pages / (f.toPreview / 1000));
    std::printf("%slongest_gap_to_preview: %.1f ms\n", p.c_str(), f.previewGap);
    std::printf("%spdf_time: %.0f ms\n", p.c_str(), f.pdf);
    std::printf("%spdf_size: %.1f MB\n", p.c_str(), QFileInfo(pdf).size() / 1048576.0);
    std::printf("%slongest_pdf_gap: %.1f ms\n", p.c_str(), f.pdfGap);
    std::printf("%spage_read_back: %.3f ms\n", p.c_str(), readBack);
    std::printf("%swhole_report: %.0f ms\n", p.c_str(), f.toPreview + f.pdf);
    const double tool = ToolSameRows("");
    if (tool > 0)
        std::printf("%ssqlite3_same_rows: %.0f ms\n", p.c_str(), tool);
    Ratio(p + "time_to_preview_to_sqlite3", f.toPreview, tool);
    return f.pages > 0 && f.printed;
}

// The same list with "Selected" and a first name, to the preview, then beside the tool.
bool CriteriaRun(const std::string& p) {
    tdp::SelectedOrAll = "Selected";
    tdp::ReportSelection = kSelection;
    tdp::ReportJob job = ByArtist();
    const bench::ReportFigures f = bench::RunReport(job);
    tdp::SelectedOrAll = "All";
    tdp::ReportSelection = "";
    std::printf("%scriteria: artists starting with \"%s\"\n", p.c_str(), kSelection);
    std::printf("%scriteria_pages: %zu\n", p.c_str(), f.pages);
    std::printf("%scriteria_time_to_preview: %.0f ms\n", p.c_str(), f.toPreview);
    std::printf("%scriteria_longest_gap: %.1f ms\n", p.c_str(), f.previewGap);
    const double tool =
        ToolSameRows("instr(upper(t.Artist), '" + rt::Upper(kSelection) + "') = 1 AND ");
    if (tool > 0)
        std::printf("%scriteria_sqlite3_same_rows: %.0f ms\n", p.c_str(), tool);
    Ratio(p + "criteria_time_to_preview_to_sqlite3", f.toPreview, tool);
    return f.pages > 0;
}

int Both(const std::string& prefix, const std::string& only) {
    bool ok = true;
    if (only.empty() || only == "list")
        ok &= ListRun(prefix);
    if (only.empty() || only == "criteria")
        ok &= CriteriaRun(prefix);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

} // namespace

int RunReportBench(const std::vector<std::string>& args) {
    auto options = bench::ParseOptions(args);
    if (std::find(args.begin(), args.end(), "--rows") == args.end())
        options.rows = 100000;
    std::string only; // "--only list" or "--only criteria"
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--only")
            only = args[i + 1];
    bench::OffscreenApp app;
    const fs::path catalogue = fs::absolute(options.catalogue);
    bench::WorkDir dir(options.dir);
    tdp::PrepareReportTexts();
    int rc = 0;

    if (Fill(options.rows) || !AddCategories()) {
        std::fprintf(stderr, "tdpbench: cannot build the song file\n");
        return 1;
    }
    std::printf("generated_songs: %ld rows\n", options.rows);
    rc |= Both("generated_", only);
    Tunedeck.Close();
    Categories.Close();

    if (bench::CopyCatalogue(catalogue, {"tdpdata.tps", "TDPCAT.tps"}))
        return 1;
    if (Tunedeck.Open() != 0 || Categories.Open() != 0) {
        std::fprintf(stderr, "tdpbench: cannot open the catalogue copied from %s\n",
                     catalogue.c_str());
        return 1;
    }
    std::printf("catalogue_songs: %lld rows\n", static_cast<long long>(Tunedeck.Records()));
    rc |= Both("catalogue_", only);
    Tunedeck.Close();
    Categories.Close();
    std::printf("peak_memory: %.0f MB\n", bench::PeakMb());
    return rc;
}
