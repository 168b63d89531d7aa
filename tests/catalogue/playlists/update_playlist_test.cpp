// The playlist form over real data files: the entry list with its moves, adds, deletes and
// drops, the total time, and a new playlist that is cancelled. The user is another
// cooperative thread that clicks.
#include "catalogue/picklists/select_lists.h"
#include "catalogue/playlists/playlists.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/start.h"
#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using uitest::Click;
using uitest::RunProgram;
using uitest::WaitFor;
using namespace tdp;

using User = std::function<void(rt::Window*)>;

// The count is below zero until the list is ready, which is why Call waits for a value of at least
// 0 before it lets the user act.
int Rows(rt::Window* w) {
    return uitest::RowCount(w, kPlaylistEntries);
}

// Each test describes a user as a function on the form's window, hands it to Call, and afterwards
// reads the data files back through Entries and Playlists. The form is thus judged by what it
// stored as well as by what it listed.
class PlaylistForm : public fixture::CatalogueDir {
public:
    void SetUp() override {
        CatalogueDir::SetUp();
        RegisterPlaylists();
        // The Add helpers rely on these files being open already, so the object has to live until
        // the last entry is in.
        FileUse use{&Tunedeck, &PlaylistMaster, &PlaylistDetails};
        use.Open();
        for (int id = 1; id <= 4; ++id) {
            Tunedeck.Clear();
            TUN.ID = id;
            TUN.Artist = "Artist " + std::to_string(id);
            TUN.Title = "Title " + std::to_string(id);
            // With 6000 units to the minute, song 1 has 6001, song 2 12001, song 3 18001 and song
            // 4 24001. The totals expected further down are sums of these.
            TUN.Time = id * 6000 + 1; // id minutes
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
        AddPlaylist(1, "Mine");
        AddPlaylist(2, "Other");
        // Number and song start out equal in playlist 1, so Entries gives "1:1", "2:2", "3:3" and
        // any move is visible as a pair that no longer matches.
        for (int seq = 1; seq <= 3; ++seq)
            AddEntry(1, seq, seq);
        // Song 4 is used only in playlist 2, so it is recognisable when a test drops it into
        // playlist 1.
        AddEntry(2, 1, 4);
    }

    static void AddPlaylist(rt::Long id, const std::string& description) {
        PlaylistMaster.Clear();
        PLD.PlaylistID = id;
        PLD.PlaylistDescription = description;
        ASSERT_EQ(PlaylistMaster.Add(), 0);
    }
    // The note is made from the song number, and the caller must have PlaylistDetails open.
    static void AddEntry(rt::Long playlist, int seq, rt::Long song) {
        PlaylistDetails.Clear();
        PLA.PlaylistID = playlist;
        PLA.PlaylistSeq = seq;
        PLA.ID = song;
        PLA.PlaylistNotes = "note " + std::to_string(song);
        ASSERT_EQ(PlaylistDetails.Add(), 0);
    }
    // The entries of a playlist as "seq:song", in order.
    static std::vector<std::string> Entries(rt::Long playlist) {
        std::vector<std::string> out;
        FileUse use{&PlaylistDetails};
        use.Open();
        // The walk covers the entries of all playlists in key order and the filter below picks one
        // playlist, so the result shows the stored order without any sorting here.
        PlaylistDetails.Set(PLA_KeyPlaylistID);
        while (PlaylistDetails.Next() == 0)
            if (PLA.PlaylistID == playlist)
                out.push_back(std::to_string(PLA.PlaylistSeq.Scaled()) + ":" +
                              std::to_string(PLA.ID.Scaled()));
        return out;
    }
    static std::vector<rt::Long> Playlists() {
        std::vector<rt::Long> out;
        FileUse use{&PlaylistMaster};
        use.Open();
        PlaylistMaster.Set(PLD_KeyPlaylistID);
        while (PlaylistMaster.Next() == 0)
            out.push_back(PLD.PlaylistID);
        return out;
    }

    // One call of the form as the browse makes it; `user` acts once the window is open.
    rt::Long Call(rt::Long request, rt::Long playlist, const User& user) {
        rt::Long response = 0;
        // UpdatePlaylist returns only when its form closes, so the user must be started as a
        // second thread before the call is made.
        RunProgram([&] {
            FileUse use{&PlaylistMaster};
            use.Open();
            PlaylistMaster.Clear();
            // Playlist 0 stands for a new one: the buffer stays cleared and nothing is read.
            if (playlist) {
                PLD.PlaylistID = playlist;
                EXPECT_EQ(PlaylistMaster.Get(PLD_KeyPlaylistID), 0);
            }
            // Taken here because rt::Thread() inside the started thread would give that thread's
            // own number, and TopWindow has to look at the form's thread.
            const rt::Long caller = rt::Thread();
            rt::Start([&, caller] {
                rt::Window* w = nullptr;
                if (!WaitFor(
                        [&] {
                            w = rt::TopWindow(caller);
                            return w && w->Has(kPlaylistEntries);
                        },
                        "the form"))
                    return;
                // Waiting for the list to load means that a user may read Rows at once and get a
                // true count, 0 for an empty playlist.
                ASSERT_TRUE(WaitFor([&] { return Rows(w) >= 0; }, "the list"));
                // A failed ASSERT inside the user leaves only the user function, so control always
                // comes back to the check below.
                user(w);
                // If the user stopped early, the form is still on top. Posting CloseWindow lets
                // UpdatePlaylist return, so the test ends with its failure and does not hang.
                if (!WaitFor([&] { return rt::TopWindow(caller) != w; }, "the form to close"))
                    w->Post(rt::Event::CloseWindow);
            });
            CallRequest = request;
            UpdatePlaylist();
            response = CallResponse;
        });
        return response;
    }
    // SetChoice moves the bar, the posted event tells the form about it, and the yield gives the
    // form's thread a turn to handle it before the next click.
    static void Highlight(rt::Window* w, int row) {
        w->SetChoice(kPlaylistEntries, row);
        w->Post(rt::Event::NewSelection, kPlaylistEntries);
        rt::Yield();
    }
    // Builds the event that a drag from a song list would deliver: the song number as text, under
    // the drag id "Songs". It does not yield, so callers wait for the row count to change.
    static void Drop(rt::Window* w, const std::string& song) {
        rt::EventRecord drop;
        drop.event = rt::Event::Drop;
        drop.control = kPlaylistEntries;
        drop.text = song;
        drop.dragId = "Songs";
        w->Post(drop);
    }
    // The entry form opened over the playlist form, found by its caption.
    static rt::Window* EntryForm(const std::string& caption) { return uitest::WaitWindow(caption); }
};

TEST_F(PlaylistForm, TheMoveButtonsRewriteTheEntryOrder) {
    struct Case {
        int row;
        int button;
        std::vector<std::string> after;
    };
    // Every case starts from songs 1, 2, 3. Moving row 3 up swaps it with song 2 and gives 1, 3,
    // 2; moving it to the top shifts both others down and gives 3, 1, 2.
    const std::vector<Case> cases = {
        {3, kPlaylistMoveUp, {"1:1", "2:3", "3:2"}},
        {3, kPlaylistMoveTop, {"1:3", "2:1", "3:2"}},
        {1, kPlaylistMoveDown, {"1:2", "2:1", "3:3"}},
        {1, kPlaylistMoveBottom, {"1:2", "2:3", "3:1"}},
        {1, kPlaylistMoveUp, {"1:1", "2:2", "3:3"}},   // the first stays first
        {3, kPlaylistMoveDown, {"1:1", "2:2", "3:3"}}, // the last stays last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " / " + std::to_string(c.button));
        // Each case starts from the order 1, 2, 3.
        {
            FileUse use{&PlaylistDetails};
            use.Open();
            // The numbers go through 101 to 103 first, so no two entries of the playlist share a
            // number on the way back. After song 3 was moved to the top, for example, giving it
            // number 3 directly would meet song 2, which still holds it. Song numbers equal the
            // original positions here.
            ASSERT_EQ(ExecSql(PlaylistDetails.OpenedPath(),
                              "UPDATE records SET PlaylistSeq = ID + 100 WHERE PlaylistID = 1; "
                              "UPDATE records SET PlaylistSeq = ID WHERE PlaylistID = 1"),
                      "");
        }
        Call(ChangeRequest, 1, [&](rt::Window* w) {
            ASSERT_TRUE(WaitFor([&] { return Rows(w) == 3; }, "three entries"));
            Highlight(w, c.row);
            Click(w, c.button);
            // Lets the form carry out the move before it is told to close.
            rt::Yield();
            Click(w, kPlaylistCancel);
        });
        // The form was left with Cancel and the new order is still expected: a move is stored when
        // the button is pressed, not when the form is accepted.
        EXPECT_EQ(Entries(1), c.after);
        EXPECT_EQ(Entries(2), (std::vector<std::string>{"1:4"}));
        // The buttons at either end of the list must do nothing silently, without a message.
        EXPECT_TRUE(Shown().empty());
    }
}

// A dropped song goes to the end, also twice; the total time follows.
TEST_F(PlaylistForm, DroppedSongsAreAddedAtTheEnd) {
    std::string totalBefore, totalAfter;
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        ASSERT_TRUE(WaitFor([&] { return Rows(w) == 3; }, "three entries"));
        totalBefore = w->GetText(kPlaylistTotal);
        // With the bar on the first row, a drop that landed behind the highlight would become
        // number 2, so the test can tell that place from the end.
        Highlight(w, 1);
        Drop(w, "4");
        // The first drop must be listed before the second is posted, so that each one is seen to
        // add exactly one row.
        ASSERT_TRUE(WaitFor([&] { return Rows(w) == 4; }, "the drop listed"));
        Drop(w, "4");
        ASSERT_TRUE(WaitFor([&] { return Rows(w) == 5; }, "the second drop listed"));
        totalAfter = w->GetText(kPlaylistTotal);
        Click(w, kPlaylistCancel);
    });
    EXPECT_EQ(Entries(1), (std::vector<std::string>{"1:1", "2:2", "3:3", "4:4", "5:4"}));
    // 1 + 2 + 3 minutes, then 4 minutes twice more; each stored time carries its + 1.
    EXPECT_EQ(totalBefore, rt::Format(rt::Value(36003), "@T4"));
    // 36003 plus twice the 24001 of song 4 makes 84005.
    EXPECT_EQ(totalAfter, rt::Format(rt::Value(84005), "@T4"));
}

