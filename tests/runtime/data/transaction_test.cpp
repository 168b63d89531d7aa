// Transactions over several files: atomic commits across a crash, the limits of one
// transaction, and the super-journals killed commits leave.
#include "fixture.h"
#include "runtime/data/super_journal.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sqlite3.h>
#include <sys/wait.h>
#include <type_traits>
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

// The process ends when the commit, having written its super-journal, starts writing the
// journals' names of it: a kill that leaves the super-journal for good.
int superFd = -1;
bool superWritten = false;
int (*realOpen)(const char*, int, int) = nullptr;
ssize_t (*realWrite)(int, const void*, size_t) = nullptr;
ssize_t (*realPwrite)(int, const void*, size_t, off_t) = nullptr;
ssize_t (*realPwrite64)(int, const void*, size_t, off_t) = nullptr;
int OpenNoting(const char* path, int flags, int mode) {
    const int fd = realOpen(path, flags, mode);
    if (std::string(path).find("-mj") != std::string::npos)
        superFd = fd;
    return fd;
}
void EndOnWriteAfterSuperJournal(int fd) {
    if (fd == superFd)
        superWritten = true;
    else if (superWritten)
        _exit(3);
}
ssize_t WriteNoting(int fd, const void* b, size_t n) {
    EndOnWriteAfterSuperJournal(fd);
    return realWrite(fd, b, n);
}
ssize_t PwriteNoting(int fd, const void* b, size_t n, off_t at) {
    EndOnWriteAfterSuperJournal(fd);
    return realPwrite(fd, b, n, at);
}
ssize_t Pwrite64Noting(int fd, const void* b, size_t n, off_t at) {
    EndOnWriteAfterSuperJournal(fd);
    return realPwrite64(fd, b, n, at);
}

std::vector<std::string> SuperJournals(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().starts_with("tdptrans.db-mj"))
            out.push_back(e.path().filename().string());
    return out;
}

TEST_F(TransactionTest, ASuperJournalAKilledCommitLeftIsRemovedByTheNextTransaction) {
    ASSERT_EQ(Songs.Create(), 0);
    ASSERT_EQ(Albums->Create(), 0);
    ASSERT_EQ(Songs.Open(), 0);
    ASSERT_EQ(Albums->Open(), 0);
    ASSERT_EQ(Add(*Albums, ALB, "album", 1), 0);
    Songs.Close();
    Albums->Close();

    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        SongRec s, a;
        rt::DataFile songs(fixture::SongDecl(), &s);
        rt::DataFile albums(OtherDecl(dir_ + "/albums", "Albums"), &a);
        if (songs.Open() || albums.Open() ||
            rt::BeginTransaction(std::chrono::seconds(2), {&albums, &songs}) ||
            Add(songs, s, "one", 1, 1) || Add(albums, a, "two", 2))
            _exit(1);
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        auto hook = [vfs](const char* name, auto& real, auto* mine) {
            if (auto p = vfs->xGetSystemCall(vfs, name)) {
                real = reinterpret_cast<std::remove_reference_t<decltype(real)>>(p);
                vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(mine));
            }
        };
        hook("open", realOpen, OpenNoting);
        hook("write", realWrite, WriteNoting);
        hook("pwrite", realPwrite, PwriteNoting);
        hook("pwrite64", realPwrite64, Pwrite64Noting);
        rt::CommitTransaction();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3) << "the commit was not cut after its super-journal";
    ASSERT_EQ(SuperJournals(dir_).size(), 1u);

    // The files roll back as they open; the super-journal is no one's any more.
    ASSERT_EQ(Songs.Open(), 0) << rt::FileErrorText();
    ASSERT_EQ(Albums->Open(), 0) << rt::FileErrorText();
    EXPECT_EQ(Songs.Records(), 0);
    EXPECT_EQ(Albums->Records(), 1);
    ASSERT_EQ(rt::BeginTransaction(std::chrono::seconds(2), {&Songs, &*Albums}), 0);
    EXPECT_EQ(Add(Songs, SNG, "again", 1, 1), 0);
    EXPECT_EQ(rt::CommitTransaction(), 0);
    EXPECT_TRUE(SuperJournals(dir_).empty());
}

TEST(SuperJournals, OnlyOnesNoTransactionCanNeedAreRemoved) {
    // Super-journals of the commit file, each as a killed commit may have left it, and
    // whether it must stay.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("superjournals-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string commit = (dir / "tdptrans.db").string();
    const std::string magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    auto write = [](const std::filesystem::path& p, const std::string& data) {
        std::ofstream(p, std::ios::binary) << data;
    };
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // A journal whose end names the super-journal `name`, as SQLite writes it.
    auto journalNaming = [&](const std::string& name) {
        const std::string path = (dir / name).string();
        return std::string(512, 'p') + be32(1) + path + be32(std::uint32_t(path.size())) + be32(0) +
               magic;
    };
    // A database another connection of this process is writing to.
    const std::string busy = (dir / "busy.db").string();
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(busy.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "CREATE TABLE t(x); BEGIN IMMEDIATE; INSERT INTO t VALUES(1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    const struct {
        const char* name;
        std::string listed;      // the journals it lists
        bool oldFile;            // written minutes ago
        const char* journal;     // a journal of a listed file left beside it, or nullptr
        std::string journalData; //   what that journal holds
        bool stays;
    } cases[] = {
        {"tdptrans.db-mj000000001",
         (dir / "gone.db-journal").string() + '\0',
         false,
         nullptr,
         {},
         false},
        {"tdptrans.db-mj000000002", (dir / "hot.db-journal").string() + '\0', true,
         "hot.db-journal", journalNaming("tdptrans.db-mj000000002"), true},
        {"tdptrans.db-mj000000003", (dir / "other.db-journal").string() + '\0', true,
         "other.db-journal", journalNaming("tdptrans.db-mj00000000F"), false},
        {"tdptrans.db-mj000000004", busy + "-journal" + '\0', true, nullptr, {}, true},
        {"tdptrans.db-mj000000005", "", false, nullptr, {}, true}, // maybe being written
        {"tdptrans.db-mj000000006", "", true, nullptr, {}, false},
    };
    for (const auto& c : cases) {
        write(dir / c.name, c.listed);
        if (c.oldFile)
            std::filesystem::last_write_time(dir / c.name, old);
        if (c.journal)
            write(dir / c.journal, c.journalData);
    }
    write(dir / "tdptrans.db", "");
    write(dir / "unrelated.db-mj000000001", "");

    EXPECT_EQ(rt::detail::RemoveStaleSuperJournals(commit), 3);
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir / c.name), c.stays) << c.name;
    EXPECT_TRUE(std::filesystem::exists(dir / "unrelated.db-mj000000001"));
    EXPECT_TRUE(std::filesystem::exists(dir / "hot.db-journal"));

    // Once the writer is done, the super-journal that listed its file goes too.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_EQ(rt::detail::RemoveStaleSuperJournals(commit), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "tdptrans.db-mj000000004"));
    sqlite3_close(writer);
    std::filesystem::remove_all(dir);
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
