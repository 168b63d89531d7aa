// The CD player over the simulated drive and its clock: buttons, polls, identification, the
// wizards it calls, and the settings window of its poll interval.
#include "cd_fixture.h"
#include "core/procedures.h"
#include "core/start.h"
#include "entry/cd_player_engine.h"
#include "entry/cd_player_times.h"
#include "entry/cd_player_window.h"
#include "entry/event_log.h"
#include "entry/read_cd_information.h"
#include "entry/send_mci_command.h"
#include "entry/staged_tracks.h"
#include "runtime/base/text.h"
#include "runtime/cd/msf.h"
#include "runtime/ui/thread.h"

#include <QAbstractButton>
#include <chrono>

namespace {

using cdtest::Disc;
using namespace tdp;

TEST(ShortTimeText, Texts) {
    struct Case {
        rt::Time t;
        const char* text;
    } cases[] = {
        {0, ""}, {18501, "3:05"}, {72001, "12:00"}, {372301, "1:02:03"}, {701, "0:07"}, {1, "0:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortTimeText(c.t), c.text) << c.t;
    for (auto [timer, interval] : {std::pair{5, 150}, {0, 150}, {10, 150}, {11, 11}, {250, 250}})
        EXPECT_EQ(CdPollInterval(timer), interval) << timer;
}

class CdPlayer : public cdtest::CdDir {
protected:
    void SetUp() override {
        CdDir::SetUp();
        Drive().SetToc(Disc({"04:00:00", "04:00:00", "04:00:00", "04:00:00", "04:00:00"}));
        CDTimer = 150;
        StartedFromCDPlayer = 0;
    }
    void TearDown() override {
        RegisterProcedure(kAlbumWizard, [] {});
        RegisterProcedure(kCDDBWizard, [] {});
        CdDir::TearDown();
    }
    // Runs the body inside the program, as the player's thread would.
    void Run(const std::function<void()>& body) {
        uitest::RunProgram([&] { body(); });
    }
    // The identifier of the disc in the drive, as the catalogue stores it.
    static std::string DiscIdentifier() {
        SendMCICommand("open cdaudio");
        SendMCICommand("set cdaudio time format tmsf");
        const int n =
            static_cast<int>(rt::TextToInt(SendMCICommand("status cdaudio number of tracks")));
        rt::Time t[4] = {};
        for (int i = 0; i <= 3 && i <= n; ++i)
            t[i] = rt::cd::MSFToTime(
                SendMCICommand(i == 0 ? std::string("status cdaudio length")
                                      : "status cdaudio length track " + std::to_string(i)));
        SendMCICommand("close cdaudio");
        return CDIdentifierText(n, t[0], t[1], t[2], t[3]);
    }
    static void AddAlbum(rt::Long id, const std::string& identifier, const std::string& name) {
        FileUse use{&Album};
        use.Open();
        const AlbumRecord kept = ALB;
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Album = name;
        ALB.CDIdentifier = identifier;
        ASSERT_EQ(Album.Add(), 0);
        ALB = kept;
    }
    static void AddSong(rt::Long id, rt::Long album, rt::Byte side, rt::Byte track) {
        FileUse use{&Tunedeck};
        use.Open();
        const TunedeckRecord kept = TUN;
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.AlbumID = album;
        TUN.Side = side;
        TUN.TrackNumber = track;
        TUN.Title = "Song " + std::to_string(id);
        ASSERT_EQ(Tunedeck.Add(), 0);
        TUN = kept;
    }
    // The labels of the event log's entries.
    static std::vector<std::string> LogLabels() {
        EventLog.Close();
        std::vector<std::string> out;
        for (const std::string& l : cdtest::Lines("TDPEvent.LOG"))
            out.push_back(std::string(rt::RTrim(l.substr(22, 30))));
        return out;
    }
};

TEST_F(CdPlayer, TransportButtons) {
    Run([&] {
        CdPlayerEngine p;
        p.noDetection = true;
        ASSERT_TRUE(p.Open());
        p.Tick();
        EXPECT_EQ(p.event, "Init");
        EXPECT_EQ(p.tracks, 5);
        EXPECT_EQ(p.discLengthText, "20:00");

        // Previous: two seconds into track 5 goes back a track, five seconds in restarts it,
        // on track 1 it restarts track 1.
        struct Case {
            rt::Long track;
            std::int64_t intoMs;
            rt::Long expected;
        } cases[] = {{5, 2000, 4}, {5, 5000, 5}, {1, 1000, 1}};
        for (const Case& c : cases) {
            p.track = c.track;
            p.Play();
            Drive().AdvanceMs(c.intoMs);
            p.Poll();
            p.Previous();
            p.Poll();
            EXPECT_EQ(p.track, c.expected) << c.track << " +" << c.intoMs;
            EXPECT_LT(p.trackPosition, 100) << "played from the track's start";
        }

        // Back within the disc's first ten seconds asks for a negative position: the
        // device refuses and nothing else happens.
        p.track = 1;
        p.Play();
        Drive().AdvanceMs(4000);
        p.Back();
        p.Poll();
        EXPECT_EQ(p.mode, "playing");
        p.Forward();
        p.Poll();
        EXPECT_GE(p.trackPosition, 1400);

        // Only Pause turns the paused state: Pause, Play, Pause resumes.
        p.Pause();
        p.Poll();
        EXPECT_EQ(p.mode, "paused");
        p.Play();
        p.Pause();
        p.Poll();
        EXPECT_EQ(p.mode, "playing");
        EXPECT_FALSE(p.paused);

        // A click at half of the bar seeks to the middle of the track.
        p.track = 2;
        p.Play();
        p.Poll();
        p.Seek(50);
        p.Poll();
        EXPECT_EQ(p.track, 2);
        EXPECT_NEAR(p.trackPosition, 12000, 10);
        EXPECT_EQ(p.percent, 50);
        EXPECT_EQ(p.trackPositionText, "2:00");

        // Next past the last track names a track the disc lacks: refused, still track 5.
        p.track = 5;
        p.Play();
        p.Next();
        p.Poll();
        EXPECT_EQ(p.track, 5);
        p.Stop();
        p.Poll();
        EXPECT_EQ(p.mode, "stopped");
        p.Close();
    });
}

TEST_F(CdPlayer, SongListRowsAndSideDigits) {
    std::string id;
    Run([&] { id = DiscIdentifier(); });
    AddAlbum(1, "other", "Other");
    AddAlbum(2, id, "Two Sides");
    // Side 1: tracks 1-3, side 2: tracks 1-2 (the drive numbers them 4 and 5).
    AddSong(10, 2, 1, 1);
    AddSong(11, 2, 1, 2);
    AddSong(12, 2, 1, 3);
    AddSong(13, 2, 2, 4);
    AddSong(14, 2, 2, 5);
    AddSong(15, 1, 1, 1);
    Run([&] {
        CdPlayerEngine p;
        ASSERT_TRUE(p.Open());
        p.Tick();
        EXPECT_EQ(p.title, "CD Player - Two Sides");
        ASSERT_EQ(p.songs.size(), 5u);

        // The same side's digit steps and wraps; another side's jumps to its first track.
        const struct {
            char typed;
            int row;
        } steps[] = {{'1', 1}, {'1', 2}, {'1', 0}, {'2', 3},
                     {'2', 4}, {'2', 3}, {'1', 0}, {'7', 0}};
        for (const auto& s : steps) {
            p.TypeSide(s.typed);
            EXPECT_EQ(p.selected, s.row) << s.typed;
        }

        // A row accepted plays its track.
        p.PlayRow(1);
        p.Poll();
        EXPECT_EQ(p.track, 2);
        EXPECT_EQ(p.mode, "playing");
        // While playing, the list follows the drive into the next track of the side.
        Drive().AdvanceMs(4 * 60 * 1000 + 500);
        p.Poll();
        EXPECT_EQ(p.event, "Sync");
        EXPECT_EQ(p.track, 3);
        EXPECT_EQ(p.selected, 2);
        p.Close();
    });
}

TEST_F(CdPlayer, PollsAndTheirSetting) {
    Run([&] {
        CdPlayerEngine p;
        p.noDetection = true;
        ASSERT_TRUE(p.Open());
        CDTimer = 0; // "Do Not Check": ticks do nothing
        p.Tick();
        EXPECT_EQ(p.mode, "");
        CDTimer = 5;
        p.Tick();
        EXPECT_EQ(p.event, "Init");
        p.Tick();
        EXPECT_EQ(p.event, "");

        // A new disc is read again only once the door was seen open.
        Drive().SetDoorOpen(true);
        p.Tick();
        EXPECT_EQ(p.mode, "open");
        Drive().SetDoorOpen(false);
        Drive().SetToc(Disc({"03:00:00", "03:00:00"}));
        p.Tick();
        EXPECT_EQ(p.event, "Init");
        EXPECT_EQ(p.tracks, 2);
        EXPECT_EQ(p.discLengthText, "6:00");
        EXPECT_GE(p.performance, 0);
        EXPECT_LE(p.performance, 100);

        // No disc: nothing to identify, the title stays plain.
        Drive().SetToc(std::nullopt);
        p.Identify();
        EXPECT_EQ(p.title, "CD Player");
        EXPECT_EQ(p.tracks, 0);
        p.Close();
    });
    EXPECT_TRUE(Shown().empty());
}

// The player shows a track's length as the song list shows the time read from the disc.
TEST_F(CdPlayer, TrackLengthReadsAsTheListShowsIt) {
    const std::vector<std::string> lengths = {"01:00:00", "00:59:74", "03:05:00", "00:00:01"};
    Drive().SetToc(Disc(lengths));
    Run([&] {
        CdPlayerEngine p;
        p.noDetection = true;
        ASSERT_TRUE(p.Open());
        p.Tick();
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            p.track = static_cast<rt::Long>(i + 1);
            p.Play();
            p.Poll();
            EXPECT_EQ(p.trackLengthText, ShortTimeText(rt::cd::MSFToTime(lengths[i])))
                << lengths[i];
        }
        EXPECT_EQ(p.discLengthText, "5:05");
        p.Close();
    });
}

TEST_F(CdPlayer, UnknownDiscAskedOnceThenNo) {
    Messages().Push(3); // "&No"
    Run([&] {
        CdPlayerEngine p;
        ASSERT_TRUE(p.Open());
        p.Tick();
        EXPECT_EQ(p.status, "(no detection)");
        EXPECT_TRUE(p.songs.empty());
        Drive().SetDoorOpen(true);
        p.Tick();
        Drive().SetDoorOpen(false);
        p.Tick();
        EXPECT_EQ(p.event, "Init");
        EXPECT_EQ(p.title, "CD Player");
        p.Close();
    });
    EXPECT_EQ(Shown(), std::vector<std::string>{"New CD Found: Add this CD to the database?"});
}

TEST_F(CdPlayer, WizardsAddTheDiscTheNextPollFinds) {
    std::string id;
    Run([&] { id = DiscIdentifier(); });
    struct Case {
        int answer;
        ProcName wizard;
    } cases[] = {{1, kAlbumWizard}, {2, kCDDBWizard}};
    rt::Long nextId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        {
            FileUse use{&Album};
            use.Open();
            Album.Empty();
        }
        bool deviceClosedDuringWizard = false;
        rt::Byte flag = 0;
        AlbumRecord lent;
        RegisterProcedure(c.wizard, [&] {
            flag = StartedFromCDPlayer;
            lent = ALB;
            deviceClosedDuringWizard = SendMCICommand("open cdaudio") == "1";
            SendMCICommand("close cdaudio");
            AddAlbum(nextId, id, "Found " + std::to_string(nextId));
        });
        Messages().Push(c.answer);
        Run([&] {
            CdPlayerEngine p;
            ASSERT_TRUE(p.Open());
            p.Tick();
            EXPECT_EQ(p.status, "(shared mode)");
            EXPECT_TRUE(p.deviceOpen);
            p.Tick();
            EXPECT_EQ(p.title, "CD Player - Found " + std::to_string(nextId));
            p.Close();
        });
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(StartedFromCDPlayer, 0) << "the flag must not outlive the wizard";
        EXPECT_TRUE(deviceClosedDuringWizard);
        EXPECT_EQ(lent.AlbumID, 0) << "no album lent for an unknown disc";
        ++nextId;
    }
}

TEST_F(CdPlayer, DeviceFailures) {
    UseLog = 1;
    // No device at all: the log entries, the message, the incident; the player does not open.
    // The incident names the version the program shows.
    SetIncidentVersion([] { return std::string("Version 2.04 (Internet Edition)"); });
    Drive().SetAvailable(false);
    Run([&] {
        CdPlayerEngine p;
        EXPECT_FALSE(p.Open());
    });
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Error: CD player not available.  Ensure that no other program is "
                           "using the CD-ROM drive."});
    auto labels = LogLabels();
    ASSERT_GE(labels.size(), 6u);
    EXPECT_EQ(labels[0], "MCI Request");
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "CDPlayer"), 2);
    const std::vector<std::string> tail(labels.end() - 4, labels.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Version", "AppDate", "AppTime", "EndIncident"}));
    const auto lines = cdtest::Lines("TDPEvent.LOG");
    EXPECT_EQ(rt::RTrim(lines[lines.size() - 4].substr(52)), "Version 2.04 (Internet Edition)");
    SetIncidentVersion({});

    // The wizard ran, but the device cannot be had again: the player must close.
    Drive().SetAvailable(true);
    UseLog = 0;
    RegisterProcedure(kAlbumWizard, [&] { Drive().SetAvailable(false); });
    Messages().Push(1);
    Run([&] {
        CdPlayerEngine p;
        ASSERT_TRUE(p.Open());
        p.Tick();
        EXPECT_TRUE(p.closeRequested);
        EXPECT_FALSE(p.deviceOpen);
    });
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "New CD Found: Add this CD to the database?",
                           "Error: CD player not available.\rYou may need to eject and re-insert "
                           "the CD."}));

    // A failing command reads as 0: no track count, so nothing to identify.
    Drive().SetAvailable(true);
    Drive().FailCommand("status cdaudio number of tracks", rt::cd::kHardware);
    Run([&] {
        CdPlayerEngine p;
        ASSERT_TRUE(p.Open());
        p.Tick();
        EXPECT_EQ(p.tracks, 0);
        EXPECT_EQ(p.title, "CD Player");
        p.Close();
    });
    EXPECT_TRUE(Shown().empty());
}

