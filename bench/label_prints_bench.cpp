// The "labelprints" set: CD flap pages and binder pages of 10,000 albums with 120,000
// songs, each run to the preview (pages made, the event loop live) and to a PDF file (and the
// longest gap while it is written), with its pages per second, against the sqlite3 tool
// reading the same albums and songs in the same order; and a CD label preview with full memos
// and a 3000 x 3000 JPEG until the preview window has its page drawn.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/report_globals.h"
#include "core/settings.h"
#include "labels/album_page_runs.h"
#include "labels/label_prints.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "runtime/base/message.h"
#include "runtime/print/page_painter.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using bench::Clock;
using bench::Ms;

constexpr long kAlbums = 10000;
constexpr int kSongsEach = 12;

int MakeCatalogue() {
    for (const char* f : {"tdpdata.tps", "tdpalbum.tps", "tdplabel.tps", "tdpfont.tps"})
        std::filesystem::remove(f);
    if (Album.Create() || Album.Open() || Tunedeck.Create() || Tunedeck.Open())
        return 1;
    bench::SongText text(3613);
    Album.Stream();
    Tunedeck.Stream();
    for (long a = 1; a <= kAlbums; ++a) {
        Album.Clear();
        ALB.AlbumID = a;
        ALB.Artist = a % 7 ? text.Artist() : "Various";
        ALB.Album = text.Title() + " " + std::to_string(a);
        char number[24]; // "F" and any long
        std::snprintf(number, sizeof number, "F%05ld", a);
        ALB.FileNumber = number;
        if (Album.Add())
            return 1;
        for (int s = 1; s <= kSongsEach; ++s) {
            Tunedeck.Clear();
            TUN.AlbumID = a;
            TUN.Side = 1;
            TUN.TrackNumber = static_cast<rt::Byte>(s);
            TUN.Title = text.Title();
            TUN.Mix = text.Mix();
            TUN.Artist = s % 3 ? ALB.Artist.str() : text.Artist();
            TUN.Time = 1 + 100 * (120 + s * 7);
            if (Tunedeck.Add())
                return 1;
        }
    }
    Album.Flush();
    Tunedeck.Flush();
    return Album.SettleKeys() || Tunedeck.SettleKeys();
}

// One report over the whole range: to the preview (the hook stands in for the window), then
// the same pages to a PDF file.
void RunReport(const char* name, void (*report)()) {
    tdp::StartingFileNumber = "F00001";
    tdp::EndingFileNumber = "F10000";
    bench::GapProbe gaps;
    double run = 0, gap = 0, pdf = 0, pdfGap = 0;
    size_t pages = 0;
    QPrinter& printer = rt::ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString("labelprints-%1.pdf").arg(name));
    // The print's file, named as a user would name it.
    rt::ScriptedDialogs dialogs(
        {rt::DialogAnswer{true, QString("labelprints-%1.pdf").arg(name).toStdString()}});
    Clock::time_point start;
    const auto previous = tdp::SetPreviewHook([&](const rt::print::Pages& p, const std::string&,
                                                  int& copies, const tdp::PrintAction& print) {
        run = Ms(Clock::now() - start);
        gap = gaps.StopMs();
        pages = p.size();
        const auto t = Clock::now();
        gaps.Start();
        print(copies);
        pdfGap = gaps.StopWithEndsMs();
        pdf = Ms(Clock::now() - t);
        return 1;
    });
    rt::Run([&] {
        gaps.Start();
        start = Clock::now();
        report();
    });
    tdp::SetPreviewHook(previous);
    std::printf("%s_pages: %zu\n", name, pages);
    bench::Report(std::string(name) + "_to_preview", run);
    std::printf("%s_pages_per_s: %.0f pages/s\n", name, pages / (run / 1000));
    bench::Report(std::string(name) + "_longest_gap", gap);
    bench::Report(std::string(name) + "_to_pdf", pdf);
    std::printf("%s_pdf_pages_per_s: %.0f pages/s\n", name, pages / (pdf / 1000));
    bench::Report(std::string(name) + "_pdf_longest_gap", pdfGap);
    // The same albums and songs in the same order, read by one query of the sqlite3 tool.
    const std::string sql =
        "ATTACH 'tdpdata.tps' AS s; SELECT a.*, t.* FROM records a JOIN s.records t ON "
        "t.AlbumID = a.AlbumID WHERE upper(a.FileNumber) BETWEEN 'F00001' AND 'F10000' ORDER BY "
        "upper(a.FileNumber), a.rowid, t.Side, t.TrackNumber";
    const auto t = Clock::now();
    if (std::system(("sqlite3 tdpalbum.tps \"" + sql + "\" > /dev/null").c_str()) == 0) {
        const double sqlMs = Ms(Clock::now() - t);
        bench::Report(std::string(name) + "_sqlite3_same_rows", sqlMs);
        std::printf("%s_ratio_to_sqlite3: %.1f x\n", name, run / sqlMs);
    }
}

// A CD label with every text full and a big picture, until the preview has drawn its page.
void LabelPreview() {
    QImage big(3000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    big.save("big.jpg", "JPG", 90);
    if (Labels.Create() || Labels.Open() || Fonts.Create() || Fonts.Open())
        return;
    bench::SongText text(3614);
    auto memo = [&](size_t n) {
        std::string s;
        while (s.size() < n)
            s += text.Words(6) + (s.size() % 5 ? " " : "\r\n");
        return s.substr(0, n);
    };
    Labels.Clear();
    LAB.LabelID = 1;
    LAB.LABELTYPE = "CD";
    LAB.CDTITLE = text.Words(12);
    LAB.CDSPINE = text.Words(12);
    LAB.CDCoverText = memo(3000);
    LAB.CDINSIDETEXT = memo(3000);
    LAB.IMAGENAME = std::filesystem::absolute("big.jpg").string();
    LAB.IMAGESIZEX = 1500;
    LAB.IMAGESIZEY = "1500";
    double shown = 0;
    Clock::time_point start;
    const auto previous = tdp::SetPreviewHook(
        [&](const rt::print::Pages& p, const std::string&, int&, const tdp::PrintAction&) {
            // What the window does first: the page drawn at screen size.
            QImage screen(850, 1100, QImage::Format_RGB32);
            screen.fill(Qt::white);
            QPainter painter(&screen);
            rt::print::PaintPage(painter, p.front(), 0.1);
            shown = Ms(Clock::now() - start);
            return 2;
        });
    rt::Run([&] {
        start = Clock::now();
        tdp::PreviewCDLabel();
    });
    tdp::SetPreviewHook(previous);
    bench::Report("cd_label_preview_shown", shown);
}

} // namespace

int RunLabelPrintsBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    bench::OffscreenApp app;
    bench::WorkDir dir(options.dir);
    rt::ScriptedMessages messages; // no message may wait for a user
    const auto t = Clock::now();
    if (MakeCatalogue()) {
        std::fprintf(stderr, "tdpbench: the catalogue could not be made\n");
        return 1;
    }
    std::printf("catalogue: %ld albums, %ld songs in %.0f ms\n", kAlbums, kAlbums * kSongsEach,
                Ms(Clock::now() - t));
    RunReport("flap", tdp::ReportCDFlapPages);
    RunReport("binder", tdp::ReportCDBinderPages);
    LabelPreview();
    Album.Close();
    Tunedeck.Close();
    Labels.Close();
    Fonts.Close();
    return 0;
}