// A new entry lands right behind the highlighted one; a deleted entry leaves no gap.
TEST_F(PlaylistForm, AddedEntriesFollowTheHighlightAndDeletesCloseTheGap) {
    Messages().Push(rt::ButtonOk); // the delete's confirmation
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        ASSERT_TRUE(WaitFor([&] { return Rows(w) == 3; }, "three entries"));
        Highlight(w, 1);
        Click(w, kPlaylistAdd);
        rt::Window* entry = EntryForm("Adding a Playlist Detail");
        ASSERT_NE(entry, nullptr);
        uitest::Type(entry, kDetailNotes, "new one");
        Click(entry, kDetailOk);
        ASSERT_TRUE(WaitFor([&] { return Rows(w) == 4; }, "the new entry listed"));
        // Song 2 was number 2 until the new entry took that place and pushed it to 3.
        Highlight(w, 3); // the entry of song 2, now number 3
        Click(w, kPlaylistDelete);
        ASSERT_TRUE(WaitFor([&] { return Rows(w) == 3; }, "the entry gone"));
        // A new entry cancelled gives its reserved number back.
        Click(w, kPlaylistAdd);
        entry = EntryForm("Adding a Playlist Detail");
        ASSERT_NE(entry, nullptr);
        Click(entry, kDetailCancel);
        // Titled gives nullptr once no window has that caption, which shows that the entry form is
        // gone; the yield after it gives the playlist form a turn to refresh its list.
        ASSERT_TRUE(WaitFor([&] { return uitest::Titled("Adding a Playlist Detail") == nullptr; },
                            "the entry form to close"));
        rt::Yield();
        EXPECT_EQ(Rows(w), 3);
        Click(w, kPlaylistCancel);
    });
    // 1, 2, 3 became 1, new, 2, 3 with the add and 1, new, 3 with the delete. The new entry shows
    // song 0 because only its notes were typed and no song was chosen.
    EXPECT_EQ(Entries(1), (std::vector<std::string>{"1:1", "2:0", "3:3"}));
    EXPECT_EQ(Entries(2), (std::vector<std::string>{"1:4"}));
}

