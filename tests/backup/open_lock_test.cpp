// The open mark a data file carries while a program has it open.
#include "runtime/data/open_lock.h"
#include "tests/runtime/data/fixture.h"

#include <gtest/gtest.h>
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
    EXPECT_EQ(rt::ProgramsHolding(Songs.Path()), std::vector<std::string>{"test_backup"});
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
