// The label pages on their display lists (every element where it was designed,
// the picture's place and size, spines along their reading direction), and the
// prints and previews: which card a design gets, what stays in the buffer, and
// the page printed once to a PDF file.
#include "core/calling.h"
#include "core/files.h"
#include "core/settings.h"
#include "core/start.h"
#include "labels/label_pages.h"
#include "labels/label_prints.h"
#include "labels/preview_pages.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "runtime/data/view.h"
#include "runtime/print/page_painter.h"
#include "runtime/print/text_measure.h"
#include "runtime/ui/dialogs.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tdp {
namespace {

using rt::print::Align;
using rt::print::Item;
using rt::print::ItemKind;
using rt::print::Page;
using rt::print::Rect;

// In 1/1000 inch, like the rects. Designed positions count from the page area and the display list
// from the paper's edge, so the checks add this to x and y but not to widths or heights.
constexpr int kArea = 250; // the page area's corner on the paper

// The page of a model with the LAB buffer's values.
Page Draw(const rt::print::ReportModel& model) {
    // The names are bound to the fields of Labels, so a test fills LAB before it calls Draw. The
    // page is returned by value and does not depend on the local list of pages.
    rt::Bindings names;
    rt::BindFields(names, Labels);
    const rt::print::Pages pages = DrawBufferPage(model, names);
    EXPECT_EQ(pages.size(), 1u);
    return pages.front();
}

// Gives the matching items in display order, which the tests index by position; an empty text
// matches any. The pointers lead into page.items, so they hold only while that page lives and its
// items stay unchanged.
std::vector<const Item*> Items(const Page& page, ItemKind kind, std::string_view text = {}) {
    std::vector<const Item*> out;
    for (const Item& it : page.items)
        if (it.kind == kind && (text.empty() || it.text == text))
            out.push_back(&it);
    return out;
}

// Within 0.1 mm (4/1000 inch) of where it was designed, in the page area.
void ExpectAt(const Item* it, Rect designed, const std::string& what) {
    // Leaves the function before the first dereference when there is no item.
    ASSERT_NE(it, nullptr) << what;
    EXPECT_NEAR(it->rect.x, designed.x + kArea, 4) << what;
    EXPECT_NEAR(it->rect.y, designed.y + kArea, 4) << what;
    // A negative width or height means that it is not checked. Zero is checked, as for the width
    // of a vertical fold line.
    if (designed.w >= 0) {
        EXPECT_NEAR(it->rect.w, designed.w, 4) << what;
    }
    if (designed.h >= 0) {
        EXPECT_NEAR(it->rect.h, designed.h, 4) << what;
    }
}

// Each text field gets words of its own, so that Items can find a field on the page by its text.
// CdPage builds a fresh model from LAB on each call, so a test can change a field and simply call
// it again.
class LabelPages : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        fixture::CatalogueDir::SetUp();
        uitest::App();
        // The buffer outlives the fixture, so it is cleared first; otherwise the picture, fonts
        // and justifications of an earlier test would show up on this page.
        Labels.Clear();
        LAB.LabelID = 7;
        LAB.LABELTYPE = "CD";
        LAB.CDTITLE = "Title Line";
        LAB.CDSPINE = "Spine Line";
        LAB.CDCoverText = "Back cover words";
        LAB.CDINSIDETEXT = "Front panel words";
        LAB.CassetteContentsA = "Side one";
        LAB.CassetteContentsB = "Side two";
        LAB.CassetteTitle = "Tape title";
        LAB.CASSETTEFLAP = "Flap words";
    }
    static Page CdPage() {
        auto model = CdLabelPage(kCdLabelTitle);
        SetUpCdLabelPage(model, LAB);
        return Draw(model);
    }
};

