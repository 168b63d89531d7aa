// The album wizards as parts of the program, with a user who clicks and types: from the
// frame's key over a two-track disc to "&Finish" and the album browse, and Cancel after the
// disc was read leaving neither the album nor its songs.
#include "apps/tdpi/tdpi_procedures.h"
#include "engines/browse_window.h"
#include "entry/album_wizards/album_wizard.h"
#include "entry/program_launch.h"
#include "entry/staged_tracks.h"
#include "quick_entry_fixture.h"
#include "shell/main_frame.h"
#include "tests/support/sql.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace quickentry;
using uitest::Click;
using uitest::RowCount;
using uitest::Type;
using uitest::WaitFor;

// Gives the songs in id order as "album side/track", joined by commas: "1 1/1,1 1/2" is tracks 1
// and 2 on side 1 of album 1. group_concat yields NULL for no rows, and ifnull turns that into the
// empty text the tests compare with.
std::string SongText() {
    return fixture::SqlValue("tdpdata.tps",
                             "SELECT ifnull(group_concat(t, ','), '') FROM (SELECT AlbumID || "
                             "' ' || Side || '/' || TrackNumber AS t FROM records ORDER BY ID)");
}
// The inner ifnull calls matter because joining a NULL with || makes the whole text NULL, and
// group_concat would then skip the album instead of showing it without its name.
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
        // Registered after the program's own procedures so that these empty ones take their place,
        // and neither a splash window nor the building of albums from songs gets in the way of the
        // test.
        RegisterProcedure("SplashWindow", [] {});
        RegisterProcedure("CreateAlbumsFromSongs", [] {});
        SetMainHook(Main);
    }

    // Step 1 to step 3: the album's names typed on step 2, the disc read on leaving it.
    static void ThroughTheSteps(rt::Window* w) {
        // The caller must have waited for step 1, as this click is meant to leave that step. The
        // helper returns on the songs step with Finish not yet pressed, so a test can go on to
        // finish or cancel.
        Click(w, kAwNext);
        Type(w, kAwArtist, "The Band");
        Type(w, kAwAlbum, "Live");
        Click(w, kAwNext);
        WaitFor([&] { return RowCount(w, kAwSongs) == 2; }, "the disc's two songs");
    }
};

