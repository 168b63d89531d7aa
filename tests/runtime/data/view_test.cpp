// Views: orders, joins, filters, positions, closed files, and the line-file driver.
#include "fixture.h"
#include "runtime/data/asciifile.h"
#include "runtime/data/db.h"
#include "runtime/data/internal.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/view.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

namespace {

struct EntryRec {
    rt::Long ListID = 0;
    rt::Decimal<11> SongID;
    rt::FixedText<10> Note;
    bool operator==(const EntryRec&) const = default;
};

class ViewTest : public fixture::TempDir {
protected:
    fixture::SongRec SNG;
    EntryRec ENT;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};
    std::string entriesName;
    rt::DataFile Entries{rt::Declare<EntryRec>("Entries", "ENT")
                             .NameFrom([this] { return entriesName; })
                             .Field("ListID", &EntryRec::ListID)
                             .Field("SongID", &EntryRec::SongID)
                             .Field("Note", &EntryRec::Note)
                             .Key("BySong", {"SongID", "ListID"}, rt::Duplicates)
                             .Build(),
                         &ENT};

    void SetUp() override {
        TempDir::SetUp();
        entriesName = dir_ + "/entries";
        ASSERT_EQ(Songs.Create(), 0);
        ASSERT_EQ(Songs.Open(), 0);
        ASSERT_EQ(Entries.Create(), 0);
        ASSERT_EQ(Entries.Open(), 0);
        const char* artists[] = {"Cé", "abba", "Björk", "ABBA"};
        for (int i = 0; i < 4; ++i) {
            Songs.Clear();
            SNG.Artist = artists[i];
            SNG.Title = "T" + std::to_string(i);
            SNG.ID = i + 1;
            SNG.Rating = static_cast<rt::Byte>(i);
            ASSERT_EQ(Songs.Add(), 0);
        }
        for (auto [list, song] : {std::pair{1, 2}, {2, 2}, {1, 3}}) {
            ENT.ListID = list;
            ENT.SongID = song;
            ASSERT_EQ(Entries.Add(), 0);
        }
    }
    std::vector<std::string> Rows(rt::View& v, bool forward = true) {
        std::vector<std::string> out;
        while ((forward ? v.Next() : v.Previous()) == 0)
            out.push_back(SNG.Artist.str() + ":" + std::to_string(ENT.ListID));
        return out;
    }
};

TEST_F(ViewTest, OrdersJoinsAndFilters) {
    rt::Bindings names;
    rt::BindFields(names, Songs);
    rt::BindFields(names, Entries);
    EXPECT_TRUE(names.IsBound("ENT:Note"));

    struct Case {
        const char* order;
        const char* filter;
        bool many;
        std::vector<std::string> rows;
    } cases[] = {
        // One-to-one: the first entry of a song, blank when it has none.
        {"+SNG:Artist", "", false, {"abba:1", "ABBA:0", "Björk:1", "Cé:0"}},
        // One-to-many: every entry, a song without entries once with a blank entry.
        {"-SNG:Rating", "", true, {"ABBA:0", "Björk:1", "abba:1", "abba:2", "Cé:0"}},
        {"+SNG:Artist", "ENT:ListID = 1", true, {"abba:1", "Björk:1"}},
        {"SNG:Title", "SNG:Rating > 1 AND SNG:Rating < 3", false, {"Björk:1"}},
    };
    for (const auto& c : cases) {
        rt::View v(Songs);
        ASSERT_EQ(v.Order(c.order), 0);
        v.Join(Entries, rt::Key{&Entries, 0}, {Songs.Decl().FieldIndex("ID")}, c.many);
        if (*c.filter) {
            ASSERT_EQ(v.Filter(c.filter, names), 0) << c.filter;
        }
        ASSERT_EQ(v.Open(), 0);
        EXPECT_EQ(Rows(v), c.rows) << c.order << " " << c.filter;
        v.Reset();
        // Backwards is the exact mirror, a one-to-many group's entries included.
        auto back = Rows(v, false);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, c.rows) << c.order;
    }
    // Turning round inside a group and at its edges keeps to the same sequence.
    rt::View v(Songs);
    ASSERT_EQ(v.Order("-SNG:Rating"), 0);
    v.Join(Entries, rt::Key{&Entries, 0}, {Songs.Decl().FieldIndex("ID")}, true);
    ASSERT_EQ(v.Open(), 0);
    std::string path;
    for (bool forward : {true, true, true, true, false, false, false, true, true, true, false}) {
        ASSERT_EQ(forward ? v.Next() : v.Previous(), 0);
        path += SNG.Artist.str() + ":" + std::to_string(ENT.ListID) + " ";
    }
    EXPECT_EQ(path, "ABBA:0 Björk:1 abba:1 abba:2 abba:1 Björk:1 ABBA:0 Björk:1 abba:1 abba:2 "
                    "abba:1 ");
    rt::View bad(Songs);
    EXPECT_EQ(bad.Order("+SNG:Nope"), rt::ErrInvalidFile);
    EXPECT_EQ(bad.Filter("SNG:Artist = ", names), rt::ErrInvalidFile);
    EXPECT_EQ(bad.Open(), rt::ErrInvalidFile);
}

