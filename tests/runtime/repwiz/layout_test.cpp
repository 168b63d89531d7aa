// The layout generator on a small designed report, and what the pages of the laid-out
// report show: captions, band 506, landscape and narrower columns, groups, totals.
#include "runtime/print/report_writer.h"
#include "runtime/repwiz/layout.h"

#include <gtest/gtest.h>
#include <map>

namespace rt::repwiz {
namespace {

using print::Band;
using print::BandKind;
using print::Control;
using print::ControlKind;

// One column of the designed report, from which Model makes a detail control and Chosen makes a
// choice, so both agree on number and field.
struct Designed {
    int number;
    const char* field;
    const char* picture;
    int total;
    // When set, Model makes the control a check box with this text instead of a field.
    const char* check = nullptr;
};

const Designed kColumns[] = {
    {5, "TUN:Artist", "s30", 0},  {6, "TUN:Title", "s30", 0},       {7, "TUN:Mix", "s30", 0},
    {8, "TUN:Album", "s30", 0},   {9, "TUN:Media", "s30", 0},       {10, "TUN:Style", "s30", 0},
    {11, "TUN:InOut", "s30", 0},  {12, "TUN:Notes", "s30", 0},      {16, "TUN:Time", "t4", 0},
    {28, "TUN:Rating", "n2", -1}, {29, "TUN:Live", "", -1, "Live"},
};

// Measures are thousandths of an inch on Letter paper, 8500 by 11000. The body starts at 490 and
// is 7000 wide, which leaves a right margin of 1010. The tests below rely on these numbers.
print::ReportModel Model() {
    print::ReportModel m;
    m.body = {490, 906, 7000, 9083};
    m.font = {"MS Sans Serif", 8};
    Band header;
    header.kind = BandKind::PageHeader;
    header.top = 385;
    header.height = 510;
    Control title;
    title.text = "Songs";
    title.number = 2;
    title.rect = {490, 0, 7000, 240};
    title.align = print::Align::Center;
    Control time;
    time.text = "Time";
    time.number = 3;
    // Header controls are placed from the page's edge, detail controls from the body's.
    time.rect = {7000, 300, 490, 167};
    header.controls = {title, time};
    Band detail;
    detail.kind = BandKind::Detail;
    detail.name = "4";
    detail.height = 177;
    for (const auto& d : kColumns) {
        Control c;
        c.kind = d.check ? ControlKind::Check : ControlKind::Field;
        c.number = d.number;
        c.field = d.field;
        c.picture = d.picture;
        c.text = d.check ? d.check : "";
        // All columns share one place, so any spacing seen after LayOut is its own work.
        c.rect = {0, 0, 500, 177};
        detail.controls.push_back(c);
    }
    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.top = 10000;
    footer.height = 219;
    m.bands = {header, detail, footer};
    return m;
}

// Ties the layout to Model by its names and numbers: band "4" holds the columns, control 2 is the
// title, and control 3 is a caption that belongs to TUN:Time.
LayoutSpec Spec() {
    LayoutSpec s;
    s.detailBand = "4";
    s.titles = {2};
    s.fixedCaptions = {{3, "TUN:Time"}};
    return s;
}

// Keeps the order of the names, not of the table, and skips a name the table lacks. The caption is
// the field without its four-character prefix: "TUN:Artist" gives "Artist".
Choice Chosen(std::vector<std::string> names) {
    Choice c;
    for (const auto& n : names)
        for (const auto& d : kColumns)
            if (n == d.field)
                c.columns.push_back({n.substr(4), d.number, n, d.total});
    return c;
}

// Texts come in control order, not by position on the page, so designed captions precede those
// LayOut adds. The model must have a page header.
std::vector<std::string> HeaderTexts(const print::ReportModel& m) {
    std::vector<std::string> out;
    for (const auto& c : m.Find(BandKind::PageHeader)->controls)
        if (c.kind == ControlKind::Text)
            out.push_back(c.text);
    return out;
}

TEST(Layout, ColumnsThatFitStayPortraitUnderTheirCaptions) {
    auto m = Model();
    const auto r = LayOut(m, Chosen({"TUN:Artist", "TUN:Title"}), Spec());
    EXPECT_FALSE(r.widthChanged);
    EXPECT_FALSE(r.landscape);
    EXPECT_EQ(r.closingBand, 0);
    EXPECT_EQ(m.paper, print::Paper::Letter());
    EXPECT_EQ(m.Find(BandKind::Detail, "4"), nullptr); // the designed band is gone
    const Band* band = m.Find(BandKind::Detail);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->name, kWizardDetailBand);
    ASSERT_EQ(band->controls.size(), 2u);
    EXPECT_EQ(band->controls[0].field, "TUN:Artist");
    EXPECT_EQ(band->controls[1].picture, "s30");
    // The second column may start right where the first one ends.
    EXPECT_GT(band->controls[1].rect.x, band->controls[0].rect.x + band->controls[0].rect.w - 1);
    // The fixed "Time" caption goes when no Time column is chosen.
    EXPECT_EQ(HeaderTexts(m), (std::vector<std::string>{"Songs", "Artist", "Title"}));
    EXPECT_EQ(print::FindControl(m, 2)->rect.w, 7000);
}

// The designed caption is moved and resized to fit the column, and no second "Time" is added. It
// comes before "Artist" because it was in the header already.
TEST(Layout, TheFixedTimeCaptionStandsOverTheTimeColumn) {
    auto m = Model();
    LayOut(m, Chosen({"TUN:Artist", "TUN:Time"}), Spec());
    EXPECT_EQ(HeaderTexts(m), (std::vector<std::string>{"Songs", "Time", "Artist"}));
    const Control* fixed = print::FindControl(m, 3);
    ASSERT_NE(fixed, nullptr);
    const Control& timeColumn = m.Find(BandKind::Detail)->controls[1];
    // The body's left edge is added because the caption counts from the page and the column from
    // the body.
    EXPECT_EQ(fixed->rect.x, m.body.x + timeColumn.rect.x);
    EXPECT_EQ(fixed->rect.w, timeColumn.rect.w);
}

// Five columns fit once the page is turned; eight must also be made narrower.
TEST(Layout, TooWideTurnsLandscapeThenNarrowsAndRecentresTheTitle) {
    struct Case {
        std::vector<std::string> columns;
        bool landscape, narrowed;
    };
    const Case cases[] = {
        {{"TUN:Artist", "TUN:Title", "TUN:Mix", "TUN:Album", "TUN:Media"}, true, false},
        {{"TUN:Artist", "TUN:Title", "TUN:Mix", "TUN:Album", "TUN:Media", "TUN:Style", "TUN:InOut",
          "TUN:Notes"},
         true,
         true},
    };
    for (const auto& c : cases) {
        auto m = Model();
        const auto r = LayOut(m, Chosen(c.columns), Spec());
        EXPECT_EQ(r.landscape, c.landscape);
        EXPECT_EQ(r.narrowed, c.narrowed);
        EXPECT_TRUE(r.widthChanged);
        EXPECT_EQ(m.paper.width, 11000);
        EXPECT_EQ(m.paper.height, 8500);
        // That is 9500, against 7000 in portrait.
        EXPECT_EQ(m.body.w, 11000 - 490 - 1010); // the same margins
        // The footer was designed at 10000, below the end of a page now 8500 high, so it must move
        // up and the body must end above it.
        EXPECT_LE(m.body.y + m.body.h, m.Find(BandKind::PageFooter)->top);
        EXPECT_LE(m.Find(BandKind::PageFooter)->top + 219, 8500);
        const auto& cols = m.Find(BandKind::Detail)->controls;
        EXPECT_LE(cols.back().rect.x + cols.back().rect.w, m.body.w);
        EXPECT_EQ(print::FindControl(m, 2)->rect.w, m.body.w);
    }
}

// Rows for the writer: artist, time (hundredths + 1), rating, live.
struct Row {
    const char* artist;
    std::int64_t time;
    int rating;
    int live;
};

// The writer asks for fields through the lambda, which reads the row at the current index, so
// moving the index is what feeds the next record. Fields not listed come back as an empty Value.
// The rows must not be empty.
std::vector<print::Page> Print(const print::ReportModel& m, const std::vector<Row>& rows) {
    std::size_t at = 0;
    print::ReportWriter w(m, [&](std::string_view f) -> Value {
        const Row& r = rows[at];
        if (f == "TUN:Artist")
            return Value(std::string(r.artist));
        if (f == "TUN:Time")
            return Value(r.time);
        if (f == "TUN:Rating")
            return Value(std::int64_t{r.rating});
        if (f == "TUN:Live")
            return Value(std::int64_t{r.live});
        return Value();
    });
    for (; at < rows.size(); ++at)
        w.PrintDetail();
    // The loop leaves the index past the end. Close can still ask for fields while it prints the
    // last footers, so it needs a valid row.
    at = rows.size() - 1;
    w.Close();
    auto pages = w.TakePages();
    std::vector<print::Page> out;
    for (const auto& p : pages)
        out.push_back(p);
    return out;
}

// Picks one column by its exact left edge on the page. 906 is the top of the body in Model, so
// header captions are left out.
std::vector<std::string> Texts(const std::vector<print::Page>& pages, print::Mils x) {
    std::vector<std::string> out;
    for (const auto& p : pages)
        for (const auto* it : p.Texts())
            if (it->rect.x == x && it->rect.y >= 906)
                out.push_back(it->text);
    return out;
}

TEST(Layout, GroupsOnTheFirstSortFieldWithTotalsAndBlankRepeats) {
    auto m = Model();
    Choice c = Chosen({"TUN:Artist", "TUN:Time", "TUN:Rating", "TUN:Live"});
    c.sortOrder = "UPPER(TUN:Artist),UPPER(TUN:Title)";
    c.layout.foot[0] = 1;
    c.layout.total[0] = 1;
    c.layout.suppress = 1;
    const auto r = LayOut(m, c, Spec());
    EXPECT_EQ(r.closingBand, 507);
    // The group header band is there although only the footer and total flags are set.
    ASSERT_NE(m.Find(BandKind::GroupHeader), nullptr);
    EXPECT_EQ(m.Find(BandKind::GroupHeader)->groupField, "TUN:Artist");
    ASSERT_NE(m.Find(BandKind::GroupFooter), nullptr);

    // 10001 is 10000 hundredths, or 100 seconds: 00:01:40. Were the 0 taken as minus one
    // hundredth, Ann's total would drop to 0:01:39. Bob has 90000 seconds and 1 second, 25:00:01,
    // and with Ann's 100 the grand total is 25:01:41.
    const auto pages = Print(m, {{"Ann", 10001, 3, 1},
                                 {"Ann", 0, 0, 0}, // no time adds nothing
                                 {"Bob", 9000001, 5, 0},
                                 {"Bob", 101, 0, 1}});
    const auto& cols = m.Find(BandKind::Detail)->controls;
    const print::Mils x0 = m.body.x + cols[0].rect.x;
    const print::Mils x1 = m.body.x + cols[1].rect.x;
    const print::Mils x2 = m.body.x + cols[2].rect.x;
    // The artist once per group; each footer and the closing band total what they close.
    EXPECT_EQ(Texts(pages, x0),
              (std::vector<std::string>{"Ann", "", "Total", "Bob", "", "Total", "Grand Total"}));
    EXPECT_EQ(Texts(pages, x1),
              (std::vector<std::string>{"00:01:40", "00:00:00", "0:01:40", "25:00:00", "00:00:01",
                                        "25:00:01", "25:01:41"}));
    // Ratings are counted, not summed: 3 and 0 give 1, 5 and 0 give 1, and the closing band shows
    // 2.
    EXPECT_EQ(Texts(pages, x2), (std::vector<std::string>{" 3", " 0", "1", " 5", " 0", "1", "2"}));
}

// A closing band number of 0 means that no such band was made.
TEST(Layout, NoTotalsFlagNoClosingBand) {
    auto m = Model();
    const auto r = LayOut(m, Chosen({"TUN:Artist", "TUN:Time"}), Spec());
    EXPECT_EQ(r.closingBand, 0);
    EXPECT_EQ(m.Find(BandKind::Closing), nullptr);
}

// The argument is in hundredths of a second: 20000 is 200 seconds, 0:03:20. Hours are neither
// padded nor wrapped at 24, and a negative length shows as zero.
TEST(DurationText, HoursGoPastADay) {
    EXPECT_EQ(print::DurationText(0), "0:00:00");
    EXPECT_EQ(print::DurationText(200 * 100), "0:03:20");
    EXPECT_EQ(print::DurationText(25 * 3600 * 100), "25:00:00");
    EXPECT_EQ(print::DurationText(-5), "0:00:00");
}

} // namespace
} // namespace rt::repwiz
