// UpgraderOpenFile: every branch of the open, as a table.
#include "core/files.h"
#include "designer/designer_data.h"
#include "tests/core/start_fixture.h"
#include "tests/support/file_holder.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace {

using fixture::Stopped;

// The helpers are public because the table's lambdas call them through a reference to this class,
// which the derived test class could not do with protected members.
class UpgraderOpenTest : public fixture::CatalogueDir {
public:
    // Turns the outcome into a value: the text when the open stops the program, which the fixture
    // reports as a Stopped exception, or nullopt when the call returns normally.
    std::optional<std::string> Open(rt::DataFile& f, std::optional<rt::Byte> create = {}) {
        try {
            tdp::UpgraderOpenFile(f, create);
        } catch (const Stopped& s) {
            return s.text;
        }
        return std::nullopt;
    }
    // Leaves a closed file with one record per name, so each case decides for itself whether the
    // file is open when the tested call comes.
    void MakeMedia(std::initializer_list<const char*> names) {
        ASSERT_EQ(Media.Create(), 0);
        ASSERT_EQ(Media.Open(), 0);
        for (const char* n : names) {
            Media.Clear();
            MED.Media = n;
            ASSERT_EQ(Media.Add(), 0);
        }
        Media.Close();
    }
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (const auto& m : Messages().Asked())
            out.push_back(m.caption);
        // Asked messages are forgotten once read, so the next call returns only what came after
        // this one.
        Messages().ClearAsked();
        return out;
    }
};

