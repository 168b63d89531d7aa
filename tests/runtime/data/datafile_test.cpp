// Keyed data files: opening, keys, numbering, walks, positions, writes and their errors.
#include "fixture.h"
#include "runtime/data/internal.h"
#include "runtime/data/stored_layout.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fixture::SongRec;

class DataFileTest : public fixture::TempDir {
protected:
    SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};
    rt::Key ByArtist{&Songs, 0}, KeyID{&Songs, 1}, ByMedia{&Songs, 2}, ByCategory{&Songs, 3},
        ByTitle{&Songs, 4};

    void Ready() {
        ASSERT_EQ(Songs.Create(), 0) << rt::FileErrorText();
        ASSERT_EQ(Songs.Open(), 0) << rt::FileErrorText();
    }
    int AddSong(std::string artist, std::string title, int id, std::string media = "",
                int category = 0) {
        Songs.Clear();
        SNG.Artist = artist;
        SNG.Title = title;
        SNG.ID = id;
        SNG.Media = media;
        SNG.CategoryID = category;
        return Songs.Add();
    }
    std::vector<std::string> Walk(const rt::Key& key, bool forward = true) {
        std::vector<std::string> out;
        Songs.Set(key);
        while ((forward ? Songs.Next() : Songs.Previous()) == 0)
            out.push_back(SNG.Artist.str() + "/" + SNG.Title.str());
        EXPECT_EQ(rt::ErrorCode(), rt::ErrNoRecord);
        return out;
    }
    // A load as a child process makes it: songs first..last (no end when last is 0) in
    // batches, flushed(added) after each full batch, the last part flushed if `flushLast`.
    static void LoadInChild(rt::DataFile& f, SongRec& r, int first, int last, int batch,
                            bool flushLast, const std::function<void(int)>& flushed = {}) {
        for (int i = first; last == 0 || i <= last; ++i) {
            const int added = i - first + 1;
            if ((added - 1) % batch == 0)
                f.Stream();
            r.Artist = "Artist " + std::to_string(i % 97);
            r.Title = "Title " + std::to_string(i);
            r.Media = i % 3 ? "CD" : "";
            r.ID = i;
            r.Notes = std::string(50, 'x');
            if (f.Add())
                _exit(2);
            if (added % batch == 0) {
                f.Flush();
                if (flushed)
                    flushed(added);
            } else if (i == last && flushLast) {
                f.Flush();
            }
        }
    }
    std::string Sql(const std::string& query) {
        sqlite3* db = nullptr;
        sqlite3_open(Songs.Path().c_str(), &db);
        std::string out;
        sqlite3_exec(
            db, query.c_str(),
            [](void* o, int n, char** v, char**) {
                for (int i = 0; i < n; ++i)
                    *static_cast<std::string*>(o) +=
                        std::string(v[i] ? v[i] : "") + (i + 1 < n ? "|" : ";");
                return 0;
            },
            &out, nullptr);
        sqlite3_close(db);
        return out;
    }
};

TEST_F(DataFileTest, OpeningReportsThePlatformErrors) {
    EXPECT_EQ(Songs.Open(), rt::ErrNoFile);
    EXPECT_EQ(rt::ErrorText(), "File Not Found");
    EXPECT_EQ(Songs.Create(), 0);
    EXPECT_EQ(Songs.Create(), rt::ErrAccessDenied); // never overwrites a file
    EXPECT_EQ(Songs.Open(), 0);
    EXPECT_EQ(Songs.Open(), rt::ErrAlreadyOpen);
    EXPECT_TRUE(Songs.IsOpen());
    EXPECT_EQ(Songs.Close(), 0);
    EXPECT_EQ(Songs.Next(), rt::ErrNotOpen);

    // An older structure version, a changed layout, missing keys, a file that is no database.
    struct Case {
        const char* what;
        const char* sql;
        int error;
    } cases[] = {
        {"older version", "PRAGMA user_version = 2", rt::ErrBadLayout},
        {"extra column", "ALTER TABLE records ADD COLUMN Extra TEXT", rt::ErrBadLayout},
        {"missing key", "DROP INDEX k_ByTitle", rt::ErrBadKeys},
        {"missing count trigger", "DROP TRIGGER _count_add", rt::ErrBadKeys},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(Songs.Path());
        ASSERT_EQ(Songs.Create(), 0);
        Sql(c.sql);
        EXPECT_EQ(Songs.Open(), c.error) << c.what;
        EXPECT_FALSE(Songs.IsOpen()) << c.what;
    }
    // Damaged keys rebuild on a closed file, with progress, and the file opens again.
    std::vector<int> steps;
    EXPECT_EQ(Songs.Build([&](const std::string&, int pct) { steps.push_back(pct); }), 0);
    EXPECT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), 100);
    EXPECT_EQ(Songs.Open(), 0);
    Songs.Close();

    std::filesystem::remove(Songs.Path());
    std::ofstream(Songs.Path()) << "this is a text file, not a data file, and it is long enough "
                                   "to have a header that SQLite rejects outright.";
    EXPECT_EQ(Songs.Open(), rt::ErrInvalidFile);
    EXPECT_NE(rt::FileErrorCode(), 0);
}

