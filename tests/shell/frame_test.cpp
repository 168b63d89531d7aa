// The main frame run as the whole program on a catalogue folder, with a "user" thread that
// picks menu items; the About and compile-information windows.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "engines/progress_process.h"
#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "shell/about.h"
#include "shell/main_frame.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tdp;

namespace {

using uitest::App;
using uitest::Titled;
using uitest::WaitFor;

// What a stand-in procedure saw when it ran.
struct ProcedureRun {
    std::string name;
    // Filled from rt::Thread() inside the procedure, so it is the number of the thread that ran
    // it, to be compared with the frame's and with those of the other runs.
    rt::Long thread = 0;
    std::size_t stack = 0;
};

// A catalogue folder and a settings folder of its own for each test; every procedure the
// frame may start is registered fresh.
class FrameTest : public ::testing::Test {
protected:
    // The tests name the catalogue's files without a folder, so the current folder decides which
    // catalogue is used; the old one is noted first for TearDown. Process id and test name
    // together keep test processes running at the same time out of each other's folders.
    void SetUp() override {
        App();
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("frame_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left under the same name would make a first run look like a later one, so it
        // goes before the new one is made.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        fs::current_path(dir_);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        // Empty procedures let a start go through without a splash or an album copy. A test that
        // wants either registers its own under the same name afterwards, which takes the place of
        // this one.
        RegisterProcedure("SplashWindow", [] {});
        RegisterProcedure("CreateAlbumsFromSongs", [] {});
        SetMainHook(Main);
    }
    // The process steps out of the folder before deleting it, so that it is not left with a
    // current folder that no longer exists.
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    // Runs the program; `user` runs on a thread of its own once the frame is open and must
    // end by closing the frame.
    void RunTdpi(std::function<void()> user) {
        // `user` is copied into both lambdas, so the thread keeps its own. That thread is started
        // before CatalogueStart, which holds this one until the frame has closed; `user` waits
        // until the frame has both a thread number and a window, because posts are addressed to
        // FrameThread. If the wait fails, FrameThread may still be 0, so the close goes to thread
        // 1 instead and the run can end.
        rt::Run([user] {
            InitGlobalData(false);
            rt::Start([user] {
                if (WaitFor([] { return FrameThread != 0 && rt::FrameWindow(); }, "the frame"))
                    user();
                else
                    rt::Post(rt::Event::CloseWindow, 0, 1);
            });
            CatalogueStart();
            InitGlobalData(true);
        });
    }
    // Besides a plain start, tests use this to have the catalogue's files created before they add
    // records of their own.
    void RunAndClose() {
        RunTdpi([] { rt::Post(rt::Event::CloseWindow, 0, FrameThread); });
    }

    // The default "<missing>" tells a key that was not written from one stored empty.
    static std::string Ini(const char* section, const char* key) {
        return rt::GetIni(kSettingsFile, section, key, "<missing>");
    }

    fs::path old_, dir_;
};

// Set without a key and Next until it returns nonzero give the formats in the file's own order,
// which is compared with kDefaultMedia entry by entry.
std::vector<std::string> MediaFormats() {
    std::vector<std::string> out;
    FileUse use{&Media};
    use.Open();
    Media.Set();
    while (Media.Next() == 0) out.push_back(MED.Media.str());
    return out;
}

// Clear comes before the fields are set, so nothing of the record read last gets into the new one.
// The ID is the count plus one: the first song in an empty file gets 1. A failed ASSERT here
// leaves only this helper; the calling test goes on.
void AddSong(const char* artist, const char* title) {
    FileUse use{&Tunedeck};
    use.Open();
    Tunedeck.Clear();
    TUN.Artist = artist;
    TUN.Title = title;
    TUN.ID = static_cast<rt::Long>(Tunedeck.Records() + 1);
    ASSERT_EQ(Tunedeck.Add(), 0) << rt::ErrorText();
}

TEST_F(FrameTest, FirstRunInAnEmptyFolderPreparesTheCatalogue) {
    rt::ScriptedMessages messages;
    std::string versionWhileOpen;
    RunTdpi([&] {
        versionWhileOpen = VersionText.str();
        rt::Post(rt::Event::CloseWindow, 0, FrameThread);
    });

    for (const char* file : {"tdpdata.tps", "tdpalbum.tps", "tdpmedia.tps", "TDPConf.tps"})
        EXPECT_TRUE(fs::exists(dir_ / file)) << file;
    // The format field holds 20 characters: the longest name is kept as far as it fits.
    std::vector<std::string> expected(std::begin(kDefaultMedia), std::end(kDefaultMedia));
    // "Cassette " takes 9 characters, the bracket is the 10th and "Prerecorde" fills the other 10,
    // so the final "d)" is cut.
    expected[10] = "Cassette (Prerecorde";
    EXPECT_EQ(MediaFormats(), expected);
    EXPECT_EQ(expected[3], "7\" Single");
    EXPECT_EQ(Ini("Global Settings", "Version"), "2.04");
    EXPECT_EQ(versionWhileOpen, "Version 2.04 (Internet Edition)");
    EXPECT_TRUE(messages.Asked().empty()) << messages.Asked()[0].text;
    // RunTdpi takes a nonzero FrameThread as the sign of a frame, so a number left from this run
    // would mislead the wait in the next one.
    EXPECT_EQ(FrameThread, 0);
    EXPECT_EQ(FrameMenu.Songs, 0);
    EXPECT_NE(rt::GetIni(".\\POSITION.INI", "Main", "Width"), "");

    // A second start keeps the formats the user has: nothing is added twice.
    RunAndClose();
    // Adding the defaults again would give 24.
    EXPECT_EQ(MediaFormats().size(), 12u);
}

// The frame reaches the screen before the song file opens: on a large catalogue that opening
// (its record count) would hold the first pixels. The files are open once the frame runs.
TEST_F(FrameTest, TheFrameIsDrawnBeforeTheSongFileOpens) {
    RunAndClose(); // the files exist from here on
    // Installed on the application, the filter sees the events of its widgets before they do. It
    // notes the state of the song file at the first paint and ignores later ones, by which time
    // the file may be open.
    struct FirstPaint : QObject {
        bool seen = false;
        bool songsOpen = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            // Paint events can also go to objects that are not widgets, such as native windows;
            // those are not counted.
            if (!seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
                seen = true;
                songsOpen = Tunedeck.IsOpen();
            }
            // False passes the event on, so the frame is painted as usual.
            return false;
        }
    } probe;
    bool openInLoop = false;
    qApp->installEventFilter(&probe);
    RunTdpi([&] {
        openInLoop = Tunedeck.IsOpen() && Album.IsOpen() && Media.IsOpen();
        rt::Post(rt::Event::CloseWindow, 0, FrameThread);
    });
    qApp->removeEventFilter(&probe);
    // Without a paint `songsOpen` would stay false and the next check would prove nothing.
    EXPECT_TRUE(probe.seen);
    EXPECT_FALSE(probe.songsOpen);
    EXPECT_TRUE(openInLoop);
}

TEST_F(FrameTest, SongsWithoutAlbumsAreOfferedUntilTheUserSaysYes) {
    RunAndClose();
    AddSong("Artist", "Title");
    std::vector<rt::Long> createdOn;
    // Stands in for the copy: it notes its thread and adds one album, which is enough for the last
    // start to find the album file no longer empty.
    RegisterProcedure("CreateAlbumsFromSongs", [&] {
        createdOn.push_back(rt::Thread());
        FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.Album = "Album";
        Album.Add();
    });

    struct Start {
        const char* storedVersion;  // written before the start; nullptr: as left
        int answer;
        bool offered;
    };
    // The rows run in this order on one folder, each on the files the earlier ones left. The
    // fourth and fifth both store an empty version; only the album added after the fourth row's
    // Yes makes their outcomes differ, so the rows can't be reordered freely.
    const Start starts[] = {
        {nullptr, rt::ButtonNo, true},   // "2.04" from the first run
        {nullptr, rt::ButtonNo, true},   // No changes nothing: asked again
        {"60", rt::ButtonNo, false},     // a later version never asks
        {"", rt::ButtonYes, true},       // no version counts as 0
        {"", rt::ButtonNo, false},       // the albums are there now
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.storedVersion ? s.storedVersion : "(as left)");
        if (s.storedVersion) rt::PutIni(kSettingsFile, "Global Settings", "Version", s.storedVersion);
        // Set back before each start, so a "1" found afterwards comes from this start's Yes.
        rt::PutIni(kSettingsFile, "Settings", "AutoAddToAlbums", "0");
        // A new script for each start, so Asked() counts the questions of that start alone.
        rt::ScriptedMessages messages({s.answer});
        rt::Long frame = 0;
        RunTdpi([&] {
            frame = FrameThread;
            rt::Post(rt::Event::CloseWindow, 0, FrameThread);
        });
        ASSERT_EQ(messages.Asked().size(), s.offered ? 1u : 0u);
        if (s.offered) {
            EXPECT_EQ(messages.Asked()[0].caption, "Album Database Empty");
            EXPECT_EQ(messages.Asked()[0].buttons, rt::ButtonYes + rt::ButtonNo);
        }
        const bool yes = s.offered && s.answer == rt::ButtonYes;
        EXPECT_EQ(Ini("Settings", "AutoAddToAlbums"), yes ? "1" : "0");
        if (yes) {
            // The list is not cleared between starts, so a count of 1 also shows that the earlier
            // No answers copied nothing.
            ASSERT_EQ(createdOn.size(), 1u);
            EXPECT_EQ(createdOn[0], frame) << "the copy runs on the frame's thread";
        }
    }
}