TEST_F(ViewTest, OneToOneJoinsFollowWritesTransactionsAndFoldedKeys) {
    // Entries joined to songs through the folded artist key: "abba" and "ABBA" both match
    // "Abba", the first in key order (title T1) wins; "nobody" matches none.
    const char* notes[] = {"Abba  ", "nobody", "björk"};
    for (int i = 0; i < 3; ++i) {
        ENT.ListID = 10 + i;
        ENT.SongID = 0;
        ENT.Note = notes[i];
        ASSERT_EQ(Entries.Add(), 0);
    }
    auto rows = [&](rt::View& v) {
        std::vector<std::string> out;
        while (v.Next() == 0)
            if (ENT.ListID >= 10)
                out.push_back(std::to_string(ENT.ListID) + ":" + SNG.Title.str());
        return out;
    };
    rt::Bindings names;
    rt::BindFields(names, Songs);
    rt::BindFields(names, Entries);
    rt::View v(Entries);
    v.Order(rt::Key{&Entries, 0});
    v.Join(Songs, Songs.KeyNamed("ByArtist"), {Entries.Decl().FieldIndex("Note")});
    ASSERT_EQ(v.Open(), 0);
    const std::vector<std::string> plain = {"10:T1", "11:", "12:T2"};
    EXPECT_EQ(rows(v), plain);
    ASSERT_EQ(v.Filter("UPPER(SNG:Artist) = 'ABBA' OR SNG:Title = ''", names), 0);
    ASSERT_EQ(v.Open(), 0);
    EXPECT_TRUE(v.FilterRunsInSql());
    EXPECT_EQ(rows(v), (std::vector<std::string>{"10:T1", "11:"}));

    // Inside a read scope a write to the joined file between two steps is seen at once.
    ASSERT_EQ(v.Filter("1", names), 0);
    ASSERT_EQ(v.Open(), 0);
    {
        rt::ReadScope scope(10);
        std::vector<std::string> out;
        ASSERT_EQ(v.Next(), 0); // the song entries, then ours
        while (ENT.ListID < 10)
            ASSERT_EQ(v.Next(), 0);
        out.push_back(SNG.Title.str());
        SNG.ID = 3;
        ASSERT_EQ(Songs.Get(Songs.KeyNamed("KeyID")), 0);
        SNG.Title = "T2b";
        ASSERT_EQ(Songs.Put(), 0);
        ASSERT_EQ(v.Next(), 0);
        out.push_back(SNG.Title.str());
        ASSERT_EQ(v.Next(), 0);
        out.push_back(SNG.Title.str());
        EXPECT_EQ(out, (std::vector<std::string>{"T1", "", "T2b"}));
    }
    // A transaction over the joined file: the view reads its uncommitted writes through
    // the transaction's connection, and the committed file again after it.
    ASSERT_EQ(rt::BeginTransaction(std::chrono::seconds(1), {&Songs}), 0);
    SNG.ID = 3;
    ASSERT_EQ(Songs.Get(Songs.KeyNamed("KeyID")), 0);
    SNG.Title = "T2c";
    ASSERT_EQ(Songs.Put(), 0);
    v.Reset();
    EXPECT_EQ(rows(v), (std::vector<std::string>{"10:T1", "11:", "12:T2c"}));
    rt::RollbackTransaction();
    v.Reset();
    EXPECT_EQ(rows(v), (std::vector<std::string>{"10:T1", "11:", "12:T2b"}));
}

