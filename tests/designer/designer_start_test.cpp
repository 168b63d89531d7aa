// The designer's start, frame and end, run offscreen as the program runs them.
#include "core/calling.h"
#include "core/procedures.h"
#include "core/start.h"
#include "designer/designer_data.h"
#include "designer/designer_frame.h"
#include "designer/designer_start.h"
#include "runtime/base/message.h"
#include "runtime/engine/design_files.h"
#include "runtime/ini/ini.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QAbstractButton>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace tdp::designer;
using uitest::Titled;
using uitest::WaitFor;

// Drives whole designer sessions offscreen, from start through the frame to the end, in a scratch
// folder made the current directory. Each test hands RunDesigner a function that plays the user:
// it posts menu and toolbar events to the frame's thread, waits for windows to appear and ends the
// session. What happened is gathered in locals captured by reference and checked after RunDesigner
// returns. Registered procedures, the upgrader and the program starter outlive a session, so they
// are put back before the next test.
class DesignerStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        old_ = fs::current_path();
        // The process id keeps test processes running side by side out of each other's folders;
        // tests in one process share the name, hence the wipe before use.
        dir_ = fs::temp_directory_path() / ("designer_start_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        fs::current_path(dir_);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override {
        // Drops a starter that may still hold references to a finished test's locals.
        tdp::SetProgramStarter({});
        for (rt::DataFile* f : {&R_Types, &R_Design, &R_StdDes, &R_Layout})
            f->Close();
        // Leave the folder before deleting it: the next SetUp asks for the current path, which
        // fails once that directory is gone.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    // Runs the program; `user` runs on a thread of its own once the frame is open and must
    // end by closing the frame.
    static void RunDesigner(std::function<void()> user) {
        // The waiting thread is started ahead of DesignerStart, which then carries the session. If
        // the frame never appears, the user function is skipped, so it never meets a null frame
        // window.
        uitest::RunProgram([user] {
            rt::Start([user] {
                if (WaitFor([] { return rt::FrameWindow() != nullptr; }, "the frame"))
                    user();
            });
            tdp::ClearDesignerData();
            tdp::DesignerStart();
        });
    }
    // Valid only while the frame is open, since it reads the thread from the frame window.
    static rt::Long Frame() { return rt::FrameWindow()->OwnerThread(); }

    fs::path old_, dir_;
};

TEST_F(DesignerStartTest, StartsOnAnEmptyFolderWithoutMakingACatalogueFile) {
    std::vector<std::string> told;
    tdp::DataFileUpgrader recording;
    // The callbacks append to one list, so the order between the different kinds of call is
    // checked too.
    recording.addDriver = [&](std::string_view d) { told.push_back("driver " + std::string(d)); };
    recording.ignoreDriver = [&](std::string_view w, int) {
        told.push_back("ignore " + std::string(w));
    };
    recording.usingFile = [&](rt::DataFile&, std::string_view label, std::string_view prefix,
                              int version) {
        told.push_back(std::string(label) + " " + std::string(prefix) + " " +
                       std::to_string(version));
    };
    const auto previous = tdp::SetDataFileUpgrader(recording);
    // Cleared so that this session counts as the first, whatever ran earlier in the process.
    tdp::UpgraderRegistered = 0;

    std::vector<std::string> filesWhileOpen;
    std::string title, help;
    std::vector<std::string> types;
    RunDesigner([&] {
        // Listed while the frame is open; the config folder is left out because only regular files
        // count.
        for (const auto& e : fs::directory_iterator("."))
            if (e.is_regular_file())
                filesWhileOpen.push_back(e.path().filename().string());
        title = rt::FrameWindow()->Title();
        help = tdp::HelpFileName;
        // Reads the types from the start of the type number key until Next reports an error, so
        // the expected list is in key order, not alphabetical.
        R_Types.Set(R_T_TypeNumberKey);
        while (R_Types.Next() == 0)
            types.push_back(std::string(rt::RTrim(R_T.TypeName.str())));
        rt::Post(rt::Event::Accepted, MenuExit, Frame());
    });
    tdp::SetDataFileUpgrader(previous);

    // Directory iteration has no defined order.
    std::sort(filesWhileOpen.begin(), filesWhileOpen.end());
    EXPECT_EQ(filesWhileOpen, (std::vector<std::string>{"r_design.tps", "r_layout.tps",
                                                        "r_stddes.tps", "r_types.tps"}));
    EXPECT_EQ(title, kDesignerTitle);
    EXPECT_EQ(help, "rd4tdp.hlp");
    EXPECT_EQ(types, (std::vector<std::string>{"Songs", "Covers", "Albums", "Categories", "Media",
                                               "Playlist"}));
    EXPECT_EQ(told, (std::vector<std::string>{"driver Tps", "ignore AllFiles", "Album ALB 4",
                                              "Categories CAT 1", "Media MED 1", "Tunedeck TUN 8",
                                              "PlaylistDetails PLA 2", "PlaylistMaster PLD 1"}));
    // Teardown mirrors setup: the catalogue files are set up first and torn down last.
    EXPECT_EQ(tdp::DesignerStartSteps(),
              (std::vector<std::string>{"catalogue files set up", "design files set up",
                                        "upgrader told", "design files named", "query wizard texts",
                                        "design files torn down", "catalogue files torn down"}));
    EXPECT_EQ(tdp::QueryWizardFileName.str(), "tdpquery.tps");
    EXPECT_FALSE(R_Design.IsOpen()) << "the frame gives the design files back";

    // A second start in the same process does not tell the upgrader again.
    told.clear();
    // UpgraderRegistered is not reset here, so it keeps what the first session left, which is the
    // condition under test.
    tdp::SetDataFileUpgrader(recording);
    RunDesigner([] { rt::Post(rt::Event::Accepted, MenuExit, Frame()); });
    tdp::SetDataFileUpgrader(previous);
    EXPECT_TRUE(told.empty());
}

