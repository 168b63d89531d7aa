// The album and song pick lists as the browse engine runs them: their orders, ranges,
// locators and popup texts over real files.
#include "catalogue/picklists/select_lists.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/settings.h"
#include "core/start.h"
#include "engines/browse_engine.h"
#include "engines/browse_window.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace tdp;

// Tests the album and song pick lists at two levels. The first tests run a BrowseEngine over real
// files and a surface that keeps the last rows it was given, so a test can type locator characters
// or choose a tab and read the rows back. The later ones call SelectAlbum and SelectFileNumber
// with real windows, while a second thread plays the user. Records pass through the shared buffers
// ALB, TUN and CAT, and CallRequest is set before a list opens.
struct FakeList : BrowseSurface {
    std::vector<BrowseRow> shown;
    int highlighted = 0;
    int VisibleRows() const override { return 10; }
    void ShowRows(const std::vector<BrowseRow>& rows, int h) override {
        shown = rows;
        highlighted = h;
    }
    void SetThumb(int, bool) override {}
};

class SelectLists : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        use_ = std::make_unique<FileUse>(
            std::initializer_list<rt::DataFile*>{&Album, &Tunedeck, &Categories});
        use_->Open();
    }
    void TearDown() override {
        // The engine goes before the files it browses are released, and both go before the base
        // fixture's own teardown.
        engine_.reset();
        use_.reset();
        CatalogueDir::TearDown();
    }
    void AddAlbum(int id, const std::string& album, const std::string& fileNumber, int category) {
        // The buffer is shared between adds, so it is cleared first; a field not set below would
        // otherwise keep the previous record's value.
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Artist = "Artist " + std::to_string(id);
        ALB.Album = album;
        ALB.FileNumber = fileNumber;
        ALB.CategoryID = category;
        ASSERT_EQ(Album.Add(), 0);
    }
    void AddSong(int id, const std::string& title, int chart, int category) {
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.Title = title;
        TUN.Artist = "Artist";
        TUN.ChartNumber = static_cast<rt::Byte>(chart);
        TUN.CategoryID = category;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    void Start(const BrowseMember& m) {
        // Set before the engine opens, because a list not called to select offers its popup
        // differently: the song list then greys Select.
        CallRequest = SelectRequest;
        engine_ = std::make_unique<BrowseEngine>(m, list_);
        engine_->Open();
        engine_->OpenedWindow();
    }
    // The shown rows' value of page field `field`, top to bottom.
    std::vector<std::string> Column(int field) {
        std::vector<std::string> out;
        for (const BrowseRow& r : list_.shown)
            out.push_back(r.values[static_cast<std::size_t>(field)].ToText());
        return out;
    }
    // CurrentRow counts from 1 and the vector from 0. Call it only with a row highlighted, since a
    // current row of 0 would give an index far out of range.
    std::string Highlighted(int field) {
        return list_.shown[static_cast<std::size_t>(engine_->CurrentRow() - 1)]
            .values[static_cast<std::size_t>(field)]
            .ToText();
    }

    std::unique_ptr<FileUse> use_;
    FakeList list_;
    std::unique_ptr<BrowseEngine> engine_;
};

TEST_F(SelectLists, AlbumOrdersRangesAndLocators) {
    AddAlbum(1, "Beta", "F20", 5);
    AddAlbum(2, "Alpha", "F10", 0);
    AddAlbum(3, "Gamma", "F30", 5);
    Start(SelectAlbumMember());
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(engine_->PopupText(), "&Change|-|&Select");

    // TabChosen counts tabs from 0, while the window's Choice counts from 1: File # is 2 here and
    // 3 in the window test below.
    engine_->TabChosen(2); // File #
    // The typed characters add up: "F" fits all three file numbers, "F2" only F20.
    for (const char* c : {"F", "2"})
        engine_->Typed(c);
    EXPECT_EQ(Highlighted(3), "F20");

    // The category tabs list the albums of the category in the category buffer.
    Categories.Clear();
    CAT.CategoryID = 5;
    engine_->TabChosen(3);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Beta", "Gamma"}));
    // A cleared buffer holds category 0, the one Alpha was stored with, so the next tab lists the
    // albums filed under none.
    Categories.Clear();
    engine_->TabChosen(4);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Alpha"}));
}

