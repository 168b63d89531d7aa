// Starting an outside program of the suite and waiting for it to end.
#include "cd_fixture.h"
#include "entry/program_launch.h"
#include "runtime/ui/window.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using namespace tdp;
namespace fs = std::filesystem;

// Starts shell scripts through the launch code and checks which names are found, where the program
// runs and how long the caller waits. Script writes a program into the folder given to
// SetProgramFolder, and the global ProgramLaunch carries the command line and options into the
// call. Run wraps the busy form of the wait and can time it; the close-down test calls
// RunProgramAndWait itself, because it needs a second thread.
class Launch : public cdtest::CdDir {
protected:
    void SetUp() override {
        CdDir::SetUp();
        bin_ = fs::current_path() / "bin";
        fs::create_directories(bin_);
        fs::create_directories("data");
        SetProgramFolder(bin_);
        // The launch settings are global, so each test starts by clearing what the one before left
        // in them.
        ProgramLaunch = {};
        ProgramLaunch.Wait = 1;
        ProgramLaunch.ShowMode = 1;
    }
    void TearDown() override {
        SetProgramFolder({});
        CdDir::TearDown();
    }
    void Script(const std::string& name, const std::string& body) {
        const fs::path p = bin_ / name;
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    // Runs the launch on a thread of the program with a window open, as a form does.
    bool Run(const std::string& commandLine, double* seconds = nullptr) {
        ProgramLaunch.CommandLine = commandLine;
        bool ok = false;
        uitest::RunProgram([&] {
            rt::Window w("Caller", 100, 50);
            w.Open();
            w.SetTimer(100);
            // The clock starts once the window is open, so only the launch and the wait are
            // measured.
            const auto start = std::chrono::steady_clock::now();
            ok = RunProgramAndWaitBusy();
            if (seconds)
                *seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        return ok;
    }
    fs::path bin_;
};

TEST_F(Launch, MissingProgramIsReportedAtOnce) {
    const int beeps = rt::Beeps();
    // /bin/sh exists on the system and is still reported as not found, so a path in the command
    // line does not lead out of the program folder.
    for (const char* commandLine : {"NoSuchProgram", "../bin/discaide", "/bin/sh"}) {
        EXPECT_FALSE(Run(commandLine)) << commandLine;
        EXPECT_EQ(Shown(), std::vector<std::string>{
                               std::string("Critical Error Message: EXE, Batch File or PIF File "
                                           "Not Found:") +
                               commandLine});
    }
    EXPECT_EQ(rt::Beeps(), beeps + 3);
}

TEST_F(Launch, FoundInAnyCaseRunsInTheCurrentFolderWithItsArguments) {
    // bin_ is absolute and stays valid after this change. The script's pwd then proves that it
    // runs in the caller's folder and not in its own.
    fs::current_path("data");
    Script("discaide", "pwd > ran.txt; echo \"$1|$2\" >> ran.txt");
    EXPECT_TRUE(Run("DiscAide one two"));
    // waited for: the file is there when the call returns
    EXPECT_EQ(cdtest::Lines("ran.txt"),
              (std::vector<std::string>{fs::current_path().string(), "one|two"}));
    EXPECT_TRUE(Shown().empty());
    fs::current_path("..");
}

TEST_F(Launch, EndIsNoticedWithinASecond) {
    // A nonzero exit code still gives true: the result says that the program was started, not that
    // it succeeded.
    Script("quick", "exit 3");
    double seconds = 0;
    EXPECT_TRUE(Run("QUICK", &seconds));
    EXPECT_LT(seconds, 1.0);
    Script("slow", "sleep 1.5");
    EXPECT_TRUE(Run("slow", &seconds));
    EXPECT_GE(seconds, 1.4);
    // The script sleeps 1.5 seconds, so 2.5 allows one second for its end to be noticed.
    EXPECT_LT(seconds, 2.5);
}

TEST_F(Launch, CloseDownEndsTheWait) {
    // With exec, sleep takes the place of the shell, so there is a single process. Its 60 seconds
    // lie far above the limit of 10 checked below.
    Script("forever", "exec sleep 60");
    ProgramLaunch.CommandLine = "forever";
    double seconds = 0;
    uitest::RunProgram([&] {
        // The wait needs a thread of its own, since this one has to post the close-down event to
        // it.
        const rt::Long waiter = rt::Start([&] {
            rt::Window w("Caller", 100, 50);
            w.Open();
            const auto start = std::chrono::steady_clock::now();
            RunProgramAndWait();
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        for (int i = 0; i < 200; ++i) // lets the program start
            rt::Yield();
        rt::Post(rt::Event::CloseDown, 0, waiter);
        // The waiter writes to seconds by reference, so it must have ended before the value is
        // checked.
        uitest::WaitFor([&] { return !rt::ThreadAlive(waiter); }, "the waiter to end");
    });
    EXPECT_LT(seconds, 10.0);
}

} // namespace
