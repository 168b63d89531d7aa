// The CD flap and binder pages: the heading's fitting rule and sizes with a
// width of the test's own, the colour tables, the pages on their display
// lists, which albums a range prints (bounds compared as the file-number key
// compares them), a quick cover between two ticks of a binder run, and the
// pages in PDF files.
#include "core/calling.h"
#include "core/files.h"
#include "core/report_globals.h"
#include "core/settings.h"
#include "core/start.h"
#include "labels/album_page_runs.h"
#include "labels/album_pages.h"
#include "reports/report_frame.h"
#include "runtime/print/text_measure.h"
#include "runtime/ui/dialogs.h"
#include "tests/core/start_fixture.h"
#include "tests/reports/progress_user.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace tdp {
namespace {

using rt::print::Item;
using rt::print::ItemKind;
using rt::print::Page;

// Every character 10 wide a point: a heading of n characters is 10 x n x
// size wide.
class InjectedWidth : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        // The call returns the width function it replaces, and TearDown puts that one back. The
        // new function captures this fixture, so it must not stay installed after the test.
        was_ = rt::print::SetTextWidthFunction(
            [this](const rt::print::FontSpec& f, std::string_view t) {
                return scale_ * f.points * static_cast<double>(t.size());
            });
    }
    void TearDown() override { rt::print::SetTextWidthFunction(std::move(was_)); }
    // Read at each measurement, so a test can change the scale between calls without installing
    // the function again.
    double scale_ = 10;
    rt::print::TextWidthFunction was_;
};

TEST_F(InjectedWidth, TheFlapHeadingFitsOrFallsBack) {
    // The first two fields set up the heading, the last two are the band and point size expected
    // for it.
    struct Case {
        size_t length;
        double scale;
        int band;
        double points;
    };
    // The first row is 190 wide a point: 4750 at 25 points is over 4699, and 4560 at 24 fits. The
    // second is 4500 at 30 and fits at once. The third is 90 at 30, below the limit of 100. At
    // scale 1000 even 29 characters are 145000 wide at 5 points, so from there on the length alone
    // decides.
    const Case cases[] = {
        {19, 10, 1, 24},  // wider than 4699 from 30 down to 25, fits at 24
        {15, 10, 1, 30},  // fits at once
        {10, 0.3, 1, 24}, // 100 or less at 30: the fallback
        // Too wide even at 5: by length.
        {29, 1000, 1, 24},
        {30, 1000, 2, 18},
        {35, 1000, 2, 18},
        {36, 1000, 2, 16},
        {48, 1000, 2, 12},
        {66, 1000, 2, 6},
        {71, 1000, 2, 6},
        {72, 1000, 2, 20},
        {80, 1000, 2, 20},
        {200, 1000, 2, 20},
    };
    for (const Case& c : cases) {
        // Has to be set before FitFlapHeading, which measures during the call.
        scale_ = c.scale;
        const FlapHeading fit = FitFlapHeading(std::string(c.length, 'x'));
        EXPECT_EQ(fit.band, c.band) << c.length << " at scale " << c.scale;
        EXPECT_EQ(fit.points, c.points) << c.length << " at scale " << c.scale;
    }
}

TEST(AlbumPages, HeadingsAndBinderSizes) {
    uitest::App();
    // Trailing blanks are cut from the album, and the artist "Various" is left out of the heading.
    EXPECT_EQ(FlapHeadingText("Hits   ", "Various"), "Hits");
    EXPECT_EQ(FlapHeadingText("Hits", "Smith, Jo"), "Hits - Smith, Jo");
    // The binder heading turns "Smith, Jo" round to "Jo Smith", where the flap heading keeps the
    // name as stored.
    EXPECT_EQ(BinderHeadingText("Hits", "Smith, Jo"), "Hits - Jo Smith");
    EXPECT_EQ(BinderHeadingText("Hits", "Various"), "Hits");
    // A blank album of "Various" measures nothing: heading band 1 at 24.
    const FlapHeading blank = FitFlapHeading(FlapHeadingText("", "Various"));
    EXPECT_EQ(blank.band, 1);
    // A width of 0 falls under the same limit of 100 as the narrow case above, so the size is the
    // fallback 24 and not the 30 that would fit.
    EXPECT_EQ(blank.points, 24);
    // The lengths 35 and 36 stand on either side of a step, where the size drops from 36 to 33
    // points.
    for (auto [length, points] : {std::pair{35, 36.0}, {36, 33.0}, {48, 31.0}, {80, 25.0}})
        EXPECT_EQ(BinderHeadingPoints(std::string(size_t(length), 'x')), points) << length;
}

