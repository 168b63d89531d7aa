// Reading a stored design into a report model through the three engine calls.
#include "engine_fixture.h"
#include "runtime/base/datetime.h"
#include "runtime/base/picture.h"
#include "runtime/engine/design_reader.h"
#include "runtime/engine/design_store.h"
#include "runtime/print/report_writer.h"

namespace {

using rt::engine::ControlKind;
using rt::engine::Design;
using rt::engine::DesignControl;
using rt::print::Align;
using rt::print::BandKind;
using rt::print::FontSpec;
using rt::print::ReportModel;

// Checks that a stored design is read back into a ReportModel one control at a time. A test saves
// a design, or writes raw layout rows, starts a report by type and design name, then makes a first
// read for section 1 before reading the bands. RDREADTOREPORT fills the model and reports the
// control's index and name through its last two arguments, returning zero when a section has
// nothing more to give. Which reports are being read is state held outside the fixture, so the
// order of start, read and end calls matters.
class DesignReaderTest : public fixture::DesignFolder {
protected:
    // Ends any reading a test left open before the base class closes the design files and deletes
    // their folder. An extra end after a test's own is allowed, as the second test shows.
    void TearDown() override {
        RDREPORTEND();
        fixture::DesignFolder::TearDown();
    }

    // A design with every kind of control: header, footer and three details.
    static Design Full() {
        Design d;
        d.typeName = "Songs";
        d.name = "Full";
        d.paper = rt::print::Paper::A4();
        d.marginLeft = 400;
        d.marginTop = 300;
        d.marginRight = 600;
        d.marginBottom = 700;
        // Only the title gets a font of its own. The other controls leave it out, so the tests can
        // tell a stored font from an absent one, which must stay unset in the model.
        FontSpec bold{"Arial", 14, true, false, false, false, 0x112233};
        // Each section gives its number, level, height and controls. Section 5 is read into the
        // page header, 6 into the page footer, and 7 with levels 1 to 3 into the details.
        d.sections = {
            {5,
             0,
             600,
             {{ControlKind::Text, {0, 0, 3000, 300}, "Songs", "", "", Align::Center, bold},
              {ControlKind::RunDate, {5000, 0, 2000, 300}, "", "", "@d17", Align::Right, {}},
              {ControlKind::Line, {0, 500, 7000, 0}}}},
            {6, 0, 300, {{ControlKind::PageNumber, {6000, 0, 1000, 250}, "", "", "@n3"}}},
            {7,
             1,
             250,
             {{ControlKind::Field, {0, 0, 3000, 250}, "", "TUN:Title", "@s50"},
              {ControlKind::Field, {3100, 0, 2500, 250}, "", "tun:artist", "@s50"},
              {ControlKind::Image, {5700, 0, 500, 250}, "", "ALB:AssociatedImage"}}},
            {7, 2, 400, {{ControlKind::Box, {0, 0, 7000, 400}}}},
            {7, 3, 100, {{ControlKind::Image, {0, 0, 100, 100}, "logo.png", ""}}},
        };
        return d;
    }

    // A model with one band per section read, in the order P, F, D1, D2, D3.
    static ReportModel Skeleton() {
        ReportModel m;
        // Heights and controls are left at their defaults, so whatever a test finds there later
        // was put in by the reader. The position in this list is the band index passed to
        // RDREADTOREPORT.
        m.bands = {{BandKind::PageHeader},
                   {BandKind::PageFooter},
                   {BandKind::Detail, "d1"},
                   {BandKind::Detail, "d2"},
                   {BandKind::Detail, "d3"}};
        return m;
    }

