// The column chooser without its window: what it offers and how, the choices it keeps per
// report title, and the orders it lets through to a view.
#include "runtime/repwiz/store.h"
#include "runtime/repwiz/wizard.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace rt::repwiz {
namespace {

// Six columns in an order that is not alphabetical, three of them without a caption, so tests can
// tell sorting and the fallback to the name apart from the given order.
ChooserRequest Request() {
    ChooserRequest r;
    r.title = "Playlist";
    r.offered = {{"Title", 6, "TUN:Title", 0},  {"Artist", 5, "TUN:Artist", 0},
                 {"", 34, "FormattedTime", -1}, {"", 35, "Direction", -1},
                 {"", 36, "LastWeek", -1},      {"Playlist Seq", 37, "PLA:PlaylistSeq", -1}};
    r.sortOrders = {{"By Artist", "UPPER(TUN:Artist),UPPER(TUN:Title)"},
                    {"Playlist", "PLA:PlaylistID,PLA:PlaylistSeq"}};
    return r;
}

class ChooserTest : public ::testing::Test {
protected:
    // The store name is relative, so the working directory moves to the temporary folder before
    // Init names it.
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path().toStdString());
        Init("RptWiz.tps");
    }
    // The store is let go first, and the old directory is restored before dir_ is destroyed and
    // removes the folder. The working directory belongs to the whole process, so later tests
    // depend on this.
    void TearDown() override {
        Init("");
        std::filesystem::current_path(old_);
    }
    // gtest builds a new fixture for each test, so no test finds choices kept by another.
    QTemporaryDir dir_;
    std::filesystem::path old_;
};

TEST_F(ChooserTest, ColumnsWithoutCaptionShowTheirNamesAndEverythingSortsByWhatIsShown) {
    ChooserModel m(Request());
    std::vector<std::string> shown;
    for (const auto& c : m.Available())
        shown.push_back(ChooserModel::Shown(c));
    EXPECT_EQ(shown, (std::vector<std::string>{"Artist", "Direction", "FormattedTime", "LastWeek",
                                               "Playlist Seq", "Title"}));
    EXPECT_TRUE(m.Add("LastWeek"));
    EXPECT_FALSE(m.Add("LastWeek"));  // chosen once only
    EXPECT_FALSE(m.Add("TUN:Album")); // not offered
    // Six offered less the one chosen; the two refused calls change nothing.
    EXPECT_EQ(m.Available().size(), 5u);
}

TEST_F(ChooserTest, NothingChosenIsNoChoice) {
    ChooserModel m(Request());
    EXPECT_FALSE(m.Finish());
}

TEST_F(ChooserTest, TheLastChoicesComeBackFromTheStoreUnderTheTitle) {
    {
        // This model is gone before the next is built, so the second starts only from what was
        // kept.
        ChooserModel m(Request());
        m.Add("TUN:Title");
        m.Add("TUN:Artist");
        m.Add("Direction");
        // Positions count from 0: Title, Artist, Direction becomes Artist, Title, Direction. The
        // first column cannot go higher, and Remove(2) then drops Direction.
        ASSERT_TRUE(m.Move(1, -1)); // Artist first
        EXPECT_FALSE(m.Move(0, -1));
        m.Remove(2);
        // Sort index 1 is the first offered order, as 0 stands for none.
        m.SetSortIndex(1);
        m.SetGroupLevels(2);
        // The one false is the footer flag. Each of head, page and total is spread over both group
        // levels, hence the pairs of 1 below.
        m.SetFlags({true, false, true, true, true});
        const auto c = m.Finish();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->sortOrder, "UPPER(TUN:Artist),UPPER(TUN:Title)");
        EXPECT_EQ(c->layout.head, (std::array<std::uint8_t, 2>{1, 1}));
        EXPECT_EQ(c->layout.page, (std::array<std::uint8_t, 2>{1, 1}));
        EXPECT_EQ(c->layout.foot, (std::array<std::uint8_t, 2>{0, 0}));
        EXPECT_EQ(c->layout.total, (std::array<std::uint8_t, 2>{1, 1}));
        EXPECT_EQ(c->layout.suppress, 1);
    }
    EXPECT_TRUE(std::filesystem::exists("RptWiz.tps"));
    ChooserModel again(Request());
    ASSERT_EQ(again.Chosen().size(), 2u);
    EXPECT_EQ(again.Chosen()[0].name, "TUN:Artist");
    EXPECT_EQ(again.Chosen()[1].name, "TUN:Title");
    EXPECT_EQ(again.SortIndex(), 1);
    EXPECT_EQ(again.GroupLevels(), 2);
    EXPECT_TRUE(again.Flags().page);
    EXPECT_FALSE(again.Flags().foot);
    // Another title keeps its own.
    ChooserRequest songs = Request();
    songs.title = "Songs";
    EXPECT_TRUE(ChooserModel(songs).Chosen().empty());
}

