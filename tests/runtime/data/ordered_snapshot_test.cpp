// The sorted snapshot behind walks in an order no key covers: both ways, placed by value,
// following writes, ordered by a joined file's field, and read at its ends before it is sorted.
#include "fixture.h"
#include "runtime/data/internal.h"
#include "runtime/data/ordered_snapshot.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/slices.h"
#include "runtime/data/view.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace {

class OrderedSnapshotTest : public fixture::TempDir {
protected:
    fixture::SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};

    void SetUp() override {
        TempDir::SetUp();
        ASSERT_EQ(Songs.Create(), 0);
        ASSERT_EQ(Songs.Open(), 0);
        // Media is unkeyed on its own (its key is optional and has a second part).
        const char* media[] = {"vinyl", "CD", "Tape", "cd", "MP3", "vinyl", "tape", "CD"};
        for (int i = 0; i < 8; ++i) {
            Songs.Clear();
            SNG.Artist = "A" + std::to_string(i);
            SNG.Media = media[i];
            SNG.ID = i + 1;
            SNG.Rating = static_cast<rt::Byte>((i * 5) % 7);
            ASSERT_EQ(Songs.Add(), 0);
        }
    }

    void WriteAheadOfAScopedWalk(bool forward);

    std::vector<int> Ids(rt::View& v, bool forward = true, int most = 100) {
        std::vector<int> out;
        while (most-- > 0 && (forward ? v.Next() : v.Previous()) == 0)
            out.push_back(static_cast<int>(SNG.ID));
        return out;
    }
};

TEST_F(OrderedSnapshotTest, WalksAnUnkeyedOrderBothWaysAndPlacesByValue) {
    // Inside a read scope the records come a batch per statement: the same walks.
    for (const bool scoped : {false, true}) {
        std::optional<rt::ReadScope> scope;
        if (scoped)
            scope.emplace();
        struct Case {
            const char* order;
            std::vector<int> ids;
        } cases[] = {
            // Text without letter case, duplicates in record order.
            {"+SNG:Media", {2, 4, 8, 5, 3, 7, 1, 6}},
            {"-SNG:Media", {1, 6, 3, 7, 5, 2, 4, 8}},
            // Ratings 0 5 3 1 6 4 2 0.
            {"+SNG:Rating", {1, 8, 4, 7, 3, 6, 2, 5}},
            {"-SNG:Rating,+SNG:Artist", {5, 2, 6, 3, 7, 4, 1, 8}},
        };
        for (const auto& c : cases) {
            rt::View v(Songs);
            ASSERT_EQ(v.Order(c.order), 0);
            ASSERT_EQ(v.Open(), 0);
            EXPECT_EQ(Ids(v), c.ids) << c.order;
            v.Reset();
            auto back = Ids(v, false);
            std::reverse(back.begin(), back.end());
            EXPECT_EQ(back, c.ids) << c.order;
            // Turning round in the middle goes back over the same rows.
            v.Reset();
            Ids(v, true, 3);
            EXPECT_EQ(Ids(v, false, 2), (std::vector<int>{c.ids[1], c.ids[0]})) << c.order;
        }

        // Placed by a value: the first row equal or greater, either case; the last equal or less
        // going back; a value past the end reads nothing.
        rt::View v(Songs);
        ASSERT_EQ(v.Order("+SNG:Media"), 0);
        ASSERT_EQ(v.Open(), 0);
        SNG.Media = "mp";
        ASSERT_EQ(v.SetAt(1), 0);
        EXPECT_EQ(Ids(v, true, 2), (std::vector<int>{5, 3}));
        SNG.Media = "TAPE";
        ASSERT_EQ(v.SetAt(1), 0);
        EXPECT_EQ(Ids(v, false, 1), (std::vector<int>{7}));
        SNG.Media = "zzz";
        ASSERT_EQ(v.SetAt(1), 0);
        EXPECT_EQ(v.Next(), rt::ErrNoRecord);
        // Exactly at a record among its duplicates, and at a kept position.
        ASSERT_EQ(Songs.GetPointer(6), 0);
        ASSERT_EQ(v.SetAtRecord(), 0);
        EXPECT_EQ(Ids(v, true, 1), (std::vector<int>{6}));
        const std::string position = v.Position();
        EXPECT_EQ(Ids(v, true, 1), std::vector<int>{});
        ASSERT_EQ(v.Reset(position), 0);
        EXPECT_EQ(Ids(v, false, 2), (std::vector<int>{6, 1}));
    }
}

