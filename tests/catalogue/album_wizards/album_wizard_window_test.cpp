// The album wizards as parts of the program, with a user who clicks and types: from the
// frame's key over a two-track disc to "&Finish" and the album browse, Cancel after the disc
// was read leaving neither the album nor its songs, the kinds of album and media, a song added
// between two others, the program closing down under a wizard, and the ditto key.
#include "apps/tdpi/tdpi_procedures.h"
#include "engines/browse_window.h"
#include "catalogue/album_wizards/album_wizard.h"
#include "entry/program_launch.h"
#include "entry/staged_tracks.h"
#include "tests/entry/quick_entry_fixture.h"
#include "runtime/base/datetime.h"
#include "shell/main_frame.h"
#include "tests/support/sql.h"
#include "tests/support/window_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace quickentry;
using uitest::Click;
using uitest::RowCount;
using uitest::Type;
using uitest::WaitFor;

std::string SongText() {
    return fixture::SqlValue("tdpdata.tps",
                             "SELECT ifnull(group_concat(t, ','), '') FROM (SELECT AlbumID || "
                             "' ' || Side || '/' || TrackNumber AS t FROM records ORDER BY ID)");
}
std::string AlbumText() {
    return fixture::SqlValue("tdpalbum.tps", "SELECT ifnull(group_concat(t, ','), '') FROM "
                                             "(SELECT AlbumID || ' ' || ifnull(Artist, '') || "
                                             "'/' || ifnull(Album, '') AS t FROM records)");
}

class AlbumWizardWindow : public QuickEntryDir {
protected:
    void SetUp() override {
        QuickEntryDir::SetUp();
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        RegisterTdpiProcedures();
        RegisterProcedure("SplashWindow", [] {});
        RegisterProcedure("CreateAlbumsFromSongs", [] {});
        SetMainHook(Main);
    }

    // Step 1 to step 3: the album's names typed on step 2, the disc read on leaving it.
    static void ThroughTheSteps(rt::Window* w) {
        Click(w, kAwNext);
        Type(w, kAwArtist, "The Band");
        Type(w, kAwAlbum, "Live");
        Click(w, kAwNext);
        WaitFor([&] { return RowCount(w, kAwSongs) == 2; }, "the disc's two songs");
    }

    static void TypeCombo(rt::Window* w, int control, const std::string& text) {
        auto* cb = qobject_cast<QComboBox*>(w->Widget(control));
        ASSERT_NE(cb, nullptr);
        cb->lineEdit()->setText(QString::fromStdString(text));
        cb->lineEdit()->setModified(true);
        emit cb->lineEdit()->editingFinished();
    }

    // Presses "&Next" or "&Back" and waits for the step it leads to.
    static bool Press(rt::Window* w, int button, int step) {
        Click(w, button);
        return WaitFor([&] { return w->Choice(kAwSheet) == step; }, "the step");
    }

    static void Settle() {
        for (int i = 0; i < 50; ++i)
            rt::Yield();
    }

    static rt::Window* AwaitWizard(const std::string& title) {
        rt::Window* w = uitest::WaitWindow(title);
        if (w && !WaitFor([&] { return w->Choice(kAwSheet) == 1; }, "step 1"))
            return nullptr;
        return w;
    }

    static void AddMedia(const std::string& name) {
        FileUse use{&Media};
        use.Open();
        Media.Clear();
        MED.Media = name;
        ASSERT_EQ(Media.Add(), 0);
    }
};

TEST_F(AlbumWizardWindow, FromTheFramesKeyOverATwoTrackDiscToTheAlbumBrowse) {
    std::string browseTitle;
    uitest::RunProgram([&] {
        InitGlobalData(false);
        rt::Start([&] {
            if (!WaitFor([] { return FrameThread != 0 && rt::FrameWindow(); }, "the frame"))
                return;
            QWidget* frame = rt::FrameWindow()->Root()->window();
            frame->activateWindow();
            QApplication::setActiveWindow(frame);
            QTest::keyClick(frame, Qt::Key_F2);
            rt::Window* w = uitest::WaitWindow("Album Wizard");
            if (!w) {
                rt::Post(rt::Event::CloseWindow, 0, FrameThread);
                return;
            }
            WaitFor([&] { return !w->Disabled(kAwNext) && w->Choice(kAwSheet) == 1; }, "step 1");
            ThroughTheSteps(w);
            EXPECT_FALSE(w->Hidden(kAwFinish));
            Click(w, kAwFinish);
            Gone(w);
            rt::Post(rt::Event::Accepted, MenuAlbums, FrameThread);
            WaitFor(
                [&] {
                    for (const rt::WindowInfo& i : rt::OpenWindows())
                        if (i.title.starts_with("Albums - "))
                            browseTitle = i.title;
                    return !browseTitle.empty();
                },
                "the album browse");
            rt::Post(rt::Event::CloseWindow, 0, FrameThread);
        });
        CatalogueStart();
        InitGlobalData(true);
    });
    EXPECT_EQ(browseTitle, "Albums - 1 entries");
    EXPECT_EQ(AlbumText(), "1 The Band/Live");
    EXPECT_EQ(SongText(), "1 1/1,1 1/2");
}

