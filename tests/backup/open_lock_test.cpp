// The open mark a data file carries while a program has it open.
#include "runtime/data/open_lock.h"
#include "tests/runtime/data/fixture.h"

#include <gtest/gtest.h>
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

} // namespace
