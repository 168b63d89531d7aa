// A batch's commit carried out on another thread: what it writes, who waits for it, and what
// a crash meanwhile leaves.
#include "fixture.h"
#include "runtime/data/commit_carrier.h"

#include <atomic>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using fixture::SongRec;

class CommitCarrierTest : public fixture::TempDir {
protected:
    SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};

    void AddSongs(int first, int last) {
        for (int id = first; id <= last; ++id) {
            Songs.Clear();
            SNG.Artist = "Artist " + std::to_string(id % 13);
            SNG.Title = "Title " + std::to_string(id);
            SNG.ID = id;
            ASSERT_EQ(Songs.Add(), 0) << rt::FileErrorText();
        }
    }
    // The songs another program finds in the file, and whether it finds the file sound.
    static int CountElsewhere(const std::string& path, bool& sound) {
        sqlite3* db = nullptr;
        int n = -1;
        sound = false;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &st, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                sound =
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return n;
    }
};

TEST_F(CommitCarrierTest, TheCommitRunsOnTheCarriersThreadAndOtherUsesWaitForItsEnd) {
    ASSERT_EQ(Songs.Create(), 0);
    ASSERT_EQ(Songs.Open(), 0);
    ASSERT_EQ(Songs.Stream(), 0);
    AddSongs(1, 500);

    // The carrier holds the commit back until the waiting side has asked once, so a read of
    // the file made meanwhile (as another fiber would) must wait for the commit to end.
    std::atomic<bool> released{false};
    std::thread::id committedOn;
    int waits = 0;
    std::thread worker;
    const rt::CommitCarrier carrier(
        [&](const std::function<void()>& commit) {
            worker = std::thread([&] {
                while (!released)
                    std::this_thread::yield();
                committedOn = std::this_thread::get_id();
                commit();
            });
            EXPECT_EQ(Songs.Records(), 500); // waits, then reads what the commit wrote
            worker.join();
        },
        [&] {
            ++waits;
            released = true;
        });
    EXPECT_EQ(Songs.Flush(), 0) << rt::FileErrorText();
    EXPECT_GE(waits, 1);
    EXPECT_NE(committedOn, std::this_thread::get_id());

    bool sound = false;
    EXPECT_EQ(CountElsewhere(Songs.OpenedPath(), sound), 500);
    EXPECT_TRUE(sound);
    // A flush with nothing batched has nothing to carry.
    EXPECT_EQ(Songs.Flush(), 0);
}

TEST_F(CommitCarrierTest, AKillAtAnyPointOfACarriedLoadLeavesWholeBatchesOnly) {
    // A loading process commits its first batch, then is killed while its carrier commits the
    // second (at several moments into it): the file holds the first batch and either all of the
    // second or none of it, and is sound.
    ASSERT_EQ(Songs.Create(), 0);
    ASSERT_EQ(Songs.Open(), 0);
    AddSongs(1, 1); // not empty: the load keeps its keys as it goes
    const std::string path = Songs.OpenedPath();
    ASSERT_EQ(Songs.Close(), 0);
    for (int delayUs : {0, 200, 1000, 5000, 10000, 20000}) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const rt::CommitCarrier carrier(
                [delayUs](const std::function<void()>& commit) {
                    std::thread worker(commit);
                    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                    ::kill(::getpid(), SIGKILL);
                    worker.join();
                },
                [] {});
            Songs.Open();
            Songs.Stream();
            if (Songs.Records() == 1) {
                AddSongs(2, 1001);
                // The first batch commits in place: the carrier above is for the second.
                const rt::CommitCarrier inPlace(nullptr, nullptr);
                if (Songs.Flush() != 0)
                    _exit(2);
                Songs.Stream();
            }
            const int have = static_cast<int>(Songs.Records());
            AddSongs(have + 1, have + 700);
            Songs.Flush();
            _exit(3); // never reached: killed during the commit
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "delay " << delayUs << " status " << status;
        // Opening the file rolls back what an unfinished commit left (its hot journal).
        ASSERT_EQ(Songs.Open(), 0) << rt::FileErrorText();
        const std::int64_t n = Songs.Records();
        EXPECT_GE(n, 1001);
        EXPECT_EQ((n - 1001) % 700, 0) << "delay " << delayUs << ": " << n << " songs";
        ASSERT_EQ(Songs.Close(), 0);
        bool sound = false;
        EXPECT_EQ(CountElsewhere(path, sound), n);
        EXPECT_TRUE(sound) << "delay " << delayUs;
    }
}

} // namespace
