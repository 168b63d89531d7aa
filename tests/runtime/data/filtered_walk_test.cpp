// Filtered walks: statements that examine a bounded number of rows, the pass in stored order
// that takes over when few rows pass, and the pauses between them, against a plain walk.
#include "fixture.h"
#include "runtime/data/db.h"
#include "runtime/data/internal.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/slices.h"
#include "runtime/data/view.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

struct EntryRec {
    rt::Long ListID = 0;
    rt::Decimal<11> SongID;
    bool operator==(const EntryRec&) const = default;
};

constexpr int kSongs = 60;

class FilteredWalkTest : public fixture::TempDir {
protected:
    fixture::SongRec SNG;
    EntryRec ENT;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};
    std::string entriesName;
    rt::DataFile Entries{rt::Declare<EntryRec>("Entries", "ENT")
                             .NameFrom([this] { return entriesName; })
                             .Field("ListID", &EntryRec::ListID)
                             .Field("SongID", &EntryRec::SongID)
                             .Key("BySong", {"SongID", "ListID"}, rt::Duplicates)
                             .Build(),
                         &ENT};
    rt::Bindings names;

    void SetUp() override {
        TempDir::SetUp();
        entriesName = dir_ + "/entries";
        ASSERT_EQ(Songs.Create(), 0);
        ASSERT_EQ(Songs.Open(), 0);
        ASSERT_EQ(Entries.Create(), 0);
        ASSERT_EQ(Entries.Open(), 0);
        // Stored order runs against the artist order: song i is the (kSongs - i)th artist.
        for (int i = 0; i < kSongs; ++i) {
            Songs.Clear();
            SNG.Artist = "A" + std::to_string(100 + kSongs - 1 - i);
            SNG.Title = "T";
            SNG.ID = i + 1;
            SNG.Rating = static_cast<rt::Byte>(i % 7);
            ASSERT_EQ(Songs.Add(), 0);
        }
        for (int song : {3, 17, 40}) {
            ENT.ListID = 2;
            ENT.SongID = song;
            ASSERT_EQ(Entries.Add(), 0);
        }
        rt::BindFields(names, Songs);
        rt::BindFields(names, Entries);
    }
    void TearDown() override {
        rt::detail::SetWalkBudget(std::chrono::milliseconds(30));
        rt::detail::SetFilteredWalkLimits({});
        TempDir::TearDown();
    }

    void Arrange(rt::View& v, bool keyed) {
        if (keyed)
            v.Order(rt::Key{&Songs, 0});
        v.Join(Entries, rt::Key{&Entries, 0}, {Songs.Decl().FieldIndex("ID")});
    }
    // The songs a walk reads; each comes with its joined entry (songs 3, 17 and 40 are on
    // list 2), whichever statement read it.
    std::vector<int> Rows(rt::View& v, const fixture::SongRec& s, bool forward) {
        std::vector<int> out;
        while ((forward ? v.Next() : v.Previous()) == 0) {
            const int id = static_cast<int>(s.ID);
            EXPECT_EQ(ENT.ListID, id == 3 || id == 17 || id == 40 ? 2 : 0) << "song " << id;
            out.push_back(id);
        }
        if (!forward)
            std::reverse(out.begin(), out.end());
        return out;
    }
    // The songs the filter keeps, tested one by one over an unfiltered walk.
    std::vector<int> Plain(const char* filter, bool keyed) {
        auto parsed = rt::Parse(filter, names);
        EXPECT_TRUE(parsed.ok()) << filter;
        rt::View all(Songs);
        Arrange(all, keyed);
        EXPECT_EQ(all.Open(), 0);
        std::vector<int> out;
        while (all.Next() == 0)
            if (parsed.expr.Test(names))
                out.push_back(static_cast<int>(SNG.ID));
        return out;
    }
};