TEST_F(LabelPages, TheCdPageStandsWhereDesigned) {
    LAB.IMAGENAME = "cover.png";
    const Page page = CdPage();
    EXPECT_EQ(page.paper, rt::print::Paper::Letter());
    const auto boxes = Items(page, ItemKind::Box);
    ASSERT_EQ(boxes.size(), 3u);
    // This box ends at 109 + 5938 = 6047, the outer limit for the right spine further down.
    ExpectAt(boxes[0], {109, 52, 5938, 4677}, "inlay outline");
    ExpectAt(boxes[1], {3115, 4708, 4750, 4750}, "front panel");
    ExpectAt(boxes[2], {104, 4708, 3021, 4750}, "inside panel");
    const auto lines = Items(page, ItemKind::Line);
    ASSERT_EQ(lines.size(), 2u);
    ExpectAt(lines[0], {5807, 42, 0, 4677}, "right fold");
    ExpectAt(lines[1], {359, 52, 0, 4677}, "left fold");
    const auto titles = Items(page, ItemKind::Text, "Title Line");
    ASSERT_EQ(titles.size(), 2u);
    // In the display list the front title comes before the inlay title. Their heights are left
    // unchecked with -1.
    ExpectAt(titles[0], {3188, 4740, 4594, -1}, "front title");
    EXPECT_EQ(titles[0]->font->points, 20);
    ExpectAt(titles[1], {401, 73, 5385, -1}, "inlay title");
    EXPECT_EQ(titles[1]->font->points, 36);
    EXPECT_TRUE(titles[1]->font->bold);
    // Each spine lies across its strip, between the inlay's outline and the fold.
    const auto spines = Items(page, ItemKind::Text, "Spine Line");
    ASSERT_EQ(spines.size(), 2u);
    // The item's own x is handed back, so ExpectAt really checks only y and height here. The two
    // lines after it hold the text between the outline at 109 and the fold at 359.
    ExpectAt(spines[0], {spines[0]->rect.x - kArea, 94, -1, 4594}, "left spine");
    EXPECT_GT(spines[0]->rect.x, 109 + kArea);
    EXPECT_LT(spines[0]->rect.x + spines[0]->rect.w, 359 + kArea);
    // The two rotations are half a turn apart, so the spines read in opposite directions; the
    // justification test below builds on that.
    EXPECT_EQ(spines[0]->rotation, 90);
    ExpectAt(spines[1], {spines[1]->rect.x - kArea, 115, -1, 4594}, "right spine");
    EXPECT_GT(spines[1]->rect.x, 5807 + kArea);
    EXPECT_LT(spines[1]->rect.x + spines[1]->rect.w, 6047 + kArea);
    EXPECT_EQ(spines[1]->rotation, 270);
    const auto back = Items(page, ItemKind::Text, "Back cover words");
    ASSERT_EQ(back.size(), 1u);
    ExpectAt(back[0], {453, 635, 5281, 4052}, "back cover text");
    EXPECT_TRUE(back[0]->wrap);
    const auto front = Items(page, ItemKind::Text, "Front panel words");
    ASSERT_EQ(front.size(), 1u);
    ExpectAt(front[0], {3188, 5229, 4615, 4177}, "front text");
    EXPECT_TRUE(front[0]->wrap);
    const auto pictures = Items(page, ItemKind::Image);
    ASSERT_EQ(pictures.size(), 1u);
    // No size was given, so width and height are 0 and ownSize is set: the picture keeps its own
    // size.
    ExpectAt(pictures[0], {6792, 8052, 0, 0}, "picture");
    EXPECT_TRUE(pictures[0]->ownSize);
}

TEST_F(LabelPages, PicturePlaceAndSize) {
    struct Case {
        rt::Long x, y, sizeX;
        const char* sizeY;
        Rect at; // in the page area
    };
    // An x and y of 0 take the design's place, 6792 and 8052. IMAGESIZEY is text: the blanks
    // around 1000 are dropped, and "x" counts as 0 while the width of 1500 still holds.
    const Case cases[] = {
        {0, 0, 0, "", {6792, 8052, 0, 0}},
        {3771, 8438, 0, "", {3771, 8438, 0, 0}}, // the print keeps them
        {100, 200, 0, "2000", {100, 200, 0, 2000}},
        {100, 200, 1500, "x", {100, 200, 1500, 0}}, // no number: its own height
        {100, 200, 0, " 1000 ", {100, 200, 0, 1000}},
        {100, 200, 0, "0", {100, 200, 0, 0}},
    };
    LAB.IMAGENAME = "cover.jpg";
    // LAB keeps its values from one round to the next, so each round sets place and size in full.
    for (const Case& c : cases) {
        LAB.IMAGEPOSITIONX = c.x;
        LAB.IMAGEPOSITIONY = c.y;
        LAB.IMAGESIZEX = c.sizeX;
        LAB.IMAGESIZEY = c.sizeY;
        const Page page = CdPage();
        const auto pictures = Items(page, ItemKind::Image);
        ASSERT_EQ(pictures.size(), 1u);
        ExpectAt(pictures[0], c.at, std::to_string(c.x) + "/" + c.sizeY);
        EXPECT_EQ(pictures[0]->text, "cover.jpg");
    }
    LAB.IMAGENAME = "";
    EXPECT_TRUE(Items(CdPage(), ItemKind::Image).empty()) << "a blank name leaves it out";
}

