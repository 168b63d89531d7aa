// The quick-add windows run as parts of the program, with a user who types and clicks:
// from the frame's key to the song browse, windows open side by side, the disc read twice,
// and the tracks a cancelled window leaves for the next one.
#include "apps/tdpi/tdpi_procedures.h"
#include "engines/browse_window.h"
#include "entry/quick_add.h"
#include "entry/staged_tracks.h"
#include "entry/update_add_wizard.h"
#include "quick_entry_fixture.h"
#include "shell/main_frame.h"
#include "tests/support/sql.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace quickentry;
using uitest::Click;
using uitest::RowCount;
using uitest::Type;
using uitest::WaitFor;

constexpr const char* kNewTrack = "Track Will Be Added  (New)";

// The staged tracks of an instance as "track title", read from the file behind the
// windows' backs (their record buffers stay as they are).
std::string StagedText(rt::Long instance) {
    return fixture::SqlValue("TDPAdWiz.tps",
                             "SELECT ifnull(group_concat(t, ','), '') FROM (SELECT Track || ' ' || "
                             "ifnull(TITLE, '') AS t FROM records WHERE Instance = " +
                                 std::to_string(instance) + " ORDER BY Track)");
}

std::string SongText() {
    return fixture::SqlValue("tdpdata.tps",
                             "SELECT ifnull(group_concat(t, ','), '') FROM (SELECT AlbumID || "
                             "' ' || Artist || '/' || Title AS t FROM records ORDER BY ID)");
}

// A window of this title other than the one with handle `not`.
rt::Window* AwaitNew(const std::string& title, std::uint32_t& handle) {
    rt::Window* w = nullptr;
    const std::uint32_t old = handle;
    WaitFor(
        [&] {
            for (const rt::WindowInfo& i : rt::OpenWindows())
                if (i.title == title && i.handle != old) {
                    w = i.window;
                    handle = i.handle;
                    return true;
                }
            return false;
        },
        title.c_str());
    return w;
}

// Waits until the window's thread has handled every event queued for it, its opening
// included: what is typed before the window shows its record would be overwritten.
bool Settled(rt::Window* w) {
    rt::Long thread = 0;
    for (const rt::WindowInfo& i : rt::OpenWindows())
        if (i.window == w)
            thread = i.thread;
    // Events for the windows below it wait until it closes.
    return WaitFor(
        [&] {
            const auto* queue = rt::detail::Queue(thread);
            if (!queue)
                return false;
            for (const rt::detail::Queued& q : *queue)
                if (q.window == w || q.window == nullptr)
                    return false;
            return true;
        },
        "the window to settle");
}

bool TrackFormReady(rt::Window* w) {
    return Settled(w);
}

rt::Window* AwaitQuickAdd(const std::string& title) {
    rt::Window* w = uitest::WaitWindow(title);
    const bool open = w && WaitFor(
                               [&] {
                                   auto* cb = qobject_cast<QComboBox*>(w->Widget(kQaMedia));
                                   return cb && cb->count() > 0;
                               },
                               "the window to open");
    return open && Settled(w) ? w : nullptr;
}

void TypeCombo(rt::Window* w, int control, const std::string& text) {
    auto* cb = qobject_cast<QComboBox*>(w->Widget(control));
    ASSERT_NE(cb, nullptr);
    cb->lineEdit()->setText(QString::fromStdString(text));
    cb->lineEdit()->setModified(true);
    emit cb->lineEdit()->editingFinished();
}

// Presses "&Add" and types the tracks one form after the other, then cancels the next form
// (which the window opens after every track kept).
void TypeTracks(rt::Window* window, const std::vector<std::string>& titles, bool artist = false) {
    std::uint32_t handle = 0;
    Click(window, kQaAdd);
    for (const std::string& title : titles) {
        rt::Window* form = AwaitNew(kNewTrack, handle);
        if (!form || !TrackFormReady(form))
            return;
        if (artist)
            Type(form, kTrackFormArtist, "By " + title);
        Type(form, kTrackFormTitle, title);
        Click(form, kTrackFormOk);
    }
    if (rt::Window* form = AwaitNew(kNewTrack, handle)) {
        Click(form, kTrackFormCancel);
        Gone(form);
    }
}

class QuickAddWindow : public QuickEntryDir {
protected:
    void SetUp() override {
        QuickEntryDir::SetUp();
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        RegisterTdpiProcedures();
        // The frame opens on its own: no splash, no offer to build albums.
        RegisterProcedure("SplashWindow", [] {});
        RegisterProcedure("CreateAlbumsFromSongs", [] {});
        SetMainHook(Main);
    }
};