TEST_F(CdPlayer, PollsLeaveOtherWindowsBuffersAlone) {
    std::string id;
    Run([&] { id = DiscIdentifier(); });
    AddAlbum(4, id, "Known");
    AddSong(40, 4, 1, 1);
    Run([&] {
        // Another window's album and song being edited.
        ALB = AlbumRecord{};
        ALB.AlbumID = 99;
        ALB.Album = "Being edited";
        ALB.CDIdentifier = "typed";
        TUN = TunedeckRecord{};
        TUN.ID = 77;
        TUN.Title = "Edited song";
        const AlbumRecord album = ALB;
        const TunedeckRecord song = TUN;

        CdPlayerEngine p;
        ASSERT_TRUE(p.Open());
        p.Tick();
        EXPECT_EQ(p.title, "CD Player - Known");
        Drive().SetToc(Disc({"01:00:00"})); // a disc the catalogue lacks
        Drive().SetDoorOpen(true);
        p.Tick();
        Drive().SetDoorOpen(false);
        p.noDetection = true;
        p.Tick();
        EXPECT_EQ(p.event, "Init");
        EXPECT_TRUE(p.songs.empty());
        EXPECT_TRUE(ALB == album);
        EXPECT_TRUE(TUN == song);
        p.Close();
    });
}