TEST(AlbumPages, ColourTables) {
    // The flap colour by record pointer: 15 is position 1, 16 position 2.
    EXPECT_EQ(FlapColour(15 % 15 + 1), 0x000000u);
    // The remainder plus 1 lies between 1 and 15 for any record pointer that isn't negative, so it
    // always names a position in the table.
    EXPECT_EQ(FlapColour(16 % 15 + 1), 0x800000u);
    // Positions 8, 9 and 12 differ between the flap and binder tables and 15 is the same in both,
    // so swapped tables would show up here.
    for (auto [position, flap, binder] : {std::tuple{8, 0x0000FFu, 0x808080u},
                                          {9, 0x800000u, 0xC0C0C0u},
                                          {12, 0x000080u, 0xFFFF00u},
                                          {15, 0x00FFFFu, 0x00FFFFu}}) {
        EXPECT_EQ(FlapColour(position), flap) << position;
        EXPECT_EQ(BinderColour(position), binder) << position;
    }
}

// A catalogue of albums with songs.
class AlbumRuns : public fixture::CatalogueDir {
protected:
    // The base fixture goes first, then the files are opened. The report settings are program-wide
    // variables, so they are reset here to keep one test's bounds out of the next.
    void SetUp() override {
        fixture::CatalogueDir::SetUp();
        uitest::App();
        files_ = std::make_unique<FileUse>(std::initializer_list<rt::DataFile*>{&Album, &Tunedeck});
        files_->Open();
        StartingFileNumber = "";
        EndingFileNumber = "";
        PageStyle = "";
        ForcePreview = 0;
    }
    void TearDown() override {
        // Lets go of the files before the base fixture takes its catalogue down.
        files_.reset();
        fixture::CatalogueDir::TearDown();
    }
    // Adds the album and then its songs, linked by AlbumID. Song 2 is given the artist "lee, ann"
    // whatever the album's artist is. A failed assertion in here ends this helper but not the test
    // that called it.
    static void AddAlbum(rt::Long id, const char* fileNumber, const char* album = "Album",
                         const char* artist = "Lee, Ann", int songs = 2) {
        Album.Clear();
        ALB.AlbumID = id;
        ALB.FileNumber = fileNumber;
        // Distinct names: an artist's album names are unique.
        ALB.Album = std::string(album) +
                    (std::string_view(album) == "Album" ? " " + std::to_string(id) : "");
        ALB.Artist = artist;
        ASSERT_EQ(Album.Add(), 0);
        for (int s = 1; s <= songs; ++s) {
            Tunedeck.Clear();
            TUN.AlbumID = id;
            TUN.Side = 1;
            TUN.TrackNumber = static_cast<rt::Byte>(s);
            TUN.Title = "Song " + std::to_string(s);
            TUN.Artist = s == 2 ? "lee, ann" : artist; // differs in letter case only
            // 185 seconds in hundredths, plus 1, gives 18501. The flap page shows it as " 3:05".
            TUN.Time = 185 * 100 + 1;
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
    }
    // The file numbers a run printed, from the footers (flap) or headings (binder).
    static std::vector<std::string> Printed(AlbumPageRun& run) {
        // Tick returns true once the run is finished, so this loop drives it to the end.
        while (!run.Tick(std::chrono::milliseconds(10))) {
        }
        std::vector<std::string> out;
        for (const Page& page : run.Pages()) {
            for (const Item& it : page.items) {
                // The file number is picked out by its look: right-aligned text of at least 22
                // points. Smaller right-aligned text is passed over, and the font is checked first
                // because an item may have none.
                if (it.kind == ItemKind::Text && it.align == rt::print::Align::Right && it.font &&
                    it.font->points >= 22)
                    out.push_back(it.text);
            }
        }
        return out;
    }
    // Held by pointer so that TearDown can release the files at a chosen moment, before the base
    // fixture's own TearDown.
    std::unique_ptr<FileUse> files_;
};

TEST_F(AlbumRuns, RangesPrintTheAlbumsTheKeyHolds) {
    rt::Long id = 1;
    for (const char* n :
         {"1", "2", "5", "9", "10", "19", "100", "100", "105", "110", "111", "a5", ""})
        AddAlbum(id++, n);
    // The bounds and the force flag go in. The rest is expected: whether the request means the
    // album in the buffer, whether it is previewed, and the file numbers printed in order.
    struct Case {
        const char *start, *end;
        bool force;
        bool current, preview;
        std::vector<std::string> printed;
    };
    // A start of "-1" or blank means the current album, whatever the end is. A preview comes when
    // it is forced or when the two bounds differ. From "1" to "2" the key goes by text, so 10, 100
    // and 19 lie between them and print in that order. The range from a1 to A9 finds a5 because
    // letter case is ignored.
    const Case cases[] = {
        {"-1", "-1", false, true, false, {"9"}},
        {"-1", "-1", true, true, true, {"9"}},
        {"", "", false, true, false, {"9"}},
        {"-1", "500", false, true, true, {"9"}},
        {"100", "100", false, false, false, {"100", "100"}},
        {"100", "100", true, false, true, {"100", "100"}},
        {"100", "110", false, false, true, {"100", "100", "105", "110"}},
        {"10", "9", false, false, true, {}}, // reversed: numbers compare as numbers
        {"9", "10", false, false, true, {}}, // as text "9" comes after "10"
        {"b", "a", false, false, true, {}},
        {"1", "2", false, false, true, {"1", "10", "100", "100", "105", "110", "111", "19", "2"}},
        {"a1", "A9", false, false, true, {"a5"}},
    };
    for (const Case& c : cases) {
        // The album in the buffer: file number 9.
        Album.Clear();
        ALB.FileNumber = "9";
        // Read again for each case, since the current album is whatever the buffer holds and the
        // previous run may have moved it.
        ASSERT_EQ(Album.Get(ALB_KEYFILENUMBER), 0);
        StartingFileNumber = c.start;
        EndingFileNumber = c.end;
        ForcePreview = c.force;
        // The request is made from the program-wide settings, so the bounds and the force flag
        // have to be set before this call.
        const AlbumPageRequest request = FlapPagesRequest();
        EXPECT_EQ(request.currentAlbum, c.current) << c.start << "-" << c.end;
        EXPECT_EQ(request.preview, c.preview) << c.start << "-" << c.end;
        AlbumPageRun run(request);
        EXPECT_EQ(Printed(run), c.printed) << c.start << "-" << c.end;
    }
}

TEST_F(AlbumRuns, TheFlapPageStandsWhereDesigned) {
    AddAlbum(16, "F16", "Blue", "Lee, Ann");
    Album.Clear();
    ALB.FileNumber = "F16";
    // Loads the album into the buffer, which is where the bounds of "-1" look for it.
    ASSERT_EQ(Album.Get(ALB_KEYFILENUMBER), 0);
    StartingFileNumber = "-1";
    EndingFileNumber = "-1";
    AlbumPageRun run(FlapPagesRequest());
    run.Tick(std::chrono::milliseconds(10));
    ASSERT_EQ(run.Pages().size(), 1u);
    const Page& page = run.Pages()[0];
    EXPECT_EQ(page.paper, rt::print::Paper::Letter());
    // The frame, then heading band 1 at the top of the page area.
    std::vector<const Item*> lines, texts;
    // Splits the items into ruled lines and everything else, keeping page order so that fixed
    // positions can be checked. The pointers refer to the run's own page, so the run must not be
    // ticked again while they are in use.
    for (const Item& it : page.items)
        (it.kind == ItemKind::Line ? lines : texts).push_back(&it);
    ASSERT_GE(lines.size(), 5u);
    // Rectangles are x, y, width and height in thousandths of an inch. The four lines are the top,
    // bottom, left and right of a square that runs from 500 to 5250.
    EXPECT_EQ(lines[0]->rect, (rt::print::Rect{500, 500, 4750, 0}));
    EXPECT_EQ(lines[1]->rect, (rt::print::Rect{500, 5250, 4750, 0}));
    EXPECT_EQ(lines[2]->rect, (rt::print::Rect{500, 500, 0, 4750}));
    EXPECT_EQ(lines[3]->rect, (rt::print::Rect{5250, 500, 0, 4750}));
    EXPECT_EQ(lines[4]->rect, (rt::print::Rect{500, 910, 4750, 0})) << "heading rule";
    // One heading, four texts for song 1, five for song 2 and the footer make 11, enough for the
    // positions read below.
    ASSERT_GE(texts.size(), 1u + 4 + 5 + 1);
    EXPECT_EQ(texts[0]->text, "Blue - Lee, Ann");
    EXPECT_EQ(texts[0]->rect, (rt::print::Rect{500, 500, 4740, 420}));
    // The album's record pointer is 16, so the position is 16 % 15 + 1 = 2.
    EXPECT_EQ(texts[0]->font->color, FlapColour(16 % 15 + 1)) << "the pointer decides";
    // Song 1 by the album's artist: the song band (156) with the title across.
    EXPECT_EQ(texts[1]->text, "01");
    EXPECT_EQ(texts[1]->rect, (rt::print::Rect{531, 927, 167, 156}));
    EXPECT_EQ(texts[3]->rect, (rt::print::Rect{771, 927, 4104, 156}));
    // The 200 dots are part of the title's own text, not an item of their own.
    EXPECT_EQ(texts[3]->text, "Song 1" + std::string(200, '.'));
    EXPECT_EQ(texts[4]->text, " 3:05");
    // Song 2's artist differs in letter case only: the song-with-artist band.
    EXPECT_EQ(texts[5]->text, "02");
    // Song 2 starts one band height below song 1, at 1083.
    EXPECT_EQ(texts[5]->rect.y, 927 + 156);
    EXPECT_EQ(texts[7]->rect, (rt::print::Rect{760, 1083, 1927, 156}));
    // The artist "lee, ann" is turned round to "ann lee" and followed by 100 dots. It is shown
    // because the comparison with "Lee, Ann" minds letter case.
    EXPECT_EQ(texts[7]->text, "ann lee" + std::string(100, '.'));
    EXPECT_EQ(texts[8]->rect, (rt::print::Rect{2698, 1083, 2188, 156}));
    // The footer: the file number in the heading's colour.
    const Item* footer = texts.back();
    EXPECT_EQ(footer->text, "F16");
    // Song 2 starts at 1083; adding 146 and then a gap of 10 puts the footer at 1239.
    EXPECT_EQ(footer->rect, (rt::print::Rect{521, 1083 + 146 + 10, 4708, 385}));
    EXPECT_EQ(footer->font->color, texts[0]->font->color);
}

TEST_F(AlbumRuns, BinderPagesAreLandscapeAndColouredByTheirPlaceInTheRun) {
    // The file numbers run from B101 to B117, all of one length, so their text order matches their
    // number order. Seventeen albums are enough to go past the 15 colours and start over.
    for (rt::Long id = 1; id <= 17; ++id)
        AddAlbum(id, ("B" + std::to_string(100 + id)).c_str(), "Album", "Various", 1);
    StartingFileNumber = "B101";
    EndingFileNumber = "B117";
    AlbumPageRun run(BinderPagesRequest());
    while (!run.Tick(std::chrono::milliseconds(10))) {
    }
    ASSERT_EQ(run.Pages().size(), 17u);
    for (size_t n = 0; n < 17; ++n) {
        const Page& page = run.Pages()[n];
        EXPECT_EQ(page.paper, rt::print::Paper::LetterLandscape());
        const Item& heading = page.items[0];
        // The artist is "Various", so the heading is the album name alone, with the id that
        // AddAlbum put at its end.
        EXPECT_EQ(heading.text, "Album " + std::to_string(n + 1));
        EXPECT_EQ(heading.rect, (rt::print::Rect{531, 521, 6656, 625}));
        // The colour goes by the page's place in the run, counted from 0: page 16 has n = 15 and
        // is back at position 1. The record pointer would give album 1 position 2 instead.
        EXPECT_EQ(heading.font->color, BinderColour(int(n % 15) + 1)) << n + 1;
        EXPECT_EQ(page.items[1].rect, (rt::print::Rect{7229, 521, 2802, 625}));
        // Every song line shows the artist.
        // Heading, file number, rule; then track, point, artist: every song line shows the artist.
        EXPECT_EQ(page.items[5].text, "Various" + std::string(93, '.'));
        // The artist column starts at 823 and is 3552 wide, so it ends at 4375, exactly where the
        // title column on the next line begins.
        EXPECT_EQ(page.items[5].rect, (rt::print::Rect{823, 1104 + 21, 3552, 208}));
        EXPECT_EQ(page.items[6].rect, (rt::print::Rect{4375, 1104 + 21, 5198, 208}));
    }
}

TEST_F(AlbumRuns, AQuickCoverBetweenTwoTicksLeavesABinderRunAlone) {
    for (rt::Long id = 1; id <= 6; ++id)
        AddAlbum(id, ("Q" + std::to_string(id)).c_str());
    StartingFileNumber = "Q1";
    EndingFileNumber = "Q6";
    PageStyle = "Binder";
    // From here on the run has to keep its own bounds and style, because the program-wide ones are
    // changed before its next tick.
    AlbumPageRun binder(BinderPagesRequest());
    // With no time allowed, a tick still prints one album before it stops, so the run can be held
    // between two albums.
    binder.Tick(std::chrono::nanoseconds(0)); // one album
    EXPECT_EQ(binder.AlbumsPrinted(), 1);
    // Another window's quick cover: other bounds, another style, another read.
    PageStyle = "Flap";
    StartingFileNumber = "-1";
    EndingFileNumber = "-1";
    Album.Clear();
    ALB.FileNumber = "Q5";
    ASSERT_EQ(Album.Get(ALB_KEYFILENUMBER), 0);
    AlbumPageRun cover(FlapPagesRequest());
    cover.Tick(std::chrono::milliseconds(10));
    EXPECT_EQ(cover.AlbumsPrinted(), 1);
    // Reads the file through to its end, so the shared file position is no longer anywhere near
    // the binder run's next album.
    Album.Set(ALB_KEYFILENUMBER);
    while (Album.Next() == 0) {
    }
    while (!binder.Tick(std::chrono::nanoseconds(0))) {
    }
    // The count includes the album printed by the first tick, so 6 means that none was skipped or
    // printed twice.
    EXPECT_EQ(binder.AlbumsPrinted(), 6);
    ASSERT_EQ(binder.Pages().size(), 6u);
    for (size_t n = 0; n < 6; ++n) {
        EXPECT_EQ(binder.Pages()[n].paper, rt::print::Paper::LetterLandscape());
        // Item 1 of a binder page is the file number; Q1 to Q6 in order shows that the run went on
        // from where it had stopped.
        EXPECT_EQ(binder.Pages()[n].items[1].text, "Q" + std::to_string(n + 1));
    }
}

// The reports as the browses and the window start them, the preview stood
// in for and the printer writing PDF files.
class AlbumReports : public AlbumRuns {
protected:
    void SetUp() override {
        AlbumRuns::SetUp();
        // Stands in for the preview window and notes the title and page count it is given. With
        // answer_ at 1 it prints and returns 1, or 2 if printing fails. Any other answer_ is
        // returned without printing.
        previous_ = SetPreviewHook([this](const rt::print::Pages& pages, const std::string& title,
                                          int& copies, const PrintAction& print) {
            titles_.push_back(title);
            pages_ = pages.size();
            return answer_ == 1 ? (print(copies) ? 1 : 2) : answer_;
        });
        QPrinter& p = rt::ProgramPrinter();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf_.filePath("pages.pdf"));
        // Each print names its file.
        dialogs_.Push({true, pdf_.filePath("pages.pdf").toStdString()});
    }
    // The hook captures this fixture and the printer is shared by the program, so both are put
    // back before the fixture goes away.
    void TearDown() override {
        SetPreviewHook(previous_);
        rt::ProgramPrinter().setOutputFileName({});
        AlbumRuns::TearDown();
    }
    // Runs a report procedure as a program and returns the response it left, read before the
    // program ends.
    rt::Long Run(void (*procedure)()) {
        rt::Long response = 0;
        uitest::RunProgram([&] {
            procedure();
            response = CallResponse;
        });
        return response;
    }
    // Returns an empty string if the tool can't be started, takes longer than 30 seconds or exits
    // with an error. The tests that read a PDF then fail, so they need pdfinfo and pdftotext
    // installed.
    static QString Tool(const QString& program, QStringList args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int answer_ = 1;
    std::vector<std::string> titles_;
    size_t pages_ = 0;
    PreviewHook previous_;
    QTemporaryDir pdf_;
    rt::ScriptedDialogs dialogs_;
};

TEST_F(AlbumReports, NoAlbumInTheBufferIsAnError) {
    // Bounds of "-1" ask for the album in the buffer, and clearing it leaves no file number to go
    // by.
    Album.Clear();
    StartingFileNumber = "-1";
    EndingFileNumber = "-1";
    EXPECT_EQ(Run(ReportCDFlapPages), ResponseCancelled);
    ASSERT_EQ(Messages().Asked().size(), 1u);
    EXPECT_EQ(Messages().Asked()[0].text, "A file number is required to select an album.");
    EXPECT_EQ(Messages().Asked()[0].caption, "Error");
    EXPECT_TRUE(titles_.empty());
}

TEST_F(AlbumReports, AnEmptyRangeSaysSo) {
    AddAlbum(1, "5");
    // Both bounds are numbers and 10 is above 9, so the range holds no album. The report says so
    // and ends as cancelled.
    StartingFileNumber = "10";
    EndingFileNumber = "9";
    EXPECT_EQ(Run(ReportCDFlapPages), ResponseCancelled);
    ASSERT_EQ(Messages().Asked().size(), 1u);
    EXPECT_EQ(Messages().Asked()[0].text, "Nothing to Preview.");
    EXPECT_EQ(Messages().Asked()[0].caption, "NOTE...");
}

TEST_F(AlbumReports, OneFileNumberPrintsStraightToPdf) {
    AddAlbum(1, "100", "Blue", "Lee, Ann");
    StartingFileNumber = "100";
    EndingFileNumber = "100";
    EXPECT_EQ(Run(ReportCDFlapPages), ResponseCompleted);
    // Equal bounds without a forced preview go straight to the printer, so the hook has noted no
    // title.
    EXPECT_TRUE(titles_.empty()) << "no preview";
    const QString pdf = pdf_.filePath("pages.pdf");
    // Letter paper is 8.5 by 11 inches, which at 72 points an inch is 612 by 792.
    EXPECT_TRUE(Tool("pdfinfo", {pdf}).contains(QRegularExpression("Page size:\\s+612 x 792")));
    const QString words = Tool("pdftotext", {"-bbox", pdf, "-"});
    // Finds the box of the word "01", the first song's track number, with or without a dot after
    // it, and captures its left and top edges.
    static const QRegularExpression re(R"re(xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>01\.?<)re");
    const auto m = re.match(words);
    ASSERT_TRUE(m.hasMatch()) << words.toStdString();
    // Points times 1000 / 72 gives thousandths of an inch, so the designed 531 is about 38.2
    // points. The top edge gets a wider tolerance than the left because the word's box need not
    // start at the top of its band.
    EXPECT_NEAR(m.captured(1).toDouble() * 1000 / 72, 531, 15);
    EXPECT_NEAR(m.captured(2).toDouble() * 1000 / 72, 927, 60);
}

TEST_F(AlbumReports, BinderPagesPreviewAndPrintLandscape) {
    AddAlbum(1, "7", "Blue", "Lee, Ann");
    AddAlbum(2, "8", "Green", "Lee, Ann");
    // The bounds differ, so this run goes through the preview, and the hook prints it because
    // answer_ is still 1.
    StartingFileNumber = "7";
    EndingFileNumber = "8";
    EXPECT_EQ(Run(ReportCDBinderPages), ResponseCompleted);
    ASSERT_EQ(titles_.size(), 1u);
    EXPECT_EQ(titles_[0], "CD Binder Pages");
    EXPECT_EQ(pages_, 2u);
    const QString info = Tool("pdfinfo", {pdf_.filePath("pages.pdf")});
    // The sides are swapped compared with the flap page: 792 wide and 612 high.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+792 x 612"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n")));
}

// Cancel in a flap run's progress window asks the run's own questions, not
// the report texts, and a partial preview shows what was printed so far.
TEST_F(AlbumReports, CancelAsksTheRunsOwnQuestions) {
    constexpr int kAlbums = 40;
    // The ids give file numbers C101 to C140, matching the bounds set below, so a run that isn't
    // cut short prints 40 pages.
    for (rt::Long id = 1; id <= kAlbums; ++id)
        AddAlbum(id, ("C" + std::to_string(100 + id)).c_str());
    StartingFileNumber = "C101";
    EndingFileNumber = "C140";
    answer_ = 2; // the preview closes without printing
    // Slow measuring keeps the run going long enough to be cancelled midway.
    struct SlowWidth {
        // Installs the slow function on creation and restores the old one in the destructor, so an
        // assertion that ends the test early can't leave it in place.
        rt::print::TextWidthFunction was = rt::print::SetTextWidthFunction(
            [](const rt::print::FontSpec& f, std::string_view t) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return f.points * static_cast<double>(t.size());
            });
        ~SlowWidth() { rt::print::SetTextWidthFunction(std::move(was)); }
    } slow;
    const std::string sure = "Are you sure you want to CANCEL this Report?";
    const std::string partial = "Report Cancellation Requested!| |Preview Report generated so far?";
    // Each case gives the way to cancel, the answers to the questions, the questions expected in
    // order, how many previews follow and whether the preview holds the complete run.
    struct Case {
        const char* what;
        bool byClose;
        std::vector<int> answers;
        std::vector<std::string> asked;
        size_t previews;
        bool whole;
    };
    // Yes to the first question leads to the second, whose answer decides whether the pages so far
    // are shown. No to the first asks nothing more, and the run goes on to its usual preview of 40
    // pages.
    const Case cases[] = {
        {"partial preview", false, {rt::ButtonYes, rt::ButtonYes}, {sure, partial}, 1, false},
        {"no partial preview", false, {rt::ButtonYes, rt::ButtonNo}, {sure, partial}, 0, false},
        {"close box, then No: the run goes on", true, {rt::ButtonNo}, {sure}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the titles, page count and recorded messages of the
        // previous case are cleared first.
        titles_.clear();
        pages_ = 0;
        Messages().ClearAsked();
        for (int a : c.answers)
            Messages().Push(a);
        rt::Long response = 0;
        uitest::RunProgram([&] {
            // Started before the report, which keeps control until it ends. The script cancels
            // once the progress has begun to move, so some pages exist by then.
            rt::Start([&] {
                uitest::CancelProgressOnceMoving(c.byClose);
            });
            ReportCDFlapPages();
            response = CallResponse;
        });
        // An assertion, because the loop below reads one recorded message for each one expected.
        ASSERT_EQ(Messages().Asked().size(), c.asked.size());
        for (size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(Messages().Asked()[i].text, c.asked[i]);
            EXPECT_EQ(Messages().Asked()[i].caption, "Question");
        }
        EXPECT_EQ(titles_.size(), c.previews);
        if (c.previews) {
            // Compares two truths: a complete run must have exactly 40 pages, and a partial one
            // must not.
            EXPECT_EQ(pages_ == static_cast<size_t>(kAlbums), c.whole) << pages_;
        } else {
            EXPECT_EQ(response, ResponseCancelled);
        }
    }
}

} // namespace
} // namespace tdp
