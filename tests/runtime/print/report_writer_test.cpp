// The report writer's page flow: bands, page breaks, group breaks, and date pictures.
#include "runtime/print/report_writer.h"

#include <gtest/gtest.h>
#include <map>

namespace rt::print {
namespace {

// The place is relative to the band, not to the paper. The size is fixed at 2000 by 150, which is
// why those numbers return in the expected rectangles.
Control TextAt(Mils x, Mils y, std::string text) {
    Control c;
    c.kind = ControlKind::Text;
    c.rect = {x, y, 2000, 150};
    c.text = std::move(text);
    return c;
}

// A control whose text comes from the reader when its band prints. With an empty picture the value
// is shown whole, as the picture test below relies on.
Control FieldAt(Mils x, Mils y, std::string field, std::string picture = {}) {
    Control c;
    c.kind = ControlKind::Field;
    c.rect = {x, y, 2000, 150};
    c.field = std::move(field);
    c.picture = std::move(picture);
    return c;
}

// A small list: header with a title, detail of 1000 mils, footer with the
// page number, body room for three details a page.
ReportModel ListModel() {
    ReportModel m;
    m.paper = Paper::Letter();
    // x, y, width and height of the area the details flow in. Three details of 1000 fill the
    // height of 3000 exactly, and the fourth starts a new page.
    m.body = {500, 1000, 7500, 3000};
    Band header;
    header.kind = BandKind::PageHeader;
    header.top = 250;
    header.height = 500;
    header.controls.push_back(TextAt(0, 0, "Songs by Artist"));
    Band footer;
    footer.kind = BandKind::PageFooter;
    // The footer is placed from the paper's edge and takes no offset from the body: its control at
    // x 6000 prints at 6000, 10500, while a detail control has 500 added to its x.
    footer.top = 10500;
    footer.height = 200;
    // RunList's reader has no answer for this field, so the number has to come from the writer
    // itself. The picture right-aligns it in four places after the word: "Page    1".
    footer.controls.push_back(FieldAt(6000, 0, std::string(kPageField), "pPage <<<#p"));
    Band detail;
    detail.kind = BandKind::Detail;
    detail.height = 1000;
    detail.controls.push_back(FieldAt(0, 21, "Artist", "s20"));
    detail.controls.push_back(FieldAt(2500, 167, "Year", "n4"));
    // The tests reach into this list by position: 0 is the page header, 1 the detail, 2 the page
    // footer. Changing the order breaks them.
    m.bands = {header, detail, footer};
    return m;
}

// One record of the list. The group stays empty in tests whose model has no group bands.
struct Row {
    std::string artist;
    int year;
    std::string group;
};

// Plays the part of the program around the writer: it moves through the rows and prints a detail
// for each. The reader shares the row position by reference, so whenever the writer asks for a
// field it gets the value of the current row.
Pages RunList(const ReportModel& m, const std::vector<Row>& rows) {
    size_t at = 0;
    ReportWriter w(m, [&](std::string_view f) -> rt::Value {
        const Row& r = rows[at];
        if (f == "Artist")
            return r.artist;
        if (f == "Year")
            return r.year;
        if (f == "Group")
            return r.group;
        return {};
    });
    for (at = 0; at < rows.size(); ++at)
        EXPECT_TRUE(w.PrintDetail());
    // After the loop the position is one past the last row. Close can still ask for fields, so it
    // is set back to the last row first; with no rows there is nothing to set back to.
    if (!rows.empty())
        at = rows.size() - 1;
    // Close prints what is still due, such as the last group's footer, the closing band and the
    // last page footer, so the pages are taken only afterwards.
    w.Close();
    return w.TakePages();
}

// The page's texts in the order Texts gives them, so a single comparison checks both content and
// sequence.
std::vector<std::string> TextsOf(const Page& p) {
    std::vector<std::string> out;
    for (const Item* it : p.Texts())
        out.push_back(it->text);
    return out;
}

TEST(ReportWriter, FlowsDetailsDownTheBodyAndBreaksPages) {
    const auto m = ListModel();
    const Pages pages = RunList(m, {{"Björk", 1993, ""},
                                    {"Sigur Rós", 1999, ""},
                                    {"Mötley Crüe", 1981, ""},
                                    {"Ænima", 1996, ""}});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(TextsOf(pages[0]),
              (std::vector<std::string>{"Songs by Artist", "Björk", "1993", "Sigur Rós", "1999",
                                        "Mötley Crüe", "1981", "Page    1"}));
    EXPECT_EQ(TextsOf(pages[1]),
              (std::vector<std::string>{"Songs by Artist", "Ænima", "1996", "Page    2"}));
    // Positions from the paper's edge: body offset plus the control's place.
    const Item* second = pages[0].FindText("Sigur Rós");
    ASSERT_TRUE(second);
    // The second detail starts one detail height below the body's top, and the control adds its
    // own 21: y = 1000 + 1000 + 21, x = 500 + 0.
    EXPECT_EQ(second->rect, (Rect{500, 1000 + 1000 + 21, 2000, 150}));
    const Item* year = pages[1].FindText("1996");
    ASSERT_TRUE(year);
    // The fourth detail is the first on its page, so nothing but the body's top and the control's
    // own 167 count.
    EXPECT_EQ(year->rect.y, 1000 + 167);
    EXPECT_EQ(pages[1].FindText("Page    2")->rect, (Rect{6000, 10500, 2000, 150}));
    EXPECT_EQ(second->font->face, "Arial");
}

// A member may set a control's picture before a line prints; that line shows it.
TEST(ReportWriter, APictureChangedBetweenLinesShowsOnTheNextLine) {
    auto m = ListModel();
    // The changes made to the model below reach the writer after it was built, so it reads this
    // very model while printing. The model has to outlive the writer.
    ReportWriter w(m, [](std::string_view f) {
        return f == "Year" ? rt::Value(1993) : rt::Value("Björk Guðmundsdóttir");
    });
    w.PrintDetail();
    // The cut counts characters, not bytes: five characters give "Björk", although the ö takes two
    // bytes in UTF-8.
    m.bands[1].controls[0].picture = "s5";
    // Pads the year with zeros to six places: 1993 becomes 001993.
    m.bands[1].controls[1].picture = "n06";
    w.PrintDetail();
    // Only the artist goes back to its full text. The year keeps its picture, so the third line
    // still shows 001993.
    m.bands[1].controls[0].picture.clear();
    w.PrintDetail();
    w.Close();
    EXPECT_EQ(TextsOf(w.PagesSoFar()[0]),
              (std::vector<std::string>{"Songs by Artist", "Björk Guðmundsdóttir", "1993", "Björk",
                                        "001993", "Björk Guðmundsdóttir", "001993", "Page    1"}));
}

TEST(ReportWriter, NothingPrintedOpensNoPage) {
    const auto m = ListModel();
    const Pages pages = RunList(m, {});
    EXPECT_TRUE(pages.empty());
    // The reader can be null here because no band prints and so no field is asked for. An unknown
    // band name must return false without opening a page.
    ReportWriter w(m, nullptr);
    EXPECT_FALSE(w.PrintDetail("no such band"));
    EXPECT_FALSE(w.Opened());
}

TEST(ReportWriter, EndPageStartsTheNextBandOnANewPage) {
    const auto m = ListModel();
    ReportWriter w(m, [](std::string_view) { return rt::Value("x"); });
    w.PrintDetail();
    // Two details take 2000 of the 3000 available and would share a page, so the second page can
    // only come from this call.
    w.EndPage();
    w.PrintDetail();
    w.Close();
    EXPECT_EQ(w.PageCount(), 2);
}

// Groups: a header when the group begins, a footer with the ended group's
// values, the closing band once at the end.
ReportModel GroupModel(bool keepTogether) {
    ReportModel m = ListModel();
    Band gh;
    gh.kind = BandKind::GroupHeader;
    gh.groupField = "Group";
    gh.height = 500;
    gh.keepTogether = keepTogether;
    gh.controls.push_back(FieldAt(0, 0, "Group"));
    Band gf;
    gf.kind = BandKind::GroupFooter;
    gf.groupField = "Group";
    gf.height = 200;
    // Cut to three characters so that a footer can be told from its header in the list of texts:
    // "Roc" against "Rock".
    gf.controls.push_back(FieldAt(0, 0, "Group", "s3"));
    Band closing;
    closing.kind = BandKind::Closing;
    closing.height = 300;
    closing.controls.push_back(TextAt(0, 0, "End of list"));
    // Goes in behind the page header and so moves the detail from position 1 to 2; the indexes
    // used with ListModel do not hold for this model.
    m.bands.insert(m.bands.begin() + 1, gh);
    m.bands.push_back(gf);
    m.bands.push_back(closing);
    // Room for everything on one page: three details, two headers, two footers and the closing
    // band take 3000 + 1000 + 400 + 300 = 4700.
    m.body.h = 10000;
    return m;
}

TEST(ReportWriter, GroupBreaksPrintFooterWithPreviousValuesThenHeader) {
    const auto m = GroupModel(false);
    // The change of group is noticed when the reader already stands on the Jazz row, yet the
    // footer must print "Roc". The last footer, "Jaz", has no following row to trigger it and
    // comes from Close.
    const Pages pages = RunList(m, {{"A", 1, "Rock"}, {"B", 2, "Rock"}, {"C", 3, "Jazz"}});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(TextsOf(pages[0]),
              (std::vector<std::string>{"Songs by Artist", "Rock", "A", "   1", "B", "   2", "Roc",
                                        "Jazz", "C", "   3", "Jaz", "End of list", "Page    1"}));
}

TEST(ReportWriter, KeepTogetherHeaderMovesWithItsFirstDetail) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        ReportModel m = GroupModel(keep);
        // The first group takes 500 + 1000 + 200 = 1700. The second header brings that to 2200 and
        // still fits; its detail would reach 3200, over 2700.
        m.body.h = 2700; // after the first group the second header fits, its detail not
        const Pages pages = RunList(m, {{"A", 1, "Rock"}, {"C", 3, "Jazz"}});
        ASSERT_EQ(pages.size(), 2u);
        // Without the setting the header stays behind alone on the first page, and it is not
        // repeated above its detail on the second.
        EXPECT_EQ(pages[0].FindText("Jazz") != nullptr, !keep);
        EXPECT_EQ(pages[1].FindText("Jazz") != nullptr, keep);
        EXPECT_TRUE(pages[1].FindText("C"));
    }
}