// Records read ahead inside a read scope never outlive a write: the walk goes on in the
// new order from where it stood.
void OrderedSnapshotTest::WriteAheadOfAScopedWalk(bool forward) {
    rt::ReadScope scope;
    rt::View v(Songs);
    ASSERT_EQ(v.Order("+SNG:Media"), 0);
    ASSERT_EQ(v.Open(), 0);
    // 2 CD, 4 cd, 8 CD, 5 MP3, 3 Tape, 7 tape, 1 vinyl, 6 vinyl.
    EXPECT_EQ(Ids(v, forward, 3),
              (forward ? std::vector<int>{2, 4, 8} : std::vector<int>{6, 1, 7}));
    ASSERT_EQ(Songs.GetPointer(3), 0);
    SNG.Media = "AAA";
    ASSERT_EQ(Songs.Put(), 0);
    ASSERT_EQ(Songs.GetPointer(forward ? 5 : 4), 0);
    SNG.Media = forward ? "zz" : "AAB";
    ASSERT_EQ(Songs.Put(), 0);
    ASSERT_EQ(Songs.GetPointer(forward ? 7 : 8), 0);
    ASSERT_EQ(Songs.Delete(), 0);
    EXPECT_EQ(Ids(v, forward),
              (forward ? std::vector<int>{1, 6, 5} : std::vector<int>{5, 2, 4, 3}));
}

TEST_F(OrderedSnapshotTest, InsideAReadScopeAWriteEndsWhatWasReadAheadGoingForward) {
    WriteAheadOfAScopedWalk(true);
}

TEST_F(OrderedSnapshotTest, InsideAReadScopeAWriteEndsWhatWasReadAheadGoingBack) {
    WriteAheadOfAScopedWalk(false);
}

TEST_F(OrderedSnapshotTest, FollowsWritesOfThisAndOtherStationsWithoutSortingPerRead) {
    rt::detail::Cursor c;
    c.parts.push_back(
        {rt::detail::FileInternals::SortColumn(Songs, Songs.Decl().FieldIndex("Media"), true),
         false});
    rt::detail::OrderedSnapshot snap;
    auto walk = [&] {
        std::vector<int> out;
        rt::detail::Cursor w = c;
        while (snap.Step(Songs, w, true) == 0)
            out.push_back(static_cast<int>(SNG.ID));
        return out;
    };
    EXPECT_EQ(walk(), (std::vector<int>{2, 4, 8, 5, 3, 7, 1, 6}));
    walk();
    EXPECT_EQ(snap.Builds(), 1) << "a walk over an unchanged file sorts it once";

    // Another station (its own connection) adds a record; this one changes and deletes.
    fixture::SongRec other;
    rt::DataFile station{fixture::SongDecl(), &other};
    ASSERT_EQ(station.Open(), 0);
    station.Clear();
    other.Media = "Blu-ray";
    other.ID = 9;
    ASSERT_EQ(station.Add(), 0);
    ASSERT_EQ(station.Close(), 0);
    EXPECT_EQ(walk(), (std::vector<int>{9, 2, 4, 8, 5, 3, 7, 1, 6}));
    EXPECT_EQ(snap.Builds(), 2);

    ASSERT_EQ(Songs.GetPointer(1), 0);
    SNG.Media = "AAA";
    ASSERT_EQ(Songs.Put(), 0);
    ASSERT_EQ(Songs.GetPointer(5), 0);
    ASSERT_EQ(Songs.Delete(), 0);
    // A walk that stands on a row goes on from there after the change.
    rt::detail::Cursor w = c;
    ASSERT_EQ(snap.Step(Songs, w, true), 0);
    EXPECT_EQ(SNG.ID, 1);
    ASSERT_EQ(Songs.GetPointer(2), 0);
    SNG.Media = "zz";
    ASSERT_EQ(Songs.Put(), 0);
    std::vector<int> rest;
    while (snap.Step(Songs, w, true) == 0)
        rest.push_back(static_cast<int>(SNG.ID));
    EXPECT_EQ(rest, (std::vector<int>{9, 4, 8, 3, 7, 6, 2}));
}