TEST_F(CdPlayer, SetupCancelKeepsTheInterval) {
    CDTimer = 250;
    Run([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("CD Player Preferences");
            ASSERT_NE(w, nullptr);
            uitest::Click(w, 35); // "Do Not Check"
            w->Update();
            EXPECT_EQ(CDTimer, 0);
            uitest::Click(w, 21); // Cancel
        });
        CDSetup();
    });
    EXPECT_EQ(CDTimer, 250);
}

TEST_F(CdPlayer, WindowFindsTheDiscAddedByTheWizard) {
    std::string id;
    Run([&] { id = DiscIdentifier(); });
    AddAlbum(1, "other", "Other");
    AddSong(10, 1, 1, 1);
    RegisterProcedure(kAlbumWizard, [&] {
        AddAlbum(2, id, "Wizard Album");
        AddSong(20, 2, 1, 1);
        AddSong(21, 2, 1, 2);
    });
    CDTimer = 11;
    Messages().Push(1); // "&Yes"
    Run([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("CD Player");
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->TimerInterval(), 11);
            EXPECT_EQ(uitest::RowCount(w, kCdSongs), 0) << "no album until the disc is known";
            EXPECT_TRUE(w->Disabled(kCdEditAlbum));
            // The polls run on the window's timer: wait in real time.
            auto waitFor = [](const std::function<bool()>& ready) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!ready() && std::chrono::steady_clock::now() < until)
                    rt::Yield();
                return ready();
            };
            EXPECT_TRUE(waitFor([&] { return w->Title() == "CD Player - Wizard Album"; }));
            EXPECT_EQ(uitest::RowCount(w, kCdSongs), 2);
            EXPECT_FALSE(w->Disabled(kCdEditAlbum));
            uitest::Click(w, kCdPlay);
            EXPECT_TRUE(waitFor([&] { return w->GetText(kCdMode) == "playing"; }));
            uitest::Click(w, kCdClose);
        });
        IntegratedCDPlayer();
    });
    EXPECT_EQ(Shown(), std::vector<std::string>{"New CD Found: Add this CD to the database?"});
    EXPECT_EQ(StartedFromCDPlayer, 0);
    EXPECT_FALSE(rt::cd::MciSend("close cdaudio").code == 0) << "the player closed the device";
}