TEST_F(DataFileTest, KeysIgnoreLetterCaseForEveryLetter) {
    Ready();
    ASSERT_EQ(AddSong("björk", "Jóga", 1), 0);
    ASSERT_EQ(AddSong("Abba", "Waterloo", 2), 0);
    ASSERT_EQ(AddSong("Ångström", "Ö", 3), 0);
    ASSERT_EQ(AddSong("abba", "Fernando", 4), 0);
    ASSERT_EQ(AddSong("BJÖRK", "Army of Me", 5), 0);
    EXPECT_EQ(Walk(ByArtist),
              (std::vector<std::string>{"abba/Fernando", "Abba/Waterloo", "BJÖRK/Army of Me",
                                        "björk/Jóga", "Ångström/Ö"}));
    auto back = Walk(ByArtist, false);
    EXPECT_EQ(back.front(), "Ångström/Ö");
    EXPECT_EQ(back.size(), 5u);

    // Unique keys refuse a duplicate in any letter case and name the key.
    struct Dup {
        const char* artist;
        const char* title;
        int id;
        int error;
        const char* key;
    } dups[] = {
        {"Björk", "JÓGA", 6, rt::ErrDuplicateKey, "SNG:ByTitle"},
        {"BJÖRK", "jóga", 7, rt::ErrDuplicateKey, "SNG:ByTitle"},
        {"y", "other", 3, rt::ErrDuplicateKey, "SNG:KeyID"},
        {"björk", "Jóga ", 8, rt::ErrDuplicateKey, "SNG:ByTitle"}, // trailing blanks ignored
        {"", "", 0, 0, ""}, // blank title and artist, zero id: outside the optional keys
        {"", "", 0, 0, ""},
    };
    for (const auto& d : dups) {
        EXPECT_EQ(AddSong(d.artist, d.title, d.id), d.error) << d.title;
        if (d.error) {
            EXPECT_EQ(rt::DuplicateKeyName(), d.key) << d.title;
            EXPECT_EQ(rt::ErrorText(), "Creates Duplicate Key");
        }
    }
    EXPECT_EQ(Songs.Records(), 7);
    // A put that would collide is refused the same way and changes nothing.
    SNG.ID = 4;
    ASSERT_EQ(Songs.Get(KeyID), 0);
    SNG.Title = "waterloo";
    EXPECT_EQ(Songs.Put(), rt::ErrDuplicateKey);
    EXPECT_EQ(rt::DuplicateKeyName(), "SNG:ByTitle");
    ASSERT_EQ(Songs.Get(KeyID), 0);
    EXPECT_EQ(SNG.Title.str(), "Fernando");

    // Exact and partial gets, through folded text.
    Songs.Clear();
    SNG.Artist = "ABBA";
    SNG.Title = "WATERLOO";
    EXPECT_EQ(Songs.Get(ByArtist), 0);
    EXPECT_EQ(SNG.ID, 2);
    Songs.Clear();
    SNG.Artist = "BJöRK";
    EXPECT_EQ(Songs.Get(ByArtist, 1), 0);
    EXPECT_EQ(SNG.Title.str(), "Army of Me");
    SNG.Artist = "Nobody";
    EXPECT_EQ(Songs.Get(ByArtist, 1), rt::ErrNotFound);
}