TEST_F(AlbumWizardWindow, CancelAfterTheDiscWasReadLeavesNothing) {
    uitest::RunProgram([&] {
        rt::Start([] { AlbumWizard(); });
        rt::Window* w = AwaitWizard("Album Wizard");
        if (!w)
            return;
        ThroughTheSteps(w);
        Click(w, kAwCancel);
        Gone(w);
    });
    EXPECT_EQ(AlbumText(), "");
    EXPECT_EQ(SongText(), "");
}

// Under a date picture the song list shows the songs' release year (the album's, this year) as
// that year, and every value whole, the side "(1)" too; the first step's radio buttons sit
// inside their frames.
TEST_F(AlbumWizardWindow, TheSongListShowsTheReleaseYearAndEveryValueWhole) {
    DateFormat = "d2";
    std::vector<std::string> released;
    windowfit::Faults faults;
    uitest::RunProgram([&] {
        rt::Start([] { AlbumWizard(); });
        rt::Window* w = AwaitWizard("Album Wizard");
        if (!w)
            return;
        // The first step's options: their radio buttons inside the frames.
        windowfit::CheckRadios(w->Root(), "the wizard's first step", faults);
        ThroughTheSteps(w);
        Settle();
        const rt::ListModel* m = w->Model(kAwSongs);
        for (int r = 0; r < m->rowCount(); ++r)
            released.push_back(m->CellText(r, 5).toStdString());
        if (auto* view = qobject_cast<QTreeView*>(w->Widget(kAwSongs)))
            windowfit::CheckList(view, "the wizard's song list", faults);
        Click(w, kAwCancel);
        Gone(w);
    });
    const std::string year = std::to_string(rt::YearOf(rt::Today()));
    EXPECT_EQ(released, (std::vector<std::string>{year, year}));
    EXPECT_EQ(faults, windowfit::Faults{});
}

TEST_F(AlbumWizardWindow, FinishRefusesABlankAlbumAndReturnsToItsStep) {
    std::string finish;
    uitest::RunProgram([&] {
        rt::Start([] { AlbumWizard(); });
        rt::Window* w = AwaitWizard("Album Wizard");
        if (!w)
            return;
        Click(w, kAwNext);
        Type(w, kAwArtist, "Solo");
        Click(w, kAwNext);
        WaitFor([&] { return w->Choice(kAwSheet) == 3; }, "step 3");
        Click(w, kAwFinish);
        WaitFor([&] { return w->Choice(kAwSheet) == 2; }, "back on step 2");
        finish = w->Choice(kAwSheet) == 2 && w->IsOpen() ? "refused" : "left";
        Click(w, kAwCancel);
        Gone(w);
    });
    EXPECT_EQ(finish, "refused");
    EXPECT_EQ(AlbumText(), "");
    EXPECT_EQ(SongText(), "");
}

// The disc-lookup wizard with a lookup program that finds nothing: each disc keeps the
// "Track i" songs of the read and is named by hand.
TEST_F(AlbumWizardWindow, LookupWizardEntersThreeDiscsAndCancelsTheFourth) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::current_path() / "bin";
    fs::create_directories(bin);
    SetProgramFolder(bin);
    std::ofstream(bin / "discaide") << "#!/bin/sh\necho ran >> ran.txt\n";
    fs::permissions(bin / "discaide", fs::perms::owner_all);
    StartedFromCDPlayer = 1;
    std::vector<std::string> headings;
    int lookupsBeforeNext = -1;
    uitest::RunProgram([&] {
        rt::Start([] { CDDBWizard(); });
        rt::Window* w = uitest::WaitWindow("CDDB Wizard");
        if (!w)
            return;
        // Opened by the player: the first lookup runs without a press.
        WaitFor([&] { return w->Choice(kAwSheet) == 2; }, "the first lookup");
        lookupsBeforeNext = static_cast<int>(cdtest::Lines("ran.txt").size());
        for (int disc = 1; disc <= 4; ++disc) {
            if (disc > 1) {
                // Another disc: another identifier, so no duplicate.
                Drive().SetToc(cdtest::Disc({"0" + std::to_string(disc) + ":00:00", "03:00:00"}));
                Click(w, kAwNext);
                WaitFor([&] { return w->Choice(kAwSheet) == 2; }, "the lookup");
            }
            if (disc == 4)
                break;
            Type(w, kAwArtist, "Artist " + std::to_string(disc));
            Type(w, kAwAlbum, "Disc " + std::to_string(disc));
            Click(w, kAwNext);
            WaitFor([&] { return RowCount(w, kAwSongs) == 2; }, "the disc's songs");
            Click(w, kAwFinish);
            WaitFor([&] { return w->Choice(kAwSheet) == 1; }, "step 1 again");
            headings.push_back(w->GetText(kAwStep1Text));
        }
        Click(w, kAwCancel);
        Gone(w);
    });
    SetProgramFolder({});
    EXPECT_EQ(lookupsBeforeNext, 1);
    EXPECT_EQ(StartedFromCDPlayer, 0);
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(headings[0], "Step 1:  Insert another CD and press Next.");
    EXPECT_EQ(AlbumText(), "1 Artist 1/Disc 1,2 Artist 2/Disc 2,3 Artist 3/Disc 3");
    EXPECT_EQ(SongText(), "1 1/1,1 1/2,2 1/1,2 1/2,3 1/1,3 1/2");
    EXPECT_EQ(fixture::SqlValue("tdpdata.tps", "SELECT count(*) FROM records WHERE Title "
                                               "LIKE 'Track %' AND Artist LIKE 'Artist %'"),
              "6");
    bool nothingFound = false;
    for (const std::string& m : Shown())
        nothingFound = nothingFound || m.find("No information retrieved.") != std::string::npos;
    EXPECT_TRUE(nothingFound);
}

