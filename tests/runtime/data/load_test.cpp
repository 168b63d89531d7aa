// A load into an empty file as other stations meet it.
#include "fixture.h"
#include "runtime/data/stored_layout.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fixture::SongRec;

class LoadTest : public fixture::TempDir {
protected:
    SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};

    static int AddSong(rt::DataFile& f, SongRec& r, int id) {
        f.Clear();
        r.Artist = "Artist " + std::to_string(id % 13);
        r.Title = "Title " + std::to_string(id);
        r.Media = id % 3 ? "CD" : "";
        r.CategoryID = id % 5;
        r.ID = id;
        return f.Add();
    }
    // Loads songs first..last in one batch.
    void LoadBatch(int first, int last) {
        ASSERT_EQ(Songs.Stream(), 0);
        for (int id = first; id <= last; ++id)
            ASSERT_EQ(AddSong(Songs, SNG, id), 0) << rt::FileErrorText();
        ASSERT_EQ(Songs.Flush(), 0) << rt::FileErrorText();
    }
    static std::size_t WalkSize(rt::DataFile& f, int key) {
        std::size_t n = 0;
        f.Set(rt::Key{&f, key});
        while (f.Next() == 0)
            ++n;
        return n;
    }
};

TEST_F(LoadTest, BatchBytesGrowWithThePagesABatchChangesAndEndWithIt) {
    ASSERT_EQ(Songs.Create(), 0);
    ASSERT_EQ(Songs.Open(), 0);
    LoadBatch(1, 2000);
    EXPECT_EQ(Songs.BatchBytes(), 0) << "no batch";
    ASSERT_EQ(Songs.Stream(), 0);
    EXPECT_EQ(Songs.BatchBytes(), 0) << "nothing changed yet";
    std::int64_t last = 0;
    for (int id : {1, 1000, 2000}) {
        ASSERT_EQ(Songs.GetPointer(id), 0);
        SNG.Title = "Changed " + std::to_string(id);
        ASSERT_EQ(Songs.Put(), 0);
        // Songs far apart live on pages of their own: each adds its pages.
        EXPECT_GT(Songs.BatchBytes(), last + 4000) << id;
        last = Songs.BatchBytes();
    }
    ASSERT_EQ(Songs.Flush(), 0);
    EXPECT_EQ(Songs.BatchBytes(), 0) << "committed";
}

// What the other station met, as the child's exit code.
enum Seen {
    Fine = 0,
    Saw46 = 1,
    OpenFailed = 2,
    ReadWrong = 3,
    WriteFailed = 4,
    BuildNotRefused = 5
};

TEST_F(LoadTest, AnotherStationMeetsALoadInProgressAsAWholeFileAndCannotBreakIt) {
    // A load into the empty file puts its duplicate keys off; its first batch is committed.
    // Another station opens the file as every program does (46: rebuild, open again),
    // reads through a put-off key, adds a song, asks for a rebuild, and builds one key
    // itself with the sqlite3 API, all while the load runs. The load then goes on and
    // ends, and every key holds every song.
    ASSERT_EQ(Songs.Create(), 0);
    ASSERT_EQ(Songs.Open(), 0);
    LoadBatch(1, 300);

    // A second connection of the loading process sees the same.
    {
        SongRec mine;
        rt::DataFile again(fixture::SongDecl(), &mine);
        EXPECT_EQ(again.Open(), 0) << rt::ErrorText();
    }

    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        SongRec r;
        rt::DataFile f(fixture::SongDecl(), &r);
        f.Send("Recover=1");
        int rc = f.Open();
        const bool saw46 = rc == rt::ErrBadKeys;
        if (saw46 && f.Build() == 0)
            rc = f.Open();
        if (rc)
            _exit(OpenFailed);
        if (f.Records() != 300 || WalkSize(f, 0) != 300 || WalkSize(f, 2) != 300)
            _exit(ReadWrong);
        if (AddSong(f, r, 10000))
            _exit(WriteFailed);
        if (f.Build() != rt::ErrLocked)
            _exit(BuildNotRefused);
        f.Close();
        sqlite3* db = nullptr;
        sqlite3_open(f.Path().c_str(), &db);
        auto idx = rt::layout::CreateIndexSql(fixture::SongDecl(), "main", "records");
        rc = sqlite3_exec(db, idx[0].c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(saw46 ? Saw46 : rc == SQLITE_OK ? Fine : OpenFailed);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), Fine);

    LoadBatch(301, 600);
    EXPECT_EQ(Songs.Close(), 0) << rt::FileErrorText();
    ASSERT_EQ(Songs.Open(), 0) << rt::FileErrorText();
    EXPECT_EQ(Songs.Records(), 601);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(WalkSize(Songs, k), 601u) << Songs.Decl().keys[k].name;
}

TEST_F(LoadTest, ABatchWhoseCommitIsRefusedKeepsSQLitesReasonAndWritesNothing) {
    ASSERT_EQ(Songs.Create(), 0);
    ASSERT_EQ(Songs.Open(), 0);
    LoadBatch(1, 3);
    ASSERT_EQ(Songs.Stream(), 0);
    ASSERT_EQ(AddSong(Songs, SNG, 4), 0);
    // Another station reads the file when the batch commits.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Songs.Path().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM records;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    Songs.Send("Recover=1");
    EXPECT_EQ(Songs.Flush(), rt::ErrLocked);
    EXPECT_EQ(rt::FileErrorCode() & 0xff, SQLITE_BUSY);
    EXPECT_EQ(rt::FileErrorText(), "database is locked");
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(Songs.Records(), 3);
}

} // namespace