TEST_F(ChooserTest, AKeptOrderOrColumnNoLongerOfferedIsDropped) {
    // Written straight to the store, past the model, because the model would refuse a column that
    // is not offered.
    ASSERT_TRUE(WriteKept("Playlist", {{"TUN:Gone", "TUN:Title"}, "UPPER(TUN:Mix)", 1, "H"}));
    ChooserModel m(Request());
    ASSERT_EQ(m.Chosen().size(), 1u);
    EXPECT_EQ(m.Chosen()[0].name, "TUN:Title");
    EXPECT_EQ(m.SortIndex(), 0);
    EXPECT_EQ(m.GroupLevels(), 0); // no order, no groups
    const auto c = m.Finish();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->sortOrder, "");
}

TEST_F(ChooserTest, WithoutAStoreNothingIsKept) {
    // Undoes the Init of SetUp. Finish still succeeds, but the next model starts empty.
    Init("");
    ChooserModel m(Request());
    m.Add("TUN:Title");
    ASSERT_TRUE(m.Finish());
    EXPECT_TRUE(ChooserModel(Request()).Chosen().empty());
}

TEST_F(ChooserTest, CancelLeavesTheChoiceAlone) {
    // The runner stands in for the window, and its result says whether the user finished. The
    // column is added before the false, which shows that Browse copies nothing back on cancel.
    const auto previous = SetChooserRunner([](ChooserModel& m) {
        m.Add("TUN:Title");
        return false;
    });
    Choice c;
    c.text = "untouched";
    EXPECT_EQ(Browse(Request(), c), 0);
    EXPECT_EQ(c.text, "untouched");
    EXPECT_TRUE(c.columns.empty());
    SetChooserRunner([](ChooserModel& m) { return m.Add("TUN:Title"); });
    EXPECT_EQ(Browse(Request(), c), 1);
    EXPECT_EQ(c.columns.size(), 1u);
    // The runner outlives the test, so the previous one is put back.
    SetChooserRunner(previous);
}

// An offered order matches whatever its case and spacing, but the result keeps the spelling it was
// given. The whole order must match: the first field of an offered one alone is refused.
TEST(ViewOrder, OnlyAnOfferedOrderReachesTheView) {
    const std::vector<SortOrder> offered = Request().sortOrders;
    struct Case {
        const char* sort;
        // Empty text means no order was asked for, while nullopt means the order was refused.
        std::optional<std::string> order;
    };
    const Case cases[] = {
        {"", ""},
        {"UPPER(TUN:Artist),UPPER(TUN:Title)", "+TUN:Artist,+TUN:Title"},
        {"upper(tun:artist), upper(tun:title)", "+tun:artist,+tun:title"},
        {"PLA:PlaylistID,PLA:PlaylistSeq", "+PLA:PlaylistID,+PLA:PlaylistSeq"},
        {"UPPER(TUN:Artist)", std::nullopt},
        {"TUN:Notes; DROP TABLE records", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewOrder(c.sort, offered), c.order) << c.sort;
}

} // namespace
} // namespace rt::repwiz