// Where the ink of a spine lies along the spine: its first and last inked
// row, from the paper's top, in 1/100 inch.
std::pair<int, int> InkAlong(const Page& page, int fromX, int toX) {
    // One pixel is 1/100 inch: Letter, 8500 by 11000 in page units, becomes 850 by 1100. PaintPage
    // below gets the same factor, 0.1.
    QImage img(page.paper.width / 10, page.paper.height / 10, QImage::Format_RGB32);
    // A new QImage starts with undefined pixels, which the grey test could take for ink.
    img.fill(Qt::white);
    {
        // The painter lives only in this block, so it has finished with the image before the
        // pixels are read.
        QPainter p(&img);
        Page texts = page;
        // Done on a copy of the page. The outline and the folds run right beside the spines and
        // would count as ink.
        std::erase_if(texts.items, [](const Item& it) { return it.kind != ItemKind::Text; });
        rt::print::PaintPage(p, texts, 0.1);
    }
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (qGray(img.pixel(x, y)) < 160) {
                // The first inked row fixes the start and each later one moves the end; one dark
                // pixel settles a row. Without ink both stay at -1.
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST_F(LabelPages, SpinesJustifyAlongTheirReadingDirection) {
    // The spines run from y 344 (94 + 250) to 4938 on the left, 365 to 4959
    // on the right. The left one reads upwards: its start is at the bottom.
    LAB.CDTITLE = "";
    // InkAlong looks down the whole height of the sheet in its columns, so another text reaching
    // into them would be taken for the spine.
    LAB.CDCoverText = "";
    struct Case {
        const char* justification;
        Align align;
        // Which end the ink keeps to: -1 the top, 1 the bottom, 0 the middle.
        int left, right;
    };
    // As the spines read in opposite directions, Left puts the ink at the bottom of the left one
    // and at the top of the right one. A blank justification counts as Left.
    const Case cases[] = {
        {"Left", Align::Left, 1, -1},
        {"", Align::Left, 1, -1},
        {"Center", Align::Center, 0, 0},
        {"Right", Align::Right, -1, 1},
    };
    for (const Case& c : cases) {
        LAB.CDSPINEJUSTIFICATION = c.justification;
        const Page page = CdPage();
        for (const Item* spine : Items(page, ItemKind::Text, "Spine Line"))
            EXPECT_EQ(spine->align, c.align) << c.justification;
        // Columns of 1/100 inch: the left spine lies within x 36 to 61, the
        // right one within 606 to 630.
        for (const auto& [where, from, to, top, bottom] :
             {std::tuple{c.left, 36, 61, 34, 494}, std::tuple{c.right, 606, 630, 36, 496}}) {
            // The ends come from the designed spine in whole rows: 344 and 4938 become 34 and 494,
            // with the middle at 264.
            const auto [first, last] = InkAlong(page, from, to);
            ASSERT_GE(first, 0) << c.justification;
            const int middle = (top + bottom) / 2;
            // Keeping to an end takes two checks: the ink comes within 3 rows of it and does not
            // reach the middle. A text filling the whole strip would pass the first alone.
            if (where < 0) {
                EXPECT_LE(first, top + 3) << c.justification;
                EXPECT_LT(last, middle) << c.justification;
            } else if (where > 0) {
                EXPECT_GE(last, bottom - 3) << c.justification;
                EXPECT_GT(first, middle) << c.justification;
            } else {
                EXPECT_NEAR((first + last) / 2, middle, 3) << c.justification;
            }
        }
    }
}

// The columns (1/100 inch) holding ink of the page's texts within columns [fromX, toX) and
// rows [fromY, toY); {-1, -1} when there is none.
std::pair<int, int> InkAcross(const Page& page, int fromX, int toX, int fromY, int toY) {
    // Painted as in InkAlong but scanned column by column, so first and last are the leftmost and
    // rightmost inked columns.
    QImage img(page.paper.width / 10, page.paper.height / 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        Page texts = page;
        std::erase_if(texts.items, [](const Item& it) { return it.kind != ItemKind::Text; });
        rt::print::PaintPage(p, texts, 0.1);
    }
    int first = -1, last = -1;
    for (int x = fromX; x < toX; ++x)
        for (int y = fromY; y < toY; ++y)
            if (qGray(img.pixel(x, y)) < 160) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// A spine's text never crosses the inlay's outline or its fold, in the design's font or a
// favourite font too big for the strip (which cuts it at the strip's edges).
TEST_F(LabelPages, SpineTextStaysBetweenTheOutlineAndTheFold) {
    LAB.CDTITLE = "";
    LAB.CDCoverText = "";
    LAB.CDSPINE = "Disc Album - Disc Artist";
    // Fonts is open while the pages are made, since the spine's font is looked up there by
    // CDSPINEFONTID.
    tdp::FileUse use{&Fonts};
    use.Open();
    Fonts.Clear();
    FON.FONTID = 4;
    FON.TYPEFACE = "Arial";
    // 28 points are 28/72 inch, about 389/1000, against a strip 250 wide, so the letters have to
    // be cut at its edges.
    FON.SIZE = "28";
    FON.STYLE = "700";
    ASSERT_EQ(Fonts.Add(), 0);
    // Id 0 leaves the design's font; 4 picks the one just added.
    for (rt::Long font : {0, 4}) {
        LAB.CDSPINEFONTID = font;
        const Page page = CdPage();
        // The strips on the paper: x 359 to 609 and 6057 to 6297, rows 34 to 498.
        const auto [leftFirst, leftLast] = InkAcross(page, 0, 300, 34, 498);
        // The searched columns are wider than the strip, so that ink straying out of it is found.
        // The limits are the strips rounded inwards: 359 to 609 leaves columns 36 to 60, and 6057
        // to 6297 leaves 606 to 629.
        ASSERT_GE(leftFirst, 0) << font;
        EXPECT_GE(leftFirst, 36) << font;
        EXPECT_LE(leftLast, 60) << font;
        const auto [rightFirst, rightLast] = InkAcross(page, 320, 850, 34, 498);
        ASSERT_GE(rightFirst, 0) << font;
        EXPECT_GE(rightFirst, 606) << font;
        EXPECT_LE(rightLast, 629) << font;
    }
}

// A title too long for its line is set smaller until it fits, never cut inside a word;
// one that fits keeps the design's size.
TEST_F(LabelPages, ATitleTooLongForItsLineIsSetSmaller) {
    const std::string title = "River Se\xC3\xB1orita - Ann Bernard";
    LAB.CDTITLE = title;
    const Page page = CdPage();
    // Items compares the complete text, so finding both titles also shows that no word was cut
    // from either.
    const auto titles = Items(page, ItemKind::Text, title);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0]->font->points, 20) << "the front title fits as designed";
    // The lower limit of 24 makes the test fail as well when the title shrinks far more than its
    // line requires.
    EXPECT_LT(titles[1]->font->points, 36);
    EXPECT_GE(titles[1]->font->points, 24);
    for (const Item* t : titles)
        EXPECT_LE(rt::print::TextWidth(*t->font, t->text), t->rect.w);
    // Only the font gives way: the line keeps its designed place and width.
    EXPECT_NEAR(titles[1]->rect.x, 401 + kArea, 4);
    EXPECT_NEAR(titles[1]->rect.w, 5385, 4);
}

TEST_F(LabelPages, FavouriteFontsAndJustificationsComeFromTheDesign) {
    tdp::FileUse use{&Fonts};
    use.Open();
    Fonts.Clear();
    FON.FONTID = 3;
    FON.TYPEFACE = "Times New Roman";
    FON.SIZE = "18";
    // The colour is stored as decimal text; 255 becomes 0x0000FF in the item.
    FON.COLOUR = "255";
    FON.STYLE = "400";
    ASSERT_EQ(Fonts.Add(), 0);
    // Font 3 is in the file and 99 is not, so one page shows both the lookup and the fallback.
    LAB.CDSPINEFONTID = 3;
    LAB.CDTITLEFONTID = 99; // no such font: the design's
    LAB.CDTEXTJUSTIFICATION = "Right";
    LAB.CDBACKCOVERJUSTIFICATION = "Center";
    const Page page = CdPage();
    for (const Item* spine : Items(page, ItemKind::Text, "Spine Line")) {
        EXPECT_EQ(spine->font->face, "Times New Roman");
        EXPECT_EQ(spine->font->points, 18);
        EXPECT_EQ(spine->font->color, 0x0000FFu);
    }
    for (const Item* title : Items(page, ItemKind::Text, "Title Line"))
        EXPECT_EQ(title->font->face, "Arial");
    EXPECT_EQ(Items(page, ItemKind::Text, "Front panel words")[0]->align, Align::Right);
    EXPECT_EQ(Items(page, ItemKind::Text, "Back cover words")[0]->align, Align::Center);
}

TEST_F(LabelPages, CassetteCards) {
    // An x of -1 marks a text placed by its right edge; a -1 among the sizes leaves that size
    // unchecked.
    struct Expect {
        const char* text;
        Rect at;
        Align align = Align::Left;
    };
    struct Card {
        CassetteCard card;
        std::vector<Expect> items;
    };
    // The standard preview differs from the print: its side texts start at 3302 instead of 3313,
    // and B has a fixed left edge at 3771. The alternate card reverses the order from top to
    // bottom: flap words, title, side texts, then the letters.
    const Card cards[] = {
        {CassetteCard::Standard,
         {{"A", {219, 3104, -1, -1}},
          {"B", {-1, 3104, -1, -1}, Align::Right},
          {"Side one", {219, 3313, 1833, 2115}},
          {"Side two", {2042, 3313, 1833, 2115}},
          {"Tape title", {219, 5469, 3646, 458}},
          {"Flap words", {219, 5990, 3646, 542}}}},
        {CassetteCard::StandardPreview,
         {{"A", {219, 3104, -1, -1}},
          {"B", {3771, 3104, -1, -1}},
          {"Side one", {219, 3302, 1833, 2125}},
          {"Side two", {2042, 3302, 1833, 2125}},
          {"Tape title", {219, 5469, 3646, 458}},
          {"Flap words", {219, 5990, 3646, 542}}}},
        {CassetteCard::Alternate,
         {{"A", {219, 6333, -1, -1}},
          {"B", {-1, 6333, -1, -1}, Align::Right},
          {"Side one", {219, 1750, 1833, 4594}},
          {"Side two", {2042, 1750, 1833, 4594}},
          {"Tape title", {219, 1219, 3646, 458}},
          {"Flap words", {219, 667, 3646, 542}}}},
    };
    for (const Card& card : cards) {
        auto model = CassetteLabelPage(card.card, kCassetteLabelTitle);
        SetUpCassetteLabelPage(model, LAB);
        const Page page = Draw(model);
        const auto boxes = Items(page, ItemKind::Box);
        ASSERT_EQ(boxes.size(), 1u);
        ExpectAt(boxes[0], {177, 625, 3740, 5948}, "card outline");
        for (const Expect& e : card.items) {
            const auto found = Items(page, ItemKind::Text, e.text);
            ASSERT_EQ(found.size(), 1u) << e.text;
            // A copy, because a right-justified B gets the found x put in while the table row is
            // const. Its x check then passes by itself, and the right edge is tested after the
            // loop.
            Rect at = e.at;
            if (at.x < 0) // right-justified "B": its right edge is designed
                at.x = found[0]->rect.x - kArea;
            ExpectAt(found[0], at, std::string(e.text) + " " + std::to_string(int(card.card)));
            // Alignment is compared where the table gives an x. For -1 the copy now holds another
            // value, and the right edge below stands in for the comparison.
            if (at.x == e.at.x || e.at.x >= 0) {
                EXPECT_EQ(found[0]->align, e.align) << e.text;
            }
        }
        const auto b = Items(page, ItemKind::Text, "B")[0];
        if (card.card == CassetteCard::Standard) {
            // Left edge plus width gives the right edge: 3781 in the page area is 4031 on the
            // paper.
            EXPECT_NEAR(b->rect.x + b->rect.w, 3781 + kArea, 4);
        }
        if (card.card == CassetteCard::Alternate) {
            EXPECT_NEAR(b->rect.x + b->rect.w, 3760 + kArea, 4);
        }
        EXPECT_EQ(Items(page, ItemKind::Text, "Side one")[0]->font->points, 8);
        EXPECT_EQ(Items(page, ItemKind::Text, "Tape title")[0]->font->points, 10);
    }
    // Empty texts still print the outline, the rules and both letters.
    LAB.CassetteContentsA = LAB.CassetteContentsB = LAB.CassetteTitle = LAB.CASSETTEFLAP = "";
    // Drawn without SetUpCassetteLabelPage, so the rules and the letters must come from the page
    // model itself.
    const Page empty = Draw(CassetteLabelPage(CassetteCard::Standard, kCassetteLabelTitle));
    EXPECT_EQ(Items(empty, ItemKind::Line).size(), 4u);
    EXPECT_EQ(Items(empty, ItemKind::Text, "A").size(), 1u);
    EXPECT_EQ(Items(empty, ItemKind::Text, "B").size(), 1u);
}

// The prints and previews as the forms call them, with the preview window
// stood in for and the printer writing PDF files.
class LabelPrints : public LabelPages {
protected:
    void SetUp() override {
        LabelPages::SetUp();
        // A fresh program: the report texts are loaded by the print itself.
        ReportTexts = {};
        // Stands in for the window: it notes the title and the first page, and with answer_ 1 it
        // calls print, as the Print button would. A print that succeeds returns 1 and one that
        // fails 2; any other answer_ is returned without printing.
        previous_ = SetPreviewHook([this](const rt::print::Pages& pages, const std::string& title,
                                          int& copies, const PrintAction& print) {
            titles_.push_back(title);
            shown_.push_back(pages.front());
            return answer_ == 1 ? (print(copies) ? 1 : 2) : answer_;
        });
        QPrinter& p = rt::ProgramPrinter();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf_.filePath("label.pdf"));
        // Each print names its file.
        dialogs_.Push({true, pdf_.filePath("label.pdf").toStdString()});
    }
    // The hook holds this fixture's address, so it has to be replaced before the fixture is
    // destroyed. The printer's file name and AltCasFmt are shared by the program too, and would
    // otherwise carry over into the next test.
    void TearDown() override {
        SetPreviewHook(previous_);
        rt::ProgramPrinter().setOutputFileName({});
        AltCasFmt = 0;
        LabelPages::TearDown();
    }
    // Adds LAB as it stands at the call. What a test changes in LAB afterwards is the unsaved
    // design, which sets the buffer apart from the file.
    static void Store() {
        tdp::FileUse use{&Labels};
        use.Open();
        ASSERT_EQ(Labels.Add(), 0);
    }
    // The procedure leaves its answer in the global CallResponse, which is copied inside the
    // program run straight after the procedure returns.
    rt::Long Run(void (*procedure)()) {
        rt::Long response = 0;
        uitest::RunProgram([&] {
            procedure();
            response = CallResponse;
        });
        return response;
    }
    // The first of args, if there is one, names the program and the rest are its options; without
    // args it is pdftotext. The tools must be on the path. A failed start, a nonzero exit or 30
    // seconds without an end gives an empty text, which fails the checks for content.
    static QString PdfText(const QString& pdf, QStringList args = {}) {
        QProcess p;
        const QString program = args.isEmpty() ? "pdftotext" : args.takeFirst();
        args << pdf;
        // With "-" as its output file pdftotext writes to standard output, which is read below;
        // without it the words would go to a text file. pdfinfo prints there by itself.
        if (program == "pdftotext")
            args << "-";
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // 2 closes the preview without printing; 1 prints first.
    int answer_ = 2;
    std::vector<std::string> titles_;
    // Pointers from Items into the last page hold until the next preview, when the vector may move
    // its elements.
    std::vector<Page> shown_;
    PreviewHook previous_;
    // Removed together with the PDF files when the fixture is destroyed.
    QTemporaryDir pdf_;
    rt::ScriptedDialogs dialogs_;
};

TEST_F(LabelPrints, APreviewWritesThePictureDefaultsIntoTheBuffer) {
    struct Case {
        // x and y are replaced independently: 3771 becomes 6792 and 8438 becomes 8052, whatever
        // the other value is, while 100 and 200 stay. Drawing the page alone keeps 3771 and 8438,
        // as PicturePlaceAndSize shows; here the preview changes them.
        rt::Long x, y, afterX, afterY;
    };
    for (const Case& c : {Case{0, 0, 6792, 8052}, Case{3771, 8438, 6792, 8052},
                          Case{100, 8438, 100, 8052}, Case{3771, 200, 6792, 200}}) {
        // Set again in each round, because the preview before it has written its defaults into
        // LAB.
        LAB.IMAGENAME = "cover.png";
        LAB.IMAGEPOSITIONX = c.x;
        LAB.IMAGEPOSITIONY = c.y;
        EXPECT_EQ(Run(PreviewCDLabel), ResponseCancelled);
        EXPECT_EQ(LAB.IMAGEPOSITIONX, c.afterX);
        EXPECT_EQ(LAB.IMAGEPOSITIONY, c.afterY);
        const auto pictures = Items(shown_.back(), ItemKind::Image);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0]->rect.x, c.afterX + kArea);
    }
    EXPECT_EQ(titles_.back(), "Preview");
}

