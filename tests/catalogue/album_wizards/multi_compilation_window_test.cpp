// The multiple-compilation window with a user who types and clicks: the reservation and its
// removal with the songs loaded for it, two saves in a row with their flap pages and the close
// box after them, a blank album name, a save the album keys refuse, the ditto key, Edit All
// Songs stopped by a cancelled form, Replace on side 1 only, and two windows at once.
#include "apps/tdpi/tdpi_procedures.h"
#include "catalogue/albums/get_replace_command.h"
#include "core/report_globals.h"
#include "catalogue/album_wizards/multi_compilation_wizard.h"
#include "tests/entry/quick_entry_fixture.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/ui/dialogs.h"
#include "tests/support/sql.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace quickentry;
using uitest::Click;
using uitest::RowCount;
using uitest::Type;
using uitest::WaitFor;

constexpr const char* kTitle = "Compilations from Clipboard  (New)";

// "id artist/album media year" for every album, in id order.
std::string AlbumText() {
    return fixture::SqlValue("tdpalbum.tps",
                             "SELECT ifnull(group_concat(t, ','), '') FROM (SELECT AlbumID || ' "
                             "' || ifnull(Artist, '') || '/' || ifnull(Album, '') || ' ' || "
                             "ifnull(Media, '') || ' ' || ReleaseDate AS t FROM records ORDER BY "
                             "AlbumID)");
}
// "album side/track title" for every song, in album and track order.
std::string SongText() {
    return fixture::SqlValue("tdpdata.tps",
                             "SELECT ifnull(group_concat(t, ','), '') FROM (SELECT AlbumID || "
                             "' ' || Side || '/' || TrackNumber || ' ' || ifnull(Title, '') AS t "
                             "FROM records ORDER BY AlbumID, Side, TrackNumber)");
}

std::string Year() {
    return std::to_string(rt::YearOf(rt::Today()));
}

class MultiCompilationWindow : public QuickEntryDir {
protected:
    void SetUp() override {
        QuickEntryDir::SetUp();
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        RegisterTdpiProcedures();
        flaps_.clear();
        // The flap page is answered here: which album it was asked for, with which range.
        RegisterProcedure("ReportCDFlapPages", [this] {
            flaps_.push_back(ALB.Album.str() + " " + StartingFileNumber.str() + " " +
                             EndingFileNumber.str() + " " + PageStyle.str());
        });
    }

    // Opens the window on a thread of its own; the response and the album buffer it leaves.
    rt::Window* Open() {
        thread_ = rt::Start([this] {
            ToolMultiCompilationWizard();
            response_ = CallResponse;
            leftAlbum_ = ALB.Album.str();
        });
        rt::Window* w = uitest::WaitWindow(kTitle);
        Settle(); // opened and shown before the user types
        return w;
    }

    static void Settle() {
        for (int i = 0; i < 50; ++i)
            rt::Yield();
    }

    static void LoadClipboard(rt::Window* w, const std::string& text, int rows) {
        rt::SetClipboardText(text);
        Click(w, kMcLoad);
        WaitFor([&] { return RowCount(w, kMcSongs) == rows; }, "the loaded songs");
        Settle();
    }

    static void AddSideSong(rt::Long id, rt::Long album, int side, int track,
                            const std::string& title) {
        FileUse use{&Tunedeck};
        use.Open();
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.AlbumID = album;
        TUN.Side = static_cast<rt::Byte>(side);
        TUN.TrackNumber = track;
        TUN.Title = title;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }

    std::vector<std::string> flaps_;
    rt::Long thread_ = 0;
    rt::Long response_ = -1;
    std::string leftAlbum_;
};

TEST_F(MultiCompilationWindow, ReservesTheNextNumberAndCancelLeavesNeitherAlbumNorSongs) {
    rt::ScriptedMessages messages;
    AddAlbum(7, "Someone", "Earlier");
    std::string reserved;
    uitest::RunProgram([&] {
        rt::Window* w = Open();
        if (!w)
            return;
        reserved = AlbumText();
        EXPECT_EQ(w->GetText(kMcArtist), "Various");
        LoadClipboard(w, "One - First\nTwo - Second", 2);
        EXPECT_EQ(SongText(), "8 1/1 First,8 1/2 Second");
        Click(w, kMcCancel);
        Gone(w);
    });
    // The reservation carries no names: they are typed in the window.
    EXPECT_EQ(reserved, "7 Someone/Earlier  0,8 / CD " + Year());
    EXPECT_EQ(AlbumText(), "7 Someone/Earlier  0");
    EXPECT_EQ(SongText(), "");
    EXPECT_EQ(response_, ResponseCancelled);
}