TEST_F(FrameTest, MenuItemsStartTheirProceduresOnThreadsOfTheirOwn) {
    rt::PutIni(kSettingsFile, "Settings", "Interface", "explorer");
    std::vector<ProcedureRun> runs;
    // The Xplore procedures are registered too, so a wrong choice of browse shows up as a wrong
    // name in `runs`.
    for (const char* name : {"BrowseSongs", "XploreSongs", "BrowseAlbums", "XploreAlbums",
                             "BrowseMedia", "ReportSongsByArtist", "BrowseAlbumsAndSongs",
                             "IntegratedCDPlayer", "AboutBox"})
        RegisterProcedure(name, [&runs, n = std::string(name)] {
            runs.push_back({n, rt::Thread(), rt::RequestedStack(rt::Thread())});
        });
    bool splashClosed = false;
    // Replaces the empty splash of SetUp with a real window. `splashClosed` is set only when its
    // Accept loop has ended, that is, when something has closed it.
    RegisterProcedure("SplashWindow", [&] {
        rt::Window w("Splash", 100, 40);
        w.Dialog();
        w.Open();
        while (w.Accept()) {
        }
        splashClosed = true;
    });

    struct Case {
        int command;
        const char* procedure;
        std::size_t stack;
    };
    // Both the order and the sizes count: run i is compared with row i. The report and the
    // combined browse are expected to ask for 50000, the others for 25000.
    const Case cases[] = {
        {MenuSongs, "BrowseSongs", 25000},  // "explorer" is not "Explorer"
        {ButtonSongs, "BrowseSongs", 25000},
        {MenuAlbums, "BrowseAlbums", 25000},
        {ButtonAlbums, "BrowseAlbums", 25000},
        {MenuMedia, "BrowseMedia", 25000},
        {MenuSongsByArtist, "ReportSongsByArtist", 50000},
        {MenuBoth, "BrowseAlbumsAndSongs", 50000},
        {ButtonPlayCD, "IntegratedCDPlayer", 25000},
        {MenuAbout, "AboutBox", 25000},
    };
    rt::Long frame = 0;
    bool splashShowing = false, placeholderSaid = false;
    RunTdpi([&] {
        // Kept for the checks after the run, when FrameThread is 0 again.
        frame = FrameThread;
        // The splash has to be up before the first command is posted, or there would be nothing
        // for that command to close.
        WaitFor([] { return Titled("Splash") != nullptr; }, "the splash");
        splashShowing = !splashClosed;
        for (const Case& c : cases) {
            // Each command is posted only when the previous procedure has run, which keeps `runs`
            // in the order of `cases`.
            const std::size_t before = runs.size();
            rt::Post(rt::Event::Accepted, c.command, FrameThread);
            WaitFor([&] { return runs.size() > before; }, c.procedure);
        }
        // A procedure nothing registered says so in a child window of its own.
        rt::Post(rt::Event::Accepted, MenuQuickCompilation, FrameThread);
        if (WaitFor([] { return Titled("AddCompilation") != nullptr; }, "the placeholder")) {
            rt::Window* w = Titled("AddCompilation");
            placeholderSaid = w->GetText(1) == kNotAvailableText;
            qobject_cast<QAbstractButton*>(w->Widget(2))->click();
            WaitFor([] { return Titled("AddCompilation") == nullptr; }, "the placeholder to close");
        }
        rt::Post(rt::Event::CloseWindow, 0, FrameThread);
    });

    EXPECT_TRUE(splashShowing);
    EXPECT_TRUE(splashClosed) << "the first command closes the splash";
    EXPECT_TRUE(placeholderSaid);
    ASSERT_EQ(runs.size(), std::size(cases));
    std::vector<rt::Long> threads;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].procedure);
        EXPECT_EQ(runs[i].name, cases[i].procedure);
        EXPECT_EQ(runs[i].stack, cases[i].stack);
        EXPECT_NE(runs[i].thread, frame);
        // Compared with every earlier run, so the nine runs need nine different numbers, even
        // where a procedure has already ended.
        for (rt::Long t : threads) EXPECT_NE(runs[i].thread, t);
        threads.push_back(runs[i].thread);
    }
    // Blanks at the end are ignored but case counts: "Explorer" with two blanks selects the Xplore
    // browse, "EXPLORER" does not, and an empty setting gives the plain one.
    EXPECT_EQ(SongBrowseFor("Explorer  "), "XploreSongs");
    EXPECT_EQ(AlbumBrowseFor("Explorer"), "XploreAlbums");
    EXPECT_EQ(SongBrowseFor("EXPLORER"), "BrowseSongs");
    EXPECT_EQ(AlbumBrowseFor(""), "BrowseAlbums");
}