TEST_F(LabelPrints, CassetteDesignsGoToTheirCardAndAnswerCancelled) {
    LAB.LABELTYPE = "Cassette";
    answer_ = 1; // even when the card was printed
    for (rt::Byte alt : {0, 1}) {
        // Chooses the card: 0 gives the standard preview with side one at 3302, and 1 the
        // alternate with side one at 1750.
        AltCasFmt = alt;
        EXPECT_EQ(Run(PreviewCDLabel), ResponseCancelled);
        const auto sideOne = Items(shown_.back(), ItemKind::Text, "Side one");
        ASSERT_EQ(sideOne.size(), 1u);
        EXPECT_EQ(sideOne[0]->rect.y, (alt ? 1750 : 3302) + kArea) << "alt " << int(alt);
        EXPECT_TRUE(Items(shown_.back(), ItemKind::Text, "Spine Line").empty());
    }
}

TEST_F(LabelPrints, PrintInThePreviewPrintsTheUnsavedDesignOnce) {
    Store();
    // The stored record still says Title Line, so finding the new title in the PDF shows that the
    // preview prints from the buffer.
    LAB.CDTITLE = "Unsaved Title";
    answer_ = 1;
    EXPECT_EQ(Run(PreviewCDLabel), ResponseCompleted);
    const QString pdf = pdf_.filePath("label.pdf");
    // The line end after the 1 keeps a count such as 10 or 12 from matching.
    EXPECT_TRUE(PdfText(pdf, {"pdfinfo"}).contains(QRegularExpression("Pages:\\s+1\\n")));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Unsaved Title")) << text.toStdString();
    EXPECT_TRUE(text.contains("Front panel words"));
    // Printed under the print's name, not the preview window's.
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    // The file question proposes the print's title as the name, in the folder of the printer's
    // current file.
    EXPECT_EQ(dialogs_.Asked()[0].value,
              pdf_.filePath("Tunedeck Pro Compact Disc Label.pdf").toStdString());
    EXPECT_TRUE(PdfText(pdf, {"pdfinfo"})
                    .contains(QRegularExpression("Title:\\s+Tunedeck Pro Compact Disc Label\\n")));
}