TEST_F(ViewTest, PositionsRestartAViewExactlyAndWritesDoNotBreakIt) {
    rt::View v(Songs);
    v.Order(rt::Key{&Songs, 0});
    v.Join(Entries, rt::Key{&Entries, 0}, {Songs.Decl().FieldIndex("ID")}, true);
    ASSERT_EQ(v.Open(), 0);
    ASSERT_EQ(v.Next(), 0);
    ASSERT_EQ(v.Next(), 0); // abba with its second entry
    ASSERT_EQ(SNG.Artist.str() + std::to_string(ENT.ListID), "abba2");
    auto pos = v.Position();
    ASSERT_EQ(v.Next(), 0);
    ASSERT_EQ(v.Next(), 0);
    SNG.ID = 99;
    ASSERT_EQ(v.Reset(pos), 0);
    ASSERT_EQ(v.Next(), 0);
    EXPECT_EQ(SNG.ID, 2);
    EXPECT_EQ(ENT.ListID, 2);
    // Rewrite the key of the record the view stands on: the walk goes on after it.
    SNG.Artist = "zzz";
    ASSERT_EQ(Songs.Put(), 0);
    EXPECT_EQ(Rows(v), (std::vector<std::string>{"ABBA:0", "Björk:1", "Cé:0", "zzz:1", "zzz:2"}));
    EXPECT_EQ(v.Reset("nonsense"), rt::ErrNoRecord);
}

