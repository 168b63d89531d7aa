// Long and deep filters through a real view: inside SQLite where its parser can take
// them, row by row otherwise, never a driver error.
#include "tests/runtime/expr/long_texts.h"
#include "runtime/data/view.h"
#include "tests/runtime/data/fixture.h"

namespace {

using longtexts::Chain;
using longtexts::Nest;

// Runs long and deeply nested filters through a view over a data file of four songs and checks
// both the rows and where the filter was evaluated. SetUp adds the songs through the SNG buffer,
// with IDs 1 to 4 and ratings 0 to 3. Reading the view fills the same buffer, from which the
// artists are collected.
class ViewFilterTest : public fixture::TempDir {
protected:
    fixture::SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};

    void SetUp() override {
        TempDir::SetUp();
        ASSERT_EQ(Songs.Create(), 0);
        ASSERT_EQ(Songs.Open(), 0);
        const char* artists[] = {"Cé", "abba", "Björk", "ABBA"};
        for (int i = 0; i < 4; ++i) {
            Songs.Clear();
            SNG.Artist = artists[i];
            SNG.Title = "T" + std::to_string(i);
            SNG.ID = i + 1;
            SNG.Rating = static_cast<rt::Byte>(i);
            ASSERT_EQ(Songs.Add(), 0);
        }
    }
};

TEST_F(ViewFilterTest, LongAndDeepFiltersGiveTheirRows) {
    rt::Bindings names;
    rt::BindFields(names, Songs);
    struct Case {
        std::string filter;
        std::vector<std::string> artists; // in ID order
        bool inSql;
    };
    // An odd count of signs leaves one in force: 255 NOTs select all but rating 2. In the last
    // case rating 1 equals each inner result of 1, while rating 0 alternates and ends false after
    // 200 levels.
    const Case cases[] = {
        {Chain("SNG:Rating = 9", " OR ", "SNG:Rating = 2", 1024), {"Björk"}, true},
        {Chain("SNG:Rating = 9", " OR ", "SNG:Rating = 2", 4096), {"Björk"}, true},
        {Chain("SNG:Rating < 3", " AND ", "SNG:ID > 1", 4096), {"abba", "Björk"}, true},
        {Nest("NOT ", "SNG:Rating = 2", "", 255), {"Cé", "abba", "ABBA"}, true},
        {Nest("- ", "SNG:Rating = -2", "", 503), {"Björk"}, true},
        {Nest("(", "SNG:Rating = 2", ")", 500), {"Björk"}, true},
        // Deeper than SQLite's parser takes: tested row by row.
        {Nest("SNG:Rating = (", "SNG:Rating", ")", 200), {"abba"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.substr(0, 40) + "... (" + std::to_string(c.filter.size()) + ")");
        rt::View v(Songs);
        v.Order(Songs.KeyNamed("KeyID"));
        ASSERT_EQ(v.Filter(c.filter, names), 0);
        ASSERT_EQ(v.Open(), 0);
        EXPECT_EQ(v.FilterRunsInSql(), c.inSql);
        std::vector<std::string> got;
        int rc;
        while ((rc = v.Next()) == 0)
            got.push_back(SNG.Artist.str());
        // Any other code would be an error, not the end of the rows.
        EXPECT_EQ(rc, rt::ErrNoRecord);
        EXPECT_EQ(got, c.artists);
    }
}

} // namespace