TEST_F(SelectLists, AnEmptyAlbumListGreysItsPopup) {
    Start(SelectAlbumMember());
    // The tilde greys Change alone. Select stays live here even with nothing to pick, unlike in
    // the song list, which greys it when empty.
    EXPECT_EQ(engine_->PopupText(), "~&Change|-|&Select");
}

TEST_F(SelectLists, SongOrdersAndTheChartLocator) {
    AddSong(1, "One", 3, 0);
    AddSong(2, "Two", 15, 2);
    AddSong(3, "Three", 12, 0);
    Start(SelectFileNumberMember());
    engine_->TabChosen(5); // By Chart #
    // The two keys make the one number 12, which is the chart number of Three, the last song
    // added.
    for (const char* c : {"1", "2"})
        engine_->Typed(c);
    EXPECT_EQ(Highlighted(1), "Three");

    Categories.Clear(); // no category: the songs filed under none
    engine_->TabChosen(4);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"One", "Three"}));
}

// Each song shows its category's name; a song of no category, or of one since deleted, is
// still listed, with the name blank.
TEST_F(SelectLists, SongsShowTheirCategoryAndStayListedWithoutOne) {
    Categories.Clear();
    CAT.CategoryID = 2;
    CAT.Category = "Jazz";
    ASSERT_EQ(Categories.Add(), 0);
    AddSong(1, "One", 0, 2);
    AddSong(2, "Two", 0, 0);
    AddSong(3, "Three", 0, 9); // category 9 is gone
    Start(SelectFileNumberMember());
    EXPECT_EQ(Column(1), (std::vector<std::string>{"One", "Three", "Two"}));
    // The same row order as the titles above: One has category 2, Three the missing 9 and Two
    // none.
    EXPECT_EQ(Column(6), (std::vector<std::string>{"Jazz", "", ""}));
    // The highlighted song's category is in the category buffer, as the category tab needs.
    engine_->NewSelection(1);
    EXPECT_EQ(CAT.CategoryID, 2);
    EXPECT_EQ(rt::RTrim(CAT.Category.str()), "Jazz");
}

} // namespace

// ---- the album list's window: the shared last tab and the bold current tab ----------------