TEST_F(ViewTest, SetAtPlacesTheWalkByTheOrderValuesInTheBuffer) {
    // A second song of rating 1 makes duplicates in the rating order.
    Songs.Clear();
    SNG.Artist = "Dup";
    SNG.Title = "T5";
    SNG.ID = 5;
    SNG.Rating = 1;
    ASSERT_EQ(Songs.Add(), 0);
    constexpr int kExact = -1;
    struct Case {
        const char* order; // "" for the artist key
        const char* artist;
        const char* title;
        int rating;
        int id; // the record read into the buffer first (0: none)
        int components;
        bool forward;
        std::vector<std::string> rows;
    } cases[] = {
        // Part of the key: every artist from it on, letter case aside.
        {"", "ABBA", "", 0, 0, 1, true, {"abba:1", "abba:2", "ABBA:0", "Björk:1", "Cé:0", "Dup:0"}},
        {"", "B", "zzz", 0, 0, 1, true, {"Björk:1", "Cé:0", "Dup:0"}},
        {"", "zz", "", 0, 0, 1, true, {}},
        // The whole key lands between the two ABBA records.
        {"", "abba", "T2", 0, 0, 0, true, {"ABBA:0", "Björk:1", "Cé:0", "Dup:0"}},
        // Backwards the other components count as highest; a group's entries last first.
        {"", "ABBA", "", 0, 0, 1, false, {"ABBA:0", "abba:2", "abba:1"}},
        // Orders over fields, one descending, one mixed.
        {"-SNG:Rating", "", "", 2, 0, 1, true, {"Björk:1", "abba:1", "abba:2", "Dup:0", "Cé:0"}},
        {"-SNG:Rating,+SNG:Artist",
         "Ba",
         "",
         1,
         0,
         0,
         false,
         {"abba:2", "abba:1", "Björk:1", "ABBA:0"}},
        // The values of Dup's record: by value both rating-1 songs, exactly only Dup on.
        {"+SNG:Rating", "", "", 0, 5, 1, true, {"abba:1", "abba:2", "Dup:0", "Björk:1", "ABBA:0"}},
        {"+SNG:Rating", "", "", 0, 5, kExact, true, {"Dup:0", "Björk:1", "ABBA:0"}},
        {"+SNG:Rating", "", "", 0, 5, kExact, false, {"Dup:0", "abba:2", "abba:1", "Cé:0"}},
        {"", "", "", 0, 4, kExact, true, {"ABBA:0", "Björk:1", "Cé:0", "Dup:0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.artist + "/" + c.title + " id " +
                     std::to_string(c.id) + " " + std::to_string(c.components));
        rt::View v(Songs);
        if (*c.order) {
            ASSERT_EQ(v.Order(c.order), 0);
        } else {
            v.Order(rt::Key{&Songs, 0});
        }
        v.Join(Entries, rt::Key{&Entries, 0}, {Songs.Decl().FieldIndex("ID")}, true);
        ASSERT_EQ(v.Open(), 0);
        ASSERT_EQ(v.Next(), 0); // a walk under way is replaced
        Songs.Clear();
        if (c.id) {
            SNG.ID = c.id;
            ASSERT_EQ(Songs.Get(rt::Key{&Songs, 1}), 0);
        } else {
            SNG.Artist = c.artist;
            SNG.Title = c.title;
            SNG.Rating = static_cast<rt::Byte>(c.rating);
        }
        ASSERT_EQ(c.components == kExact ? v.SetAtRecord() : v.SetAt(c.components), 0);
        EXPECT_EQ(Rows(v, c.forward), c.rows);
        EXPECT_EQ(rt::ErrorCode(), rt::ErrNoRecord);
    }
}

// Counts the rows the SELECT statements of a file's connection give while it lives.
class SelectedRows {
public:
    explicit SelectedRows(rt::DataFile& f) : db_(rt::detail::FileInternals::Conn(f)->handle()) {
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_ROW,
            [](unsigned, void* self, void*, void*) {
                ++static_cast<SelectedRows*>(self)->n;
                return 0;
            },
            this);
    }
    ~SelectedRows() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    SelectedRows(const SelectedRows&) = delete;
    SelectedRows& operator=(const SelectedRows&) = delete;
    int n = 0;

private:
    sqlite3* db_;
};

