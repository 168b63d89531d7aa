// Read scopes: walks that read ahead inside one read transaction must give exactly the rows
// a walk of single reads gives, whatever is written between their steps.
#include "fixture.h"
#include "runtime/base/message.h"
#include "runtime/data/db.h"
#include "runtime/data/internal.h"
#include "runtime/data/read_scope.h"

#include <functional>
#include <sqlite3.h>
#include <thread>

namespace {

class ReadScopeTest : public fixture::TempDir {
protected:
    fixture::SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};

    void SetUp() override {
        TempDir::SetUp();
        ASSERT_EQ(Songs.Create(), 0);
        ASSERT_EQ(Songs.Open(), 0);
        int id = 0;
        for (const char* a : {"A", "B", "C", "D", "E", "F", "G"}) {
            Songs.Clear();
            SNG.Artist = a;
            SNG.Title = "t";
            SNG.ID = ++id;
            ASSERT_EQ(Songs.Add(), 0);
        }
    }
    rt::Key ByArtist() { return Songs.KeyNamed("ByArtist"); }
    std::string Step(bool forward) {
        int rc = forward ? Songs.Next() : Songs.Previous();
        return rc == 0 ? SNG.Artist.str() : "#" + std::to_string(rc);
    }
    // The rows of a sequence of steps ('n' next, 'p' previous) from the start.
    std::string Walk(const std::string& steps) {
        Songs.Set(ByArtist());
        std::string out;
        for (char s : steps)
            out += Step(s == 'n');
        return out;
    }
};

TEST_F(ReadScopeTest, ReadAheadGivesTheRowsOfSingleReads) {
    // Turns at a read-ahead's edge and inside it, and the ends of the file.
    const std::vector<std::string> walks = {"nnnnnnnnn", "nnpp", "nnnpnnn", "nnnnnnnpppppppp",
                                            "pppnn"};
    for (const auto& w : walks) {
        const std::string plain = Walk(w);
        for (int batch : {1, 2, 3, 0}) {
            rt::ReadScope scope(batch);
            EXPECT_EQ(Walk(w), plain) << w << " batch " << batch;
        }
    }
    EXPECT_EQ(Walk("nnnnnnnn"), "ABCDEFG#33");
    EXPECT_EQ(Walk("nnnpp"), "ABCBA");
}

TEST_F(ReadScopeTest, AWriteBetweenStepsIsSeenByTheNextStep) {
    rt::ReadScope scope(10);
    Songs.Set(ByArtist());
    ASSERT_EQ(Step(true), "A"); // B..G are read ahead
    // B moves past the end, C is deleted: neither may come from the rows read ahead.
    fixture::SongRec other;
    rt::DataFile second(fixture::SongDecl(), &other);
    SNG.ID = 2;
    ASSERT_EQ(Songs.Get(Songs.KeyNamed("KeyID")), 0);
    SNG.Artist = "Z";
    ASSERT_EQ(Songs.Put(), 0);
    SNG.ID = 3;
    ASSERT_EQ(Songs.Get(Songs.KeyNamed("KeyID")), 0);
    ASSERT_EQ(Songs.Delete(), 0);
    std::string rest;
    for (int i = 0; i < 6; ++i)
        rest += Step(true);
    EXPECT_EQ(rest, "DEFGZ#33");
}

TEST_F(ReadScopeTest, WritesInsideAScopeCommitAtOnceAndOthersWriteBetweenScopes) {
    fixture::SongRec other;
    rt::DataFile second(fixture::SongDecl(), &other);
    ASSERT_EQ(second.Open(), 0);
    {
        rt::ReadScope scope(10);
        Songs.Set(ByArtist());
        ASSERT_EQ(Step(true), "A");
        ASSERT_EQ(Songs.Put(), 0); // the record the walk stands on, written in place
        SNG.Rating = 9;
        ASSERT_EQ(Songs.Put(), 0);
        // Another connection sees the write while the scope is still open.
        other.ID = 1;
        ASSERT_EQ(second.Get(second.KeyNamed("KeyID")), 0);
        EXPECT_EQ(other.Rating, 9);
        ASSERT_EQ(Step(true), "B");
    }
    // Between scopes another connection writes: the next scope reads the file as it is now.
    other.ID = 3;
    ASSERT_EQ(second.Get(second.KeyNamed("KeyID")), 0);
    other.Artist = "BB";
    ASSERT_EQ(second.Put(), 0);
    rt::ReadScope scope(10);
    std::string rest;
    for (int i = 0; i < 3; ++i)
        rest += Step(true);
    EXPECT_EQ(rest, "BBDE");
    // A scope holds the shared lock, so another connection cannot commit until it gives it
    // back (EndReads, or the scope's end).
    second.Send("Recover=1");
    rt::ReadScope::EndReads();
    other.ID = 6;
    ASSERT_EQ(second.Get(second.KeyNamed("KeyID")), 0);
    other.Artist = "FF";
    EXPECT_EQ(second.Put(), 0);
    EXPECT_EQ(Step(true), "FF");
}