    struct Read {
        int band;
        int control;
        std::string name;
    };
    // Reads a section to its end into `band`.
    static std::vector<Read> ReadSection(ReportModel& m, short section, short level, int band) {
        std::vector<Read> out;
        // Starts at -1, which is no valid index, so a read that failed to set the control would
        // show up in the result.
        int control = -1;
        std::string name;
        // Each non-zero return stands for one control added, so the size of the result is the
        // number of controls read. The call that returns zero adds no entry.
        while (RDREADTOREPORT(m, section, level, band, control, name) != 0)
            out.push_back({band, control, name});
        return out;
    }
};

TEST_F(DesignReaderTest, ADesignWrittenInCodeComesBackIntoTheModelControlByControl) {
    ASSERT_NE(rt::engine::SaveDesign(Full()), 0);
    ReportModel m = Skeleton();
    // The design was saved as "Full" and is asked for as "full": names must match without regard
    // to case.
    RDREPORTSTART("Songs", "full");
    int control;
    std::string name;
    EXPECT_NE(RDREADTOREPORT(m, 1, 0, 0, control, name), 0);
    EXPECT_EQ(ReadSection(m, 5, 0, 0).size(), 3u);
    EXPECT_EQ(ReadSection(m, 6, 0, 1).size(), 1u);
    const auto d1 = ReadSection(m, 7, 1, 2);
    ASSERT_EQ(d1.size(), 3u);
    EXPECT_EQ(d1[0].name, "TUN:Title");
    // The name comes back in the case it was stored in; only the lookup of designs ignores case,
    // not the text handed on.
    EXPECT_EQ(d1[1].name, "tun:artist");
    EXPECT_EQ(d1[2].name, "ALB:AssociatedImage");
    EXPECT_EQ(d1[2].control, 2);
    EXPECT_EQ(ReadSection(m, 7, 2, 3).size(), 1u);
    EXPECT_EQ(ReadSection(m, 7, 3, 4).size(), 1u);
    RDREADTOREPORT(m, 0, 0, 0, control, name);

    // The page set-up: paper, and the body between header and footer.
    EXPECT_EQ(m.paper, rt::print::Paper::A4());
    // Worked out: left is the margin 400; top is margin 300 plus header 600, so 900; width is 8268
    // - 400 - 600 = 7268; height is 11693 less both margins (1000) and both page bands (900), so
    // 9793.
    EXPECT_EQ(m.body, (rt::print::Rect{400, 900, 8268 - 1000, 11693 - 1000 - 900}));
    // Bands: heights, and the places of the header and footer.
    EXPECT_EQ(m.bands[0].height, 600);
    // The header starts at the top margin, and the footer ends at the bottom margin: 11693 - 700 -
    // 300 puts its top at 10693.
    EXPECT_EQ(m.bands[0].top, 300);
    EXPECT_EQ(m.bands[1].height, 300);
    EXPECT_EQ(m.bands[1].top, 11693 - 700 - 300);
    EXPECT_EQ(m.bands[2].height, 250);
    EXPECT_EQ(m.bands[4].height, 100);

    // Controls: kinds, places, texts, pictures, fonts, in the designed order.
    const auto& head = m.bands[0].controls;
    ASSERT_EQ(head.size(), 3u);
    EXPECT_EQ(head[0].kind, rt::print::ControlKind::Text);
    EXPECT_EQ(head[0].text, "Songs");
    EXPECT_EQ(head[0].align, Align::Center);
    ASSERT_TRUE(head[0].font);
    EXPECT_EQ(*head[0].font, (FontSpec{"Arial", 14, true, false, false, false, 0x112233}));
    EXPECT_EQ(head[1].kind, rt::print::ControlKind::Text);
    // A run date has no kind of its own in the model: it arrives as text already formatted with
    // its picture. The expected text is computed from today's date, so the test is not tied to one
    // day.
    EXPECT_EQ(head[1].text, rt::Format(rt::Value(static_cast<std::int64_t>(rt::Today())), "@d17"));
    EXPECT_EQ(head[1].align, Align::Right);
    EXPECT_FALSE(head[1].font);
    EXPECT_EQ(head[2].kind, rt::print::ControlKind::Line);
    // The page bands sit at the paper's edge: their controls move in by the left margin, as
    // the flowing bands' do by the body's left edge.
    EXPECT_EQ(head[2].rect, (rt::print::Rect{400, 500, 7000, 0}));
    const auto& foot = m.bands[1].controls;
    ASSERT_EQ(foot.size(), 1u);
    // A page number also changes kind on the way: it becomes a control bound to the reserved page
    // field and keeps its picture for formatting.
    EXPECT_EQ(foot[0].field, rt::print::kPageField);
    EXPECT_EQ(foot[0].picture, "@n3");
    const auto& detail = m.bands[2].controls;
    EXPECT_EQ(detail[0].kind, rt::print::ControlKind::Field);
    EXPECT_EQ(detail[0].field, "TUN:Title");
    EXPECT_EQ(detail[0].picture, "@s50");
    // Unlike the header's line, which moved from 0 to 400, a detail control keeps its designed x
    // of 3100, because the body's left edge already carries the margin.
    EXPECT_EQ(detail[1].rect, (rt::print::Rect{3100, 0, 2500, 250}));
    EXPECT_EQ(detail[2].kind, rt::print::ControlKind::Image);
    EXPECT_EQ(detail[2].field, "ALB:AssociatedImage");
    EXPECT_EQ(m.bands[3].controls[0].kind, rt::print::ControlKind::Box);
    // A picture with a fixed file keeps the file's name in its text, whereas the bound picture in
    // the first detail carries a field name instead.
    EXPECT_EQ(m.bands[4].controls[0].text, "logo.png");
}

TEST_F(DesignReaderTest, SectionsReadInAnyOrderOrSkippedAndUnknownDesignsGiveNothing) {
    ASSERT_NE(rt::engine::SaveDesign(Full()), 0);
    int control;
    std::string name;
    {
        // Details first, level 1 into band 0; no page header or footer read at all.
        ReportModel m;
        // Two bands only, given in the opposite order to the reads below, to show that the
        // caller's band index decides where a section goes, not its level or its turn.
        m.bands = {{BandKind::Detail, "a"}, {BandKind::Detail, "b"}};
        RDREPORTSTART("Songs", "Full");
        RDREADTOREPORT(m, 1, 0, 0, control, name);
        EXPECT_EQ(ReadSection(m, 7, 3, 1).size(), 1u);
        EXPECT_EQ(ReadSection(m, 7, 1, 0).size(), 3u);
        EXPECT_EQ(ReadSection(m, 7, 1, 0).size(), 0u); // exhausted stays exhausted
        EXPECT_EQ(m.bands[0].height, 250);
        EXPECT_EQ(m.bands[1].height, 100);
        // A band index the report lacks reads nothing.
        EXPECT_EQ(RDREADTOREPORT(m, 5, 0, 7, control, name), 0);
        RDREPORTEND();
    }
    // The first pair has a known type but no such design, the second a design name that exists
    // only under another type, and the third a type that was never registered.
    struct Case {
        const char* type;
        const char* design;
    } unknown[] = {{"Songs", "Nothing"}, {"Categories", "Full"}, {"Nope", "Full"}, {"", ""}};
    for (const auto& c : unknown) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.design);
        ReportModel m = Skeleton();
        RDREPORTSTART(c.type, c.design);
        RDREADTOREPORT(m, 1, 0, 0, control, name);
        for (short s : {5, 6, 7})
            EXPECT_EQ(RDREADTOREPORT(m, s, s == 7 ? 1 : 0, 0, control, name), 0);
        // A failed lookup must leave the model as it was: no height set and no controls added,
        // even though section 1 was read first.
        EXPECT_EQ(m.bands[0].height, 0);
        EXPECT_TRUE(m.bands[0].controls.empty());
        RDREPORTEND();
    }
    // The end alone, twice, and reads of a report that never began.
    RDREPORTEND();
    RDREPORTEND();
    ReportModel never = Skeleton();
    EXPECT_EQ(RDREADTOREPORT(never, 5, 0, 0, control, name), 0);
    EXPECT_EQ(rt::engine::ReportsInReading(), 0);
}