TEST_F(FilteredWalkTest, BoundedStatementsAndThePassGiveThePlainWalk) {
    const char* filters[] = {
        "SNG:Rating = 3",                            // about one in seven
        "SNG:ID > 0",                                // every song
        "SNG:Rating > 100",                          // none
        "SNG:ID = 1",                                // only the last artist
        "SNG:ID = 60",                               // only the first artist
        "SNG:ID = 57 OR SNG:ID = 56 OR SNG:ID = 52", // the 4th, 5th and 9th artist: batch edges
        "ENT:ListID = 2",                            // a joined field, read by the same statement
        // Rows read whole with their test while most pass, and back to the lean statements
        // over the stretch where none does.
        "SNG:ID <= 20 OR SNG:ID > 45",
        "ENT:ListID = 0", // all but three, the joined entry read with each
    };
    struct Mode {
        const char* name;
        std::chrono::microseconds budget;
        rt::detail::FilteredWalkLimits limits;
    } modes[] = {
        {"walk", std::chrono::milliseconds(30), {1, true}},
        {"walk by 4", std::chrono::milliseconds(30), {4, true}},
        {"pass", std::chrono::microseconds(0), {4, true}},
        // Each read stops at its first passing rows: the next goes on after the last row it
        // examined.
        {"resume", std::chrono::microseconds(1), {4, false}},
    };
    for (const char* filter : filters)
        for (bool keyed : {true, false}) {
            const auto want = Plain(filter, keyed);
            for (const auto& m : modes) {
                rt::detail::SetWalkBudget(m.budget);
                rt::detail::SetFilteredWalkLimits(m.limits);
                for (int batch : {-1, 1, 2, 0}) {
                    SCOPED_TRACE(std::string(filter) + (keyed ? " by artist, " : " stored, ") +
                                 m.name + ", batch " + std::to_string(batch));
                    std::optional<rt::ReadScope> scope;
                    if (batch >= 0)
                        scope.emplace(batch);
                    rt::View v(Songs);
                    Arrange(v, keyed);
                    ASSERT_EQ(v.Filter(filter, names), 0);
                    ASSERT_EQ(v.Open(), 0);
                    EXPECT_TRUE(v.FilterRunsInSql());
                    EXPECT_EQ(Rows(v, SNG, true), want);
                    v.Reset();
                    EXPECT_EQ(Rows(v, SNG, false), want);
                    // Turning round at the end: the last row again, and nothing past it.
                    if (!want.empty()) {
                        v.Reset();
                        ASSERT_EQ(v.Previous(), 0);
                        EXPECT_EQ(static_cast<int>(SNG.ID), want.back());
                        EXPECT_EQ(v.Next(), rt::ErrNoRecord);
                    }
                }
            }
        }
}

TEST_F(FilteredWalkTest, AWriteBetweenStepsShowsInTheRestOfTheWalk) {
    const char* filter = "SNG:Rating = 3";
    for (int examine : {1, 4, 1024})
        for (auto budget : {std::chrono::microseconds(30000), std::chrono::microseconds(1),
                            std::chrono::microseconds(0)}) {
            SCOPED_TRACE(std::to_string(examine) + " rows, budget " +
                         std::to_string(budget.count()));
            rt::detail::SetWalkBudget(budget);
            rt::detail::SetFilteredWalkLimits({examine, budget.count() != 1});
            rt::ReadScope scope;
            rt::View v(Songs);
            Arrange(v, true);
            ASSERT_EQ(v.Filter(filter, names), 0);
            ASSERT_EQ(v.Open(), 0);
            ASSERT_EQ(v.Next(), 0);
            const int first = static_cast<int>(SNG.ID);
            // The next artist (one row on, examined but failing) comes to pass, and the
            // song that passed after it no longer does.
            const auto before = Plain(filter, true);
            ASSERT_GE(before.size(), 2u);
            for (auto [id, rating] : {std::pair{first - 1, 3}, {before[1], 0}}) {
                SNG.ID = id;
                ASSERT_EQ(Songs.Get(Songs.KeyNamed("KeyID")), 0);
                SNG.Rating = static_cast<rt::Byte>(rating);
                ASSERT_EQ(Songs.Put(), 0);
            }
            std::vector<int> rest;
            while (v.Next() == 0)
                rest.push_back(static_cast<int>(SNG.ID));
            auto want = Plain(filter, true);
            want.erase(want.begin()); // the row read before the write
            EXPECT_EQ(rest, want);
            EXPECT_EQ(rest.front(), first - 1);
            // Put the songs back for the next round.
            for (auto [id, rating] : {std::pair{first - 1, (first - 2) % 7}, {before[1], 3}}) {
                SNG.ID = id;
                ASSERT_EQ(Songs.Get(Songs.KeyNamed("KeyID")), 0);
                SNG.Rating = static_cast<rt::Byte>(rating);
                ASSERT_EQ(Songs.Put(), 0);
            }
            ASSERT_EQ(Plain(filter, true), before);
        }
}

