// The splash and the start-up sequence: what closes the splash, what runs after it in which
// order, and the browses it hands to the frame; the whole first start of the program.
#include "core/start.h"
#include "shell/about.h"
#include "shell/splash.h"
#include "tests/shell/startup_harness.h"

#include <QElapsedTimer>

using namespace tdp;
using namespace startuptest;

namespace {

class SplashTest : public SettingsTest {
protected:
    // Lets the other threads run for a while (the splash's timer counts real time).
    static void Idle(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            rt::Yield();
    }
    static bool WaitMs(const std::function<bool()>& ready, int ms) {
        QElapsedTimer t;
        t.start();
        // The condition is tested before the clock, so one that already holds gives true even with
        // a limit of 0.
        while (!ready()) {
            if (t.elapsed() > ms)
                return false;
            rt::Yield();
        }
        return true;
    }
};

TEST_F(SplashTest, SequencePostsTheChosenBrowsesAfterWizardAndTip) {
    struct Case {
        const char* name;
        rt::Byte complete, showTips, dbgMode;
        rt::Byte songs, albums, playlists, labels;
        bool songsPublished;
        std::vector<std::string> calls;
        std::vector<int> posted;
        std::vector<std::string> messages;
    };
    // The numbers of a row fill complete, showTips, dbgMode, songs, albums, playlists and labels,
    // in that order. In "songs not published" songs and albums are both ticked, but
    // FrameMenu.Songs is 0, so MenuAlbums alone is expected.
    const std::vector<Case> cases = {
        // The wizard's choices count: it ticks songs and labels here.
        {"first run",
         0,
         1,
         0,
         0,
         0,
         0,
         0,
         true,
         {"SetupWizard", "UpdateTDPTips"},
         {MenuSongs, MenuLabels},
         {}},
        {"nothing chosen", 1, 0, 0, 0, 0, 0, 0, true, {}, {}, {}},
        {"tips maintenance",
         1,
         1,
         1,
         0,
         0,
         0,
         0,
         true,
         {"BrowseTDPTips"},
         {},
         {"Introduction: Add Tips"}},
        {"all four",
         1,
         0,
         0,
         1,
         1,
         1,
         1,
         true,
         {},
         {MenuSongs, MenuAlbums, MenuPlayLists, MenuLabels},
         {}},
        {"songs not published", 1, 0, 0, 1, 1, 0, 0, false, {}, {MenuAlbums}, {}},
    };
    // Replaces the wizard the fixture registered. The "first run" row starts with every SU_ value
    // at 0, so its expected MenuSongs and MenuLabels appear only if the sequence reads the choices
    // after the wizard returns.
    RegisterProcedure("SetupWizard", [this] {
        Record("SetupWizard");
        SU_Songs = 1;
        SU_Labels = 1;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls_.clear();
        requests_.clear();
        rt::ScriptedMessages messages;
        std::vector<int> posted;
        uitest::RunProgram([&] {
            // Takes the frame's place: it notes the control number of each Accepted event, in
            // order of arrival, until CloseWindow ends its loop.
            const rt::Long frame = rt::Start([&] {
                rt::Window w("Frame stand-in", 100, 40);
                w.Open();
                while (auto ev = w.Accept())
                    if (ev->event == rt::Event::Accepted)
                        posted.push_back(ev->control);
            });
            // The window has to be open before FrameThread names its thread as the target of the
            // browses.
            WaitWindow("Frame stand-in");
            FrameThread = frame;
            FrameMenu.Songs = c.songsPublished ? MenuSongs : 0;
            FrameMenu.Albums = MenuAlbums;
            FrameMenu.PlayLists = MenuPlayLists;
            FrameMenu.Labels = MenuLabels;
            SetupWizardComplete = c.complete;
            ShowTips = c.showTips;
            DbgMode = c.dbgMode;
            SU_Songs = c.songs;
            SU_Albums = c.albums;
            SU_Playlists = c.playlists;
            SU_Labels = c.labels;
            StartupSequence();
            // With no browses expected this is true at once (0 >= 0). The pause after it gives a
            // surplus browse time to arrive and fail the comparison of posted.
            WaitFor([&] { return posted.size() >= c.posted.size(); }, "the browses");
            Idle(50);
            rt::Post(rt::Event::CloseWindow, 0, frame);
            FrameThread = 0;
        });
        EXPECT_EQ(calls_, c.calls);
        EXPECT_EQ(posted, c.posted);
        std::vector<std::string> shown;
        for (const rt::MessageRequest& r : messages.Asked())
            shown.push_back(r.caption + ": " + r.text);
        EXPECT_EQ(shown, c.messages);
        // Record appends to calls_ and requests_ together, so one index finds a call's name and
        // its request.
        for (std::size_t i = 0; i < calls_.size(); ++i) {
            if (calls_[i] == "UpdateTDPTips") {
                EXPECT_EQ(requests_[i], ChangeRequest);
            }
        }
    }
}

TEST_F(SplashTest, ClosesAfterASecondOrAtAClickThenRunsTheSequence) {
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "timer");
        calls_.clear();
        VersionText = "Version 2.04 (Internet Edition)";
        std::string shown;
        bool openAfterHalf = false, closed = false;
        Drive(SplashWindow, [&] {
            rt::Window* w = WaitWindow(std::string(kSplashTitle));
            // Read while the splash is open; the comparison comes after the run.
            shown = w->GetText(kSplashVersion);
            if (click) {
                rt::EventRecord r;
                r.event = rt::Event::AlertKey;
                r.keyCode = rt::key::MouseRight;
                rt::Post(r, w->OwnerThread());
                // The limit of 500 ms is shorter than the splash's second, so closing within it
                // must come from the click and not the timer.
                closed = WaitMs([] { return !Titled(std::string(kSplashTitle)); }, 500);
            } else {
                Idle(500);
                openAfterHalf = Titled(std::string(kSplashTitle)) != nullptr;
                closed = WaitMs([] { return !Titled(std::string(kSplashTitle)); }, 3000);
            }
        });
        EXPECT_EQ(rt::RTrim(shown), "Version 2.04 (Internet Edition)");
        // The click branch leaves openAfterHalf false, so one comparison serves both rounds.
        EXPECT_EQ(openAfterHalf, !click);
        EXPECT_TRUE(closed);
        EXPECT_EQ(calls_, std::vector<std::string>{"UpdateTDPTips"});
    }
}