TEST_F(ReadScopeTest, AMessageBoxGivesTheReadLockBackWhileItWaits) {
    // Another program writes while the person reads the box: its own connection, outside
    // the data layer, waiting at most 200 ms for the lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((fixture::SongsName() + ".tps").c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 200);
    int written = -1;
    rt::MessageHandler previous = rt::SetMessageHandler([&](const rt::MessageRequest&) {
        written = sqlite3_exec(other, "UPDATE records SET _version = _version + 1", nullptr,
                               nullptr, nullptr);
        return rt::ButtonOk;
    });
    {
        rt::ReadScope scope(2);
        Songs.Set(ByArtist());
        ASSERT_EQ(Step(true), "A");
        rt::Message("Waits for the user");
        EXPECT_EQ(written, SQLITE_OK);
        EXPECT_EQ(Step(true), "B");
    }
    rt::SetMessageHandler(previous);
    sqlite3_close(other);
}

TEST_F(ReadScopeTest, ScopesInsideABatchAndAroundAClosingFile) {
    ASSERT_EQ(Songs.Stream(), 0);
    {
        rt::ReadScope scope(2);
        EXPECT_EQ(Walk("nnnn"), "ABCD");
        Songs.Clear();
        SNG.Artist = "AA";
        SNG.ID = 100;
        ASSERT_EQ(Songs.Add(), 0);
        EXPECT_EQ(Walk("nnn"), "AAAB");
    }
    ASSERT_EQ(Songs.Flush(), 0);
    rt::ReadScope outer(3);
    {
        rt::ReadScope inner;
        EXPECT_EQ(Walk("nn"), "AAA");
    }
    EXPECT_TRUE(rt::ReadScope::Active());
    EXPECT_EQ(Songs.Close(), 0); // leaves the scope; its end must not touch the connection
    EXPECT_EQ(Songs.Open(), 0);
    EXPECT_EQ(Walk("n"), "A");
}

TEST_F(ReadScopeTest, ABatchReadsAheadUntilItWritesOrEnds) {
    // Stored order inside a batch: each record is written as the walk reads it, a record is
    // added half way (it must come at the end), and after the batch commits another
    // connection changes the next record (it must be read as changed).
    fixture::SongRec other;
    rt::DataFile second(fixture::SongDecl(), &other);
    ASSERT_EQ(second.Open(), 0);
    ASSERT_EQ(Songs.Stream(), 0);
    Songs.Set();
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Songs.Next(), 0);
        seen += SNG.Artist.str();
        SNG.Rating = 7;
        ASSERT_EQ(Songs.Put(), 0);
        if (i == 1) {
            const std::int64_t at = Songs.Pointer();
            Songs.Clear();
            SNG.Artist = "H";
            SNG.ID = 8;
            ASSERT_EQ(Songs.Add(), 0);
            ASSERT_EQ(Songs.GetPointer(at), 0);
        }
    }
    ASSERT_EQ(Songs.Flush(), 0);
    other.ID = 5;
    ASSERT_EQ(second.Get(second.KeyNamed("KeyID")), 0);
    other.Artist = "EE";
    ASSERT_EQ(second.Put(), 0);
    ASSERT_EQ(Songs.Stream(), 0);
    while (Songs.Next() == 0)
        seen += SNG.Artist.str();
    ASSERT_EQ(Songs.Flush(), 0);
    EXPECT_EQ(seen, "ABCDEEFGH");
}

// Counts the SELECT statements a connection runs while it lives.
class SelectCount {
public:
    explicit SelectCount(rt::DataFile& f) : db_(rt::detail::FileInternals::Conn(f)->handle()) {
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_STMT,
            [](unsigned, void* self, void* stmt, void*) {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
                if (sql && std::string_view(sql).starts_with("SELECT"))
                    ++static_cast<SelectCount*>(self)->n;
                return 0;
            },
            this);
    }
    ~SelectCount() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    int n = 0;