TEST_F(ViewTest, AKeyOrderReadBackwardsIsTheKeyOrderReversedAndReadsOnlyTheRowsItShows) {
    // Entries by song and list, both descending: the song key read backwards. Records that
    // share both values (ties of the whole key) come by pointer backwards too.
    const std::pair<int, int> more[] = {{2, 1}, {3, 1}, {2, 1}, {1, 5}, {3, 0}, {2, 2}};
    for (auto [song, list] : more) {
        ENT.SongID = song;
        ENT.ListID = list;
        ASSERT_EQ(Entries.Add(), 0);
    }
    struct Row {
        long long song, list;
        std::int64_t pointer;
    };
    std::vector<Row> rows;
    Entries.Set();
    while (Entries.Next() == 0) {
        ENT.Note = "p" + std::to_string(Entries.Pointer());
        ASSERT_EQ(Entries.Put(), 0);
        rows.push_back({ENT.SongID.Scaled(), ENT.ListID, Entries.Pointer()});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.song != b.song)
            return a.song > b.song;
        if (a.list != b.list)
            return a.list > b.list;
        return a.pointer > b.pointer;
    });
    std::vector<std::string> order;
    for (const Row& r : rows)
        order.push_back("p" + std::to_string(r.pointer));

    rt::View ascending(Entries);
    ASSERT_EQ(ascending.Order("+ENT:SongID,+ENT:ListID"), 0);
    ASSERT_EQ(ascending.Open(), 0);
    std::vector<std::string> up;
    while (ascending.Next() == 0)
        up.push_back(ENT.Note.str());
    EXPECT_EQ(up, std::vector<std::string>(order.rbegin(), order.rend()));

    rt::View v(Entries);
    ASSERT_EQ(v.Order("-ENT:SongID,-ENT:ListID"), 0);
    ASSERT_EQ(v.Open(), 0);
    auto walk = [&](bool forward) {
        std::vector<std::string> out;
        while ((forward ? v.Next() : v.Previous()) == 0)
            out.push_back(ENT.Note.str());
        return out;
    };
    EXPECT_EQ(walk(true), order);
    v.Reset();
    auto back = walk(false);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, order);
    // Statements cut short by their time (one row each here), in a read scope and out of one,
    // turning midway: each goes on from the last row kept, nothing skipped or met twice.
    const auto batchTime = rt::detail::SetBatchTime(std::chrono::microseconds(0));
    for (int batch : {0, 4}) {
        SCOPED_TRACE(batch);
        std::optional<rt::ReadScope> scope;
        if (batch)
            scope.emplace(batch);
        v.Reset();
        EXPECT_EQ(walk(true), order);
        v.Reset();
        back = walk(false);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, order);
        v.Reset();
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(v.Next(), 0);
        EXPECT_EQ(ENT.Note.str(), order[3]);
        ASSERT_EQ(v.Previous(), 0);
        EXPECT_EQ(ENT.Note.str(), order[2]);
        ASSERT_EQ(v.Next(), 0);
        EXPECT_EQ(ENT.Note.str(), order[3]);
    }
    rt::detail::SetBatchTime(batchTime);
    // Placed exactly on each record, ties included: the rest of the order from it either way.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("at " + order[i]);
        ASSERT_EQ(Entries.GetPointer(rows[i].pointer), 0);
        ASSERT_EQ(v.SetAtRecord(), 0);
        EXPECT_EQ(walk(true),
                  std::vector<std::string>(order.begin() + static_cast<long>(i), order.end()));
        ASSERT_EQ(Entries.GetPointer(rows[i].pointer), 0);
        ASSERT_EQ(v.SetAtRecord(), 0);
        std::vector<std::string> before(order.begin(), order.begin() + static_cast<long>(i) + 1);
        std::reverse(before.begin(), before.end());
        EXPECT_EQ(walk(false), before);
    }
    // Placed by the song alone: from its first record on, or back from its last one.
    Entries.Clear();
    ENT.SongID = 2;
    ASSERT_EQ(v.SetAt(1), 0);
    auto from = walk(true);
    ASSERT_FALSE(from.empty());
    EXPECT_EQ(from,
              std::vector<std::string>(order.end() - static_cast<long>(from.size()), order.end()));
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.song <= 2; }),
              static_cast<long>(from.size()));
    Entries.Clear();
    ENT.SongID = 2;
    ASSERT_EQ(v.SetAt(1), 0);
    auto upTo = walk(false);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.song >= 2; }),
              static_cast<long>(upTo.size()));
    ASSERT_FALSE(upTo.empty());
    EXPECT_EQ(upTo.back(), order.front());

    // Over many records a locate and a page read a page's worth, not every record.
    ASSERT_EQ(Entries.Stream(), 0);
    for (int song = 10; song < 2010; ++song) {
        ENT.SongID = song;
        ENT.ListID = song % 7;
        ENT.Note = "";
        ASSERT_EQ(Entries.Add(), 0);
    }
    ASSERT_EQ(Entries.Flush(), 0);
    rt::View big(Entries);
    ASSERT_EQ(big.Order("-ENT:SongID,-ENT:ListID"), 0);
    ASSERT_EQ(big.Open(), 0);
    SelectedRows selected(Entries);
    Entries.Clear();
    ENT.SongID = 1000;
    ASSERT_EQ(big.SetAt(1), 0);
    for (long long song = 1000; song > 990; --song) {
        ASSERT_EQ(big.Next(), 0);
        EXPECT_EQ(ENT.SongID.Scaled(), song);
    }
    EXPECT_LT(selected.n, 100);
}

