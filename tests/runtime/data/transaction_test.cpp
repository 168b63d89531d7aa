// Transactions over several files, a crash between their commits included.
#include "fixture.h"

#include <memory>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fixture::SongRec;

// A second file of the songs layout beside the fixture's, standing for the albums.
rt::FileDecl OtherDecl(const std::string& path, const std::string& label) {
    auto decl = fixture::SongDecl();
    decl.label = label;
    decl.prefix = label.substr(0, 3);
    decl.nameSource = [path] { return path; };
    return decl;
}

class TransactionTest : public fixture::TempDir {
protected:
    SongRec SNG, ALB;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};
    std::unique_ptr<rt::DataFile> Albums;

    void SetUp() override {
        TempDir::SetUp();
        Albums = std::make_unique<rt::DataFile>(OtherDecl(dir_ + "/albums", "Albums"), &ALB);
    }
    void TearDown() override {
        rt::RollbackTransaction();
        Songs.Close();
        Albums->Close();
        TempDir::TearDown();
    }
    static int Add(rt::DataFile& f, SongRec& r, const std::string& title, int id, int link = 0) {
        f.Clear();
        r.Artist = "A";
        r.Title = title;
        r.ID = id;
        r.CategoryID = link;
        return f.Add();
    }
    static std::int64_t Count(const std::string& path) {
        sqlite3* db = nullptr;
        std::int64_t n = -1;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &st, nullptr);
            if (st && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return n;
    }
};

// The process ends right after the first rollback journal SQLite deletes: in a commit over
// several files, after the first file's journal is gone and before the next one's.
int (*realUnlink)(const char*) = nullptr;
int EndAfterJournalDeletion(const char* path) {
    const int rc = realUnlink(path);
    const std::string p = path;
    const std::string suffix = "-journal";
    if (p.size() > suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
        _exit(3);
    return rc;
}

TEST_F(TransactionTest, ACrashBetweenTwoFilesCommitsLeavesBothChangedOrNeither) {
    // An album and its two songs; a child deletes them all in one transaction and dies
    // while the commit goes from one file to the other.
    ASSERT_EQ(Songs.Create(), 0);
    ASSERT_EQ(Albums->Create(), 0);
    ASSERT_EQ(Songs.Open(), 0);
    ASSERT_EQ(Albums->Open(), 0);
    ASSERT_EQ(Add(*Albums, ALB, "album", 1), 0);
    ASSERT_EQ(Add(Songs, SNG, "one", 1, 1), 0);
    ASSERT_EQ(Add(Songs, SNG, "two", 2, 1), 0);
    Songs.Close();
    Albums->Close();

    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        SongRec s, a;
        rt::DataFile songs(fixture::SongDecl(), &s);
        rt::DataFile albums(OtherDecl(dir_ + "/albums", "Albums"), &a);
        if (songs.Open() || albums.Open() ||
            rt::BeginTransaction(std::chrono::seconds(2), {&albums, &songs}))
            _exit(1);
        for (rt::DataFile* f : {&albums, &songs}) {
            f->Set();
            while (f->Next() == 0)
                if (f->Delete())
                    _exit(1);
        }
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        realUnlink = reinterpret_cast<int (*)(const char*)>(vfs->xGetSystemCall(vfs, "unlink"));
        vfs->xSetSystemCall(vfs, "unlink",
                            reinterpret_cast<sqlite3_syscall_ptr>(EndAfterJournalDeletion));
        rt::CommitTransaction();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3) << "the commit was not cut between the files";

    // Opening each file settles what the crash left.
    ASSERT_EQ(Songs.Open(), 0) << rt::FileErrorText();
    ASSERT_EQ(Albums->Open(), 0) << rt::FileErrorText();
    const auto songs = Songs.Records(), albums = Albums->Records();
    EXPECT_TRUE((songs == 0 && albums == 0) || (songs == 2 && albums == 1))
        << songs << " songs, " << albums << " albums";
    // Nothing is left for a later open to roll back either way.
    Songs.Close();
    Albums->Close();
    EXPECT_EQ(Count(Songs.Path()), songs);
    EXPECT_EQ(Count(Albums->Path()), albums);
}

TEST_F(TransactionTest, ATransactionTakesAtMostTenFiles) {
    std::vector<std::unique_ptr<SongRec>> buffers;
    std::vector<std::unique_ptr<rt::DataFile>> files;
    std::vector<rt::DataFile*> list;
    for (int i = 0; i < 11; ++i) {
        buffers.push_back(std::make_unique<SongRec>());
        files.push_back(std::make_unique<rt::DataFile>(
            OtherDecl(dir_ + "/f" + std::to_string(i), "File" + std::to_string(i)),
            buffers.back().get()));
        ASSERT_EQ(files.back()->Create(), 0);
        ASSERT_EQ(files.back()->Open(), 0);
        list.push_back(files.back().get());
    }
    EXPECT_EQ(rt::BeginTransaction(std::chrono::seconds(1), list), rt::ErrDriver);
    EXPECT_NE(rt::FileErrorCode(), SQLITE_NOMEM);
    EXPECT_NE(rt::FileErrorText().find("at most 10 files"), std::string::npos)
        << rt::FileErrorText();
    EXPECT_FALSE(rt::InTransaction());

    list.pop_back();
    ASSERT_EQ(rt::BeginTransaction(std::chrono::seconds(1), list), 0) << rt::FileErrorText();
    for (std::size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(Add(*list[i], *buffers[i], "t", 1), 0);
    ASSERT_EQ(rt::CommitTransaction(), 0);
    for (auto* f : list)
        EXPECT_EQ(f->Records(), 1) << f->Label();
}

TEST_F(TransactionTest, ATransactionWorksOnTheFileThatWasOpened) {
    // The name a file was opened under may change afterwards (a run-time name variable set
    // again, the current folder changed); the transaction still writes the opened file and
    // creates no other.
    enum class Change { Name, Folder };
    for (Change change : {Change::Name, Change::Folder}) {
        SCOPED_TRACE(change == Change::Name ? "name" : "folder");
        const auto home = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        fixture::SongsName() = "songs";
        std::filesystem::remove("songs.tps");
        ASSERT_EQ(Songs.Create(), 0);
        ASSERT_EQ(Songs.Open(), 0);
        std::filesystem::create_directory("elsewhere");
        if (change == Change::Name)
            fixture::SongsName() = "elsewhere/songs";
        else
            std::filesystem::current_path("elsewhere");

        ASSERT_EQ(rt::BeginTransaction(std::chrono::seconds(1), {&Songs}), 0)
            << rt::FileErrorText();
        EXPECT_EQ(Add(Songs, SNG, "t", 1), 0) << rt::FileErrorText();
        EXPECT_EQ(rt::CommitTransaction(), 0) << rt::FileErrorText();
        std::filesystem::current_path(home);
        Songs.Close();
        EXPECT_EQ(Count(dir_ + "/songs.tps"), 1);
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/elsewhere/songs.tps"));
        std::filesystem::remove_all(dir_ + "/elsewhere");
    }
}

} // namespace