private:
    sqlite3* db_;
};

TEST_F(ReadScopeTest, OutsideAScopeAWalkReadsAheadYetSeesEveryCommitAndHoldsNoLock) {
    // Another connection writes between steps while rows lie read ahead: the next step must
    // read the file as it is now, and each write must get its lock at once.
    fixture::SongRec other;
    rt::DataFile second(fixture::SongDecl(), &other);
    auto write = [&](int id, const char* artist) {
        other.ID = id;
        ASSERT_EQ(second.Get(second.KeyNamed("KeyID")), 0);
        if (artist) {
            other.Artist = artist;
            ASSERT_EQ(second.Put(), 0);
        } else {
            ASSERT_EQ(second.Delete(), 0);
        }
    };
    struct Case {
        const char* name;
        int stepsFirst;
        std::function<void()> between;
        std::string seen;
    };
    const std::vector<Case> cases = {
        {"the next record moves past the end", 1, [&] { write(2, "Z"); }, "ACDEFGZ#33"},
        {"a record ahead is deleted", 3, [&] { write(5, nullptr); }, "ABCDFG#33"},
        {"a record ahead changes in place", 3, [&] { write(4, "Dd"); }, "ABCDdEFG#33"},
        {"a record is added ahead", 2,
         [&] {
             second.Clear();
             other.ID = 9;
             other.Artist = "Ca";
             other.Title = "t";
             ASSERT_EQ(second.Add(), 0);
         },
         "ABCCaDEFG#33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Songs.Close(), 0);
        second.Close();
        TearDown();
        SetUp();
        second.Send("Recover=1"); // a lock the walk held would fail the write after 1 s
        ASSERT_EQ(second.Open(), 0);
        ASSERT_FALSE(rt::ReadScope::Active());
        Songs.Set(ByArtist());
        std::string seen;
        for (int i = 0; i < c.stepsFirst; ++i)
            seen += Step(true);
        c.between();
        for (int i = 0; i < 10 && seen.find('#') == std::string::npos; ++i)
            seen += Step(true);
        EXPECT_EQ(seen, c.seen);
    }
    // Another program's commit, outside the data layer: seen by the steps that begin a while
    // after it, however many rows lie read ahead.
    sqlite3* program = nullptr;
    ASSERT_EQ(sqlite3_open((fixture::SongsName() + ".tps").c_str(), &program), SQLITE_OK);
    Songs.Set(ByArtist());
    ASSERT_EQ(Step(true), "A");
    ASSERT_EQ(sqlite3_exec(program,
                           "UPDATE records SET Rating = 9 WHERE ID = 2; "
                           "DELETE FROM records WHERE ID = 4",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(program);
    std::this_thread::sleep_for(2 * rt::detail::kLooseLook);
    ASSERT_EQ(Step(true), "B");
    EXPECT_EQ(SNG.Rating, 9);
    EXPECT_EQ(Step(true), "C");
    EXPECT_EQ(Step(true), "Ca");

    // With nothing written a long walk reads many rows a statement.
    ASSERT_EQ(Songs.Stream(), 0);
    for (int id = 10; id < 400; ++id) {
        Songs.Clear();
        SNG.Artist = "H" + std::to_string(id);
        SNG.ID = id;
        ASSERT_EQ(Songs.Add(), 0);
    }
    ASSERT_EQ(Songs.Flush(), 0);
    SelectCount selects(Songs);
    Songs.Set(ByArtist());
    int n = 0;
    while (Songs.Next() == 0)
        ++n;
    EXPECT_EQ(n, 397); // the last case's eight, one deleted, and 390 more
    EXPECT_LT(selects.n, 20);
}

TEST_F(ReadScopeTest, AWalkInsideABatchKeepsItsRowsAcrossWritesOfTheRecordItStandsOn) {
    // Each case walks the file, writes each record it reads back through the rule, and must
    // see the rows a walk of single reads outside a batch sees. A write that leaves the
    // walk's order alone keeps the rows read ahead (one statement for the whole walk); one
    // that moves the record ahead in the order, or touches another record, reads again.
    struct Case {
        const char* name;
        bool byArtist; // else stored order
        std::function<void(rt::DataFile&, fixture::SongRec&)> rule;
        std::string seen;
        bool oneRead;
    };
    const std::vector<Case> cases = {
        {"stored order, a field", false, [](rt::DataFile&, fixture::SongRec& r) { r.Rating = 7; },
         "ABCDEFG", true},
        {"stored order, every field", false,
         [](rt::DataFile&, fixture::SongRec& r) {
             r.Artist = r.Artist.str() + "x";
             r.Title = "u";
         },
         "ABCDEFG", true},
        {"by artist, a field outside the key", true,
         [](rt::DataFile&, fixture::SongRec& r) { r.Media = "CD"; }, "ABCDEFG", true},
        {"by artist, the record moves ahead", true,
         [](rt::DataFile&, fixture::SongRec& r) {
             if (r.Artist.str() == "B")
                 r.Artist = "DD";
         },
         "ABCDDDEFG", false},
        {"by artist, another record written", true,
         [](rt::DataFile& f, fixture::SongRec& r) {
             if (r.Artist.str() != "B")
                 return;
             const std::string at = f.Position();
             r.ID = 6;
             ASSERT_EQ(f.Get(f.KeyNamed("KeyID")), 0);
             r.Artist = "FF";
             ASSERT_EQ(f.Put(), 0);
             ASSERT_EQ(f.Reget(at), 0);
         },
         "ABCDEFFG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool batch : {false, true}) {
            SCOPED_TRACE(batch ? "in a batch" : "single reads");
            ASSERT_EQ(Songs.Close(), 0);
            TearDown();
            SetUp();
            if (batch) {
                ASSERT_EQ(Songs.Stream(), 0);
            }
            SelectCount selects(Songs);
            if (c.byArtist)
                Songs.Set(ByArtist());
            else
                Songs.Set();
            std::string seen;
            while (Songs.Next() == 0) {
                seen += SNG.Artist.str().substr(0, 2);
                c.rule(Songs, SNG);
                ASSERT_EQ(Songs.Put(), 0);
            }
            EXPECT_EQ(seen, c.seen);
            if (batch) {
                ASSERT_EQ(Songs.Flush(), 0);
                if (c.oneRead) {
                    EXPECT_EQ(selects.n, 1);
                }
            }
        }
    }
}

} // namespace

namespace {

// Counts the rows the SELECT statements of a connection give while it lives.
class SelectRows {
public:
    explicit SelectRows(rt::DataFile& f) : db_(rt::detail::FileInternals::Conn(f)->handle()) {
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_ROW,
            [](unsigned, void* self, void* stmt, void*) {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
                if (sql && std::string_view(sql).starts_with("SELECT"))
                    ++static_cast<SelectRows*>(self)->n;
                return 0;
            },
            this);
    }
    ~SelectRows() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    int n = 0;

private:
    sqlite3* db_;
};

TEST_F(ReadScopeTest, AWalkWhoseRowsWritesDropOftenReadsAboutTheRowsItUses) {
    // A pass that writes another record every few steps (an album made for a run of songs)
    // loses what it read ahead each time: it must not read ever larger batches only to
    // drop them, or a pass over a large file reads it hundreds of times.
    constexpr int kSongs = 800;
    ASSERT_EQ(Songs.Stream(), 0);
    for (int id = 8; id <= kSongs; ++id) {
        Songs.Clear();
        SNG.Artist = "H" + std::to_string(id);
        SNG.Title = "t";
        SNG.ID = id;
        ASSERT_EQ(Songs.Add(), 0);
    }
    ASSERT_EQ(Songs.Flush(), 0);
    ASSERT_EQ(Songs.Stream(), 0);
    SelectRows rows(Songs);
    Songs.Set(ByArtist());
    int seen = 0;
    while (Songs.Next() == 0) {
        ++seen;
        SNG.Rating = 1;
        ASSERT_EQ(Songs.Put(), 0);
        if (seen % 4 == 0) {
            const std::string at = Songs.Position();
            Songs.Clear();
            SNG.ID = 1;
            ASSERT_EQ(Songs.Get(Songs.KeyNamed("KeyID")), 0);
            SNG.Media = "m" + std::to_string(seen);
            ASSERT_EQ(Songs.Put(), 0);
            ASSERT_EQ(Songs.Reget(at), 0);
        }
    }
    ASSERT_EQ(Songs.Flush(), 0);
    EXPECT_EQ(seen, kSongs);
    EXPECT_LT(rows.n, 4 * kSongs);
}

} // namespace