// With nothing to print to, Print in the preview warns in words, as a report does.
TEST_F(LabelPrints, PrintInThePreviewWithoutAPrinterWarnsInWords) {
    // Takes back the file name that SetUp gave the printer. The print then fails, the hook turns
    // that into 2, and the response is cancelled although answer_ is 1.
    rt::ProgramPrinter().setOutputFileName({});
    answer_ = 1;
    // Queued before the run, because the message comes up in the middle of it.
    Messages().Push(rt::ButtonNo);
    EXPECT_EQ(Run(PreviewCDLabel), ResponseCancelled);
    ASSERT_FALSE(Messages().Asked().empty());
    EXPECT_EQ(Messages().Asked()[0].caption, "WARNING!");
    EXPECT_NE(Messages().Asked()[0].text.find("No DEFAULT Printer"), std::string::npos)
        << Messages().Asked()[0].text;
}

TEST_F(LabelPrints, ThePrintReadsTheStoredDesign) {
    Store();
    // The reverse of the preview: PrintCDLabel must show the stored Title Line, on both the front
    // panel and the inlay, and not the buffer's text.
    LAB.CDTITLE = "Unsaved Title";
    Messages().Push(rt::ButtonYes); // preview
    EXPECT_EQ(Run(PrintCDLabel), ResponseCancelled);
    ASSERT_FALSE(Messages().Asked().empty());
    EXPECT_EQ(Messages().Asked()[0].buttons, rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel);
    EXPECT_FALSE(Messages().Asked()[0].text.empty()) << "the question is asked in words";
    ASSERT_EQ(titles_.size(), 1u);
    EXPECT_EQ(titles_[0], "Tunedeck Pro Compact Disc Label");
    EXPECT_EQ(Items(shown_[0], ItemKind::Text, "Title Line").size(), 2u);
    EXPECT_TRUE(Items(shown_[0], ItemKind::Text, "Unsaved Title").empty());
    // A design that is not in the file: nothing to show.
    LAB.LabelID = 8;
    Messages().Push(rt::ButtonYes);
    EXPECT_EQ(Run(PrintCDLabel), ResponseCancelled);
    // Still one title, so no second preview was opened for label 8; the message comes instead.
    EXPECT_EQ(titles_.size(), 1u);
    ASSERT_FALSE(Messages().Asked().empty());
    EXPECT_EQ(Messages().Asked().back().text, "Nothing to Preview.");
}