TEST_F(ViewTest, EveryCallOnAClosedFileFailsWith37) {
    rt::View v(Songs);
    v.Order(rt::Key{&Songs, 0});
    v.Join(Entries, rt::Key{&Entries, 0}, {Songs.Decl().FieldIndex("ID")}, true);
    const rt::Key byArtist{&Songs, 0}, keyID{&Songs, 1};
    std::string viewPos, filePos;
    struct Call {
        const char* name;
        std::function<int()> run;
    };
    const std::vector<Call> viewCalls = {
        {"View::Next", [&] { return v.Next(); }},
        {"View::Previous", [&] { return v.Previous(); }},
        {"View::Reset(position)", [&] { return v.Reset(viewPos); }},
        {"View::SetAt", [&] { return v.SetAt(1); }},
        {"View::SetAtRecord", [&] { return v.SetAtRecord(); }},
        {"View::Open", [&] { return v.Open(); }},
    };
    auto error = [](auto call) {
        return [call] {
            call();
            return rt::ErrorCode();
        };
    };
    const std::vector<Call> fileCalls = {
        {"Next", [&] { return Songs.Next(); }},
        {"Previous", [&] { return Songs.Previous(); }},
        {"Get", [&] { return Songs.Get(keyID); }},
        {"GetPointer", [&] { return Songs.GetPointer(1); }},
        {"Reget", [&] { return Songs.Reget(filePos); }},
        {"Reset", [&] { return Songs.Reset(byArtist, filePos); }},
        {"Add", [&] { return Songs.Add(); }},
        {"Put", [&] { return Songs.Put(); }},
        {"Delete", [&] { return Songs.Delete(); }},
        {"Empty", [&] { return Songs.Empty(); }},
        {"Stream", [&] { return Songs.Stream(); }},
        {"Flush", [&] { return Songs.Flush(); }},
        {"SettleKeys", [&] { return Songs.SettleKeys(); }},
        {"Pack", [&] { return Songs.Pack(); }},
        {"Close", [&] { return Songs.Close(); }},
        {"Records", error([&] { Songs.Records(); })},
        {"Set", error([&] { Songs.Set(); })},
        {"Set(key)", error([&] { Songs.Set(byArtist); })},
        {"SetAt", error([&] { Songs.SetAt(byArtist, 1); })},
        {"SetAtPointer", error([&] { Songs.SetAtPointer(1); })},
    };
    // A joined file closed under an open view, then the primary file.
    for (rt::DataFile* closed : {&Entries, &Songs}) {
        SCOPED_TRACE(closed->Label());
        if (!Entries.IsOpen()) {
            ASSERT_EQ(Entries.Open(), 0);
        }
        ASSERT_EQ(v.Open(), 0);
        ASSERT_EQ(v.Next(), 0);
        viewPos = v.Position();
        filePos = Songs.Position(byArtist);
        ASSERT_EQ(closed->Close(), 0);
        for (const auto& calls : {viewCalls, closed == &Songs ? fileCalls : std::vector<Call>{}})
            for (const auto& call : calls) {
                rt::ClearError();
                EXPECT_EQ(call.run(), rt::ErrNotOpen) << call.name;
                EXPECT_EQ(rt::ErrorCode(), rt::ErrNotOpen) << call.name;
                EXPECT_EQ(rt::ErrorFileLabel(), closed->Label()) << call.name;
            }
    }
    // Open again, the view walks again.
    ASSERT_EQ(Songs.Open(), 0);
    ASSERT_EQ(v.Open(), 0);
    EXPECT_EQ(Rows(v).size(), 5u);
}