TEST_F(AlbumWizardWindow, FromTheFramesKeyOverATwoTrackDiscToTheAlbumBrowse) {
    std::string browseTitle;
    uitest::RunProgram([&] {
        InitGlobalData(false);
        // Plays the user beside the program: CatalogueStart below runs the program itself, while
        // this body waits for windows and operates them.
        rt::Start([&] {
            if (!WaitFor([] { return FrameThread != 0 && rt::FrameWindow(); }, "the frame"))
                return;
            QWidget* frame = rt::FrameWindow()->Root()->window();
            frame->activateWindow();
            QApplication::setActiveWindow(frame);
            QTest::keyClick(frame, Qt::Key_F2);
            rt::Window* w = uitest::WaitWindow("Album Wizard");
            if (!w) {
                // Without a wizard there is nothing left to test, so the frame is closed to let
                // the program end.
                rt::Post(rt::Event::CloseWindow, 0, FrameThread);
                return;
            }
            WaitFor([&] { return !w->Disabled(kAwNext) && w->Choice(kAwSheet) == 1; }, "step 1");
            ThroughTheSteps(w);
            EXPECT_FALSE(w->Hidden(kAwFinish));
            Click(w, kAwFinish);
            Gone(w);
            // Stands for choosing the albums entry in the frame's menu.
            rt::Post(rt::Event::Accepted, MenuAlbums, FrameThread);
            WaitFor(
                [&] {
                    // The title is copied out while the browse is open, because it is compared
                    // only after the program has ended.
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

// Runs the wizard without the frame. ThroughTheSteps returns only when the disc's two songs are
// listed, so Cancel comes after the read and has something to take back.
TEST_F(AlbumWizardWindow, CancelAfterTheDiscWasReadLeavesNothing) {
    uitest::RunProgram([&] {
        rt::Start([] { AlbumWizard(); });
        rt::Window* w = uitest::WaitWindow("Album Wizard");
        if (!w)
            return;
        WaitFor([&] { return w->Choice(kAwSheet) == 1; }, "step 1");
        ThroughTheSteps(w);
        Click(w, kAwCancel);
        Gone(w);
    });
    EXPECT_EQ(AlbumText(), "");
    EXPECT_EQ(SongText(), "");
}

TEST_F(AlbumWizardWindow, FinishRefusesABlankAlbumAndReturnsToItsStep) {
    std::string finish;
    uitest::RunProgram([&] {
        rt::Start([] { AlbumWizard(); });
        rt::Window* w = uitest::WaitWindow("Album Wizard");
        if (!w)
            return;
        WaitFor([&] { return w->Choice(kAwSheet) == 1; }, "step 1");
        Click(w, kAwNext);
        // Only the artist is typed. The wizard still lets the user go on to step 3, and the blank
        // album name is caught by Finish.
        Type(w, kAwArtist, "Solo");
        Click(w, kAwNext);
        WaitFor([&] { return w->Choice(kAwSheet) == 3; }, "step 3");
        Click(w, kAwFinish);
        WaitFor([&] { return w->Choice(kAwSheet) == 2; }, "back on step 2");
        // Looks at both the step and the window, since a refusal must keep the wizard open. If the
        // window never appears, the text stays empty and the check after the program fails as
        // well.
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
    // The script prints nothing for the wizard to use and adds one line to ran.txt at each run, so
    // the number of lines is the number of lookups.
    std::ofstream(bin / "discaide") << "#!/bin/sh\necho ran >> ran.txt\n";
    fs::permissions(bin / "discaide", fs::perms::owner_all);
    StartedFromCDPlayer = 1;
    std::vector<std::string> headings;
    // Starts at -1, so a wizard that never opened cannot be taken for one that made no lookup.
    int lookupsBeforeNext = -1;
    uitest::RunProgram([&] {
        rt::Start([] { CDDBWizard(); });
        rt::Window* w = uitest::WaitWindow("CDDB Wizard");
        if (!w)
            return;
        // Opened by the player: the first lookup runs without a press.
        WaitFor([&] { return w->Choice(kAwSheet) == 2; }, "the first lookup");
        lookupsBeforeNext = static_cast<int>(cdtest::Lines("ran.txt").size());
        // Disc 1 is already in the drive and was looked up on opening. The later discs are put in
        // while the wizard waits on step 1, and Next starts their lookup.
        for (int disc = 1; disc <= 4; ++disc) {
            if (disc > 1) {
                // Another disc: another identifier, so no duplicate.
                Drive().SetToc(cdtest::Disc({"0" + std::to_string(disc) + ":00:00", "03:00:00"}));
                Click(w, kAwNext);
                WaitFor([&] { return w->Choice(kAwSheet) == 2; }, "the lookup");
            }
            // The fourth disc gets as far as its lookup and is then cancelled, which must leave
            // the three finished albums untouched and add no fourth.
            if (disc == 4)
                break;
            Type(w, kAwArtist, "Artist " + std::to_string(disc));
            Type(w, kAwAlbum, "Disc " + std::to_string(disc));
            Click(w, kAwNext);
            WaitFor([&] { return RowCount(w, kAwSongs) == 2; }, "the disc's songs");
            Click(w, kAwFinish);
            // Finish does not close this wizard but returns it to step 1 for another disc, with
            // the heading changed to say so.
            WaitFor([&] { return w->Choice(kAwSheet) == 1; }, "step 1 again");
            headings.push_back(w->GetText(kAwStep1Text));
        }
        Click(w, kAwCancel);
        Gone(w);
    });
    // The program folder is global and would otherwise still point into this test's directory for
    // the tests that follow.
    SetProgramFolder({});
    EXPECT_EQ(lookupsBeforeNext, 1);
    EXPECT_EQ(StartedFromCDPlayer, 0);
    // Fatal, because headings[0] below must not be read from an empty list.
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(headings[0], "Step 1:  Insert another CD and press Next.");
    EXPECT_EQ(AlbumText(), "1 Artist 1/Disc 1,2 Artist 2/Disc 2,3 Artist 3/Disc 3");
    EXPECT_EQ(SongText(), "1 1/1,1 1/2,2 1/1,2 1/2,3 1/1,3 1/2");
    // Six is two songs for each of the three discs: the titles remain those of the read, while the
    // artist comes from the name typed by hand.
    EXPECT_EQ(fixture::SqlValue("tdpdata.tps", "SELECT count(*) FROM records WHERE Title "
                                               "LIKE 'Track %' AND Artist LIKE 'Artist %'"),
              "6");
    bool nothingFound = false;
    for (const std::string& m : Shown())
        nothingFound = nothingFound || m.find("No information retrieved.") != std::string::npos;
    EXPECT_TRUE(nothingFound);
}

} // namespace