TEST_F(FrameTest, OnlyARealSessionEndClosesEveryChildBeforeTheFrame) {
    std::vector<std::string> log;
    for (const char* name : {"BrowseSongs", "BrowseMedia"})
        RegisterProcedure(name, [&log, n = std::string(name)] {
            rt::Window w(n, 120, 60);
            w.Open();
            while (w.Accept()) {
            }
            // Reached once the window's loop has ended; FrameThread at that moment tells whether
            // the frame was still running.
            log.push_back(n + (FrameThread != 0 ? " closed, frame open" : " closed after frame"));
        });
    bool openAfterQuery = false;
    RunTdpi([&] {
        rt::Post(rt::Event::Accepted, MenuSongs, FrameThread);
        rt::Post(rt::Event::Accepted, MenuMedia, FrameThread);
        // Both children must be open first, or the session end would have fewer windows to close.
        WaitFor([] { return Titled("BrowseSongs") && Titled("BrowseMedia"); }, "the children");
        EXPECT_EQ(FrameWindowProc(FrameMessage::QueryEndSession), 1);
        EXPECT_EQ(FrameWindowProc(FrameMessage::EndSession, false), 1);  // called off
        // A close wrongly posted by the two calls above would be handled during these turns,
        // before the windows are looked for.
        for (int i = 0; i < 50; ++i) rt::Yield();
        openAfterQuery = rt::FrameWindow() && Titled("BrowseSongs");
        // No CloseWindow is posted in this test: this call alone has to end the run.
        FrameWindowProc(FrameMessage::EndSession, true);
    });
    EXPECT_TRUE(openAfterQuery);
    // The order is checked as well: songs, opened first, closes first.
    EXPECT_EQ(log, (std::vector<std::string>{"BrowseSongs closed, frame open",
                                             "BrowseMedia closed, frame open"}));
    EXPECT_EQ(FrameThread, 0);
}

