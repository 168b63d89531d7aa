// Long file operations (pack, key rebuild) carried out on another thread: progress as they go,
// the error state set on the caller's side, and a stop that leaves the file as it was.
#include "fixture.h"
#include "tests/support/sql.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sqlite3.h>
#include <thread>

namespace {

using fixture::SongRec;
namespace fs = std::filesystem;

SongRec SNG;

class LongWorkTest : public fixture::TempDir {
protected:
    rt::DataFile Songs{fixture::SongDecl(), &SNG};

    // `count` songs of which three in four are deleted again, so a pack has space to give back.
    void Fill(int count) {
        ASSERT_EQ(Songs.Create(), 0);
        ASSERT_EQ(Songs.Open(), 0);
        ASSERT_EQ(Songs.Stream(), 0);
        for (int i = 1; i <= count; ++i) {
            Songs.Clear();
            SNG.Artist = "Artist " + std::to_string(i % 97);
            SNG.Title = "Title " + std::to_string(i);
            SNG.ID = i;
            SNG.Notes = std::string(200, 'n');
            ASSERT_EQ(Songs.Add(), 0);
        }
        ASSERT_EQ(Songs.Flush(), 0);
        ASSERT_EQ(Songs.Close(), 0);
        fixture::SqlValue(Path(), "DELETE FROM records WHERE \"_pointer\" % 4 <> 0");
    }
    std::string Path() const { return dir_ + "/songs.tps"; }

    // Carries the heavy part out on a thread of its own; meanwhile this side reads the
    // progress and, as other windows would, makes calls that set the error state.
    static void Beside(rt::LongWork& work, std::vector<int>& seen) {
        work.carry = [&work, &seen](const std::function<void()>& heavy) {
            std::atomic<bool> done{false};
            std::thread worker([&] {
                heavy();
                done = true;
            });
            while (!done) {
                seen.push_back(work.Percent());
                rt::SetError(rt::ErrNotFound);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            worker.join();
        };
    }
};

TEST_F(LongWorkTest, CarriedBesideTheyReportAsTheyGoAndEndWithTheirOwnResult) {
    Fill(20000);
    ASSERT_EQ(Songs.Open(), 0);
    const auto before = fs::file_size(Path());
    for (const char* op : {"Build", "Pack"}) {
        SCOPED_TRACE(op);
        rt::LongWork work;
        std::vector<int> seen;
        Beside(work, seen);
        const int rc = op == std::string("Pack") ? Songs.Pack(work) : Songs.Build(work);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(rt::ErrorCode(), 0) << rt::FileErrorText();
        EXPECT_EQ(work.Percent(), 100);
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        // The bar moves on the way, not only at the end.
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; }));
    }
    EXPECT_LT(fs::file_size(Path()), before / 2);
    EXPECT_EQ(Songs.Records(), 5000);
    rt::Key byTitle{&Songs, 4};
    SNG.Title = "Title 4000";
    EXPECT_EQ(Songs.Get(byTitle, 1), 0);
}

TEST_F(LongWorkTest, StoppedTheyLeaveTheFileAsItWas) {
    Fill(2000);
    const auto before = fs::file_size(Path());
    struct Case {
        const char* name;
        bool dropKey; // the file needs its keys rebuilt
        bool pack;
    };
    for (const Case& c : {Case{"pack", false, true}, Case{"rebuild of a sound file", false, false},
                          Case{"rebuild of a file without a key", true, false}}) {
        SCOPED_TRACE(c.name);
        if (c.dropKey)
            fixture::SqlValue(Path(), "DROP INDEX k_ByTitle");
        const int opened = c.dropKey ? rt::ErrBadKeys : 0;
        rt::LongWork work;
        work.Stop();
        if (c.pack) {
            ASSERT_EQ(Songs.Open(), 0);
            EXPECT_EQ(Songs.Pack(work), rt::ErrDriver);
        } else {
            // Closed, the rebuild works on a connection of its own.
            EXPECT_EQ(Songs.Build(work), rt::ErrDriver);
        }
        EXPECT_EQ(rt::FileErrorCode(), SQLITE_INTERRUPT);
        Songs.Close();
        EXPECT_EQ(fs::file_size(Path()), before);
        EXPECT_EQ(fixture::SqlValue(Path(), "SELECT count(*) FROM records"), "500");
        EXPECT_EQ(Songs.Open(), opened);
        Songs.Close();
    }
}

TEST_F(LongWorkTest, AFailureIsReportedAsBefore) {
    Fill(200);
    ASSERT_EQ(Songs.Open(), 0);
    Songs.Send("Recover=1");
    // Another program in the middle of a read: the pack cannot take the file for itself.
    sqlite3* other = nullptr;
    sqlite3_open(Path().c_str(), &other);
    sqlite3_exec(other, "BEGIN; SELECT count(*) FROM records;", nullptr, nullptr, nullptr);
    rt::LongWork work;
    std::vector<int> seen;
    Beside(work, seen);
    EXPECT_EQ(Songs.Pack(work), rt::ErrLocked);
    EXPECT_EQ(rt::ErrorCode(), rt::ErrLocked);
    EXPECT_EQ(rt::ErrorFileLabel(), "Songs");
    EXPECT_EQ(rt::FileErrorText(), "database is locked");
    sqlite3_close(other);
    EXPECT_EQ(Songs.Pack(), 0);
}

} // namespace