// Two albums saved in a row from an empty catalogue, each with its flap page; the close box
// then removes the third, reserved album with its songs and leaves the second in the buffer.
TEST_F(MultiCompilationWindow, TwoSavesThenTheCloseBox) {
    rt::ScriptedMessages messages;
    uitest::RunProgram([&] {
        rt::Window* w = Open();
        if (!w)
            return;
        Type(w, kMcAlbum, "Hits One");
        Type(w, kMcFileNumber, "F1");
        LoadClipboard(w, "One - First\n", 1);
        Click(w, kMcOk);
        WaitFor([&] { return flaps_.size() == 1 && RowCount(w, kMcSongs) == 0; }, "the save");
        EXPECT_EQ(w->GetText(kMcAlbum), "");
        EXPECT_EQ(w->GetText(kMcArtist), "Various");
        Type(w, kMcAlbum, "Hits Two");
        Click(w, kMcOk); // no songs: saved all the same
        WaitFor([&] { return flaps_.size() == 2; }, "the second save");
        LoadClipboard(w, "Three - Third\n", 1);
        w->Post(rt::Event::CloseWindow);
        Gone(w);
    });
    EXPECT_EQ(AlbumText(), "1 Various/Hits One CD " + Year() + ",2 Various/Hits Two CD " + Year());
    EXPECT_EQ(SongText(), "1 1/1 First");
    EXPECT_EQ(flaps_, (std::vector<std::string>{"Hits One -1 -1 Flap", "Hits Two -1 -1 Flap"}));
    EXPECT_EQ(response_, ResponseCompleted);
    EXPECT_EQ(leftAlbum_, "Hits Two");
}