TEST_F(FilteredWalkTest, AWriteBetweenStepsOfAFilterMostRowsPassShowsInTheRestOfTheWalk) {
    const char* filter = "SNG:Rating <> 3"; // six songs in seven
    rt::detail::SetFilteredWalkLimits({4, true});
    const auto before = Plain(filter, true);
    const auto all = Plain("SNG:ID > 0", true);
    rt::ReadScope scope;
    rt::View v(Songs);
    Arrange(v, true);
    ASSERT_EQ(v.Filter(filter, names), 0);
    ASSERT_EQ(v.Open(), 0);
    std::vector<int> got;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(v.Next(), 0);
        got.push_back(static_cast<int>(SNG.ID));
    }
    ASSERT_EQ(got, std::vector<int>(before.begin(), before.begin() + 10));
    // The next song that passes stops passing; a later one that failed comes to pass.
    const auto at = std::find(all.begin(), all.end(), got.back());
    const auto later = std::find_if(at + 3, all.end(), [](int id) { return (id - 1) % 7 == 3; });
    ASSERT_NE(later, all.end());
    for (auto [id, rating] : {std::pair{before[10], 3}, {*later, 0}}) {
        SNG.ID = id;
        ASSERT_EQ(Songs.Get(Songs.KeyNamed("KeyID")), 0);
        SNG.Rating = static_cast<rt::Byte>(rating);
        ASSERT_EQ(Songs.Put(), 0);
    }
    while (v.Next() == 0)
        got.push_back(static_cast<int>(SNG.ID));
    EXPECT_EQ(got, Plain(filter, true));
    EXPECT_EQ(std::count(got.begin(), got.end(), before[10]), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), *later), 1);
}

TEST_F(FilteredWalkTest, RowsThatStopPassingJustBeforeTheyAreReadLeaveTheWalkGoingOn) {
    // The walk notes the rows that pass, then reads them whole; outside a read scope another
    // program may write in between.
    rt::detail::SetWalkBudget(std::chrono::seconds(10));
    rt::detail::SetFilteredWalkLimits({4, false});
    const char* filter = "SNG:Rating = 3";
    const auto want = Plain(filter, true);
    ASSERT_GE(want.size(), 3u);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Songs.OpenedPath().c_str(), &other), SQLITE_OK);
    struct Writer {
        sqlite3* db;
        int id;
        bool done = false;
    } writer{other, want[0]};
    // The first song that passes stops passing as the statement reading it whole starts.
    sqlite3_trace_v2(
        rt::detail::FileInternals::Conn(Songs)->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* p, void*, void* x) {
            auto& w = *static_cast<Writer*>(p);
            if (w.done || !std::strstr(static_cast<const char*>(x), "json_each"))
                return 0;
            w.done = true;
            const std::string sql =
                "UPDATE records SET Rating = 0 WHERE ID = " + std::to_string(w.id);
            EXPECT_EQ(sqlite3_exec(w.db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            return 0;
        },
        &writer);
    rt::View v(Songs);
    Arrange(v, true);
    ASSERT_EQ(v.Filter(filter, names), 0);
    ASSERT_EQ(v.Open(), 0);
    const auto got = Rows(v, SNG, true);
    sqlite3_trace_v2(rt::detail::FileInternals::Conn(Songs)->handle(), 0, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(writer.done);
    EXPECT_EQ(got, std::vector<int>(want.begin() + 1, want.end()));
}

TEST_F(FilteredWalkTest, ALongWalkPausesWithoutItsReadLockAndStopsWhenTheFileCloses) {
    // Enough songs that examining one row per statement runs well past a slice, however
    // little each row costs.
    ASSERT_EQ(Songs.Stream(), 0);
    for (int i = 0; i < 24000; ++i) {
        Songs.Clear();
        SNG.Artist = "B" + std::to_string(10000 + i);
        SNG.ID = 1000 + i;
        ASSERT_EQ(Songs.Add(), 0);
    }
    ASSERT_EQ(Songs.Flush(), 0);
    rt::detail::SetFilteredWalkLimits({1, true});
    rt::detail::SetWalkBudget(std::chrono::seconds(10)); // the walk alone, no pass
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed in a pause" : "open");
        int pauses = 0;
        bool lockHeld = false;
        const rt::SlicePause pause([&] {
            ++pauses;
            auto* conn = rt::detail::FileInternals::Conn(Songs);
            lockHeld = lockHeld || (conn && !sqlite3_get_autocommit(conn->handle()));
            if (close)
                Songs.Close();
        });
        rt::ReadScope scope;
        rt::View v(Songs);
        Arrange(v, true);
        ASSERT_EQ(v.Filter("SNG:Rating > 100", names), 0);
        ASSERT_EQ(v.Open(), 0);
        EXPECT_EQ(v.Next(), close ? rt::ErrNotOpen : rt::ErrNoRecord);
        EXPECT_GE(pauses, 1);
        EXPECT_FALSE(lockHeld);
    }
}

} // namespace