// The setting is for the dates of the data: a run date in a page header or
// footer keeps its own picture, whatever the setting ("n4b" would print it as
// a day number).
TEST(ReportModelTest, DatePicturesOfTheDataFollowTheSettingUnlessItIsBlank) {
    // One date picture and one number picture: the setting is put in as it stands, whichever kind
    // it is.
    for (const char* setting : {"d17", "n4b"}) {
        SCOPED_TRACE(setting);
        ReportModel m = ListModel();
        Band group;
        group.kind = BandKind::GroupHeader;
        // The capital letter is deliberate: this picture must be recognised as a date just like
        // the lower-case ones.
        group.controls.push_back(FieldAt(0, 0, "First", "D2"));
        m.bands.push_back(group);
        m.bands[0].controls.push_back(FieldAt(0, 200, "Run date", "d4"));
        m.bands[1].controls.push_back(FieldAt(0, 0, "Released", "d3b"));
        m.bands[2].controls.push_back(FieldAt(0, 0, "Run date", "d4"));
        // A blank setting means no preference, so the first call must leave the data's own picture
        // in place for the second to replace.
        ReplaceDatePictures(m, "");
        EXPECT_EQ(m.bands[1].controls.back().picture, "d3b");
        ReplaceDatePictures(m, setting);
        EXPECT_EQ(m.bands[1].controls.back().picture, setting);
        EXPECT_EQ(m.bands[3].controls.back().picture, setting);
        // A text picture in the same band is left alone; being a field of the data is not enough
        // to be replaced.
        EXPECT_EQ(m.bands[1].controls[0].picture, "s20");
        EXPECT_EQ(m.bands[0].controls.back().picture, "d4") << "page header";
        EXPECT_EQ(m.bands[2].controls.back().picture, "d4") << "page footer";
    }
}