// The buffer holds a "Various" album as the window opens: the reservation still succeeds;
// saving under that album's name is refused with a message and the album stays on screen with
// its songs, to be saved under another name.
TEST_F(MultiCompilationWindow, ASaveTheKeysRefuseKeepsTheAlbumOnScreen) {
    rt::ScriptedMessages messages;
    AddAlbum(1, "Various", "Best");
    ALB.AlbumID = 1;
    ALB.Artist = "Various";
    ALB.Album = "Best";
    bool stayed = false;
    uitest::RunProgram([&] {
        rt::Window* w = Open();
        if (!w)
            return;
        LoadClipboard(w, "One - First\n", 1);
        Type(w, kMcAlbum, "Best");
        Click(w, kMcOk);
        WaitFor([&] { return !messages.Asked().empty(); }, "the refusal");
        stayed = w->IsOpen() && RowCount(w, kMcSongs) == 1 && flaps_.empty();
        Type(w, kMcAlbum, "Best Two");
        Click(w, kMcOk);
        WaitFor([&] { return flaps_.size() == 1; }, "the save");
        Click(w, kMcCancel);
        Gone(w);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(AlbumText(), "1 Various/Best  0,2 Various/Best Two CD " + Year());
    EXPECT_EQ(SongText(), "2 1/1 First");
}

// OK with the album name left blank saves nothing: the Album entry takes the typing again.
TEST_F(MultiCompilationWindow, OkWithABlankAlbumNameSavesNothing) {
    rt::ScriptedMessages messages;
    int focus = 0;
    uitest::RunProgram([&] {
        rt::Window* w = Open();
        if (!w)
            return;
        Click(w, kMcOk);
        Settle();
        focus = w->Focus();
        Click(w, kMcCancel);
        Gone(w);
    });
    EXPECT_EQ(focus, kMcAlbum);
    EXPECT_TRUE(flaps_.empty());
    EXPECT_EQ(AlbumText(), "");
    EXPECT_EQ(response_, ResponseCancelled);
}

// Ctrl+' in the Album entry: blank before the first save, the saved name after it.
TEST_F(MultiCompilationWindow, DittoKeyGivesTheLastSavedName) {
    rt::ScriptedMessages messages;
    std::string before = "unset", after;
    uitest::RunProgram([&] {
        rt::Window* w = Open();
        if (!w)
            return;
        auto ditto = [&] {
            QWidget* entry = w->Widget(kMcAlbum);
            entry->setFocus();
            QTest::keyClick(entry, Qt::Key_Apostrophe, Qt::ControlModifier);
            for (int i = 0; i < 50; ++i)
                rt::Yield();
            return w->GetText(kMcAlbum);
        };
        Type(w, kMcAlbum, "Typed");
        before = ditto();
        Type(w, kMcAlbum, "Saved");
        Click(w, kMcOk);
        WaitFor([&] { return flaps_.size() == 1; }, "the save");
        after = ditto();
        Click(w, kMcCancel);
        Gone(w);
    });
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, "Saved");
}

// The song form answered by a stub: the second form is cancelled, the third never opens.
TEST_F(MultiCompilationWindow, EditAllSongsStopsAtTheFirstCancelledForm) {
    rt::ScriptedMessages messages;
    std::vector<std::string> opened;
    std::vector<rt::Long> modes;
    uitest::RunProgram([&] {
        rt::Window* w = Open();
        if (!w)
            return;
        LoadClipboard(w, "A - One\nB - Two\nC - Three", 3);
        RegisterProcedure("UpdateSong", [&] {
            opened.push_back(TUN.Title.str());
            modes.push_back(SongFormMode);
            FormAnswer = opened.size() == 2 ? "Cancel" : "OK";
            CallResponse = opened.size() == 2 ? ResponseCancelled : ResponseCompleted;
        });
        Click(w, kMcEditAll);
        WaitFor([&] { return opened.size() == 2; }, "two forms");
        for (int i = 0; i < 50; ++i)
            rt::Yield();
        Click(w, kMcCancel);
        Gone(w);
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(modes, (std::vector<rt::Long>{3, 3}));
}

// "Replace..." from the list's right click: 'mix' becomes 'Mix' in every title of side 1,
// matching case exactly; side 0 keeps its titles.
TEST_F(MultiCompilationWindow, ReplaceChangesTheTitlesOfSideOneOnly) {
    rt::ScriptedMessages messages;
    rt::ScriptedDialogs dialogs({rt::DialogAnswer{true, "", 1}});
    std::string replaced;
    uitest::RunProgram([&] {
        rt::Window* w = Open();
        if (!w)
            return;
        AddSideSong(1, 1, 0, 1, "mix zero");
        AddSideSong(2, 1, 1, 1, "mix one mix");
        AddSideSong(3, 1, 1, 2, "MIX two");
        w->Post(rt::Event::GainFocus);
        WaitFor([&] { return RowCount(w, kMcSongs) == 2; }, "the side's songs");
        rt::EventRecord right;
        right.event = rt::Event::NewSelection;
        right.control = kMcSongs;
        right.rightButton = true;
        w->Post(right);
        rt::Window* r = uitest::WaitWindow("Replace...");
        if (!r)
            return;
        auto* within = qobject_cast<QComboBox*>(r->Widget(kReplaceWithin));
        ASSERT_NE(within, nullptr);
        const int title = within->findText("Title");
        within->setCurrentIndex(title);
        emit within->activated(title);
        Type(r, kReplaceFind, "mix");
        Type(r, kReplaceWith, "Mix");
        Click(r, kReplaceOk);
        Gone(r);
        WaitFor([&] { return SongText().find("Mix one Mix") != std::string::npos; }, "the replace");
        replaced = SongText();
        w->Post(rt::Event::CloseWindow);
        Gone(w);
    });
    EXPECT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(replaced, "1 0/1 mix zero,1 1/1 Mix one Mix,1 1/2 MIX two");
    // Closing removes the reserved album's songs of every side.
    EXPECT_EQ(SongText(), "");
}

// Two windows at once: each reserves its own number, its clipboard songs go to its own album
// and each save writes its own names, whichever window is used last.
TEST_F(MultiCompilationWindow, TwoWindowsEnterTheirOwnAlbums) {
    rt::ScriptedMessages messages;
    uitest::RunProgram([&] {
        rt::Window* a = Open();
        if (!a)
            return;
        rt::Window* b = nullptr;
        rt::Start([] { ToolMultiCompilationWizard(); });
        WaitFor(
            [&] {
                for (const rt::WindowInfo& i : rt::OpenWindows())
                    if (i.title == kTitle && i.window != a)
                        b = i.window;
                return b != nullptr;
            },
            "the second window");
        if (!b)
            return;
        Settle();
        Type(a, kMcAlbum, "From A");
        Type(b, kMcAlbum, "From B");
        LoadClipboard(a, "X - A song\n", 1);
        LoadClipboard(b, "Y - B song\nZ - B two", 2);
        Click(b, kMcOk);
        WaitFor([&] { return flaps_.size() == 1; }, "the save in B");
        Click(a, kMcOk);
        WaitFor([&] { return flaps_.size() == 2; }, "the save in A");
        Click(a, kMcCancel);
        Click(b, kMcCancel);
        Gone(a);
        Gone(b);
    });
    EXPECT_EQ(AlbumText(), "1 Various/From A CD " + Year() + ",2 Various/From B CD " + Year());
    EXPECT_EQ(SongText(), "1 1/1 A Song,2 1/1 B Song,2 1/2 B Two");
    EXPECT_EQ(flaps_, (std::vector<std::string>{"From B -1 -1 Flap", "From A -1 -1 Flap"}));
}

} // namespace
