// The designs of a type: new, rename, copy and delete, two editors saving one design, and a
// design damaged on disk.
#include "engine_fixture.h"
#include "runtime/engine/design_list.h"
#include "runtime/engine/design_store.h"

namespace {

using rt::engine::ControlKind;
using rt::engine::Design;
using rt::engine::DesignNames;

using Names = std::vector<std::string>;

class DesignListTest : public fixture::DesignFolder {
protected:
    // Builds a Songs design with one band, section 7 at level 1, and the given number of fields.
    // Fields start 500 apart and are 400 wide, so three of them sit at 0, 500 and 1000 without
    // overlapping. The names run from TUN:F0, so a test can tell which fields survived.
    static Design WithFields(const char* name, int fields) {
        Design d;
        d.typeName = "Songs";
        d.name = name;
        d.sections = {{7, 1, 300, {}}};
        for (int i = 0; i < fields; ++i)
            d.sections[0].controls.push_back(
                {ControlKind::Field, {i * 500, 0, 400, 200}, "", "TUN:F" + std::to_string(i)});
        return d;
    }

    // The layout rows of a design number, and every design number there is.
    static int LayoutRows(rt::Long number) {
        rt::engine::HeldFile held(R_Layout);
        int rows = 0;
        // The buffer is cleared before the number goes in, so that no sequence number from an
        // earlier read is left in the key and the scan starts ahead of the design's first row.
        R_Layout.Clear();
        R_L.DesignNumber = number;
        R_Layout.SetAt(R_L_KeyDesignSeq, 1);
        // The key groups rows by design, so the first row with another number ends the count, as
        // does the end of the file.
        while (R_Layout.Next() == 0 && R_L.DesignNumber == number)
            ++rows;
        return rows;
    }
    static std::vector<rt::Long> Numbers() {
        rt::engine::HeldFile held(R_Design);
        std::vector<rt::Long> out;
        R_Design.Set(R_D_DesignNumberKey);
        while (R_Design.Next() == 0)
            out.push_back(R_D.DesignNumber);
        return out;
    }
    // Looks the design up by type number and name together, since two types may use the same name.
    // The result is 0 when there is no such design.
    static rt::Long NumberOf(const char* type, const char* name) {
        rt::engine::HeldFile held(R_Design);
        R_Design.Clear();
        R_D.TypeNumber = rt::engine::TypeNumberOf(type);
        R_D.DesignName = name;
        return R_Design.Get(R_D_TypeKey) == 0 ? R_D.DesignNumber : 0;
    }
};

// The cases run in order on the same files, and each starts from the names the one before it left.
// Moving, adding or dropping a case changes what the later ones must expect.
TEST_F(DesignListTest, NewRenameCopyAndDeleteKeepNamesUniqueInAnyLetterCase) {
    ASSERT_NE(rt::engine::SaveDesign(WithFields("Titles", 3)), 0);
    ASSERT_NE(rt::engine::SaveDesign(WithFields("Artists", 1)), 0);
    Design other = WithFields("Plain", 0);
    other.typeName = "Categories";
    ASSERT_NE(rt::engine::SaveDesign(other), 0);

    struct Case {
        const char* what;
        std::function<std::string()> act;
        const char* says; // part of the refusal; "" done
        Names after;      // the Songs designs afterwards
    } cases[] = {
        {"new",
         [] { return rt::engine::NewDesign("Songs", "By Year"); },
         "",
         {"Artists", "By Year", "Titles"}},
        {"new under a name in another case",
         [] { return rt::engine::NewDesign("Songs", "TITLES"); },
         "already",
         {"Artists", "By Year", "Titles"}},
        {"new under another type's name",
         [] { return rt::engine::NewDesign("Songs", "plain"); },
         "",
         {"Artists", "By Year", "plain", "Titles"}},
        {"new, blank",
         [] { return rt::engine::NewDesign("Songs", "   "); },
         "type a name",
         {"Artists", "By Year", "plain", "Titles"}},
        {"new, 33 characters",
         [] { return rt::engine::NewDesign("Songs", std::string(33, 'x')); },
         "32 characters",
         {"Artists", "By Year", "plain", "Titles"}},
        {"rename onto another design in another case",
         [] { return rt::engine::RenameDesign("Songs", "plain", "artists"); },
         "already",
         {"Artists", "By Year", "plain", "Titles"}},
        {"rename",
         [] { return rt::engine::RenameDesign("Songs", "plain", "Plain Songs"); },
         "",
         {"Artists", "By Year", "Plain Songs", "Titles"}},
        {"rename a design only in another letter case",
         [] { return rt::engine::RenameDesign("Songs", "by year", "BY YEAR"); },
         "",
         {"Artists", "BY YEAR", "Plain Songs", "Titles"}},
        {"copy onto an existing name",
         [] { return rt::engine::CopyDesign("Songs", "Titles", "ARTISTS"); },
         "already",
         {"Artists", "BY YEAR", "Plain Songs", "Titles"}},
        {"copy",
         [] { return rt::engine::CopyDesign("Songs", "Titles", "Titles Wide"); },
         "",
         {"Artists", "BY YEAR", "Plain Songs", "Titles", "Titles Wide"}},
        {"delete",
         [] { return rt::engine::DeleteDesign("Songs", "artists"); },
         "",
         {"BY YEAR", "Plain Songs", "Titles", "Titles Wide"}},
        {"delete what is gone already",
         [] { return rt::engine::DeleteDesign("Songs", "Artists"); },
         "",
         {"BY YEAR", "Plain Songs", "Titles", "Titles Wide"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string why = c.act();
        // An empty string from the call means it was done. A refusal is matched only by a
        // fragment, so its full wording may change as long as that fragment stays.
        if (*c.says == '\0')
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
        // The list is checked after refusals too, to show that they changed nothing. Its order
        // ignores letter case: "plain" comes before "Titles", where a plain byte comparison would
        // put it last.
        EXPECT_EQ(DesignNames("Songs"), c.after);
    }
    EXPECT_EQ(DesignNames("Categories"), Names{"Plain"});

    // The copy is numbered after the highest number and holds the same layout as its source.
    const rt::Long copy = NumberOf("Songs", "Titles Wide");
    // The copy was the last design created, and the deletion after it removed an older one, so its
    // number must still be the highest in the file.
    const std::vector<rt::Long> numbers = Numbers();
    EXPECT_EQ(copy, *std::max_element(numbers.begin(), numbers.end()));
    auto source = rt::engine::LoadDesign("Songs", "Titles");
    auto copied = rt::engine::LoadDesign("Songs", "Titles Wide");
    ASSERT_TRUE(source && copied);
    EXPECT_EQ(copied->sections, source->sections);
    EXPECT_EQ(LayoutRows(copy), LayoutRows(NumberOf("Songs", "Titles")));
    // The deleted design left no layout row behind: every row belongs to a design.
    int rows = 0;
    // The sum covers the designs of both types. A row left under a deleted number would be counted
    // by Records() but not here, and the two totals would differ.
    for (rt::Long n : numbers)
        rows += LayoutRows(n);
    rt::engine::HeldFile held(R_Layout);
    EXPECT_EQ(R_Layout.Records(), rows);
    // A new design has the bands of its type.
    auto made = rt::engine::LoadDesign("Songs", "by year");
    ASSERT_TRUE(made);
    // Only a name was given to NewDesign, so these five bands were supplied by the engine. The
    // lookup also shows that the design is still found after its change of letter case.
    EXPECT_EQ(made->sections.size(), 5u);
}

TEST_F(DesignListTest, TwoEditorsSavingOneDesignLeaveTheLastSaveAndNothingOfTheOther) {
    // Each editor opened the design and made its own changes; the second saves last.
    ASSERT_NE(rt::engine::SaveDesign(WithFields("Shared", 2)), 0);
    const rt::Long number = NumberOf("Songs", "Shared");
    // The first save has more fields than the second on purpose. It leaves 1 + 1 + 7 = 9 rows and
    // the second needs only 5, so a save that merely overwrote rows in place would leave 4 behind.
    Design first = WithFields("Shared", 7);
    // The lower-case name must reach the same design, and the list at the end still shows the
    // spelling "Shared".
    Design second = WithFields("shared", 3);
    second.marginLeft = 900;
    ASSERT_EQ(rt::engine::SaveDesign(first), number);
    ASSERT_EQ(rt::engine::SaveDesign(second), number);
    auto now = rt::engine::LoadDesign("Songs", "Shared");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->sections, second.sections);
    EXPECT_EQ(now->marginLeft, 900);
    EXPECT_EQ(LayoutRows(number), 1 + 1 + 3) << "the page, the band, three controls";
    EXPECT_EQ(DesignNames("Songs"), Names{"Shared"});
}

TEST_F(DesignListTest, DamagedRowsAreNamedLeftOutAndTheRestOpens) {
    ASSERT_NE(rt::engine::SaveDesign(WithFields("Damaged", 2)), 0);
    const rt::Long number = NumberOf("Songs", "Damaged");
    // Each row breaks one rule, and its message is what the load must report. The design has only
    // section 7 at level 1, so levels 9 and 2 match no band. In row 14 the control ends at 7400 +
    // 200 = 7600, and in row 15 the name is one character over the limit of 32.
    struct Bad {
        rt::Byte kind, section, level;
        rt::Long x, w;
        std::string field;
        const char* named;
    } bad[] = {
        {2, 7, 9, 0, 0, "", "row 11: a band that is not one of the design's"},
        {99, 7, 1, 0, 10, "", "row 12: an unknown kind of control (99)"},
        {11, 7, 1, 0, -5, "TUN:Artist", "row 13: a negative position or size"},
        {11, 7, 1, 7400, 200, "TUN:Artist", "row 14: a control outside its band"},
        {11, 7, 1, 0, 100, std::string(33, 'N'), "row 15: a field name over 32 characters"},
        {11, 7, 2, 0, 100, "TUN:Artist", "row 16: a control of no band"},
    };
    {
        // The inner block ends this hold on the file before LoadDesign reads the rows.
        rt::engine::HeldFile held(R_Layout);
        // The sequence is raised before use, so the rows get 11 to 16, the numbers written in the
        // expected messages. Adding a row or changing this start means changing those texts as
        // well.
        rt::Long seq = 10;
        for (const auto& b : bad) {
            // Clearing for each row keeps values of the row before it out of the fields that are
            // not set here.
            R_Layout.Clear();
            R_L.DesignNumber = number;
            R_L.Seq = ++seq;
            R_L.Kind = b.kind;
            R_L.Section = b.section;
            R_L.Level = b.level;
            R_L.X = b.x;
            R_L.W = b.w;
            // The height is the same valid value for every row, so it can't be the cause of a
            // message; in row 13 that is the width of -5.
            R_L.H = 100;
            R_L.FieldName = b.field;
            ASSERT_EQ(R_Layout.Add(), 0);
        }
    }
    std::vector<std::string> damaged;
    auto d = rt::engine::LoadDesign("Songs", "Damaged", &damaged);
    ASSERT_TRUE(d);
    std::vector<std::string> named;
    for (const auto& b : bad)
        named.push_back(b.named);
    // Comparing whole lists checks the order, allows one message per bad row, and shows that the
    // design's own rows were not reported.
    EXPECT_EQ(damaged, named);
    ASSERT_EQ(d->sections.size(), 1u);
    // The load still succeeds, with the two original fields in their order and none of the six
    // added rows among them.
    EXPECT_EQ(d->sections[0].controls.size(), 2u);
    EXPECT_EQ(d->sections[0].controls[1].fieldName, "TUN:F1");
}

} // namespace