struct CatRec {
    rt::Decimal<11> CategoryID;
    rt::FixedText<30> Category;
    bool operator==(const CatRec&) const = default;
};

// A song's category name orders the walk: looked up in the joined file, blank without a
// match, and sorted again when another station renames a category.
TEST_F(OrderedSnapshotTest, OrdersByAFieldOfAJoinedFile) {
    const std::string catsName = dir_ + "/cats";
    auto declare = [&] {
        return rt::Declare<CatRec>("Categories", "CAT")
            .NameFrom([catsName] { return catsName; })
            .Field("CategoryID", &CatRec::CategoryID)
            .Field("Category", &CatRec::Category)
            .Key("KeyCategoryID", {"CategoryID"}, rt::Unique | rt::Optional | rt::Primary)
            .Build();
    };
    CatRec CAT;
    rt::DataFile Cats{declare(), &CAT};
    ASSERT_EQ(Cats.Create(), 0);
    ASSERT_EQ(Cats.Open(), 0);
    for (auto [id, name] : {std::pair{1, "Pop"}, {2, "jazz"}}) {
        Cats.Clear();
        CAT.CategoryID = id;
        CAT.Category = name;
        ASSERT_EQ(Cats.Add(), 0);
    }
    // Songs 1..8 (artists A0..A7); 9 is a category nobody has.
    const int categories[] = {1, 2, 0, 2, 1, 9, 2, 1};
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(Songs.GetPointer(i + 1), 0);
        SNG.CategoryID = categories[i];
        ASSERT_EQ(Songs.Put(), 0);
    }

    rt::View v(Songs);
    v.Join(Cats, rt::Key{&Cats, 0}, {Songs.Decl().FieldIndex("CategoryID")});
    EXPECT_EQ(v.Order("+CAT:Nothing"), rt::ErrInvalidFile);
    ASSERT_EQ(v.Order("+CAT:Category,-SNG:Artist"), 0);
    ASSERT_EQ(v.Open(), 0);
    EXPECT_EQ(Ids(v), (std::vector<int>{6, 3, 7, 4, 2, 8, 5, 1}));
    v.Reset();
    auto back = Ids(v, false);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, (std::vector<int>{6, 3, 7, 4, 2, 8, 5, 1}));
    // Placed by the name in the joined file's buffer, in either case.
    CAT.Category = "JAZZ";
    ASSERT_EQ(v.SetAt(1), 0);
    EXPECT_EQ(Ids(v, true, 1), (std::vector<int>{7}));

    CatRec other;
    rt::DataFile station{declare(), &other};
    ASSERT_EQ(station.Open(), 0);
    station.Clear();
    other.CategoryID = 2;
    ASSERT_EQ(station.Get(rt::Key{&station, 0}), 0);
    other.Category = "Rock";
    ASSERT_EQ(station.Put(), 0);
    ASSERT_EQ(station.Close(), 0);
    v.Reset();
    EXPECT_EQ(Ids(v), (std::vector<int>{6, 3, 8, 5, 1, 7, 4, 2}));
    ASSERT_EQ(Cats.Close(), 0);
}

