// The playlist browse over a real file: its order, and which playlist its buttons and popup
// items hand to the reports, the form and the generator.
#include "catalogue/playlists/playlists.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/start.h"
#include "engines/browse_window.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace tdp;
using uitest::Click;
using uitest::WaitFor;

// Runs the playlist browse in a real window and records which procedures it calls. Stubs stand in
// for the reports, the form and the generator; each appends its name and the playlist id in the
// shared PLD buffer to calls_, in the order of the calls. Run starts a second thread that waits
// for the window and its rows, lets the test act and then closes it. Popup answers have to be
// scripted before the right click that uses them.
class PlaylistBrowse : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        // The real procedures are registered first so that the stubs below replace them; in the
        // other order the stubs would be overwritten.
        RegisterPlaylists();
        // Each called procedure notes itself and the playlist it was handed.
        for (const char* name : {"UpdatePlaylist", "ReportPlaylist", "ReportTop40",
                                 "ReportWizardPlaylist", "GeneratePlaylist"})
            RegisterProcedure(name, [this, name] {
                ProcedureScope scope;
                calls_.push_back(std::string(name) + ":" + std::to_string(PLD.PlaylistID));
            });
        FileUse use{&PlaylistMaster};
        use.Open();
    }
    void TearDown() override {
        // The stubs hold a pointer to this fixture, so they are replaced before it is destroyed.
        RegisterPlaylists();
        CatalogueDir::TearDown();
    }
    static void AddPlaylist(rt::Long id, const std::string& description) {
        FileUse use{&PlaylistMaster};
        use.Open();
        PlaylistMaster.Clear();
        PLD.PlaylistID = id;
        PLD.PlaylistDescription = description;
        ASSERT_EQ(PlaylistMaster.Add(), 0);
    }
    static int Rows(rt::Window* w) { return uitest::RowCount(w, kBrowseList); }
    static void RightClick(rt::Window* w, int row) {
        w->SetChoice(kBrowseList, row);
        rt::EventRecord ev;
        ev.event = rt::Event::NewSelection;
        ev.control = kBrowseList;
        ev.rightButton = true;
        w->Post(ev);
        rt::Yield();
    }
    // Runs the browse; `user` acts on its window, which is then closed.
    void Run(int rows, const std::function<void(rt::Window*)>& user) {
        uitest::RunProgram([&] {
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow("Playlists");
                ASSERT_NE(w, nullptr);
                ASSERT_TRUE(WaitFor([&] { return Rows(w) == rows; }, "the rows"));
                user(w);
                Click(w, kBrowseClose);
            });
            BrowsePlayLists();
        });
    }

    std::vector<std::string> calls_;
};

TEST_F(PlaylistBrowse, ButtonsAndPopupItemsWorkOnTheHighlightedPlaylist) {
    // Ids and rows differ on purpose: beta is playlist 1 but sorts to row 2, so handing over a row
    // number instead of an id would show.
    AddPlaylist(1, "beta");
    AddPlaylist(2, "Alpha");
    AddPlaylist(3, "Gamma and a description past twenty");
    rt::ScriptedDialogs popups;
    // Item numbers skip the separator: 6 is Report Wizard, 7 is Generate Play List and 2 is
    // Change. The three right clicks below use them up in this order.
    for (int item : {6, 7, 2})
        popups.Push({true, "", item});
    std::vector<std::string> shown;
    Run(3, [&](rt::Window* w) {
        for (int r = 0; r < 3; ++r)
            shown.push_back(w->Model(kBrowseList)->CellText(r, 0).trimmed().toStdString());
        // Choices count from 1, while the model's rows above count from 0, so this is beta, the
        // playlist both buttons must hand over.
        w->SetChoice(kBrowseList, 2);
        w->Post(rt::Event::NewSelection, kBrowseList);
        rt::Yield();
        Click(w, kPlaylistsPrint);
        rt::Yield();
        Click(w, kPlaylistsTop40);
        rt::Yield();
        for (int i = 0; i < 3; ++i) {
            RightClick(w, 3);
            rt::Yield();
        }
    });
    // By description, letter case aside; 20 characters shown.
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "beta", "Gamma and a descript"}));
    EXPECT_EQ(calls_, (std::vector<std::string>{"ReportPlaylist:1", "ReportTop40:1",
                                                "ReportWizardPlaylist:3", "GeneratePlaylist:3",
                                                "UpdatePlaylist:3"}));
    ASSERT_FALSE(popups.Asked().empty());
    EXPECT_EQ(popups.Asked()[0].value,
              "&Add|&Change|&Delete|&Print|&Top 40|Report Wizard|-|Generate Play List");
}

// With no playlist only Add acts on the list, and the reports get a cleared playlist.
TEST_F(PlaylistBrowse, AnEmptyFileLeavesChangeAndDeleteOff) {
    rt::ScriptedDialogs popups;
    popups.Push({true, "", 2}); // Change, shown disabled: nothing happens
    bool changeOff = false;
    Run(0, [&](rt::Window* w) {
        changeOff = w->Disabled(kBrowseChange) && w->Disabled(kBrowseDelete);
        RightClick(w, 0);
        Click(w, kPlaylistsPrint);
        rt::Yield();
    });
    EXPECT_TRUE(changeOff);
    ASSERT_FALSE(popups.Asked().empty());
    EXPECT_EQ(popups.Asked()[0].value,
              "&Add|~&Change|~&Delete|&Print|&Top 40|Report Wizard|-|Generate Play List");
    // The single entry shows two things: the greyed Change called nothing, and Print still ran,
    // with the id 0 of a cleared buffer.
    EXPECT_EQ(calls_, (std::vector<std::string>{"ReportPlaylist:0"}));
}

} // namespace