TEST_F(QuickAddWindow, FromTheFramesKeyToTheSongBrowse) {
    std::string browseTitle;
    int browseRows = -1;
    uitest::RunProgram([&] {
        InitGlobalData(false);
        rt::Start([&] {
            if (!WaitFor([] { return FrameThread != 0 && rt::FrameWindow(); }, "the frame"))
                return;
            // The frame's keys act while it is the active window.
            QWidget* frame = rt::FrameWindow()->Root()->window();
            frame->activateWindow();
            QApplication::setActiveWindow(frame);
            QTest::keyClick(frame, Qt::Key_F6);
            rt::Window* w = AwaitQuickAdd("Add Album by Single Artist");
            if (!w) {
                rt::Post(rt::Event::CloseWindow, 0, FrameThread);
                return;
            }
            Type(w, kQaArtist, "The Band");
            Type(w, kQaAlbum, "First Album");
            w->SetChoice(kQaSheet, 2);
            TypeTracks(w, {"Intro", "Middle", "Outro"});
            WaitFor([&] { return RowCount(w, kQaList) == 3; }, "three staged tracks");
            Click(w, kQaOk);
            Gone(w);
            rt::Post(rt::Event::Accepted, MenuSongs, FrameThread);
            rt::Window* songs = nullptr;
            WaitFor(
                [&] {
                    for (const rt::WindowInfo& i : rt::OpenWindows())
                        if (i.title.starts_with("Songs - "))
                            songs = i.window;
                    return songs && RowCount(songs, kBrowseList) == 3;
                },
                "the song browse with the new songs");
            browseTitle = songs ? songs->Title() : "";
            browseRows = songs ? RowCount(songs, kBrowseList) : -1;
            rt::Post(rt::Event::CloseWindow, 0, FrameThread);
        });
        CatalogueStart();
        InitGlobalData(true);
    });
    EXPECT_EQ(browseTitle, "Songs - 3 entries");
    EXPECT_EQ(browseRows, 3);
    EXPECT_EQ(SongText(), "1 The Band/Intro,1 The Band/Middle,1 The Band/Outro");
    EXPECT_EQ(fixture::SqlValue("tdpalbum.tps", "SELECT Artist || '/' || Album FROM records"),
              "The Band/First Album");
    EXPECT_EQ(StagedText(1), "");
}

TEST_F(QuickAddWindow, WindowsOpenSideBySideKeepTheirOwnTracks) {
    std::vector<int> rows;
    uitest::RunProgram([&] {
        rt::Start([] { AddSingleArtist(); });
        rt::Start([] { AddCompilation(); });
        rt::Window* single = AwaitQuickAdd("Add Album by Single Artist");
        rt::Window* many = AwaitQuickAdd("Add Compilation");
        if (!single || !many)
            return;
        // A song form opened meanwhile sets ThreadInstance to its own number.
        rt::Start([] {
            CallRequest = InsertRequest;
            CallProcedure(kUpdateSong);
        });
        rt::Window* song = uitest::WaitWindow("Adding Information");
        Type(single, kQaArtist, "Solo");
        Type(single, kQaAlbum, "Own");
        TypeTracks(single, {"S1"});
        Type(many, kQaAlbum, "Mix");
        many->SetChoice(kQaSheet, 2);
        TypeTracks(many, {"M1", "M2"}, true);
        TypeTracks(single, {"S2"});
        WaitFor([&] { return RowCount(single, kQaList) == 2 && RowCount(many, kQaList) == 2; },
                "both lists");
        rows = {RowCount(single, kQaList), RowCount(many, kQaList)};
        Click(single, kQaOk);
        Gone(single);
        Click(many, kQaCancel);
        Gone(many);
        if (song)
            song->Root()->window()->close();
    });
    EXPECT_EQ(rows, (std::vector<int>{2, 2}));
    EXPECT_EQ(SongText(), "1 Solo/S1,1 Solo/S2");
    EXPECT_EQ(StagedText(1), "");
    EXPECT_EQ(StagedText(2), "1 M1,2 M2");
}