// The entry form takes the song chosen in the song list; leaving the list without a choice
// keeps the song it had.
TEST_F(PlaylistForm, TheEntryFormTakesTheChosenSong) {
    bool choose = false;
    // Replaces the song list by a procedure that needs no window. It reads song 4 in both rounds
    // and reports completion only when choose is set.
    RegisterProcedure("SelectFileNumber", [&choose] {
        ProcedureScope scope;
        Tunedeck.Clear();
        TUN.ID = 4;
        Tunedeck.Get(TUN_KEYID);
        if (!choose) {
            // Blanks the song buffer after the read, so a form that simply trusted the buffer
            // would lose "Artist 2".
            Tunedeck.Clear(); // whatever the list read last
            return;
        }
        scope.Respond(ResponseCompleted);
    });
    std::vector<std::string> artists;
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        ASSERT_TRUE(WaitFor([&] { return Rows(w) == 3; }, "three entries"));
        Highlight(w, 2);
        Click(w, kPlaylistChange);
        rt::Window* entry = EntryForm("Changing a Playlist Detail");
        ASSERT_NE(entry, nullptr);
        artists.push_back(entry->GetText(kDetailArtist));
        Click(entry, kDetailSelectSong);
        rt::Yield();
        artists.push_back(entry->GetText(kDetailArtist));
        choose = true;
        Click(entry, kDetailSelectSong);
        rt::Yield();
        artists.push_back(entry->GetText(kDetailArtist));
        Click(entry, kDetailOk);
        ASSERT_TRUE(WaitFor([&] { return uitest::Titled("Changing a Playlist Detail") == nullptr; },
                            "the entry form to close"));
        Click(w, kPlaylistCancel);
    });
    // The registered function refers to the local variable choose, which ends with this test, so
    // the real procedure has to be put back.
    RegisterProcedure("SelectFileNumber", SelectFileNumber);
    // The three readings are the artist at opening, after leaving the list without a choice, and
    // after choosing song 4.
    EXPECT_EQ(artists, (std::vector<std::string>{"Artist 2", "Artist 2", "Artist 4"}));
    EXPECT_EQ(Entries(1), (std::vector<std::string>{"1:1", "2:4", "3:3"}));
}