// The side controls follow the kind of album chosen on step 1, for the rest of the run.
TEST_F(AlbumWizardWindow, OneDiscHidesTheSideControlsAndAnotherKindShowsThemAgain) {
    std::vector<std::string> seen;
    uitest::RunProgram([&] {
        rt::Start([] { AlbumWizard(); });
        rt::Window* w = AwaitWizard("Album Wizard");
        if (!w)
            return;
        auto shown = [&](int control) { return w->Hidden(control) ? "hidden" : "shown"; };
        // The spin box and its prompt on step 2, "Next &Disc or Side" on step 3.
        auto note = [&] {
            Press(w, kAwNext, 2);
            std::string s = std::string(shown(kAwSide)) + "," + shown(kAwSidePrompt);
            Press(w, kAwNext, 3);
            seen.push_back(s + "," + shown(kAwNextSide));
            Press(w, kAwBack, 2);
            Press(w, kAwBack, 1);
        };
        note(); // "One Disc or Side"
        for (int kind : {kAwMultiDisc, kAwCassette, kAwOneDisc}) {
            Click(w, kind);
            note();
        }
        Click(w, kAwCancel);
        Gone(w);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"hidden,hidden,hidden", "shown,shown,shown",
                                              "shown,shown,shown", "hidden,hidden,hidden"}));
}