TEST_F(QuickAddWindow, ACancelledWindowsTracksShowInTheNextOne) {
    int shown = -1;
    uitest::RunProgram([&] {
        rt::Start([] { AddSingleArtist(); });
        rt::Window* first = AwaitQuickAdd("Add Album by Single Artist");
        if (!first)
            return;
        TypeTracks(first, {"Kept 1", "Kept 2"});
        Click(first, kQaCancel);
        Gone(first);
        rt::Start([] { AddCompilation(); });
        rt::Window* next = AwaitQuickAdd("Add Compilation");
        if (!next)
            return;
        next->SetChoice(kQaSheet, 2);
        WaitFor([&] { return RowCount(next, kQaList) == 2; }, "the tracks left behind");
        shown = RowCount(next, kQaList);
        Click(next, kQaCancel);
        Gone(next);
    });
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(StagedText(1), "1 Kept 1,2 Kept 2");
    EXPECT_TRUE(Songs().empty());
}

TEST_F(QuickAddWindow, TheCompilationReadsTheDiscTwiceAndTakesItsMedia) {
    StartedFromCDPlayer = 1; // the disc is read as the window opens
    uitest::RunProgram([&] {
        rt::Start([] { AddCompilation(); });
        rt::Window* w = AwaitQuickAdd("Add Compilation");
        if (!w)
            return;
        WaitFor([] { return StagedText(1) == "1 Track 1,2 Track 2"; }, "the first read");
        // The user retitles a track; the second read only refreshes the times.
        fixture::SqlValue("TDPAdWiz.tps",
                          "UPDATE records SET TITLE = 'Named', TIME = 5 WHERE Track = 1");
        Click(w, kQaReadCd);
        WaitFor(
            [] {
                return fixture::SqlValue("TDPAdWiz.tps",
                                         "SELECT TIME FROM records WHERE Track = 1") == "24002";
            },
            "the second read");
        Type(w, kQaAlbum, "Disc");
        TypeCombo(w, kQaMedia, "Vinyl");
        Click(w, kQaOk);
        Gone(w);
    });
    EXPECT_EQ(StartedFromCDPlayer, 0);
    EXPECT_EQ(StagedText(1), "");
    EXPECT_EQ(SongText(), "1 Various/Named,1 Various/Track 2");
    EXPECT_EQ(fixture::SqlValue("tdpalbum.tps", "SELECT Artist || '/' || Album || ' ' || Media "
                                                "|| ' ' || (CDIdentifier <> '') FROM records"),
              "Various/Disc Vinyl 1");
    EXPECT_EQ(fixture::SqlValue("tdpdata.tps", "SELECT group_concat(Media) FROM records"),
              "Vinyl,Vinyl");
}

TEST_F(QuickAddWindow, ChangeAndDeleteRequestsAreRefused) {
    for (rt::Long request : {ChangeRequest, DeleteRequest}) {
        uitest::RunProgram([&] {
            CallRequest = request;
            AddSingleArtist();
            EXPECT_EQ(CallResponse, ResponseCancelled);
        });
    }
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].substr(0, 15), "Invalid Request");
    EXPECT_EQ(shown[1].substr(0, 15), "Invalid Request");
}

// Called to insert (from the song form's add mode): a reserving song is held while the window
// is open and goes with it; leaving after typing asks first, OK does not.
TEST_F(QuickAddWindow, TheReservingSongAndTheQuestionOnLeaving) {
    AddSong(7, "Existing");
    std::vector<std::string> whileOpen;
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = AwaitQuickAdd("Add Album by Single Artist");
            if (!w)
                return;
            whileOpen.push_back(SongText());
            Type(w, kQaAlbum, "Typed");
            Messages().Push(rt::ButtonNo);
            Click(w, kQaCancel);
            WaitFor([&] { return Messages().Asked().size() == 1; }, "the question");
            Settled(w); // No: still open
            Messages().Push(rt::ButtonYes);
            Click(w, kQaCancel);
            Gone(w);
        });
        Tunedeck.Clear(); // as the song browse leaves it for a new song
        CallRequest = InsertRequest;
        AddSingleArtist();
        rt::Start([] {
            rt::Window* w = AwaitQuickAdd("Add Album by Single Artist");
            if (!w)
                return;
            Type(w, kQaAlbum, "Written");
            TypeTracks(w, {"One"});
            Click(w, kQaOk);
            Gone(w);
        });
        Tunedeck.Clear();
        CallRequest = InsertRequest;
        AddSingleArtist();
    });
    EXPECT_EQ(whileOpen, (std::vector<std::string>{"0 /Existing,0 /"})); // reserved at once
    EXPECT_EQ(SongText(), "0 /Existing,1 /One");
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u); // asked twice on Cancel, never on OK
    EXPECT_EQ(shown[0].substr(0, 16), "Update Cancelled");
}

} // namespace