// With two rows picked out at each end, the ends are read without sorting the rest; a walk
// that leaves them, or a place in the middle, sorts everything and reads on in order.
TEST_F(OrderedSnapshotTest, TheEndsAreReadBeforeTheWholeOrderIsSorted) {
    const auto& d = Songs.Decl();
    const struct {
        std::vector<std::pair<const char*, bool>> fields; // descending?
        std::vector<int> ids;
    } cases[] = {
        {{{"Media", false}}, {2, 4, 8, 5, 3, 7, 1, 6}},
        {{{"Rating", true}, {"Artist", false}}, {5, 2, 6, 3, 7, 4, 1, 8}},
        // Along the artist key, backwards.
        {{{"Artist", true}}, {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    auto walk = [&](rt::detail::OrderedSnapshot& snap, rt::detail::Cursor w, bool forward,
                    int most) {
        std::vector<int> out;
        while (most-- > 0 && snap.Step(Songs, w, forward) == 0)
            out.push_back(static_cast<int>(SNG.ID));
        return out;
    };
    for (const auto& k : cases) {
        rt::detail::Cursor c;
        for (const auto& [name, desc] : k.fields)
            c.parts.push_back(
                {rt::detail::FileInternals::SortColumn(Songs, d.FieldIndex(name), true), desc});
        rt::detail::OrderedSnapshot snap({}, 2);
        EXPECT_EQ(walk(snap, c, true, 1), std::vector<int>{k.ids.front()});
        EXPECT_EQ(walk(snap, c, false, 1), std::vector<int>{k.ids.back()});
        EXPECT_FALSE(snap.FullySorted());
        EXPECT_EQ(walk(snap, c, true, 100), k.ids);
        EXPECT_TRUE(snap.FullySorted());
        std::vector<int> back = k.ids;
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(walk(snap, c, false, 100), back);

        // Placed at the third row: the middle is not among the ends.
        rt::detail::OrderedSnapshot placed({}, 2);
        walk(placed, c, true, 1);
        ASSERT_EQ(Songs.GetPointer(k.ids[2]), 0);
        rt::detail::Cursor at = c;
        at.state = rt::detail::Cursor::State::At;
        for (const auto& [name, desc] : k.fields)
            at.anchor.push_back(rt::detail::SortValue(Songs, d.FieldIndex(name), true));
        at.withRowid = true;
        at.rowid = Songs.Pointer();
        at.inclusive = true;
        EXPECT_EQ(walk(placed, at, true, 3), (std::vector<int>{k.ids[2], k.ids[3], k.ids[4]}));
        EXPECT_TRUE(placed.FullySorted());
    }
}

// The ends of orders that a key leaving blank records out holds (read along its index, the
// blank records apart), one it holds in part, and one it cannot give: each the plain sort's
// first and last rows, ties in record order and the blank records in their place, and the
// whole walk either way on from them.
TEST_F(OrderedSnapshotTest, TheEndsOfEachOrderMatchAPlainSortWithTiesAndBlanks) {
    // Added after the eight of SetUp (blank categories, artists A0..A7): ties of category and
    // artist, a category below the blank one, artists only in case apart, and records blank
    // in every field a key holds.
    struct Extra {
        const char* artist;
        const char* title;
        const char* media;
        int category;
    };
    const Extra extra[] = {
        {"b", "t1", "cd", 2}, {"", "", "", 0},       {"B", "t2", "CD", 2}, {"a", "t3", "", -1},
        {"", "t4", "mp3", 0}, {"b", "t5", "cd", 2},  {"", "", "", 0},      {"Z", "", "", 1},
        {"", "", "Tape", -1}, {"a0", "t6", "cd", 0}, {"", "", "", 0},      {"c", "t7", "CD", 1},
    };
    for (std::size_t i = 0; i < std::size(extra); ++i) {
        Songs.Clear();
        SNG.Artist = extra[i].artist;
        SNG.Title = extra[i].title;
        SNG.Media = extra[i].media;
        SNG.CategoryID = extra[i].category;
        SNG.ID = static_cast<rt::Long>(9 + i);
        ASSERT_EQ(Songs.Add(), 0);
    }
    const auto& d = Songs.Decl();
    // Every record's values and pointer, read back as stored.
    struct Rec {
        std::int64_t pointer;
        int id;
        std::vector<rt::detail::SqlValue> values;
    };
    const char* const orders[] = {
        "+SNG:CategoryID,+SNG:Artist",            // the category key, exactly
        "-SNG:CategoryID,-SNG:Artist",            // the same, backwards
        "+SNG:CategoryID,+SNG:Artist,-SNG:Title", // the key and a part after it
        "+SNG:Media,+SNG:Title",                  // the media key
        "+SNG:Media",                             // its first field only: no key gives it
        "+SNG:CategoryID,-SNG:Artist",            // the key's fields, not its way
    };
    for (const char* order : orders) {
        rt::detail::Cursor c;
        std::vector<std::pair<int, bool>> fields; // field, descending
        std::string_view rest = order;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            std::string_view item = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            const int field = d.FieldIndex(item.substr(1));
            fields.push_back({field, item[0] == '-'});
            c.parts.push_back(
                {rt::detail::FileInternals::SortColumn(Songs, field, true), item[0] == '-'});
        }
        std::vector<Rec> recs;
        for (int id = 1; id <= 8 + static_cast<int>(std::size(extra)); ++id) {
            Songs.Clear();
            SNG.ID = id;
            ASSERT_EQ(Songs.Get(rt::Key{&Songs, 1}), 0);
            Rec r{Songs.Pointer(), id, {}};
            for (const auto& [field, desc] : fields)
                r.values.push_back(rt::detail::SortValue(Songs, field, true));
            recs.push_back(std::move(r));
        }
        std::stable_sort(recs.begin(), recs.end(), [&](const Rec& a, const Rec& b) {
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (a.values[i] != b.values[i])
                    return fields[i].second ? b.values[i] < a.values[i] : a.values[i] < b.values[i];
            return a.pointer < b.pointer;
        });
        std::vector<int> want;
        for (const Rec& r : recs)
            want.push_back(r.id);
        for (const std::size_t ends :
             {std::size_t{1}, std::size_t{4}, std::size_t{5}, std::size_t{40}}) {
            auto walk = [&](rt::detail::OrderedSnapshot& snap, bool forward, std::size_t most) {
                std::vector<int> out;
                rt::detail::Cursor w = c;
                while (out.size() < most && snap.Step(Songs, w, forward) == 0)
                    out.push_back(static_cast<int>(SNG.ID));
                return out;
            };
            const std::size_t n = std::min(ends, want.size());
            rt::detail::OrderedSnapshot snap({}, ends);
            EXPECT_EQ(walk(snap, true, n), std::vector<int>(want.begin(), want.begin() + n))
                << order << ", " << ends << " at each end";
            std::vector<int> back = walk(snap, false, n);
            std::reverse(back.begin(), back.end());
            EXPECT_EQ(back, std::vector<int>(want.end() - n, want.end()))
                << order << ", " << ends << " at each end";
            EXPECT_EQ(walk(snap, true, 100), want) << order << ", " << ends << " at each end";
            // Read on from either end alone, past the rows picked out there.
            rt::detail::OrderedSnapshot fromEnd({}, ends);
            back = walk(fromEnd, false, 100);
            std::reverse(back.begin(), back.end());
            EXPECT_EQ(back, want) << order << ", " << ends << " at each end";
        }
    }
}

TEST_F(OrderedSnapshotTest, OnlyOrdersNoKeyWalksUseIt) {
    const auto& d = Songs.Decl();
    auto covers = [&](std::vector<const char*> names, std::vector<bool> desc) {
        std::vector<int> fields;
        for (const char* n : names)
            fields.push_back(d.FieldIndex(n));
        return rt::detail::KeyCoversOrder(Songs, fields, std::vector<bool>(fields.size(), true),
                                          desc);
    };
    EXPECT_TRUE(covers({"Artist", "Title"}, {false, false}));
    EXPECT_FALSE(covers({"Artist"}, {false}));               // a prefix still sorts
    EXPECT_FALSE(covers({"Artist", "Title"}, {true, true})); // backwards with pointer forwards
    EXPECT_FALSE(covers({"ID"}, {false}));                   // optional: not every record
    EXPECT_FALSE(covers({"Rating"}, {false}));
}

} // namespace

namespace {

// A file large enough that reading and sorting its snapshot takes many slices.
class LargeSnapshotTest : public fixture::TempDir {
protected:
    fixture::SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};
    // Walks `songs` songs through a view in an order no key covers with a pause installed:
    // the walk must give the same order as the sort, and return how many pauses it made.
    // `scoped`: inside read scopes of a few hundred steps each, as a report's ticks read,
    // and back again; `statements` gets how many statements the scoped walks ran.
    void WalkInSortedOrder(int songs, int& pauses, bool scoped = false, int* statements = nullptr);
    int pausesInTransaction_ = 0; // pauses made while the file's connection held a transaction
};

void LargeSnapshotTest::WalkInSortedOrder(int kSongs, int& pauses, bool scoped, int* statements) {
    ASSERT_EQ(Songs.Create(), 0);
    ASSERT_EQ(Songs.Open(), 0);
    const char* media[] = {"cd", "CD", "Tape", "vinyl", "mp3", "TAPE", "Vinyl"};
    struct Row {
        std::string media;
        int rating, id;
    };
    std::vector<Row> rows;
    ASSERT_EQ(Songs.Stream(), 0);
    for (int id = 1; id <= kSongs; ++id) {
        Songs.Clear();
        const int m = static_cast<int>(id * 7919LL % 7),
                  rating = static_cast<int>(id * 104729LL % 11);
        SNG.Artist = "A" + std::to_string(id % 97);
        SNG.Title = "T" + std::to_string(id);
        SNG.Media = media[m];
        SNG.Rating = static_cast<rt::Byte>(rating);
        SNG.ID = id;
        ASSERT_EQ(Songs.Add(), 0);
        std::string folded = media[m];
        for (char& ch : folded)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        rows.push_back({folded, rating, id});
    }
    ASSERT_EQ(Songs.Flush(), 0);
    // Media without letter case ascending, rating descending, then the order of adding.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.media != b.media ? a.media < b.media : a.rating > b.rating;
    });

    pauses = 0;
    const rt::SlicePause pause([&] {
        ++pauses;
        if (!sqlite3_get_autocommit(rt::detail::FileInternals::Conn(Songs)->handle()))
            ++pausesInTransaction_;
    });
    rt::View v(Songs);
    ASSERT_EQ(v.Order("+SNG:Media,-SNG:Rating"), 0);
    ASSERT_EQ(v.Open(), 0);
    if (!scoped) {
        std::size_t at = 0;
        bool same = true;
        while (v.Next() == 0 && at < rows.size())
            same = same && static_cast<int>(SNG.ID) == rows[at++].id;
        EXPECT_EQ(at, rows.size());
        EXPECT_TRUE(same);
        return;
    }
    int count = 0;
    sqlite3* db = rt::detail::FileInternals::Conn(Songs)->handle();
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* n, void*, void*) {
            ++*static_cast<int*>(n);
            return 0;
        },
        &count);
    for (const bool forward : {true, false}) {
        std::vector<int> ids;
        for (bool more = true; more;) {
            const rt::ReadScope reads;
            for (int i = 0; i < 300 && (more = (forward ? v.Next() : v.Previous()) == 0); ++i)
                ids.push_back(static_cast<int>(SNG.ID));
        }
        if (!forward)
            std::reverse(ids.begin(), ids.end());
        std::vector<int> want;
        for (const Row& r : rows)
            want.push_back(r.id);
        EXPECT_TRUE(ids == want) << (forward ? "forward" : "back") << ": " << ids.size();
        v.Reset();
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    if (statements)
        *statements = count;
}

TEST_F(LargeSnapshotTest, WithAPauseInstalledTheWalkKeepsTheSortedOrder) {
    int pauses = 0;
    WalkInSortedOrder(20000, pauses);
}

TEST_F(LargeSnapshotTest, ALargeSnapshotIsBuiltInSlices) {
    int pauses = 0;
    WalkInSortedOrder(60000, pauses);
    EXPECT_GT(pauses, 0);
}

// As a report's ticks read: a statement brings many records, not one each, and a pause
// while the snapshot is sorted lets other programs commit.
TEST_F(LargeSnapshotTest, InsideReadScopesAWalkReadsManyRecordsPerStatement) {
    int pauses = 0, statements = 0;
    WalkInSortedOrder(60000, pauses, true, &statements);
    EXPECT_LT(statements, 2 * 60000 / 20) << "both ways, 60000 records each";
    EXPECT_GT(pauses, 0);
    EXPECT_EQ(pausesInTransaction_, 0);
}

} // namespace