TEST_F(LabelPrints, ACassettePrintWritesTheStandardCardToPdf) {
    LAB.LABELTYPE = "Cassette";
    // PrintCDLabel reads the design from the file, so it is stored first, with its type already
    // set to Cassette.
    Store();
    Messages().Push(rt::ButtonNo); // straight to the printer
    EXPECT_EQ(Run(PrintCDLabel), ResponseCancelled);
    const QString words = PdfText(pdf_.filePath("label.pdf"), {"pdftotext", "-bbox"});
    // The raw string needs its delimiter re, because the pattern itself contains )" and would end
    // a plain one early. It captures the left and top of the first word Side.
    static const QRegularExpression re(R"re(xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>Side<)re");
    const auto m = re.match(words);
    ASSERT_TRUE(m.hasMatch()) << words.toStdString();
    // pdftotext measures in points, 72 to the inch: the expected 219 + 250 = 469/1000 inch is
    // about 33.8 points. The height has the wider tolerance of 60, as a word's box need not start
    // at the top of its text area; the alternate card's 1750 is still far outside it.
    EXPECT_NEAR(m.captured(1).toDouble() * 1000 / 72, 219 + kArea, 10);
    EXPECT_NEAR(m.captured(2).toDouble() * 1000 / 72, 3313 + kArea, 60);
    // Cancel at the question: nothing is printed.
    QFile::remove(pdf_.filePath("label.pdf"));
    // The first print's file has just been removed, so a file found at the end could only come
    // from this run.
    Messages().Push(rt::ButtonCancel);
    EXPECT_EQ(Run(PrintCDLabel), ResponseCancelled);
    EXPECT_FALSE(QFile::exists(pdf_.filePath("label.pdf")));
}

} // namespace
} // namespace tdp