TEST_F(ViewTest, WithinKeepsAStoredOrderWalkToARangeOfPointersAndCountsIt) {
    // Pointers 1-4 as added; 2 is deleted, so ranges hold gaps.
    ASSERT_EQ(Songs.GetPointer(2), 0);
    ASSERT_EQ(Songs.Delete(), 0);
    EXPECT_EQ(Songs.LastPointer(), 4);
    rt::Bindings names;
    rt::BindFields(names, Songs);
    const struct {
        std::int64_t after, last;
        const char* filter; // "" for none
        std::vector<std::string> artists;
        std::int64_t records; // RecordsWithin(after, last)
    } cases[] = {
        {0, 0, "", {"Cé", "Björk", "ABBA"}, 0}, // no range: every record
        {0, 4, "", {"Cé", "Björk", "ABBA"}, 3},
        {1, 3, "", {"Björk"}, 1},
        {1, 2, "", {}, 0},
        {3, 9, "", {"ABBA"}, 1},
        {0, 3, "SNG:Rating >= 2", {"Björk"}, 2},
        {3, 4, "SNG:Rating < 3", {}, 1},
    };
    for (bool batch : {false, true}) {
        // Inside a write batch a filtered walk reads through other statements.
        if (batch) {
            ASSERT_EQ(Songs.Stream(), 0);
        }
        for (const auto& c : cases) {
            rt::View v(Songs);
            if (*c.filter) {
                ASSERT_EQ(v.Filter(c.filter, names), 0);
            }
            v.Within(c.after, c.last);
            ASSERT_EQ(v.Open(), 0);
            std::vector<std::string> got;
            while (v.Next() == 0)
                got.push_back(SNG.Artist.str());
            EXPECT_EQ(got, c.artists) << c.after << ".." << c.last << " " << c.filter;
            // A walk set again starts at the range's first record.
            v.Reset();
            EXPECT_EQ(v.Next() == 0 ? SNG.Artist.str() : "(none)",
                      c.artists.empty() ? "(none)" : c.artists.front());
            EXPECT_EQ(Songs.RecordsWithin(c.after, c.last), c.records);
        }
        if (batch) {
            ASSERT_EQ(Songs.Flush(), 0);
        }
    }
    Songs.Close();
    EXPECT_EQ(Songs.LastPointer(), 0);
    EXPECT_EQ(rt::ErrorCode(), rt::ErrNotOpen);
}