TEST_F(FrameTest, CompanionProgramsStartBesideTheProgramWithoutAShell) {
    struct Started {
        fs::path program;
        std::vector<std::string> args;
    };
    std::vector<Started> started;
    // Nothing is really started. The false returned is what a missing program would give, which
    // leads to the message checked below.
    SetProgramStarter([&](const fs::path& p, const std::vector<std::string>& a) {
        started.push_back({p, a});
        return false;  // neither is installed
    });
    rt::ScriptedMessages messages;
    RunTdpi([] {
        rt::Post(rt::Event::Accepted, MenuBackupRestore, FrameThread);
        rt::Post(rt::Event::Accepted, MenuReportDesigner, FrameThread);
        rt::Post(rt::Event::CloseWindow, 0, FrameThread);
    });
    // The starter refers to this test's locals, so it is taken out before they go.
    SetProgramStarter({});
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].program, ProgramFolder() / "qorback");
    EXPECT_EQ(started[0].args, std::vector<std::string>{std::string(kBackupFileList)});
    // The name with its extension and a blank takes 12 characters and the quotes 2, which leaves
    // 56 for the file list.
    EXPECT_EQ(12 + 2 + kBackupFileList.size(), 70u);  // QORBACK.EXE "..."
    EXPECT_EQ(started[1].program, ProgramFolder() / "rd4tdp");
    EXPECT_TRUE(started[1].args.empty());
    // Only the report designer's failure is told.
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].text, kReportDesignerNotFound);
    EXPECT_EQ(messages.Asked()[0].caption, "Error");
    EXPECT_EQ(messages.Asked()[0].icon, rt::Icon::None);
}

