// The design files: names, creation, seeding of the report types, and saving designs.
#include "engine_fixture.h"
#include "runtime/engine/design_store.h"

namespace {

using rt::engine::ControlKind;
using rt::engine::Design;

class DesignFilesTest : public fixture::DesignFolder {};

// Returns one string per row of the types file, "number name details", so type 1 named Songs with
// 3 details reads "1 Songs 3". It opens and closes the file itself, which lets the caller check
// afterwards that nothing else has left it open.
std::vector<std::string> TypeNames() {
    std::vector<std::string> out;
    EXPECT_EQ(R_Types.Open(), 0);
    // Reading by the number key makes the order of the result depend on the type numbers, not on
    // the order in which the rows were added.
    R_Types.Set(R_T_TypeNumberKey);
    while (R_Types.Next() == 0)
        out.push_back(std::to_string(R_T.TypeNumber) + " " +
                      std::string(rt::RTrim(R_T.TypeName.str())) + " " +
                      std::to_string(R_T.NumberOfDetails));
    R_Types.Close();
    return out;
}

TEST_F(DesignFilesTest, NamesMakesTheMissingFilesAndSeedsEachTypeOnce) {
    namespace fs = std::filesystem;
    // The body has made no call of its own yet, so these files and the two seeded types come from
    // the fixture's setup.
    for (const char* f : {"r_types.tps", "r_design.tps", "r_stddes.tps", "r_layout.tps"})
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_FALSE(fs::exists("rptdes1.tps"));
    EXPECT_EQ(TypeNames(), (std::vector<std::string>{"1 Songs 3", "2 Categories 1"}));
    EXPECT_FALSE(R_Types.IsOpen());

    // Again, with one type more: the file keeps its types and gains the new one.
    rt::engine::SetReportTypes({{"Songs", 3, {}}, {"Categories", 1, {}}, {"Media", 1, {}}});
    // This run meets a file that already holds types 1 and 2. Songs and Categories must keep their
    // numbers and appear once, and Media takes the next number, 3.
    SETRPTDESFILENAMES();
    EXPECT_EQ(TypeNames(), (std::vector<std::string>{"1 Songs 3", "2 Categories 1", "3 Media 1"}));
}

TEST_F(DesignFilesTest, SavingANameAgainReplacesTheLayoutAndKeepsTheNumber) {
    Design d;
    d.typeName = "Songs";
    d.name = "Plain";
    d.sections = {{7, 1, 200, {{ControlKind::Text, {0, 0, 1000, 200}, "One"}}}};
    const rt::Long first = rt::engine::SaveDesign(d);
    EXPECT_EQ(first, 1);
    d.name = "Second";
    EXPECT_EQ(rt::engine::SaveDesign(d), 2);

    d.name = "PLAIN"; // the same design: names ignore letter case
    d.sections[0].controls[0].text = "Two";
    // "PLAIN" finds the design saved as "Plain", so the save returns its number, 1, and not a new
    // 3.
    EXPECT_EQ(rt::engine::SaveDesign(d), first);
    auto back = rt::engine::LoadDesign("songs", "plain");
    ASSERT_TRUE(back);
    // The name keeps the spelling of the first save, while the control's text comes from the last
    // one.
    EXPECT_EQ(back->name, "Plain");
    ASSERT_EQ(back->sections.size(), 1u);
    ASSERT_EQ(back->sections[0].controls.size(), 1u);
    EXPECT_EQ(back->sections[0].controls[0].text, "Two");

    // A type that was never seeded has no number to save under, and 0 reports that. The load below
    // fails because a name is looked up within its type, and "Plain" was saved under Songs alone.
    d.typeName = "Unknown";
    EXPECT_EQ(rt::engine::SaveDesign(d), 0);
    EXPECT_FALSE(rt::engine::LoadDesign("Categories", "Plain"));
}

} // namespace