TEST_F(ViewTest, FiltersGiveTheSameRowsInSqlAsRowByRow) {
    // More songs: an injection-looking artist, memos with trailing blanks, media.
    const struct {
        const char* artist;
        const char* notes;
        const char* media;
    } more[] = {{"x' OR 1=1 --", "memo  ", "CD"}, {"STRASSE", "", ""}, {"straße", "memo", "LP"}};
    for (int i = 0; i < 3; ++i) {
        Songs.Clear();
        SNG.Artist = more[i].artist;
        SNG.Title = "M" + std::to_string(i);
        SNG.Notes = more[i].notes;
        SNG.Media = more[i].media;
        SNG.ID = 10 + i;
        SNG.Rating = static_cast<rt::Byte>(5 + i);
        ASSERT_EQ(Songs.Add(), 0);
    }
    rt::Bindings names;
    rt::BindFields(names, Songs);
    rt::BindFields(names, Entries);
    rt::Long minRating = 2;
    std::string wanted = "abba";
    names.Bind("GLO:MinRating", minRating);
    names.Bind("GLO:Wanted", wanted);

    // The rows the filter keeps, tested row by row over an unfiltered walk.
    auto expected = [&](const char* filter) {
        auto parsed = rt::Parse(filter, names);
        EXPECT_TRUE(parsed.ok()) << filter;
        rt::View all(Songs);
        all.Order(rt::Key{&Songs, 0});
        all.Join(Entries, rt::Key{&Entries, 0}, {Songs.Decl().FieldIndex("ID")});
        EXPECT_EQ(all.Open(), 0);
        std::vector<std::string> out;
        while (all.Next() == 0)
            if (parsed.expr.Test(names))
                out.push_back(SNG.Artist.str() + ":" + std::to_string(ENT.ListID));
        return out;
    };
    struct Case {
        const char* filter;
        bool inSql;
    } cases[] = {
        {"SNG:Artist = 'abba'", true},
        {"UPPER(SNG:Artist) = 'ABBA' OR UPPER(SNG:Artist) = UPPER('straße')", true},
        {"LOWER(SNG:Artist) = 'björk'", true},
        {"SNG:Rating >= GLO:MinRating AND SNG:Title <> 'T3'", true},
        {"CONTAINS(SNG:Artist, 'b') OR BEGINSWITH(SNG:Title, 'M1')", true},
        {"SNG:Notes = 'memo' AND NOT SNG:Media = ''", true},
        {"SNG:Media", true},
        {"SNG:Artist = GLO:Wanted", true},
        {"SNG:Artist = 'x'' OR 1=1 --'", true}, // one row: the literal stays a literal
        {"SNG:Artist = 'abba'' OR ''a''=''a'", true},
        {"SNG:Artist > 5", false}, // text against a number: decided per row
        // A one-to-one joined file is read by the same statement, so its fields filter too.
        {"ENT:ListID = 1", true},
        {"SNG:Rating = 1 OR ENT:ListID = 2", true},
        {"ENT:ListID = 0 AND ENT:Note = ''", true}, // unmatched rows read blank, not NULL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        rt::View v(Songs);
        v.Order(rt::Key{&Songs, 0});
        v.Join(Entries, rt::Key{&Entries, 0}, {Songs.Decl().FieldIndex("ID")});
        ASSERT_EQ(v.Filter(c.filter, names), 0);
        ASSERT_EQ(v.Open(), 0);
        EXPECT_EQ(v.FilterRunsInSql(), c.inSql);
        auto want = expected(c.filter);
        EXPECT_EQ(Rows(v), want);
        v.Reset();
        auto back = Rows(v, false);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, want);
        // With no time for the walk through the key, every statement takes the pass in
        // stored order instead, inside a read scope and out of one: the same rows.
        rt::detail::SetWalkBudget(std::chrono::microseconds(0));
        for (int batch : {0, 2}) {
            std::optional<rt::ReadScope> scope;
            if (batch)
                scope.emplace(batch);
            v.Reset();
            EXPECT_EQ(Rows(v), want) << batch;
            v.Reset();
            back = Rows(v, false);
            std::reverse(back.begin(), back.end());
            EXPECT_EQ(back, want) << batch;
        }
        rt::detail::SetWalkBudget(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(expected("SNG:Artist = 'x'' OR 1=1 --'"), std::vector<std::string>{"x' OR 1=1 --:0"});
    EXPECT_TRUE(expected("SNG:Artist = 'abba'' OR ''a''=''a'").empty());

    // Globals count with their value at each Reset.
    rt::View v(Songs);
    v.Order(rt::Key{&Songs, 0});
    ASSERT_EQ(v.Filter("SNG:Rating >= GLO:MinRating AND SNG:Rating < 5", names), 0);
    ASSERT_EQ(v.Open(), 0);
    EXPECT_EQ(Rows(v), (std::vector<std::string>{"ABBA:0", "Björk:0"}));
    minRating = 3;
    v.Reset();
    EXPECT_EQ(Rows(v), std::vector<std::string>{"ABBA:0"});
}

TEST_F(ViewTest, LineFilesReadEitherLineEndAndWriteTrimmed) {
    struct LogRec {
        rt::FixedText<4> A;
        rt::FixedText<6> B;
        bool operator==(const LogRec&) const = default;
    } LOG;
    std::string path = dir_ + "/event.log";
    rt::AsciiFile log(rt::Declare<LogRec>("Log", "LOG")
                          .Name(path)
                          .Driver("ASCII")
                          .Field("A", &LogRec::A)
                          .Field("B", &LogRec::B)
                          .Build(),
                      &LOG);
    EXPECT_EQ(log.Open(), rt::ErrNoFile);
    std::ofstream(path, std::ios::binary) << "abcdefghij\r\nxy\nkl  mn   \r\ncaf\xE9"
                                             "123";
    ASSERT_EQ(log.Open(), 0);
    std::vector<std::string> got;
    while (log.Next() == 0)
        got.push_back(LOG.A.str() + "|" + LOG.B.str());
    EXPECT_EQ(rt::ErrorCode(), rt::ErrNoRecord);
    EXPECT_EQ(got, (std::vector<std::string>{"abcd|efghij", "xy|", "kl|mn", "café|123"}));
    LOG.A = "Zoë";
    LOG.B = "";
    ASSERT_EQ(log.Add(), 0);
    LOG.A = "1";
    LOG.B = "2";
    ASSERT_EQ(log.Add(), 0);
    log.Close();
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.substr(all.size() - 14), "123Zoë\n1   2\n");
}

} // namespace