TEST_F(DataFileTest, OptionalKeysLeaveOutBlankAndZeroRecords) {
    Ready();
    ASSERT_EQ(AddSong("A", "t1", 1, "CD", 7), 0);
    ASSERT_EQ(AddSong("", "", 0, "", 0), 0); // only in ByArtist
    ASSERT_EQ(AddSong("C", "t3", 3, "", 0), 0);
    struct Case {
        rt::Key key;
        std::size_t count;
    } cases[] = {{ByArtist, 3}, {KeyID, 2}, {ByMedia, 2}, {ByCategory, 2}, {ByTitle, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(Walk(c.key).size(), c.count) << Songs.Decl().keys[c.key.index].name;
    // Stored order sees every record.
    Songs.Set();
    int n = 0;
    while (Songs.Next() == 0)
        ++n;
    EXPECT_EQ(n, 3);
}

TEST_F(DataFileTest, DeleteGroupTakesAKeyGroupWithTheKeysRules) {
    // Each case on a fresh copy of the same records: a group of the first components is
    // deleted whole, compared as the key compares (letter case ignored), and never a record
    // the optional key leaves out.
    struct Case {
        const char* what;
        rt::Key key;
        std::function<void()> fill; // the group's values in the buffer
        std::int64_t deleted;
        std::string left; // the titles left, in title order (the blank one first)
    };
    const Case cases[] = {
        {"artist without case", ByArtist, [&] { SNG.Artist = "abba"; }, 2, ",t3,t4,t5,t6"},
        {"category 7", ByCategory, [&] { SNG.CategoryID = 7; }, 2, ",t2,t3,t5,t6"},
        // Blank media: the titled records are in the key, the wholly blank one is not.
        {"blank media", ByMedia, [&] { SNG.Media = ""; }, 2, ",t1,t2,t3,t6"},
        {"no such group", ByArtist, [&] { SNG.Artist = "Nobody"; }, 0, ",t1,t2,t3,t4,t5,t6"},
    };
    for (const Case& c : cases) {
        Songs.Close();
        std::filesystem::remove(Songs.Path());
        Ready();
        ASSERT_EQ(AddSong("ABBA", "t1", 1, "CD", 7), 0);
        ASSERT_EQ(AddSong("Abba", "t2", 2, "LP", 0), 0);
        ASSERT_EQ(AddSong("Abbas", "t3", 3, "CD", 0), 0);
        ASSERT_EQ(AddSong("Beta", "t4", 4, "", 7), 0);
        ASSERT_EQ(AddSong("Beta", "t5", 5, "", 0), 0);
        ASSERT_EQ(AddSong("", "t6", 6, "CD", 0), 0);
        ASSERT_EQ(AddSong("", "", 0, "", 0), 0); // in no optional key
        Songs.Clear();
        c.fill();
        std::int64_t deleted = -1;
        EXPECT_EQ(Songs.DeleteGroup(c.key, 1, &deleted), 0)
            << c.what << ": " << rt::FileErrorText();
        EXPECT_EQ(deleted, c.deleted) << c.what;
        EXPECT_EQ(Sql("SELECT group_concat(Title) FROM (SELECT Title FROM records ORDER BY Title)"),
                  c.left + ";")
            << c.what;
        EXPECT_EQ(Songs.Records(), 7 - c.deleted) << c.what;
        EXPECT_EQ(Songs.Delete(), rt::ErrNoRecord) << c.what; // no current record is left
    }
    // Inside a transaction the group goes with it.
    Songs.Clear();
    SNG.Artist = "Abbas";
    ASSERT_EQ(rt::BeginTransaction(std::chrono::seconds(1), {&Songs}), 0);
    ASSERT_EQ(Songs.DeleteGroup(ByArtist), 0);
    rt::RollbackTransaction();
    EXPECT_EQ(Songs.Records(), 7);
}

TEST_F(DataFileTest, NumbersComeFromTheHighestExistingOne) {
    Ready();
    Songs.Set(KeyID);
    EXPECT_EQ(Songs.Previous(), rt::ErrNoRecord); // empty: the first number is 1
    for (int id : {1, 5, 41})
        ASSERT_EQ(AddSong("a", "t" + std::to_string(id), id), 0);
    ASSERT_EQ(AddSong("a", "", 0), 0); // a record outside the key does not count
    for (int id : {1, 5}) {
        SNG.ID = id;
        ASSERT_EQ(Songs.Get(KeyID), 0);
        ASSERT_EQ(Songs.Delete(), 0);
    }
    Songs.Set(KeyID);
    ASSERT_EQ(Songs.Previous(), 0);
    EXPECT_EQ(SNG.ID + 1, 42);
    // Record pointers are never reused, even for the last record.
    auto last = Songs.Pointer();
    ASSERT_EQ(Songs.Delete(), 0);
    ASSERT_EQ(AddSong("b", "again", 41), 0);
    EXPECT_GT(Songs.Pointer(), last);
}

TEST_F(DataFileTest, WalkSurvivesRewritingTheKeyItWalks) {
    Ready();
    // Category 5 moves to 2 (before it) and 9 (after it) while walking ByCategory.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(AddSong("Artist" + std::to_string(i), "T" + std::to_string(i), i + 1, "", 5), 0);
    ASSERT_EQ(AddSong("Zed", "Other", 20, "", 6), 0);
    Songs.Clear();
    SNG.CategoryID = 5;
    Songs.SetAt(ByCategory, 1);
    int moved = 0;
    while (Songs.Next() == 0 && SNG.CategoryID == rt::Decimal<11>(5)) {
        SNG.CategoryID = moved % 2 ? 2 : 9;
        ASSERT_EQ(Songs.Put(), 0);
        ++moved;
    }
    EXPECT_EQ(moved, 6);
    EXPECT_EQ(Walk(ByCategory).size(), 7u);

    // Media text rewrite walking ByMedia, letter case kept exactly.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(AddSong("M", "m" + std::to_string(i), 100 + i, i % 2 ? "lp" : "LP"), 0);
    Songs.Clear();
    SNG.Media = "LP";
    Songs.SetAt(ByMedia, 1);
    int rewritten = 0;
    while (Songs.Next() == 0 && rt::EqualFolded(SNG.Media, "LP")) {
        SNG.Media = "Vinyl";
        ASSERT_EQ(Songs.Put(), 0);
        ++rewritten;
    }
    EXPECT_EQ(rewritten, 4);
}

TEST_F(DataFileTest, PositionsRestartTheWalkExactly) {
    Ready();
    // Equal key values: the record pointer tells them apart.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(AddSong("Same", "t" + std::to_string(i), i + 1, "", 4), 0);
    const rt::Key ByArtist = ByCategory;
    Songs.Set(ByArtist);
    Songs.Next();
    Songs.Next();
    Songs.Next();
    auto pos = Songs.Position(ByArtist);
    int third = SNG.ID;
    Songs.Next();
    ASSERT_EQ(Songs.Reset(ByArtist, pos), 0);
    ASSERT_EQ(Songs.Next(), 0);
    EXPECT_EQ(SNG.ID, third);
    ASSERT_EQ(Songs.Next(), 0);
    EXPECT_EQ(SNG.ID, third + 1);
    // Either direction starts at the record itself.
    ASSERT_EQ(Songs.Reset(ByArtist, pos), 0);
    ASSERT_EQ(Songs.Previous(), 0);
    EXPECT_EQ(SNG.ID, third);
    ASSERT_EQ(Songs.Previous(), 0);
    EXPECT_EQ(SNG.ID, third - 1);
    // Reget reads the record itself; when it is gone the walk resumes after it.
    SNG.ID = 99;
    ASSERT_EQ(Songs.Reget(pos), 0);
    EXPECT_EQ(SNG.ID, third);
    ASSERT_EQ(Songs.Delete(), 0);
    EXPECT_EQ(Songs.Reget(pos), rt::ErrNotFound);
    ASSERT_EQ(Songs.Reset(ByArtist, pos), 0);
    ASSERT_EQ(Songs.Next(), 0);
    EXPECT_EQ(SNG.ID, third + 1);
    EXPECT_EQ(Songs.Reset(ByArtist, "garbage"), rt::ErrNoRecord);
}

TEST_F(DataFileTest, RecordCopiesAndMemos) {
    Ready();
    ASSERT_EQ(AddSong("A", "B", 1), 0);
    SNG.Notes = std::string(150, 'n');
    ASSERT_EQ(Songs.Put(), 0);
    ASSERT_EQ(Songs.GetPointer(Songs.Pointer()), 0);
    EXPECT_EQ(SNG.Notes.size(), 100u); // memo maximum
    rt::RecordCopy copy(Songs);
    EXPECT_TRUE(copy.SameAs(Songs));
    Songs.Clear();
    EXPECT_FALSE(copy.SameAs(Songs));
    SNG.ID = 1;
    ASSERT_EQ(Songs.Get(KeyID), 0);
    EXPECT_TRUE(copy.SameAs(Songs));
    copy.Restore(Songs);
    EXPECT_EQ(SNG.Artist.str(), "A");
    // Bound names and field access by index.
    auto b = rt::FindBoundField("sng:artist");
    ASSERT_EQ(b.file, &Songs);
    EXPECT_EQ(Songs.GetField(b.field).ToText(), "A");
    Songs.SetField(b.field, rt::Value("Zz"));
    EXPECT_EQ(SNG.Artist.str(), "Zz");
    EXPECT_EQ(rt::FindBoundField("SNG:Nope").file, nullptr);
}

TEST_F(DataFileTest, TransactionsCommitOrRollBackEveryListedFile) {
    Ready();
    fixture::SongRec OTH;
    std::string otherName = dir_ + "/other";
    auto decl = fixture::SongDecl();
    decl.label = "Other";
    decl.prefix = "OTH";
    decl.nameSource = [otherName] { return otherName; };
    rt::DataFile Other(decl, &OTH);
    ASSERT_EQ(Other.Create(), 0);
    ASSERT_EQ(Other.Open(), 0);

    rt::RollbackTransaction(); // none open: nothing happens
    EXPECT_EQ(rt::CommitTransaction(), rt::ErrNoTransaction);
    ASSERT_EQ(AddSong("keep", "k", 1), 0);

    for (bool commit : {false, true}) {
        ASSERT_EQ(rt::BeginTransaction(std::chrono::seconds(2), {&Songs, &Other}), 0);
        EXPECT_EQ(rt::BeginTransaction(std::chrono::seconds(2), {&Songs}), rt::ErrInTransaction);
        EXPECT_EQ(Songs.Send("HELD"), "ON");
        SNG.ID = 1;
        ASSERT_EQ(Songs.Get(KeyID), 0);
        ASSERT_EQ(Songs.Delete(), 0);
        ASSERT_EQ(AddSong("new", "n", 2), 0);
        OTH.Artist = "child";
        OTH.ID = 9;
        ASSERT_EQ(Other.Add(), 0);
        EXPECT_EQ(Songs.Records(), 1); // seen inside the transaction
        if (commit)
            ASSERT_EQ(rt::CommitTransaction(), 0);
        else
            rt::RollbackTransaction();
        rt::RollbackTransaction();
        EXPECT_FALSE(rt::InTransaction());
        EXPECT_EQ(Songs.Send("HELD"), "OFF");
        EXPECT_EQ(Walk(ByArtist),
                  commit ? std::vector<std::string>{"new/n"} : std::vector<std::string>{"keep/k"});
        EXPECT_EQ(Other.Records(), commit ? 1 : 0);
    }
    // Another process holding the file: the transaction gives up after its timeout.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(Songs.Path().c_str(), &db);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        (void)!write(ready[1], "x", 1);
        sleep(3);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(rt::BeginTransaction(std::chrono::milliseconds(300), {&Songs, &Other}),
              rt::ErrLocked);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(rt::InTransaction());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(rt::BeginTransaction(std::chrono::seconds(2), {&Songs, &Other}), 0);
    rt::RollbackTransaction();
}

TEST_F(DataFileTest, WatchedPutFailsWhenAnotherProcessChangedTheRecord) {
    Ready();
    ASSERT_EQ(AddSong("A", "original", 1), 0);
    SNG.ID = 1;
    Songs.Watch();
    ASSERT_EQ(Songs.Get(KeyID), 0);

    pid_t child = fork();
    if (child == 0) {
        SongRec mine;
        rt::DataFile theirs(fixture::SongDecl(), &mine);
        int rc = theirs.Open();
        mine.ID = 1;
        rc = rc ? rc : theirs.Get(rt::Key{&theirs, 1});
        mine.Title = "theirs";
        rc = rc ? rc : theirs.Put();
        _exit(rc);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    SNG.Title = "mine";
    EXPECT_EQ(Songs.Put(), rt::ErrChanged);
    EXPECT_EQ(rt::ErrorText(), "Record Changed By Another Station");
    // Nothing is lost: the other station's change stands; re-read with watch, then write.
    Songs.Watch();
    ASSERT_EQ(Songs.Get(KeyID), 0);
    EXPECT_EQ(SNG.Title.str(), "theirs");
    SNG.Rating = 3;
    EXPECT_EQ(Songs.Put(), 0);
    EXPECT_EQ(Sql("SELECT Title, Rating, _version FROM records"), "theirs|3|3;");
    // Without watch a put simply writes.
    SNG.Title = "plain";
    EXPECT_EQ(Songs.Put(), 0);
}

TEST_F(DataFileTest, PutWritesTheFieldsThatChangedAndKeepsItsKeysRight) {
    Ready();
    ASSERT_EQ(AddSong("Abba", "Waterloo", 1, "CD"), 0);
    ASSERT_EQ(AddSong("Blur", "Song 2", 2, "LP"), 0);
    SNG.ID = 1;
    ASSERT_EQ(Songs.Get(KeyID), 0);
    // Another station changes a field this program does not touch.
    EXPECT_EQ(Sql("UPDATE records SET Media = 'MC', _f_Media = 'mc' WHERE ID = 1"), "");
    SNG.Artist = "Cher";
    SNG.Notes = "memo";
    EXPECT_EQ(Songs.Put(), 0);
    EXPECT_EQ(Sql("SELECT Artist, Title, Media, Notes FROM records WHERE ID = 1"),
              "Cher|Waterloo|MC|memo;");
    EXPECT_EQ(Walk(ByArtist), (std::vector<std::string>{"Blur/Song 2", "Cher/Waterloo"}));
    // A second put compares with what the first one wrote.
    SNG.Artist = "Abba";
    EXPECT_EQ(Songs.Put(), 0);
    EXPECT_EQ(Walk(ByArtist), (std::vector<std::string>{"Abba/Waterloo", "Blur/Song 2"}));
    // A put that changes nothing still finds a vanished record gone.
    SNG.ID = 2;
    ASSERT_EQ(Songs.Get(KeyID), 0);
    EXPECT_EQ(Songs.Put(), 0);
    EXPECT_EQ(Sql("DELETE FROM records WHERE ID = 2"), "");
    EXPECT_EQ(Songs.Put(), rt::ErrNoRecord);
    // A unique key still refuses a changed value that another record holds.
    ASSERT_EQ(AddSong("Cure", "Lullaby", 3), 0);
    SNG.ID = 1;
    ASSERT_EQ(Songs.Get(KeyID), 0);
    SNG.Title = "lullaby";
    SNG.Artist = "CURE";
    EXPECT_EQ(Songs.Put(), rt::ErrDuplicateKey);
    EXPECT_EQ(rt::DuplicateKeyName(), "SNG:ByTitle");
}

TEST_F(DataFileTest, RebuildMendsShadowsThatAnotherToolLeftWrong) {
    Ready();
    ASSERT_EQ(AddSong("Abba", "Waterloo", 1), 0);
    ASSERT_EQ(AddSong("Blur", "Song 2", 2), 0);
    Songs.Close();
    // Written by a tool that knows nothing of the folded shadows.
    EXPECT_EQ(Sql("UPDATE records SET Artist = 'Cher', _f_Artist = 'abba' WHERE ID = 1; "
                  "UPDATE records SET _f_Artist = NULL WHERE ID = 2"),
              "");
    ASSERT_EQ(Songs.Build(), 0) << rt::FileErrorText();
    ASSERT_EQ(Songs.Open(), 0);
    EXPECT_EQ(Walk(ByArtist), (std::vector<std::string>{"Blur/Song 2", "Cher/Waterloo"}));
    Songs.Clear();
    SNG.Artist = "CHER";
    EXPECT_EQ(Songs.Get(ByArtist, 1), 0);
    EXPECT_EQ(SNG.ID, 1);
}

TEST_F(DataFileTest, KilledBulkWriteLeavesOnlyCommittedBatches) {
    // A load into an empty file puts its duplicate keys off, so the killed load leaves
    // committed rows without them: the file opens with 46 and Build restores them. A load
    // into a file that already holds records keeps every key as it goes.
    struct Case {
        int existing;
        int openError;
    } cases[] = {{0, rt::ErrBadKeys}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing);
        std::filesystem::remove(Songs.Path());
        Ready();
        for (int i = 1; i <= c.existing; ++i)
            ASSERT_EQ(AddSong("Before " + std::to_string(i), "Old " + std::to_string(i), i), 0);
        Songs.Close();
        constexpr int kBatch = 500;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        if (child == 0) {
            SongRec mine;
            rt::DataFile f(fixture::SongDecl(), &mine);
            if (f.Open())
                _exit(1);
            LoadInChild(f, mine, c.existing + 1, 0, kBatch, false, [&](int added) {
                if (added == 3 * kBatch)
                    (void)!write(ready[1], "x", 1);
            });
        }
        char ch;
        ASSERT_EQ(read(ready[0], &ch, 1), 1);
        close(ready[0]);
        close(ready[1]);
        usleep(50000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok;");
        ASSERT_EQ(Songs.Open(), c.openError) << rt::FileErrorText();
        if (c.openError) {
            ASSERT_EQ(Songs.Build(), 0) << rt::FileErrorText();
            ASSERT_EQ(Songs.Open(), 0) << rt::FileErrorText();
        }
        auto count = Songs.Records();
        EXPECT_GE(count, 3 * kBatch + c.existing);
        EXPECT_EQ((count - c.existing) % kBatch, 0);
        EXPECT_EQ(Walk(ByArtist).size(), static_cast<std::size_t>(count));
        EXPECT_EQ(Walk(ByMedia).size(), static_cast<std::size_t>(count));
        Songs.Set(KeyID);
        ASSERT_EQ(Songs.Previous(), 0);
        EXPECT_EQ(SNG.ID, count); // every committed record, none of the killed batch
        EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok;");
        EXPECT_EQ(Sql("SELECT count(*) = (SELECT records FROM _meta) FROM records"), "1;");
        Songs.Close();
    }
}

TEST_F(DataFileTest, LoadIntoAnEmptyFileBuildsItsKeysWhenTheyAreRead) {
    // The same rows loaded into an empty file and added one by one walk alike in every key,
    // and a unique key refuses a duplicate during the load as it does outside one.
    auto load = [&](bool streamed) {
        std::filesystem::remove(Songs.Path());
        Ready();
        if (streamed) {
            EXPECT_EQ(Songs.Stream(), 0);
        }
        const char* artists[] = {"Émile", "abba", "ÉMILE", "Zoë", "ABBA", "zoë", "Ærø"};
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(
                AddSong(artists[i % 7], "T" + std::to_string(i), i + 1, i % 4 ? "LP" : "", i % 6),
                0);
        EXPECT_EQ(AddSong("dup", "dup", 7), rt::ErrDuplicateKey);
        EXPECT_EQ(rt::DuplicateKeyName(), "SNG:KeyID");
        if (streamed) {
            EXPECT_EQ(Songs.Send("HELD"), "ON");
        }
        std::vector<std::vector<std::string>> walks;
        // The first read through a put-off key builds them inside the batch.
        for (const auto* key : {&ByArtist, &ByMedia, &ByCategory, &KeyID, &ByTitle}) {
            walks.push_back(Walk(*key));
            walks.push_back(Walk(*key, false));
        }
        if (streamed) {
            EXPECT_EQ(Songs.Flush(), 0);
        }
        Songs.Close();
        EXPECT_EQ(Songs.Open(), 0) << "every key is in place after the load";
        Songs.Close();
        return walks;
    };
    auto plain = load(false);
    EXPECT_EQ(load(true), plain);

    // Closing after the load builds the keys too.
    std::filesystem::remove(Songs.Path());
    Ready();
    ASSERT_EQ(Songs.Stream(), 0);
    ASSERT_EQ(AddSong("a", "b", 1, "CD", 2), 0);
    ASSERT_EQ(Songs.Flush(), 0);
    EXPECT_EQ(Sql("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name LIKE 'k_%'"),
              "2;"); // the unique keys stayed
    ASSERT_EQ(Songs.Close(), 0);
    EXPECT_EQ(Sql("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name LIKE 'k_%'"),
              "5;");
}

TEST_F(DataFileTest, TheFileStaysReadableByTheSqliteTool) {
    Ready();
    ASSERT_EQ(AddSong("Sigur Rós", "Hoppípolla", 1), 0);
    SNG.Notes = "memo text";
    ASSERT_EQ(Songs.Put(), 0);
    Songs.Close();
    std::string cmd =
        "sqlite3 " + Songs.Path() + " \"SELECT Artist, Title, ID, Notes FROM records\"";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, p), nullptr);
    pclose(p);
    EXPECT_STREQ(line, "Sigur Rós|Hoppípolla|1|memo text\n");
    EXPECT_EQ(Sql("PRAGMA journal_mode"), "delete;");
}

TEST_F(DataFileTest, AFileInWalModeIsSwitchedBackOrRefused) {
    // Another tool put the file in write-ahead mode. Opened alone, it goes back to the
    // rollback journal with full syncs; while that tool still has it open it cannot be
    // switched, and the open says why instead of running without the journal we rely on.
    Ready();
    ASSERT_EQ(AddSong("A", "t", 1), 0);
    Songs.Close();
    ASSERT_EQ(Sql("PRAGMA journal_mode = WAL"), "wal;");

    sqlite3* tool = nullptr;
    ASSERT_EQ(sqlite3_open(Songs.Path().c_str(), &tool), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(tool, "SELECT count(*) FROM records", nullptr, nullptr, nullptr),
              SQLITE_OK);
    Songs.Send("Recover=1");
    EXPECT_EQ(Songs.Open(), rt::ErrDriver);
    EXPECT_NE(rt::FileErrorText().find("WAL"), std::string::npos) << rt::FileErrorText();
    EXPECT_FALSE(Songs.IsOpen());
    sqlite3_close(tool);

    ASSERT_EQ(Songs.Open(), 0) << rt::FileErrorText();
    EXPECT_EQ(Songs.Records(), 1);
    EXPECT_EQ(Sql("PRAGMA journal_mode"), "delete;");
    EXPECT_FALSE(std::filesystem::exists(Songs.Path() + "-wal"));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(rt::detail::FileInternals::Conn(Songs)->handle(),
                                 "PRAGMA synchronous", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2); // FULL
    sqlite3_finalize(st);
}

TEST_F(DataFileTest, ALockedFileOpensWith32AndOpensOnceTheLockGoes) {
    // Another station holds the file exclusively with one record added. It either commits
    // or is killed in the middle, leaving its journal: either way the lock goes, and the
    // open after Recover=10 waits for that and sees only what was committed.
    struct Case {
        bool killed;
        std::int64_t records;
    } cases[] = {{false, 2}, {true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killed ? "killed" : "commits");
        std::filesystem::remove(Songs.Path());
        Ready();
        ASSERT_EQ(AddSong("A", "first", 1), 0);
        ASSERT_EQ(Songs.Close(), 0);
        int go[2], locked[2], release[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(locked), 0);
        ASSERT_EQ(pipe(release), 0);
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            char ch;
            (void)!read(go[0], &ch, 1);
            sqlite3* db = nullptr;
            if (sqlite3_open(Songs.Path().c_str(), &db) != SQLITE_OK ||
                sqlite3_exec(db,
                             "BEGIN EXCLUSIVE; INSERT INTO records (Artist, ID) VALUES "
                             "('B', 2)",
                             nullptr, nullptr, nullptr) != SQLITE_OK)
                _exit(1);
            (void)!write(locked[1], "x", 1);
            (void)!read(release[0], &ch, 1);
            usleep(300000); // still held while the second open starts waiting
            _exit(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        }
        // A connection that read the layout before the lock came meets it in the check.
        int rc = 0;
        std::string message;
        auto early = rt::layout::Db::Open(Songs.Path(), false, true, rc, message, 100);
        ASSERT_TRUE(early) << message;
        ASSERT_EQ(write(go[1], "x", 1), 1);
        char ch;
        ASSERT_EQ(read(locked[0], &ch, 1), 1);
        EXPECT_EQ(rt::layout::CheckLayout(*early, Songs.Decl(), "main"), rt::ErrLocked);
        early.reset();

        Songs.Send("Recover=1");
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Songs.Open(), rt::ErrLocked);
        auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(rt::ErrorText(), "File Is Already Locked");
        EXPECT_EQ(rt::FileErrorCode() & 0xff, SQLITE_BUSY);
        EXPECT_FALSE(Songs.IsOpen());
        // The wait set by Recover, not a fixed one.
        EXPECT_GE(waited, std::chrono::milliseconds(900));
        EXPECT_LT(waited, std::chrono::seconds(4));

        if (c.killed) {
            kill(child, SIGKILL);
        } else {
            ASSERT_EQ(write(release[1], "x", 1), 1);
        }
        Songs.Send("Recover=10");
        EXPECT_EQ(Songs.Open(), 0) << rt::FileErrorText();
        EXPECT_EQ(Songs.Records(), c.records);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(c.killed ? WIFSIGNALED(status) : WIFEXITED(status) && !WEXITSTATUS(status), true);
        EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok;");
        for (int fd : {go[0], go[1], locked[0], locked[1], release[0], release[1]})
            close(fd);
        Songs.Close();
    }
}