TEST_F(FrameTest, TestIntegrityAsksFirstWithNoAsTheDefault) {
    int started = 0;
    RegisterProcedure("TestLinkIntegrity", [&] { ++started; });
    // The answers are used in turn: No for the first question, Yes for the second.
    rt::ScriptedMessages messages({rt::ButtonNo, rt::ButtonYes});
    RunTdpi([&] {
        rt::Post(rt::Event::Accepted, MenuTestIntegrity, FrameThread);
        rt::Post(rt::Event::Accepted, MenuTestIntegrity, FrameThread);
        // Only the second question can bring the count to 1. The close waits for it, so the frame
        // is still there when the test starts.
        WaitFor([&] { return started == 1; }, "the integrity test");
        rt::Post(rt::Event::CloseWindow, 0, FrameThread);
    });
    ASSERT_EQ(messages.Asked().size(), 2u);
    EXPECT_EQ(messages.Asked()[0].caption, "Housekeeping");
    EXPECT_EQ(messages.Asked()[0].icon, rt::Icon::Question);
    EXPECT_EQ(messages.Asked()[0].defaultButton, rt::ButtonNo);
    EXPECT_EQ(started, 1);
}

TEST_F(FrameTest, HousekeepingItemsRunTheirProcessesOnThreadsOfTheirOwn) {
    RunAndClose();
    AddSong("Artist", "Title");
    {
        FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.AlbumID = 1;
        ALB.Album = "Album";
        ASSERT_EQ(Album.Add(), 0);
    }
    std::vector<rt::Long> threads;  // the thread of each process that handled a record
    // The probe is called on the thread of the process that handles the record. One record each
    // means one entry per process, so sizes 1 and 2 mark the first and the second as having run.
    SetProgressProbe([&](std::int64_t) { threads.push_back(rt::Thread()); });
    rt::Long frame = 0;
    bool placeholder = false;
    RunTdpi([&] {
        frame = FrameThread;
        rt::Post(rt::Event::Accepted, MenuSideDiscToOne, FrameThread);
        WaitFor([&] { return threads.size() == 1; }, "the side/disc process");
        rt::Post(rt::Event::Accepted, MenuAlbumTimes, FrameThread);
        WaitFor([&] { return threads.size() == 2; }, "the album times");
        // A placeholder has its procedure's name as title, so either of these would mean that the
        // item had no real process behind it.
        placeholder = Titled("SetSideDiscToOne") || Titled("CalculateAlbumTimes");
        // The frame is closed only after the progress windows have gone, so that neither process
        // is cut short.
        WaitFor([] { return Titled(kProgressTitle) == nullptr; }, "the processes to end");
        rt::Post(rt::Event::CloseWindow, 0, FrameThread);
    });
    // The probe writes to `threads`, a local of this test, and must not outlive it.
    SetProgressProbe({});
    EXPECT_FALSE(placeholder);
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_NE(threads[0], frame);
    EXPECT_NE(threads[1], frame);
    EXPECT_NE(threads[0], threads[1]);
    FileUse use{&Tunedeck};
    use.Open();
    Tunedeck.Set();
    ASSERT_EQ(Tunedeck.Next(), 0);
    // AddSong sets no side, so the 1 was written by the process.
    EXPECT_EQ(TUN.Side, 1);
}

