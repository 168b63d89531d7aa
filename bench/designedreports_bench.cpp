// The "designedreports" set, each report run as the user runs it (from its command through the
// progress window to the preview, whose Print writes a PDF file): songs by artist through a
// design of 20 controls over a song file ("--rows", default 100,000), to the preview and to
// PDF, against the report core's own songs by artist over the same file in the same run (the
// ratio of the two); the longest gap between handled events while the designed run goes from
// the menu command to its preview and through its Print; and a design with an image control on every detail whose files come from 50 albums: the
// picture files read and the whole run's time.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "bench/report_drive.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/start.h"
#include "designer/designed_report.h"
#include "designer/designed_source.h"
#include "designer/designer_data.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "reports/song_lists.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/engine/design_files.h"
#include "runtime/engine/design_store.h"
#include "runtime/print/page_job.h"
#include "runtime/print/pictures.h"
#include "runtime/querywiz/preaction.h"
#include "runtime/ui/thread.h"

#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

namespace {

using bench::Clock;
using bench::Ms;
using rt::engine::ControlKind;

constexpr int kAlbums = 50;

int Fill(long rows) {
    bench::SongText text(6103);
    return bench::LoadSongs(rows, [&](long i) {
        TUN.Artist = text.Artist();
        TUN.Title = text.Title();
        TUN.Album = text.Words(3);
        TUN.Media = text.Media();
        TUN.FileNumber = "CD-" + std::to_string(i % 5000);
        TUN.TrackNumber = static_cast<rt::Byte>(1 + text.Number(20));
        TUN.CategoryID = static_cast<rt::Long>(1 + text.Number(12));
        TUN.AlbumID = static_cast<rt::Long>(1 + i % kAlbums);
        TUN.Time = static_cast<rt::Long>(18000 + text.Number(30000));
        TUN.ID = static_cast<rt::Long>(i);
    });
}

// Twelve categories and 50 albums, each album with a picture of its own, in new files.
bool AddCatalogue(const std::string& folder) {
    for (rt::DataFile* f : {&Categories, &Album}) {
        f->Close();
        std::filesystem::remove(f->Path());
        if (f->Create() != 0 || f->Open() != 0)
            return false;
    }
    for (long id = 1; id <= 12; ++id) {
        Categories.Clear();
        CAT.CategoryID = rt::Decimal<11>(id);
        CAT.Category = "Catégorie " + std::to_string(id);
        Categories.Add();
    }
    for (int id = 1; id <= kAlbums; ++id) {
        const std::string file = folder + "/cover" + std::to_string(id) + ".png";
        QImage image(120, 120, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(id * 7 % 360, 160, 220));
        image.save(QString::fromStdString(file));
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Album = "Album " + std::to_string(id);
        ALB.Artist = "Artiste " + std::to_string(id);
        ALB.AssociatedImage = file;
        Album.Add();
    }
    return true;
}

rt::engine::DesignControl Field(const char* name, int x, int y, int w,
                                const char* picture = "@s30") {
    rt::engine::DesignControl c;
    c.kind = ControlKind::Field;
    c.rect = {x, y, w, 170};
    c.fieldName = name;
    c.picture = picture;
    c.font = rt::print::FontSpec{"Arial", 8};
    return c;
}

rt::engine::DesignControl Text(const char* text, int x, int y, int w) {
    rt::engine::DesignControl c;
    c.kind = ControlKind::Text;
    c.rect = {x, y, w, 190};
    c.text = text;
    c.font = rt::print::FontSpec{"Arial", 9, true};
    return c;
}

// 20 controls: a page header of four, a group heading of two, a detail of ten, a closing
// line of two, a page footer of two. With `image`, one detail field is a picture instead.
rt::engine::Design TwentyControls(const char* name, bool image) {
    rt::engine::Design d;
    d.typeName = "Songs";
    d.name = name;
    d.sections.push_back({5,
                          0,
                          400,
                          {Text("Songs by Artist", 0, 0, 3000), Text("Artist", 0, 200, 1500),
                           Text("Title", 1600, 200, 1500), Text("Album", 3200, 200, 1500)}});
    d.sections.push_back(
        {7, 2, 220, {Field("TUN:ARTIST", 0, 0, 3000), Text("songs:", 3200, 0, 800)}});
    rt::engine::DesignSection detail{7, 1, image ? 400 : 200, {}};
    detail.controls = {Field("TUN:TITLE", 100, 0, 1500),
                       Field("TUN:MIX", 1600, 0, 900),
                       Field("ALB:ALBUM", 2500, 0, 1400),
                       Field("CAT:CATEGORY", 3900, 0, 900),
                       Field("TUN:MEDIA", 4800, 0, 500),
                       Field("TUN:FILENUMBER", 5300, 0, 600),
                       Field("TUN:TRACKNUMBER", 5900, 0, 300, "@n3"),
                       Field("TUN:TIME", 6200, 0, 600, "@T4"),
                       Field("TUN:ID", 6800, 0, 300, "@n6"),
                       Field("TUN:SIDE", 7100, 0, 200, "@n2")};
    if (image) {
        rt::engine::DesignControl pic;
        pic.kind = ControlKind::Image;
        pic.rect = {6900, 0, 380, 380};
        pic.fieldName = "ALB:ASSOCIATEDIMAGE";
        detail.controls.back() = pic;
    }
    d.sections.push_back(detail);
    d.sections.push_back({7, 3, 200, {Text("—", 0, 0, 300), Field("TUN:ARTIST", 400, 0, 3000)}});
    d.sections.push_back(
        {6, 0, 250, {Text("Tunedeck Pro", 0, 0, 2000), Text("page", 6000, 0, 700)}});
    return d;
}

// The designed songs by artist from the menu command (no query, to the preview) through the
// program's frame to its preview, whose Print writes a PDF file.
bench::ReportFigures Designed(const char* design, const QString& pdf) {
    const auto previousChoices = tdp::SetDesignedChoices({[design] {
        R_D.DesignName = design;
        tdp::CallResponse = tdp::ResponseCompleted;
    }});
    rt::ScriptedMessages answers({rt::querywiz::PreActionNone, rt::ButtonYes});
    const bench::ReportFigures f = bench::RunReport(
        [] { tdp::RunDesignedReport(*tdp::FindDesignedMember("DesignedSongsByArtist")); }, pdf);
    tdp::SetDesignedChoices(previousChoices);
    return f;
}

} // namespace

