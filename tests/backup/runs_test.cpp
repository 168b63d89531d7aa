// The backup and restore flows on live data files, as the program runs them.
#include "backup_fixture.h"
#include "runtime/data/open_lock.h"
#include "runtime/zip/kit.h"
#include "tests/support/file_holder.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bkfix;

namespace {

// Another program writing to the data file until it is stopped: each
// transaction adds rows and moves the counter with them.
pid_t StartWriter(const std::string& path) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 60000);
    for (int batch = 1;; ++batch) {
        const std::string b = std::to_string(batch);
        sqlite3_exec(db,
                     ("BEGIN IMMEDIATE;"
                      "INSERT INTO t(batch, pad) SELECT " +
                      b +
                      ", hex(randomblob(400)) FROM t WHERE id <= 50;"
                      "UPDATE t SET pad = hex(randomblob(400)) WHERE id % 97 = " +
                      std::to_string(batch % 97) +
                      ";"
                      "UPDATE counter SET n = n + 50; COMMIT;")
                         .c_str(),
                     nullptr, nullptr, nullptr);
        std::ofstream(".writer-alive") << batch;
    }
}

// A program that died in the middle of a transaction: its journal stays
// beside the half-written file.
void LeaveHotJournal(const std::string& path) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA cache_size = 2; BEGIN; WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                     "SELECT i+1 FROM c WHERE i < 3000) INSERT INTO t(batch, pad) SELECT 9, "
                     "hex(randomblob(400)) FROM c;",
                     nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
}

// In a child process: takes the name of a program of the suite and marks the files open as
// that program's data layer does.
bool HoldAs(const char* program, const std::vector<std::string>& files) {
    ::prctl(PR_SET_NAME, program);
    static std::vector<int> tokens(8);
    for (std::size_t i = 0; i < files.size(); ++i) {
        rt::TakeOpenLock(&tokens[i], files[i]);
        if (!rt::HeldOpen(files[i]))
            return false;
    }
    return true;
}

int RunQor(const std::function<int()>& body) {
    int result = 0;
    uitest::RunProgram([&] { result = body(); });
    return result;
}

int BackupAll(const std::string& archive = "Backup.zip") {
    tdp::GLO.ArchiveName = archive;
    return RunQor([] {
        tdp::LSZipArchive& a = tdp::Archive();
        a.Init("");
        a.SetArchiveName(tdp::GLO.ArchiveName.str());
        a.SetFileSpec("*.TPS");
        const int r = a.BackupRun();
        a.Teardown();
        return r;
    });
}

} // namespace

TEST_F(BackupDir, BackupWhileAnotherProgramWritesRestoresAConsistentFile) {
    MakeDataFile("tdpdata.tps", 40000);
    MakeDataFile("TDPConf.tps", 10);
    const pid_t writer = StartWriter("tdpdata.tps");
    while (!fs::exists(".writer-alive"))
        ::usleep(1000);
    const int result = BackupAll();
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ASSERT_EQ(result, 0) << ::testing::PrintToString(Shown());
    EXPECT_EQ(Shown(), std::vector<std::string>{});

    ASSERT_EQ(std::system("unzip -q Backup.zip -d restored"), 0);
    EXPECT_TRUE(fs::exists("restored/TDPConf.tps"));
    EXPECT_TRUE(Consistent("restored/tdpdata.tps"));
    EXPECT_TRUE(Consistent("tdpdata.tps"));
}

TEST_F(BackupDir, RestoreRefusesFilesOtherProgramsHoldOpenAndNamesThem) {
    MakeDataFile("tdpdata.tps", 100);
    MakeDataFile("tdpalbum.tps", 100);
    MakeDataFile("TDPConf.tps", 10);
    ASSERT_EQ(BackupAll(), 0);
    Shown();
    Sql("tdpdata.tps", "DELETE FROM t; UPDATE counter SET n = 0;");
    // Running programs that have files open: the open mark of the data layer.
    fixture::FileHolder tdpi([] { return HoldAs("tdpi", {"tdpdata.tps", "tdpalbum.tps"}); });
    fixture::FileHolder designer([] { return HoldAs("rd4tdp", {"tdpalbum.tps"}); });
    tdp::GLO.ArchiveName = "Backup.zip";
    RunQor([] {
        tdp::RestoreFlow();
        return 0;
    });
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Data Files in Use: The archive cannot be restored while these data "
                           "files are open:\r\n\r\n"
                           "    tdpalbum.tps (RD4TDP, Tunedeck Pro)\r\n"
                           "    tdpdata.tps (Tunedeck Pro)\r\n\r\n"
                           "Close RD4TDP and Tunedeck Pro, then restore again.  No file has been "
                           "restored."});
    EXPECT_EQ(Sql("tdpdata.tps", "SELECT count(*) FROM t"), "0");

    // Once they have closed them, the restore goes through, though this program has a file
    // open itself (its own mark never stands in its way); a journal left beside the file is
    // not rolled back into the restored file.
    tdpi.Stop();
    designer.Stop();
    int own = 0;
    rt::TakeOpenLock(&own, "TDPConf.tps");
    LeaveHotJournal("tdpdata.tps");
    ASSERT_TRUE(fs::exists("tdpdata.tps-journal"));
    RunQor([] {
        tdp::RestoreFlow();
        return 0;
    });
    rt::DropOpenLock(&own);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Information: Files successfully restored."});
    EXPECT_FALSE(fs::exists("tdpdata.tps-journal"));
    EXPECT_EQ(Sql("tdpdata.tps", "SELECT count(*) FROM t"), "100");
    EXPECT_TRUE(Consistent("tdpdata.tps"));
    // Nothing but the data files and the archive is left in the folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Backup.zip", "TDPConf.tps", "tdpalbum.tps",
                                               "tdpdata.tps"}));
}

TEST_F(BackupDir, FailuresShowOneBoxAndNoSuccess) {
    // A test of a missing archive: the kit's error, no extract.
    tdp::GLO.ArchiveName = "missing";
    RunQor([] {
        tdp::RestoreFlow();
        return 0;
    });
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Operation Failed: Archive test failed.\r\n\r\nArchive: missing.ZIP\r\n"
                           "Error -151:  Invalid ZIP archive name\r\n"});
    // An empty folder: nothing to process, then the kit's answer.
    EXPECT_EQ(BackupAll(), rt::zerr::NothingToDo);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Error: Nothing to process:  *.TPS.",
                           "Operation Failed: Could not create backup.\r\n\r\nArchive: "
                           "Backup.zip\r\nError -168:  Nothing to do\r\n"}));
    // A diskette: multiple volumes cannot be written here.
    MakeDataFile("tdpdata.tps", 10);
    tdp::GLO.ArchiveName = "a:backup";
    RunQor([] {
        tdp::BackupFlow();
        return 0;
    });
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Operation Failed: Could not create backup.\r\n\r\nArchive: "
                           "a:backup.ZIP\r\nError -157:  Cannot support multiple volumes on "
                           "this device\r\n"});
    EXPECT_FALSE(fs::exists("a:backup.ZIP"));
    // Restoring from a diskette asks first; Cancel reads nothing.
    Messages().Push(2);
    RunQor([] {
        tdp::RestoreFlow();
        return 0;
    });
    const auto asked = Shown();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Restore from Diskette Backup: The system will restore from a diskette "
                        "backup.  Insert the backup diskette in the floppy drive.");
}