// The song list shows a bare release year as that year and a day number as its date under a
// date picture, as its year under Year Only.
TEST_F(CdPlayer, SongListShowsAReleaseYearAsTheYear) {
    struct Setting {
        ~Setting() { DateFormat = ""; }
    } restore;
    std::string id;
    Run([&] { id = DiscIdentifier(); });
    AddAlbum(2, id, "Dated");
    AddSong(20, 2, 1, 1);
    AddSong(21, 2, 1, 2);
    {
        FileUse use{&Tunedeck};
        use.Open();
        for (const auto& [song, release] : {std::pair{20, 1999}, std::pair{21, 71266}}) {
            Tunedeck.Clear();
            TUN.ID = song;
            ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
            TUN.ReleaseDate = release;
            ASSERT_EQ(Tunedeck.Put(), 0);
        }
    }
    CDTimer = 11;
    const struct {
        const char* setting;
        std::vector<std::string> shown;
    } cases[] = {
        {"d2", {"1999", "02/10/1996"}},
        {"n4b", {"1999", "1996"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        DateFormat = c.setting;
        std::vector<std::string> shown;
        Run([&] {
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow("CD Player");
                ASSERT_NE(w, nullptr);
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (uitest::RowCount(w, kCdSongs) != 2 &&
                       std::chrono::steady_clock::now() < until)
                    rt::Yield();
                if (const rt::ListModel* m = w->Model(kCdSongs))
                    for (int r = 0; r < m->rowCount(); ++r)
                        shown.push_back(std::string(rt::Trim(m->CellText(r, 4).toStdString())));
                uitest::Click(w, kCdClose);
            });
            IntegratedCDPlayer();
        });
        EXPECT_EQ(shown, c.shown);
    }
}

