// The layout editor's model: what each edit does to the design, and that the design it makes
// is saved and read back by the report engine into the same report.
#include "engine_fixture.h"
#include "runtime/engine/design_reader.h"
#include "runtime/engine/layout_model.h"

#include <functional>

namespace {

using rt::engine::ControlKind;
using rt::engine::ControlRef;
using rt::engine::Design;
using rt::engine::LayoutModel;
using rt::engine::PageSetup;
using rt::print::BandKind;
using rt::print::Rect;
using rt::print::ReportModel;

// Bands of the model, top to bottom, for a type of three details.
enum : int { kHeader = 0, kDetail1 = 1, kDetail2 = 2, kDetail3 = 3, kFooter = 4 };

// Sections, paper and margins stay as Design makes them, and LayoutModel supplies the bands that
// are absent. The name tells designs of one type apart once they are saved.
Design Named(const char* name) {
    Design d;
    d.typeName = "Songs";
    d.name = name;
    return d;
}

// The report the engine builds from what RDREPORTSTART (or ReadyDesign) made ready.
ReportModel ReadBack(bool fromDisk, const Design& d) {
    ReportModel m;
    // The footer comes second here, unlike in the model, where it is last. The reads below rely on
    // this order: header at index 0, footer at 1, detail N at 1 + N.
    m.bands = {{BandKind::PageHeader},
               {BandKind::PageFooter},
               {BandKind::Detail, "d1"},
               {BandKind::Detail, "d2"},
               {BandKind::Detail, "d3"}};
    // One of the two has to run before the first RDREADTOREPORT, since it makes ready what the
    // reads take.
    if (fromDisk)
        RDREPORTSTART(d.typeName, d.name);
    else
        rt::engine::ReadyDesign(d);
    int control = 0;
    std::string name;
    RDREADTOREPORT(m, 1, 0, 0, control, name);
    // The call in the condition does the work: it reads on into band 0 until it returns false, so
    // the loop needs no body.
    while (RDREADTOREPORT(m, 5, 0, 0, control, name)) {
    }
    while (RDREADTOREPORT(m, 6, 0, 1, control, name)) {
    }
    // Levels 1 to 3 fill the bands at 2 to 4.
    for (short level = 1; level <= 3; ++level)
        while (RDREADTOREPORT(m, 7, level, 1 + level, control, name)) {
        }
    RDREADTOREPORT(m, 0, 0, 0, control, name);
    RDREPORTEND();
    return m;
}

// Comparing the sizes first keeps the indexing of b and y in range. Controls are matched by
// position, so the same controls in another order make the reports differ. Kind and name of a band
// are left out, as ReadBack gives both sides the same ones.
bool SameReport(const ReportModel& a, const ReportModel& b) {
    if (!(a.paper == b.paper) || !(a.body == b.body) || a.bands.size() != b.bands.size())
        return false;
    for (std::size_t i = 0; i < a.bands.size(); ++i) {
        const auto& x = a.bands[i];
        const auto& y = b.bands[i];
        if (x.height != y.height || x.top != y.top || x.controls.size() != y.controls.size())
            return false;
        for (std::size_t c = 0; c < x.controls.size(); ++c) {
            const auto& p = x.controls[c];
            const auto& q = y.controls[c];
            if (p.kind != q.kind || !(p.rect == q.rect) || p.text != q.text || p.field != q.field ||
                p.picture != q.picture || p.align != q.align || p.font != q.font)
                return false;
        }
    }
    return true;
}

class LayoutModelTest : public fixture::DesignFolder {};

// Each case gets a new model, so no edit sees the outcome of another. The geometry is checked on
// the model first. After saving, the loaded Design must equal the one in memory, and the report
// built from disk must match the one built from memory; that second check also covers the engine's
// own reading, which the first does not.
TEST_F(LayoutModelTest, EditsMadeThroughTheModelAreSavedAndReadBackIntoTheSameReport) {
    struct Case {
        const char* what;
        // Add leaves the new control selected, which is why the drag and key cases start without a
        // Select.
        std::function<void(LayoutModel&)> edit;
        // The control at (band, index) after the edit, and the height of its band.
        ControlRef at;
        // Left, top, width and height in thousandths of an inch, measured within the band. With a
        // step of 50, 1234 lands on 1250 and 40 on 50. In a body 7500 wide, a control 2000 wide
        // can start at 5500 at most.
        Rect rect;
        int bandHeight;
        std::size_t controlsInBand;
    } cases[] = {
        {"a field added off the grid lands on it",
         [](LayoutModel& m) { m.Add(kDetail1, ControlKind::Field, 1234, 40); },
         {kDetail1, 0},
         {1250, 50, 2000, 200},
         300,
         1},
        {"a control added too far right stays inside the band",
         [](LayoutModel& m) { m.Add(kDetail2, ControlKind::Text, 7400, 0); },
         {kDetail2, 0},
         {7500 - 2000, 0, 2000, 200},
         300,
         1},
        {"an image taller than its band makes the band grow",
         [](LayoutModel& m) { m.Add(kDetail3, ControlKind::Image, 0, 0); },
         {kDetail3, 0},
         {0, 0, 1000, 1000},
         1000,
         1},
        {"a drag moves the control by the mouse's distance, snapped",
         [](LayoutModel& m) {
             m.Add(kHeader, ControlKind::Text, 0, 0);
             m.BeginDrag();
             // 1010 is nearer to 1000 than to 1050, and 170 is nearer to 150 than to 200.
             m.DragMove(1010, 170);
         },
         {kHeader, 0},
         {1000, 150, 2000, 200},
         600,
         1},
        {"a drag past the band's edge stops at it",
         [](LayoutModel& m) {
             m.Add(kHeader, ControlKind::Text, 0, 0);
             m.BeginDrag();
             // The limits depend on the control's own size: 7500 - 2000 across and 600 - 200 down.
             // The band keeps its 600, for a drag does not make it grow as adding a tall image
             // does.
             m.DragMove(99999, 99999);
         },
         {kHeader, 0},
         {7500 - 2000, 600 - 200, 2000, 200},
         600,
         1},
        {"a resize by drag, snapped, and held inside the band",
         [](LayoutModel& m) {
             m.Add(kHeader, ControlKind::Box, 1000, 0);
             m.BeginDrag();
             // The width becomes 2000 + 520 = 2520 and snaps to 2500. The height, 500 + 9999, is
             // cut to the band's 600.
             m.DragResize(520, 9999);
         },
         {kHeader, 0},
         {1000, 0, 2500, 600},
         600,
         1},
        {"the arrow keys move and size by a grid step",
         [](LayoutModel& m) {
             m.Add(kFooter, ControlKind::PageNumber, 500, 0);
             m.MoveSelection(m.Step(), m.Step());
             // Sizing keeps the top left corner at 550, 50 and takes one step of 50 off the width,
             // from 1200 to 1150.
             m.ResizeSelection(-m.Step(), 0);
         },
         {kFooter, 0},
         {550, 50, 1150, 200},
         400,
         1},
        {"delete takes the selected control and keeps the others",
         [](LayoutModel& m) {
             m.Add(kDetail1, ControlKind::Field, 0, 0);
             m.Add(kDetail1, ControlKind::RunDate, 3000, 0);
             m.Add(kDetail1, ControlKind::Line, 0, 250);
             // The last Add left the Line selected, so the middle control has to be chosen. Once
             // it is gone the Line slides from index 2 to 1, where the case looks for it: a
             // ControlRef is a position, not an identity.
             m.Select({kDetail1, 1});
             m.DeleteSelection();
         },
         {kDetail1, 1},
         {0, 250, 2000, 0},
         300,
         2},
        {"a band is never lower than its lowest control",
         [](LayoutModel& m) {
             m.Add(kDetail1, ControlKind::Field, 0, 100);
             // The field ends at 100 + 200 = 300, so the 120 asked for gives way to 300.
             m.SetBandHeight(kDetail1, 120);
         },
         {kDetail1, 0},
         {0, 100, 2000, 200},
         300,
         1},
        {"a band grows to the height asked, snapped",
         [](LayoutModel& m) {
             m.Add(kDetail2, ControlKind::Field, 0, 0);
             m.SetBandHeight(kDetail2, 1237);
         },
         {kDetail2, 0},
         {0, 0, 2000, 200},
         1250,
         1},
        {"a band never takes more than the page leaves it",
         [](LayoutModel& m) {
             m.Add(kDetail2, ControlKind::Field, 0, 0);
             // Of the 11000, the margins take 1000, the header 600 and the footer 400, which
             // leaves 9000. The heights of the other details are not taken off, so the limit is
             // for one detail and not for their sum.
             m.SetBandHeight(kDetail2, 50000);
         },
         {kDetail2, 0},
         {0, 0, 2000, 200},
         11000 - 1000 - 600 - 400,
         1},
        {"A4 landscape with its own margins",
         [](LayoutModel& m) {
             // The set-up has to come first, as Add holds the box inside the body of that moment:
             // 11693 - 250 - 350 = 11093 wide, so the box starts at 9093. Being 500 high, it also
             // raises the band from 300.
             EXPECT_EQ(m.SetPageSetup({true, true, 250, 300, 350, 400}), "");
             m.Add(kDetail1, ControlKind::Box, 20000, 0);
         },
         {kDetail1, 0},
         {11693 - 250 - 350 - 2000, 0, 2000, 500},
         500,
         1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With a name per case, LoadDesign cannot return what an earlier case saved.
        const std::string name = "Case " + std::to_string(++n);
        LayoutModel m(Named(name.c_str()), 3);
        c.edit(m);
        EXPECT_TRUE(m.Dirty());
        // Ends the test before At is asked for a control past the end of the band.
        ASSERT_LT(c.at.index, static_cast<int>(m.Band(c.at.band).controls.size()));
        EXPECT_EQ(m.At(c.at).rect, c.rect);
        EXPECT_EQ(m.Band(c.at.band).height, c.bandHeight);
        EXPECT_EQ(m.Band(c.at.band).controls.size(), c.controlsInBand);

        ASSERT_NE(rt::engine::SaveDesign(m.GetDesign()), 0);
        const auto loaded = rt::engine::LoadDesign("Songs", name);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, m.GetDesign()) << "stored as the model holds it";
        EXPECT_TRUE(SameReport(ReadBack(true, m.GetDesign()), ReadBack(false, m.GetDesign())))
            << "the report read from disk is the one the model makes";
    }
}

// Both setters return an empty text when they accept and the reason when they refuse. A refusal
// has to be complete: one bad value, and none of the others is taken over.
TEST_F(LayoutModelTest, BadValuesAreRefusedWithTheReasonAndChangeNothing) {
    LayoutModel m(Named("Refusals"), 3);
    const ControlRef ref = m.Add(kDetail1, ControlKind::Field, 0, 0);
    // Add made the model dirty; without this the flag could not show that a refused edit left it
    // alone.
    m.SetClean();
    const auto was = m.At(ref);
    struct Case {
        const char* what;
        // The band is 7500 by 300 and touching its edge is allowed. 200 + 101 = 301 and 7000 + 501
        // = 7501 are each one too many.
        Rect rect;
        std::string field;
        const char* says; // a part of the message; "" accepted
    } cases[] = {
        {"a negative width", {0, 0, -10, 100}, "TUN:Title", "negative"},
        {"a negative height", {0, 0, 100, -1}, "TUN:Title", "negative"},
        {"left of the band", {-50, 0, 100, 100}, "TUN:Title", "inside its band"},
        {"below the band", {0, 200, 100, 101}, "TUN:Title", "inside its band"},
        {"right of the band", {7000, 0, 501, 100}, "TUN:Title", "inside its band"},
        {"a name of 33 characters", {0, 0, 100, 100}, std::string(33, 'N'), "32 characters"},
        {"a name of 32 non-ASCII characters fits",
         {0, 0, 100, 100},
         [] {
             // In UTF-8 an é takes two bytes, so this name of 64 bytes passes because the limit
             // counts characters.
             std::string s;
             for (int i = 0; i < 32; ++i)
                 s += "é";
             return s;
         }(),
         ""},
        {"filling the band exactly", {0, 0, 7500, 300}, "TUN:Title", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto wanted = was;
        wanted.rect = c.rect;
        wanted.fieldName = c.field;
        const std::string why = m.SetControl(ref, wanted);
        if (*c.says == '\0') {
            EXPECT_EQ(why, "");
            EXPECT_EQ(m.At(ref), wanted);
            // Puts the control and the flag back, so that the next case starts from the same
            // state.
            m.SetControl(ref, was);
            m.SetClean();
            continue;
        }
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(m.At(ref), was);
        EXPECT_FALSE(m.Dirty());
    }

    // The page set-up is refused when it would leave a control or the bands off the page.
    m.SetControl(ref, [&] {
        auto wide = was;
        // 7000 fits the present body of 7500, but not the one that side margins of 1000 leave in
        // the third page case.
        wide.rect = {0, 0, 7000, 300};
        return wide;
    }());
    struct PageCase {
        const char* what;
        PageSetup setup;
        const char* says;
    } pages[] = {
        {"a negative margin", {false, false, -1, 500, 500, 500}, "negative"},
        {"margins wider than the paper", {false, false, 4500, 500, 4500, 500}, "no room"},
        {"a control wider than the new body", {false, false, 1000, 500, 1000, 500}, "across"},
        {"bands taller than the page", {false, true, 500, 4000, 500, 4000}, "down"},
    };
    // The SetControl above has already made the model dirty, so the flag would tell nothing here;
    // the whole design is compared instead.
    const Design before = m.GetDesign();
    for (const auto& p : pages) {
        SCOPED_TRACE(p.what);
        const std::string why = m.SetPageSetup(p.setup);
        EXPECT_NE(why.find(p.says), std::string::npos) << why;
        EXPECT_EQ(m.GetDesign(), before);
    }
}

TEST_F(LayoutModelTest, SnappingSelectionAndHitsFollowTheGridSwitchAndTheMouse) {
    struct Case {
        bool snap;
        int dx, dy;
        Rect moved;
    } cases[] = {
        {true, 37, 12, {1050, 0, 2000, 200}},   // 1037 rounds to 1050
        {true, 20, 24, {1000, 0, 2000, 200}},   // under half a step: no move
        {false, 37, 12, {1037, 12, 2000, 200}}, // every thousandth
        {false, -1, 0, {999, 0, 2000, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.snap) + " " + std::to_string(c.dx));
        LayoutModel m(Named("Snap"), 1);
        m.Add(1, ControlKind::Text, 1000, 0);
        m.SetSnap(c.snap);
        m.BeginDrag();
        m.DragMove(c.dx, c.dy);
        EXPECT_EQ(m.At({1, 0}).rect, c.moved);
        EXPECT_EQ(m.Step(), c.snap ? LayoutModel::kGrid : 1);
    }

    // Several selected move together; the first one sets the snap, the others keep their
    // distance; the last one added is hit first where they overlap.
    LayoutModel m(Named("Several"), 1);
    m.Add(1, ControlKind::Text, 0, 0);
    m.Add(1, ControlKind::Field, 500, 50);
    // The text covers 0 to 2000 by 0 to 200, the field 500 to 2500 by 50 to 250. The first point
    // lies in both, the second in the text alone, and the third is inside the band but below the
    // text, giving -1.
    EXPECT_EQ(m.HitTest(1, 600, 100).index, 1);
    EXPECT_EQ(m.HitTest(1, 100, 100).index, 0);
    EXPECT_EQ(m.HitTest(1, 100, 290).index, -1);
    m.Select({1, 0});
    // Without the flag Select replaces the selection, here the field that Add left; with it the
    // control joins.
    m.Select({1, 1}, true);
    ASSERT_EQ(m.Selection().size(), 2u);
    m.BeginDrag();
    m.DragMove(1020, 0);
    EXPECT_EQ(m.At({1, 0}).rect.x, 1000);
    EXPECT_EQ(m.At({1, 1}).rect.x, 1500);
    // The whole group stops where one of them meets the edge.
    m.BeginDrag();
    // The field ends at 250 in a band of 300 and has 50 to go, while the text has 100. Both move
    // by the smaller room.
    m.DragMove(0, 500);
    EXPECT_EQ(m.At({1, 0}).rect.y, 50);
    EXPECT_EQ(m.At({1, 1}).rect.y, 100);
    m.Select({1, 0}, true); // toggles it off
    EXPECT_EQ(m.Selection(), (std::vector<ControlRef>{ControlRef{1, 1}}));
    // With one control left, a kept reference to index 1 would point past the end, so the
    // selection is emptied as well.
    m.DeleteSelection();
    EXPECT_EQ(m.Band(1).controls.size(), 1u);
    EXPECT_TRUE(m.Selection().empty());
}

TEST_F(LayoutModelTest, ADesignGetsExactlyTheBandsOfItsType) {
    Design d = Named("Bands");
    // A stored design with a detail the type does not have, and no footer.
    d.sections = {{7, 3, 500, {}}, {5, 0, 700, {}}, {7, 1, 250, {}}};
    // Detail 3 is dropped, the footer comes in at its default of 400, and the bands take page
    // order although the header is stored second.
    LayoutModel one(d, 1);
    std::vector<std::string> names;
    for (int b = 0; b < one.BandCount(); ++b)
        names.push_back(one.BandName(b) + " " + std::to_string(one.Band(b).height));
    EXPECT_EQ(names,
              (std::vector<std::string>{"Page Header 700", "Detail 1 250", "Page Footer 400"}));
    LayoutModel three(d, 3);
    EXPECT_EQ(three.BandCount(), 5);
    EXPECT_EQ(three.BandName(3), "Detail 3");
    EXPECT_EQ(three.Band(3).height, 500);
    // Filling in Detail 2 and the footer does not count as an edit, so a design just opened is
    // unchanged.
    EXPECT_FALSE(three.Dirty());
}

} // namespace