namespace {

// The caption of the label set into the left of tab `index`, counted from 0. A tab without a
// visible label gives an empty string, and "?" means the sheet was not found as a tab widget, so a
// failed lookup cannot pass for a tab that is not bold.
std::string BoldCaption(rt::Window* w, int index) {
    auto* tabs = qobject_cast<QTabWidget*>(w->Widget(tdp::kBrowseSheet));
    if (!tabs)
        return "?";
    auto* l = qobject_cast<QLabel*>(tabs->tabBar()->tabButton(index, QTabBar::LeftSide));
    return l && l->isVisible() ? l->text().toStdString() : "";
}

TEST_F(SelectLists, TheAlbumListReopensOnTheTabAnyAlbumListUsedLast) {
    AddAlbum(1, "Beta", "F20", 5);
    use_.reset();
    tdp::SettingsFileName = ".\\DIDod98.INI";
    tdp::SaveLastTab = 1;
    // The entry counts tabs from 1, as Choice does, so 2 opens the list on Artist, which is index
    // 1 in the tab bar.
    ASSERT_TRUE(rt::PutIni(tdp::SettingsFileName.str(), "Settings", "AlbumTab", "2"));
    int openedOn = 0;
    std::string boldAtOpen, boldAfter, firstAfter;
    uitest::RunProgram([&] {
        // Taken here because inside the started thread rt::Thread() would name that thread, and
        // TopWindow needs the one that runs the list.
        const rt::Long caller = rt::Thread();
        rt::Start([&, caller] {
            rt::Window* w = nullptr;
            if (!uitest::WaitFor([&] { return (w = rt::TopWindow(caller)) != nullptr; }, "list"))
                return;
            rt::Yield();
            openedOn = w->Choice(tdp::kBrowseSheet);
            boldAtOpen = BoldCaption(w, 1);
            w->SetChoice(tdp::kBrowseSheet, 3);
            w->Post(rt::Event::NewSelection, tdp::kBrowseSheet);
            rt::Yield();
            boldAfter = BoldCaption(w, 2);
            firstAfter = BoldCaption(w, 1);
            uitest::Click(w, tdp::kBrowseClose);
        });
        tdp::CallRequest = tdp::SelectRequest;
        tdp::SelectAlbum();
    });
    EXPECT_EQ(openedOn, 2);
    EXPECT_EQ(boldAtOpen, "Artist   ");
    EXPECT_EQ(boldAfter, "File #   ");
    EXPECT_EQ(firstAfter, "");
    EXPECT_EQ(rt::GetIni(tdp::SettingsFileName.str(), "Settings", "AlbumTab"), "3");
}

// The song list's popup holds Select alone: it picks the highlighted song only when the list
// was called to select and has songs; greyed, choosing it leaves the list open.
TEST_F(SelectLists, TheSongListsPopupSelectsOnlyWhenASongCanBePicked) {
    struct Case {
        const char* name;
        rt::Long request;
        bool songs;
        std::string popup;
        rt::Long response;
    };
    // The case without songs must stay first: the songs are added once, before the first case that
    // needs them, and remain in the file afterwards.
    const std::vector<Case> cases = {
        {"no songs", tdp::SelectRequest, false, "~&Select", tdp::ResponseCancelled},
        {"selecting", tdp::SelectRequest, true, "&Select", tdp::ResponseCompleted},
        {"not selecting", 0, true, "~&Select", tdp::ResponseCancelled},
    };
    use_.reset();
    bool added = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.songs && !added) {
            tdp::FileUse use{&Tunedeck};
            use.Open();
            AddSong(1, "One", 0, 0);
            AddSong(2, "Two", 0, 0);
            added = true;
        }
        // Every case answers the popup with item 1, Select; only the greying decides whether that
        // picks the song or does nothing.
        rt::ScriptedDialogs script({rt::DialogAnswer{true, "", 1}});
        rt::Long response = -1;
        Tunedeck.Clear(); // the list opens on its first song
        uitest::RunProgram([&] {
            const rt::Long caller = rt::Thread();
            rt::Start([&, caller] {
                rt::Window* w = nullptr;
                if (!uitest::WaitFor([&] { return (w = rt::TopWindow(caller)) != nullptr; },
                                     "list"))
                    return;
                rt::Yield();
                rt::EventRecord right;
                right.event = rt::Event::NewSelection;
                right.control = tdp::kBrowseList;
                right.rightButton = true;
                w->Post(right);
                // A live Select closes the list by itself, so it gets up to 20 turns to do so; if
                // it is still open after that, Close ends it and lets the call return. The loop
                // only compares `w`, since the window may already be gone.
                for (int i = 0; i < 20 && rt::TopWindow(caller) == w; ++i)
                    rt::Yield();
                if (rt::TopWindow(caller) == w)
                    uitest::Click(w, tdp::kBrowseClose);
            });
            tdp::CallRequest = c.request;
            tdp::SelectFileNumber();
            response = tdp::CallResponse;
        });
        ASSERT_EQ(script.Asked().size(), 1u);
        EXPECT_EQ(script.Asked()[0].value, c.popup);
        EXPECT_EQ(response, c.response);
        if (c.songs) {
            EXPECT_EQ(TUN.ID, 1); // the highlighted song, read again
        }
    }
}

} // namespace