// A drive that takes its time over every reply: the player's polls wait for it, the rest of
// the program does not.
TEST_F(CdPlayer, SlowDriveHoldsNoOtherWindow) {
    CDTimer = 11;
    Messages().Push(3); // not added: "&No"
    Drive().SetReplyDelayMs(100);
    double longestGapMs = 0;
    std::string mode;
    Run([&] {
        rt::Start([&] {
            using Clock = std::chrono::steady_clock;
            // The device opens before the window does, at the drive's pace.
            rt::Window* w = nullptr;
            const auto opened = Clock::now() + std::chrono::seconds(10);
            while (!(w = uitest::Titled("CD Player")) && Clock::now() < opened)
                rt::Yield();
            ASSERT_NE(w, nullptr);
            const auto until = Clock::now() + std::chrono::milliseconds(4000);
            auto last = Clock::now();
            while (Clock::now() < until) {
                rt::Yield();
                const auto now = Clock::now();
                longestGapMs = std::max(
                    longestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
            }
            mode = w->GetText(kCdMode);
            Drive().SetReplyDelayMs(0);
            uitest::Click(w, kCdClose);
        });
        IntegratedCDPlayer();
    });
    EXPECT_EQ(mode, "stopped") << "the polls went on";
    // One reply takes 100 ms; on the window thread the polls held it for seconds. The bound
    // leaves room for a loaded or instrumented build.
    EXPECT_LT(longestGapMs, 300.0);
}

} // namespace