// Leaving step 2 reads the disc when the media names a CD in any case; a media the Media file
// does not hold is refused with warning 11 and the wizard stays on the step.
TEST_F(AlbumWizardWindow, LeavingTheAlbumStepReadsTheDiscOnlyForACdMedia) {
    AddMedia("CD Single");
    AddMedia("Cassette (Dolby B)");
    struct Case {
        std::string media;
        int step;
        int rows;
        bool warned;
    };
    const std::vector<Case> cases = {{"CD Single", 3, 2, false},
                                     {"cd single", 3, 2, false},
                                     {"Cassette (Dolby B)", 3, 0, false},
                                     {"Reel To Reel", 2, -2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        int step = 0, rows = -1;
        std::string media;
        uitest::RunProgram([&] {
            rt::Start([] { AlbumWizard(); });
            rt::Window* w = AwaitWizard("Album Wizard");
            if (!w)
                return;
            Press(w, kAwNext, 2);
            Settle();
            Type(w, kAwArtist, "The Band");
            Type(w, kAwAlbum, "Live " + c.media);
            TypeCombo(w, kAwMedia, c.media);
            Click(w, kAwNext);
            Settle();
            WaitFor([&] { return w->Choice(kAwSheet) == c.step; }, "the step");
            // The read is done before the step shows; the list has had its turn then.
            Settle();
            step = w->Choice(kAwSheet);
            rows = c.step == 3 ? RowCount(w, kAwSongs) : -2;
            media = w->GetText(kAwMedia);
            Click(w, kAwCancel);
            Gone(w);
        });
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(rows, c.rows);
        bool warned = false;
        for (const std::string& m : Shown())
            warned = warned || m.starts_with("Field Contents Error");
        EXPECT_EQ(warned, c.warned);
        if (!c.warned) {
            EXPECT_TRUE(rt::EqualFolded(media, c.media)) << media;
        }
        EXPECT_EQ(SongText(), "");
        EXPECT_EQ(AlbumText(), "");
    }
}

// "Add" with track 2 of four highlighted: the new song becomes track 3 and the old 3 and 4
// move up by one; Cancel afterwards leaves nothing of the album.
TEST_F(AlbumWizardWindow, AddAfterTheSecondOfFourTracksPlacesTheNewSongThird) {
    Drive().SetToc(cdtest::Disc({"04:00:00", "03:00:00", "02:00:00", "05:00:00"}));
    // A song form that adds the song as the next track of the side, as the real one primes it.
    RegisterProcedure("UpdateSong", [] {
        const rt::Long request = CallRequest;
        CallRequest = 0;
        CallResponse = ResponseCancelled;
        if (request != InsertRequest)
            return;
        const rt::Long album = TUN.AlbumID;
        const rt::Byte side = GLO_Side;
        rt::Long id = 1;
        Tunedeck.Set(TUN_KEYID);
        if (Tunedeck.Previous() == 0)
            id = TUN.ID + 1;
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.AlbumID = album;
        TUN.Side = side;
        TUN.TrackNumber = 5;
        TUN.Title = "Added";
        if (Tunedeck.Add() == 0)
            CallResponse = ResponseCompleted;
    });
    std::string during;
    uitest::RunProgram([&] {
        const rt::Long wizard = rt::Start([] { AlbumWizard(); });
        rt::Window* w = AwaitWizard("Album Wizard");
        if (!w)
            return;
        Press(w, kAwNext, 2);
        Type(w, kAwArtist, "The Band");
        Type(w, kAwAlbum, "Four");
        Press(w, kAwNext, 3);
        WaitFor([&] { return RowCount(w, kAwSongs) == 4; }, "the disc's four songs");
        Settle();
        w->SetChoice(kAwSongs, 2);
        rt::Post(rt::Event::NewSelection, kAwSongs, wizard);
        Settle();
        EXPECT_EQ(w->Choice(kAwSongs), 2);
        Click(w, kAwAdd);
        WaitFor([&] { return RowCount(w, kAwSongs) == 5; }, "five songs");
        during = fixture::SqlValue("tdpdata.tps",
                                   "SELECT group_concat(t, ',') FROM (SELECT TrackNumber || ' ' "
                                   "|| Title AS t FROM records ORDER BY TrackNumber)");
        Click(w, kAwCancel);
        Gone(w);
    });
    EXPECT_EQ(during, "1 Track 1,2 Track 2,3 Added,4 Track 3,5 Track 4");
    EXPECT_EQ(SongText(), "");
    EXPECT_EQ(AlbumText(), "");
}

// The program closing down under a wizard: nothing can be asked, so the songs already
// written stay without an album, and the reserved album goes.
TEST_F(AlbumWizardWindow, CloseDownKeepsTheSongsWithoutAnAlbum) {
    uitest::RunProgram([&] {
        const rt::Long wizard = rt::Start([] { AlbumWizard(); });
        rt::Window* w = AwaitWizard("Album Wizard");
        if (!w)
            return;
        ThroughTheSteps(w);
        rt::Post(rt::Event::CloseDown, 0, wizard);
        Gone(w);
    });
    EXPECT_EQ(AlbumText(), "");
    EXPECT_EQ(SongText(), "0 1/1,0 1/2");
}

// The ditto key in an entry takes the last saved album's value; the list's format and the
// window's place are kept under the wizard's section.
TEST_F(AlbumWizardWindow, DittoKeyTakesTheLastSavedAlbumsValue) {
    std::string artist;
    uitest::RunProgram([&] {
        for (int run = 1; run <= 2; ++run) {
            rt::Start([] { AlbumWizard(); });
            rt::Window* w = AwaitWizard("Album Wizard");
            if (!w)
                return;
            Press(w, kAwNext, 2);
            Settle();
            if (run == 1) {
                Type(w, kAwArtist, "First Artist");
                Type(w, kAwAlbum, "First");
                Press(w, kAwNext, 3);
                WaitFor([&] { return RowCount(w, kAwSongs) == 2; }, "the songs");
                Click(w, kAwFinish);
                Gone(w);
                continue;
            }
            QWidget* entry = w->Widget(kAwArtist);
            entry->setFocus();
            QTest::keyClick(entry, Qt::Key_QuoteLeft, Qt::ControlModifier);
            WaitFor([&] { return !w->GetText(kAwArtist).empty(); }, "the ditto");
            artist = w->GetText(kAwArtist);
            Click(w, kAwCancel);
            Gone(w);
        }
    });
    EXPECT_EQ(artist, "First Artist");
    std::ifstream in("POSITION.INI");
    std::stringstream ini;
    ini << in.rdbuf();
    EXPECT_NE(ini.str().find("[AlbumWizard]"), std::string::npos) << ini.str();
    EXPECT_NE(ini.str().find("?Browse:2"), std::string::npos) << ini.str();
}

} // namespace