// Cancelling a new playlist takes the entries added to it along, so the next new playlist,
// which gets the same number, starts empty.
TEST_F(PlaylistForm, ACancelledNewPlaylistLeavesNoEntriesBehind) {
    // The second round is the real check: it opens a playlist under the number that the first one
    // gave up and must find no rows in it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Starts at -1 so that a user who never got to act cannot pass for an empty list.
        int rowsAtOpen = -1;
        const rt::Long response = Call(InsertRequest, 0, [&](rt::Window* w) {
            rowsAtOpen = Rows(w);
            Drop(w, "2");
            ASSERT_TRUE(WaitFor([&] { return Rows(w) == 1; }, "the drop listed"));
            Click(w, kPlaylistCancel);
        });
        EXPECT_EQ(response, ResponseCancelled);
        EXPECT_EQ(rowsAtOpen, 0);
        EXPECT_EQ(Playlists(), (std::vector<rt::Long>{1, 2}));
        // The highest playlist on file is 2, so the cancelled one had number 3 and its dropped
        // song would be found there.
        EXPECT_TRUE(Entries(3).empty());
    }
    EXPECT_EQ(Entries(1).size(), 3u);
}

// The counterpart to the cancelled playlist: the same steps ended with OK must keep both the
// playlist and the song dropped before it was accepted.
TEST_F(PlaylistForm, ANewPlaylistIsKeptWithItsEntries) {
    const rt::Long response = Call(InsertRequest, 0, [&](rt::Window* w) {
        uitest::Type(w, kPlaylistDescription, "Party");
        Drop(w, "3");
        ASSERT_TRUE(WaitFor([&] { return Rows(w) == 1; }, "the drop listed"));
        Click(w, kPlaylistOk);
    });
    EXPECT_EQ(response, ResponseCompleted);
    EXPECT_EQ(Playlists(), (std::vector<rt::Long>{1, 2, 3}));
    EXPECT_EQ(Entries(3), (std::vector<std::string>{"1:3"}));
}

// An entry whose song is gone is listed with blank song columns and adds nothing to the
// total.
TEST_F(PlaylistForm, TheTotalCountsOnlyEntriesWithASong) {
    {
        FileUse use{&PlaylistDetails, &Tunedeck};
        use.Open();
        // Two kinds of missing song: number 0, where none was ever chosen, and 99, which has no
        // record in Tunedeck.
        AddEntry(1, 4, 0);
        AddEntry(1, 5, 99);
        // 6001 + 12001 + 18001, the same total as before the two entries were added.
        EXPECT_EQ(PlaylistTotalTime(1), 36003);
        EXPECT_EQ(PlaylistTotalTime(2), 24001);
        // A playlist without entries totals 0 and is no error.
        EXPECT_EQ(PlaylistTotalTime(7), 0);
    }
    std::string artist;
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        ASSERT_TRUE(WaitFor([&] { return Rows(w) == 5; }, "five entries"));
        // Trimmed so that a cell holding only spaces also counts as blank.
        artist = w->Model(kPlaylistEntries)->CellText(4, 1).trimmed().toStdString();
        Click(w, kPlaylistCancel);
    });
    EXPECT_EQ(artist, "");
}

} // namespace