TEST_F(DataFileTest, ANormalExitWithoutCloseLeavesTheLoadSettled) {
    // A child loads into the empty file in batches and ends without Close(): through
    // exit() with the file on its stack (the batches flushed, or the last one still open),
    // or with the file destroyed at the end of its scope. The next open finds every key.
    enum class End { ExitFlushed, ExitInBatch, Destroyed };
    constexpr int kRows = 1200, kBatch = 500;
    for (End end : {End::ExitFlushed, End::ExitInBatch, End::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(end));
        std::filesystem::remove(Songs.Path());
        Ready();
        Songs.Close();
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            {
                SongRec mine;
                rt::DataFile f(fixture::SongDecl(), &mine);
                if (f.Open())
                    _exit(1);
                LoadInChild(f, mine, 1, kRows, kBatch, end != End::ExitInBatch);
                if (end != End::Destroyed)
                    std::exit(0);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);

        ASSERT_EQ(Songs.Open(), 0) << rt::ErrorText();
        EXPECT_EQ(Songs.Records(), kRows);
        EXPECT_EQ(Walk(ByArtist).size(), static_cast<std::size_t>(kRows));
        EXPECT_EQ(Walk(ByMedia).size(), static_cast<std::size_t>(kRows));
        EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok;");
        Songs.Close();
    }
}

TEST_F(DataFileTest, DriverStringsAndEmpty) {
    Ready();
    for (const char* s : {"Recover=10", "QUICKSCAN=on", "FULLBUILD=on", "IGNORESTATUS=ON"})
        EXPECT_EQ(Songs.Send(s), "") << s;
    EXPECT_EQ(Songs.Send("HELD"), "OFF");
    ASSERT_EQ(Songs.Stream(), 0);
    EXPECT_EQ(Songs.Send("HELD"), "ON");
    ASSERT_EQ(AddSong("a", "b", 1), 0);
    ASSERT_EQ(Songs.Flush(), 0);
    ASSERT_EQ(Songs.Empty(), 0);
    EXPECT_EQ(Songs.Records(), 0);
    EXPECT_EQ(Songs.Pack(), 0);
    Songs.Close();
    ASSERT_EQ(Songs.Open(rt::OpenReadOnly), 0);
    EXPECT_EQ(AddSong("a", "b", 1), rt::ErrAccessDenied);
}

} // namespace