TEST(ReportModelTest, CustomFontReachesEveryTextAndField) {
    ReportModel m = ListModel();
    const FontSpec custom{"Courier New", 9, true, false, false, false, 0x112233};
    // The font is put into the model before the run, so every item printed from it carries the
    // font, page header and footer included.
    ApplyFont(m, custom);
    const Pages pages = RunList(m, {{"Ægir", 1, ""}});
    for (const Item* it : pages[0].Texts())
        EXPECT_EQ(*it->font, custom) << it->text;
}

TEST(ReportWriter, TurnedTextAndShapesKeepTheirPlaces) {
    ReportModel m = ListModel();
    Control turned = TextAt(100, 0, "Side A");
    turned.rotation = 90;
    // Already given as it lies on the page, narrow and tall. The writer only adds the body's
    // offset, 500 + 100 = 600, and does not swap width and height for the rotation.
    turned.rect = {100, 0, 150, 900};
    Control box;
    box.kind = ControlKind::Box;
    box.rect = {0, 0, 7500, 500};
    box.filled = true;
    box.fill = 0xC0C0C0;
    Control line;
    line.kind = ControlKind::Line;
    // A height of zero makes this a horizontal line. It prints at y = 1000 + 990 = 1990 with the
    // zero kept.
    line.rect = {0, 990, 7500, 0};
    m.bands[1].controls.insert(m.bands[1].controls.begin(), box);
    m.bands[1].controls.push_back(turned);
    m.bands[1].controls.push_back(line);
    const Pages pages = RunList(m, {{"A", 1, ""}});
    const auto& items = pages[0].items;
    ASSERT_GE(items.size(), 5u);
    const Item* side = pages[0].FindText("Side A");
    ASSERT_TRUE(side);
    EXPECT_EQ(side->rotation, 90);
    EXPECT_EQ(side->rect, (Rect{600, 1000, 150, 900}));
    // Counted, not just found, so a shape printed twice fails as well. Each full match adds 1
    // because a bool converts to 0 or 1.
    int boxes = 0, lines = 0;
    for (const auto& it : items) {
        boxes += it.kind == ItemKind::Box && it.filled && it.fill == 0xC0C0C0;
        lines += it.kind == ItemKind::Line && it.rect == Rect{500, 1990, 7500, 0};
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(lines, 1);
}

} // namespace
} // namespace rt::print