int RunDesignedReportsBench(const std::vector<std::string>& args) {
    auto options = bench::ParseOptions(args);
    if (std::find(args.begin(), args.end(), "--rows") == args.end())
        options.rows = 100000;
    bench::OffscreenApp app;
    bench::WorkDir dir(options.dir);
    QTemporaryDir pictures;
    if (Fill(options.rows) || !AddCatalogue(pictures.path().toStdString())) {
        std::fprintf(stderr, "tdpbench: cannot build the catalogue\n");
        return 1;
    }
    rt::engine::ClearDesignFiles();
    tdp::SetDesignerReportTypes();
    Glo_Layoutfile_Name = "r_layout.tps";
    SETRPTDESFILENAMES();
    if (rt::engine::SaveDesign(TwentyControls("Twenty", false)) == 0 ||
        rt::engine::SaveDesign(TwentyControls("Pictures", true)) == 0) {
        std::fprintf(stderr, "tdpbench: cannot save the designs\n");
        return 1;
    }
    tdp::PrepareReportTexts();
    std::printf("songs: %ld rows\n", options.rows);
    std::fflush(stdout);
    tdp::FileUse files;
    for (rt::DataFile* f : {&Album, &Categories, &Tunedeck, &R_Design, &R_StdDes, &R_Types})
        files.Add(*f);
    files.Open();

    const QString pdf = pictures.path() + "/report.pdf";
    tdp::ReportJob core;
    core.model = tdp::StandardSongList(tdp::SongListOrder::Artist);
    core.open = [] { return tdp::OpenSongList(tdp::SongListOrder::Artist, false, rt::Today()); };
    const bench::ReportFigures base = bench::RunReport(core, pdf);
    std::printf("core_pages: %zu\n", base.pages);
    std::printf("core_time_to_preview: %.0f ms\n", base.toPreview);
    std::printf("core_pdf_time: %.0f ms\n", base.pdf);

    const bench::ReportFigures designed = Designed("Twenty", pdf);
    std::printf("designed_pages: %zu\n", designed.pages);
    std::printf("designed_time_to_preview: %.0f ms\n", designed.toPreview);
    std::printf("designed_pdf_time: %.0f ms\n", designed.pdf);
    std::printf("ratio_to_preview: %.2f\n", designed.toPreview / base.toPreview);
    std::printf("ratio_whole: %.2f\n",
                (designed.toPreview + designed.pdf) / (base.toPreview + base.pdf));
    std::printf("designed_longest_gap: %.1f ms\n", std::max(designed.previewGap, designed.pdfGap));

    const long reads = rt::print::PictureFileReads();
    const bench::ReportFigures images = Designed("Pictures", pdf);
    std::printf("images_pages: %zu\n", images.pages);
    std::printf("images_files_read: %ld\n", rt::print::PictureFileReads() - reads);
    std::printf("images_whole_run: %.0f ms\n", images.toPreview + images.pdf);
    files.Release();
    for (rt::DataFile* f : {&R_Types, &R_Design, &R_StdDes, &R_Layout})
        f->Close();
    return 0;
}