TEST_F(SplashTest, FrameClosesOnlyTheSplashNeverTheWizardAfterIt) {
    // An incomplete setup makes the wizard follow the splash, and ShowTips at 0 keeps the tip out
    // of the run.
    SetupWizardComplete = 0;
    ShowTips = 0;
    bool wizardStayed = false;
    RegisterProcedure("SetupWizard", [] {
        rt::Window w("Setup Wizard", 100, 40);
        w.Open();
        while (w.Accept()) {
        }
    });
    Drive(SplashWindow, [&] {
        rt::Window* splash = WaitWindow(std::string(kSplashTitle));
        // Taken while the splash exists, because its window pointer must not be used after the
        // close. The wizard opens on this same thread, so the second CloseSplash names a thread
        // that now shows another window.
        const rt::Long thread = splash->OwnerThread();
        CloseSplash(thread);
        rt::Window* wizard = WaitWindow("Setup Wizard");
        CloseSplash(thread); // what the frame does at the user's first command
        // Leaves time for a mistaken close to take effect before the wizard is looked for.
        Idle(100);
        wizardStayed = Titled("Setup Wizard") != nullptr;
        // Ends the wizard's Accept loop, without which the run would not finish.
        if (wizard)
            rt::Post(rt::Event::CloseWindow, 0, thread);
    });
    EXPECT_TRUE(wizardStayed);
}

// The whole program on a new catalogue folder, then again on the same folder.
TEST_F(SplashTest, FirstStartRunsTheWizardThenTheTipThenTheChosenBrowse) {
    // Runs the real wizard but records it first, which the fixture's own registration does not do.
    RegisterProcedure("SetupWizard", [this] {
        Record("SetupWizard");
        SetupWizard();
    });
    RegisterProcedure("BrowseSongs", [this] { Record("BrowseSongs"); });
    SetMainHook(Main);
    auto start = [&](const std::function<void()>& user) {
        uitest::RunProgram([&] {
            InitGlobalData(false);
            // Taken outside the lambda below, where rt::Thread() would give the helper's thread
            // instead of the program's.
            const rt::Long frame = rt::Thread();
            rt::Start([&] {
                if (WaitFor([] { return FrameThread != 0 && rt::FrameWindow(); }, "the frame"))
                    user();
                // Posted even when the frame did not appear or user gave up early, so that the
                // program is still told to close.
                rt::Post(rt::Event::CloseWindow, 0, frame);
            });
            CatalogueStart();
            InitGlobalData(true);
        });
    };
    rt::ScriptedMessages messages;
    start([&] {
        rt::Window* w = nullptr;
        // The splash shows for a second first.
        if (!WaitMs([&] { return (w = Titled("Setup Wizard")) != nullptr; }, 5000)) {
            ADD_FAILURE() << "no setup wizard";
            return;
        }
        while (w->Choice(kWizardSheet) != 4) {
            // The page turns on another thread. Waiting until the choice differs from this one
            // keeps a second click from landing before the first has taken effect.
            const int from = w->Choice(kWizardSheet);
            Click(w, kWizardNext);
            WaitFor([&] { return w->Choice(kWizardSheet) != from; }, "the next page");
        }
        Click(w, kWizardSongs);
        Click(w, kWizardNext);
        // Finish stays hidden until the wizard reaches its end, so it is clicked once it shows.
        WaitFor([&] { return !w->Hidden(kWizardFinish); }, "Finish");
        Click(w, kWizardFinish);
        // The result is not checked here: after a timeout the comparison of calls_ below fails and
        // shows which calls were made.
        WaitMs([&] { return !calls_.empty() && calls_.back() == "BrowseSongs"; }, 3000);
    });
    EXPECT_EQ(calls_, (std::vector<std::string>{"SetupWizard", "UpdateTDPTips", "BrowseSongs"}));
    // Read back from the file, since the second start depends on what was stored there.
    EXPECT_EQ(Ini("SetupWizardComplete"), "1");
    EXPECT_EQ(Ini("SU_Songs"), "1");
    EXPECT_TRUE(messages.Asked().empty());

    // The next start goes straight to the tip and the browse.
    calls_.clear();
    // Returns at the second call; a SetupWizard entry among the calls would break the exact
    // comparison that follows.
    start([&] { WaitMs([&] { return calls_.size() >= 2; }, 3000); });
    EXPECT_EQ(calls_, (std::vector<std::string>{"UpdateTDPTips", "BrowseSongs"}));
}

} // namespace