TEST_F(DesignerStartTest, ToolbarButtonsGoToTheActiveChildAndMenuItemsStartTheirThreads) {
    // Stand-ins for two reports: a child window that notes the buttons it is handed.
    std::vector<std::string> got;
    std::vector<std::size_t> stacks;
    for (const char* name : {"DesignedSongsByArtist", "DesignedCDCovers"})
        tdp::RegisterProcedure(name, [&got, &stacks, n = std::string(name)] {
            stacks.push_back(rt::RequestedStack(rt::Thread()));
            rt::Window w(n, 120, 60);
            w.Open();
            // Accept yields nothing once the window is to close, which ends the loop and the
            // procedure.
            while (auto ev = w.Accept())
                if (ev->event == rt::Event::Accepted)
                    got.push_back(n + " " + std::to_string(ev->control));
        });
    struct Started {
        fs::path program;
        std::vector<std::string> args;
    };
    std::vector<Started> started;
    tdp::SetProgramStarter([&](const fs::path& p, const std::vector<std::string>& a) {
        started.push_back({p, a});
        return false; // not installed: nothing is said
    });
    rt::ScriptedMessages messages;
    bool placeholder = false;
    // A procedure not built stands in for one: the frame starts whatever is registered.
    tdp::RegisterProcedure("DesignedMediaTypes", [] { tdp::NotAvailableYet("DesignedMediaTypes"); });
    RunDesigner([&] {
        // No child yet: the button goes nowhere.
        rt::Post(rt::Event::Accepted, ToolTop, Frame());
        rt::Post(rt::Event::Accepted, MenuSongsByArtist, Frame());
        // Waiting here before asking for the second report fixes the order in which the stack
        // sizes are recorded.
        WaitFor([] { return Titled("DesignedSongsByArtist") != nullptr; }, "the first report");
        rt::Post(rt::Event::Accepted, MenuCDCovers, Frame());
        WaitFor([] { return Titled("DesignedCDCovers") != nullptr; }, "the second report");
        // An open window is not necessarily the active one yet; a button posted too early could go
        // to the first report.
        WaitFor([] { return rt::ActiveChildThread() == Titled("DesignedCDCovers")->OwnerThread(); },
                "the second report active");
        rt::Post(rt::Event::Accepted, ToolPageDown, Frame());
        rt::Post(rt::Event::Accepted, ToolSelect, Frame());
        // Both buttons must have arrived before the session moves on to its exit.
        WaitFor([&] { return got.size() == 2; }, "the buttons");
        rt::Post(rt::Event::Accepted, MenuBackupRestore, Frame());
        // An item whose procedure nothing registered opens the placeholder window.
        rt::Post(rt::Event::Accepted, MenuMediaTypes, Frame());
        if (WaitFor([] { return Titled("DesignedMediaTypes") != nullptr; }, "the placeholder")) {
            placeholder = Titled("DesignedMediaTypes")->GetText(1) == tdp::kNotAvailableText;
            qobject_cast<QAbstractButton*>(Titled("DesignedMediaTypes")->Widget(2))->click();
        }
        rt::Post(rt::Event::Accepted, MenuExit, Frame());
    });
    // Both land on the active report in the order posted, 2006 for ToolPageDown and 2003 for
    // ToolSelect. An entry from the earlier ToolTop would break the match.
    EXPECT_EQ(got, (std::vector<std::string>{"DesignedCDCovers 2006", "DesignedCDCovers 2003"}));
    // The artist report asks for a stack of 50000 and the covers for 25000, in starting order.
    EXPECT_EQ(stacks, (std::vector<std::size_t>{50000, 25000}));
    EXPECT_TRUE(placeholder);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, tdp::ProgramFolder() / "qorback");
    EXPECT_EQ(started[0].args, std::vector<std::string>{std::string(kDesignerBackupList)});
    // 11 + 1 + 2 is 14, so the list itself must be 64 characters long to reach 78.
    EXPECT_EQ(11 + 1 + 2 + kDesignerBackupList.size(),
              78u); // "qorback.exe", a blank, the quoted list
    EXPECT_TRUE(messages.Asked().empty());
    for (const char* name : {"DesignedSongsByArtist", "DesignedCDCovers"})
        tdp::RegisterProcedure(name, [n = std::string(name)] { tdp::NotAvailableYet(n); });
}

TEST_F(DesignerStartTest, TheSessionsEndClosesTheReportsThenTheFrameAndKeepsItsPlace) {
    std::vector<std::string> log;
    tdp::RegisterProcedure("DesignedCategories", [&log] {
        rt::Window w("DesignedCategories", 120, 60);
        w.Open();
        while (w.Accept()) {
        }
        // Reached after the accept loop ends; a null frame window here would mean the frame had
        // closed before its report.
        log.push_back(rt::FrameWindow() ? "report closed, frame open" : "report closed late");
    });
    RunDesigner([] {
        rt::Post(rt::Event::Accepted, MenuCategories, Frame());
        WaitFor([] { return Titled("DesignedCategories") != nullptr; }, "the report");
        // Takes the place of the exit menu item as the way this session ends.
        rt::SessionEnds();
    });
    EXPECT_EQ(log, std::vector<std::string>{"report closed, frame open"});
    // The frame's width must have been stored even though the session was ended from outside.
    EXPECT_FALSE(rt::GetIni("RD4TD.INI", "Main", "Width").empty());
    tdp::RegisterProcedure("DesignedCategories",
                           [] { tdp::NotAvailableYet("DesignedCategories"); });
}

} // namespace