TEST_F(DesignReaderTest, TwoReportsStartedOneAfterTheOtherReadTheirOwnDesigns) {
    Design a = Full();
    Design b;
    b.typeName = "Categories";
    b.name = "Short";
    // One control against the three in the other design's first detail, so this report runs out
    // while the other still has controls to give.
    b.sections = {
        {7, 1, 180, {{ControlKind::Field, {0, 0, 2000, 180}, "", "CAT:CATEGORY", "@s30"}}}};
    ASSERT_NE(rt::engine::SaveDesign(a), 0);
    ASSERT_NE(rt::engine::SaveDesign(b), 0);
    int control;
    std::string name;
    ReportModel ma = Skeleton(), mb = Skeleton();
    RDREPORTSTART("Songs", "Full");
    // RDREPORTSTART is given no model, so each start is followed by a first read with its own
    // model before the next start. From then on the model passed in tells the two readings apart.
    RDREADTOREPORT(ma, 1, 0, 0, control, name);
    RDREPORTSTART("Categories", "Short");
    RDREADTOREPORT(mb, 1, 0, 0, control, name);
    std::vector<std::string> names;
    // Round 0 gives a control from both reports, and rounds 1 and 2 only from the first, since the
    // second returns zero by then. A shared reading position would mix up or drop names.
    for (int i = 0; i < 3; ++i) {
        if (RDREADTOREPORT(ma, 7, 1, 2, control, name))
            names.push_back("a " + name);
        if (RDREADTOREPORT(mb, 7, 1, 2, control, name))
            names.push_back("b " + name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a TUN:Title", "b CAT:CATEGORY", "a tun:artist",
                                               "a ALB:AssociatedImage"}));
    EXPECT_EQ(ma.bands[2].height, 250);
    EXPECT_EQ(mb.bands[2].height, 180);
    // A single end is enough here to leave no report in reading, although two were started.
    RDREPORTEND();
    EXPECT_EQ(rt::engine::ReportsInReading(), 0);
}