TEST_F(UpgraderOpenTest, EveryBranchOfTheOpen) {
    struct Case {
        const char* what;
        // Puts the file into its state before the open. A case that leaves it empty-handed has no
        // file at all, since the loop deletes the old one first.
        std::function<void(UpgraderOpenTest&)> prepare; // leaves tdpmedia.tps in some state
        std::optional<rt::Byte> create;
        std::vector<int> answers;
        const char* stop; // nullptr: open
        // Compared only when the open succeeds; the cases that stop carry a 0 that nothing reads.
        std::int64_t records;
        std::vector<std::string> captions;
    } cases[] = {
        {"healthy (0)",
         [](UpgraderOpenTest& t) {
             t.MakeMedia({"CD", "LP"});
         },
         {},
         {},
         nullptr,
         2,
         {}},
        {"already open (52)",
         [](UpgraderOpenTest& t) {
             t.MakeMedia({"CD"});
             // Opened read-only, a mode that can be told from the one the tested call would
             // choose; the loop checks that it is still in force afterwards.
             ASSERT_EQ(Media.Open(rt::OpenReadOnly), 0);
         },
         {},
         {},
         nullptr,
         1,
         {}},
        {"missing (2), creation allowed by default",
         [](UpgraderOpenTest&) {},
         {},
         {},
         nullptr,
         0,
         {}},
        {"missing (2), creation allowed", [](UpgraderOpenTest&) {}, 1, {}, nullptr, 0, {}},
        {"missing (2), creation refused",
         [](UpgraderOpenTest&) {},
         0,
         {},
         "File Creation Error!",
         0,
         {"File Creation Error"}},
        {"damaged keys (46), rebuilt on Yes",
         [](UpgraderOpenTest& t) {
             t.MakeMedia({"CD", "LP", "EP"});
             // The key is an index inside the SQLite file. Dropping it leaves the records whole
             // but the declared key missing, so a rebuild can bring back all three.
             ExecSql("tdpmedia.tps", "DROP INDEX k_KeyMedia");
         },
         {},
         {rt::ButtonYes},
         nullptr,
         3,
         {"Invalid Key"}},
        {"damaged keys (46), No stops",
         [](UpgraderOpenTest& t) {
             t.MakeMedia({"CD"});
             ExecSql("tdpmedia.tps", "DROP INDEX k_KeyMedia");
         },
         {},
         {rt::ButtonNo},
         "Invalid Key!",
         0,
         {"Invalid Key"}},
        {"damaged keys (46), the rebuild fails",
         [](UpgraderOpenTest& t) {
             t.MakeMedia({"CD"});
             // Two records the unique key cannot hold: the rebuild refuses them.
             ExecSql("tdpmedia.tps", "DROP INDEX k_KeyMedia; INSERT INTO records (_version, Media, "
                                     "_f_Media) SELECT 1, Media, _f_Media FROM records");
         },
         {},
         {rt::ButtonYes},
         "Error Rebuilding Key!",
         0,
         {"Invalid Key", "Key Rebuild Error"}},
        {"older layout (47)",
         [](UpgraderOpenTest& t) {
             t.MakeMedia({"CD"});
             ExecSql("tdpmedia.tps", "PRAGMA user_version = 0");
         },
         {},
         {},
         "Invalid File!",
         0,
         {"Invalid File"}},
        {"another error (no data file)",
         [](UpgraderOpenTest&) { std::ofstream("tdpmedia.tps") << std::string(3000, 'x'); },
         {},
         {},
         "Disk Error",
         0,
         {"File Access Error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Media is a global and a case that succeeds leaves it open, so it is closed before its
        // file is deleted for the next case.
        Media.Close();
        std::filesystem::remove("tdpmedia.tps");
        c.prepare(*this);
        for (int a : c.answers)
            Messages().Push(a);
        // Cleared after the preparation, so that the captions compared below come from the tested
        // open alone.
        Messages().ClearAsked();
        // -1 marks a file that was closed, for which there is no earlier mode to keep.
        const int modeBefore = Media.IsOpen() ? Media.Mode() : -1;
        EXPECT_EQ(Open(Media, c.create),
                  c.stop ? std::optional<std::string>(c.stop) : std::nullopt);
        EXPECT_EQ(Captions(), c.captions);
        // A stop must also leave the file closed, not half open.
        EXPECT_EQ(Media.IsOpen(), c.stop == nullptr);
        if (!c.stop) {
            EXPECT_EQ(Media.Records(), c.records);
            // A file open already keeps the sharing it was opened with.
            if (modeBefore != -1) {
                EXPECT_EQ(Media.Mode(), modeBefore);
            }
        }
    }
    Media.Close();
}

// Another program holds a write lock on the file, for a moment or for good.
TEST_F(UpgraderOpenTest, ALockIsWaitedForAndNeverBroken) {
    MakeMedia({"CD", "LP"});
    // Builds the holder's job: take the exclusive lock, delete the records without committing, and
    // report whether that worked. 0 seconds means that the lock is not given back.
    auto holdFor = [](int seconds) {
        return [seconds] {
            sqlite3* db = nullptr;
            if (sqlite3_open("tdpmedia.tps", &db) != SQLITE_OK ||
                sqlite3_exec(db, "BEGIN EXCLUSIVE; DELETE FROM records;", nullptr, nullptr,
                             nullptr) != SQLITE_OK)
                return false;
            // The connection stays open when the job returns, since closing it would roll back and
            // release the lock. For a limited hold a detached thread does the rollback later.
            if (seconds > 0) {
                // Lets go after a while, rolling its change back.
                std::thread([db, seconds] {
                    std::this_thread::sleep_for(std::chrono::seconds(seconds));
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                }).detach();
            }
            return true;
        };
    };
    {
        fixture::FileHolder holder(holdFor(7)); // past the first wait, within the second
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Open(Media), std::nullopt);
        // An upper bound on the waiting: the open has to notice the release and must not sit out a
        // much longer time.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(16));
        EXPECT_TRUE(Captions().empty());
        EXPECT_EQ(Media.Records(), 2);
        Media.Close();
    }
    {
        fixture::FileHolder holder(holdFor(0)); // held for good
        EXPECT_EQ(Open(Media), "Disk Error");
        EXPECT_EQ(Captions(), std::vector<std::string>{"File Access Error"});
        // The holder is stopped before the file is opened again, as its lock would block that open
        // too.
        holder.Stop();
    }
    // The holder's change never reached the file: both records are there.
    ASSERT_EQ(Media.Open(), 0);
    EXPECT_EQ(Media.Records(), 2);
    Media.Close();
}

} // namespace
