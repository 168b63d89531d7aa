// The open mark a data file carries while a program has it open.
#include "runtime/data/open_lock.h"
#include "tests/runtime/data/fixture.h"
#include "tests/support/file_holder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class OpenMark : public fixture::TempDir {
public:
    fixture::SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};
};

TEST_F(OpenMark, HeldFromOpenToClose) {
    ASSERT_EQ(Songs.Create(), 0);
    EXPECT_FALSE(rt::HeldOpen(Songs.Path()));
    ASSERT_EQ(Songs.Open(), 0);
    EXPECT_TRUE(rt::HeldOpen(Songs.Path()));
    // SQLite opening and closing the file elsewhere in the program keeps it.
    {
        rt::DataFile again{fixture::SongDecl(), &SNG};
        ASSERT_EQ(again.Open(), 0);
        ASSERT_EQ(again.Close(), 0);
    }
    EXPECT_TRUE(rt::HeldOpen(Songs.Path()));
    ASSERT_EQ(Songs.Close(), 0);
    EXPECT_FALSE(rt::HeldOpen(Songs.Path()));
    EXPECT_FALSE(rt::HeldOpen(Songs.Path() + ".missing"));
}

// Another program of the suite, under the name `name`, that has the file open through the
// data layer, with the open mark.
std::unique_ptr<fixture::FileHolder> Holder(const char* name, const std::string& path) {
    return std::make_unique<fixture::FileHolder>([=] {
        ::prctl(PR_SET_NAME, name);
        static int token;
        rt::TakeOpenLock(&token, path);
        return rt::HeldOpen(path);
    });
}

// A program that has the file open without the mark ("sleep" with the file on descriptor 3):
// started afresh, so it shares none of this program's descriptors.
class Reader {
public:
    explicit Reader(const std::string& path) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 3, path.c_str(), O_RDONLY, 0);
        char sleep[] = "sleep", seconds[] = "600";
        char* argv[] = {sleep, seconds, nullptr};
        EXPECT_EQ(::posix_spawnp(&pid_, "sleep", &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Reader() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = 0;
};

// Only the marks of other programs name a holder: this program's own marks and descriptors
// (it looks at the file through descriptors of its own) and a program that has the file open
// without the mark do not.
TEST_F(OpenMark, HoldersAreTheOtherProgramsThatHoldTheMark) {
    ASSERT_EQ(Songs.Create(), 0);
    const std::string path = Songs.Path();
    auto tdpi = Holder("tdpi", path);
    auto rd4tdp = Holder("rd4tdp", path);
    Reader reader(path);
    ASSERT_EQ(Songs.Open(), 0);
    EXPECT_TRUE(rt::HeldOpenElsewhere(path));
    EXPECT_EQ(rt::OtherProgramsHolding(path), (std::vector<std::string>{"rd4tdp", "tdpi"}));
    rd4tdp->Stop();
    EXPECT_EQ(rt::OtherProgramsHolding(path), std::vector<std::string>{"tdpi"});
    tdpi->Stop();
    // Left: this program's own mark, and the reader's descriptor without one.
    EXPECT_TRUE(rt::HeldOpen(path));
    EXPECT_FALSE(rt::HeldOpenElsewhere(path));
    EXPECT_EQ(rt::OtherProgramsHolding(path), std::vector<std::string>{});
    ASSERT_EQ(Songs.Close(), 0);
    EXPECT_EQ(rt::OtherProgramsHolding(path + ".missing"), std::vector<std::string>{});
}

// Whether another program could start writing the file now. A fresh program: a forked
// child would share this one's SQLite state and answer from it.
bool AnotherProcessCanWrite(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("sqlite3", "sqlite3", path.c_str(), "BEGIN IMMEDIATE; ROLLBACK;",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Closing a descriptor drops every lock the process holds on the file, SQLite's among
// them: marking and unmarking a file must never close one while a connection of this
// program is writing it.
TEST_F(OpenMark, MarkingNeverDropsTheLocksOfAWriterInTheSameProgram) {
    ASSERT_EQ(Songs.Create(), 0);
    ASSERT_EQ(Songs.Open(), 0);
    ASSERT_EQ(Songs.Stream(), 0); // holds the write lock until Flush
    ASSERT_FALSE(AnotherProcessCanWrite(Songs.Path()));
    {
        fixture::SongRec other;
        rt::DataFile again{fixture::SongDecl(), &other};
        ASSERT_EQ(again.Open(), 0);
        ASSERT_EQ(again.Close(), 0);
    }
    (void)rt::HeldOpen(Songs.Path());
    EXPECT_FALSE(AnotherProcessCanWrite(Songs.Path()));
    ASSERT_EQ(Songs.Flush(), 0);
    EXPECT_TRUE(AnotherProcessCanWrite(Songs.Path()));
    ASSERT_EQ(Songs.Close(), 0);
}

} // namespace