TEST_F(DesignReaderTest, DamagedLayoutRowsAreLeftOutAndTheRestReads) {
    Design d;
    d.typeName = "Songs";
    d.name = "Damaged";
    d.sections = {{7, 1, 300, {{ControlKind::Field, {0, 0, 1000, 300}, "", "TUN:Title"}}}};
    // SaveDesign returns the number of the stored design, zero meaning failure. The raw rows below
    // carry that number to be taken as part of this design.
    const rt::Long number = rt::engine::SaveDesign(d);
    ASSERT_NE(number, 0);
    // Rows another program (or a broken disk) left in the layout file.
    struct Bad {
        const char* what;
        rt::Byte kind;
        rt::Long x, y, w, h;
        std::string field;
    } bad[] = {
        {"unknown kind", 99, 0, 0, 10, 10, ""},
        {"negative width", 11, 0, 0, -5, 10, "TUN:Artist"},
        {"negative place", 11, -1, 0, 5, 10, "TUN:Artist"},
        {"below its band", 11, 0, 250, 100, 100, "TUN:Artist"},
        {"right of the page", 11, 7400, 0, 200, 100, "TUN:Artist"},
        {"name over 32", 11, 0, 0, 100, 100, std::string(33, 'N')},
    };
    ASSERT_EQ(R_Layout.Open(), 0);
    // Numbering starts well above the single row SaveDesign wrote, so the added rows neither clash
    // with it nor come before it.
    rt::Long seq = 100;
    for (const auto& b : bad) {
        R_Layout.Clear();
        R_L.DesignNumber = number;
        R_L.Seq = ++seq;
        R_L.Kind = b.kind;
        R_L.Section = 7;
        R_L.Level = 1;
        R_L.X = b.x;
        R_L.Y = b.y;
        R_L.W = b.w;
        R_L.H = b.h;
        R_L.FieldName = b.field;
        ASSERT_EQ(R_Layout.Add(), 0) << b.what;
    }
    // A good row after them still reads; so does a name of exactly 32.
    R_Layout.Clear();
    R_L.DesignNumber = number;
    R_L.Seq = ++seq;
    R_L.Kind = 11;
    R_L.Section = 7;
    R_L.Level = 1;
    R_L.W = 100;
    // Exactly the band's height: a control that fills its band is still valid, just as a name of
    // exactly 32 characters is.
    R_L.H = 300;
    R_L.FieldName = std::string(32, 'M');
    ASSERT_EQ(R_Layout.Add(), 0);
    R_Layout.Close();

    ReportModel m = Skeleton();
    RDREPORTSTART("Songs", "Damaged");
    int control;
    std::string name;
    RDREADTOREPORT(m, 1, 0, 0, control, name);
    const auto read = ReadSection(m, 7, 1, 2);
    // Eight rows are stored for this detail: one saved, six damaged and one good. Only the two
    // sound ones are read, and the damaged rows between them do not end the section early.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "TUN:Title");
    EXPECT_EQ(read[1].name, std::string(32, 'M'));
}

} // namespace