TEST_F(FrameTest, CompileInformationShowsFullDatesAndReopensWhereItClosed) {
    // Slashes here and hyphens in the dates expected below: the window follows neither this format
    // nor the DateFormat setting.
    rt::SetSystemDateFormats("dd/MM/yyyy", "d MMMM yyyy");
    rt::PutIni(kSettingsFile, "Settings", "DateFormat", "n4b");  // years only elsewhere
    // Set by hand because this test opens About directly, without the program start in RunTdpi.
    VersionText = "Version 2.04 (Internet Edition)";
    std::vector<std::string> shown;
    rt::WindowPlacement moved{};
    rt::Run([&] {
        LoadSettings();
        rt::Start([&] {
            WaitFor([] { return Titled("About") != nullptr; }, "About");
            rt::Window* about = Titled("About");
            // A left click on the picture, given as the key event the window would get; it is
            // posted to the thread that owns About, not to this one.
            rt::EventRecord click;
            click.event = rt::Event::AlertKey;
            click.control = kAboutPicture;
            click.keyCode = rt::key::MouseLeft;
            // The first round moves the window before closing it, the second checks that it opens
            // at the place where it was left.
            for (int round = 0; round < 2; ++round) {
                rt::Post(click, about->OwnerThread());
                WaitFor([] { return Titled("Compile Information") != nullptr; }, "the window");
                rt::Window* w = Titled("Compile Information");
                for (int n : {kCompileVersion, kCompileApplication, kCompileCreationDate,
                              kCompileCreationTime, kCompileChangeDate, kCompileChangeTime})
                    shown.push_back(w->GetText(n));
                if (round == 0) {
                    // The shift makes the place differ from where the window first opened, so
                    // reopening there by default would not pass.
                    rt::WindowPlacement p = w->NormalGeometry();
                    p.x += 37;
                    p.y += 23;
                    w->SetNormalGeometry(p);
                    // Read back rather than taken from `p`, so the second round compares with the
                    // place the window really got.
                    moved = w->NormalGeometry();
                } else {
                    EXPECT_EQ(w->NormalGeometry().x, moved.x);
                    EXPECT_EQ(w->NormalGeometry().y, moved.y);
                }
                qobject_cast<QAbstractButton*>(w->Widget(kCompileClose))->click();
                // Until the old window is gone, the next round could find it by its title instead
                // of the new one.
                WaitFor([] { return Titled("Compile Information") == nullptr; }, "it to close");
            }
            // Ends AboutBox, which holds the first thread until then.
            qobject_cast<QAbstractButton*>(about->Widget(kAboutReturn))->click();
        });
        AboutBox();
        EXPECT_EQ(CallResponse, ResponseCancelled);
    });
    // Six texts in each of two rounds; indexes 0 to 5 belong to the first.
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown[0], "Version 2.04 (Internet Edition)");
    EXPECT_EQ(shown[1], "TDPI");
    EXPECT_EQ(shown[2], "10-02-1996");
    EXPECT_EQ(shown[3], "21:32:37");
    EXPECT_EQ(shown[4], "21-06-1999");
    EXPECT_EQ(shown[5], "18:41:33");
}

}  // namespace
