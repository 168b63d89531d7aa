// The playlist form's entry list: a member of the ordered child list (child_list.h) over the
// playlist's entries joined to their songs, and what its drops and chart button do.
#include "engines/child_list.h"
#include "catalogue/playlists/playlists.h"
#include "catalogue/playlists/update_playlist_parts.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/warnings.h"
#include "runtime/base/message.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

namespace tdp {

namespace {

// Keeps a playlist's entries in numbered order and lets the form show, add, move, total and delete
// them. One static member table ties the shared list engine to the hooks here, while the state of
// each open form stays in its PlaylistCall. A drop stores the song's number as text in that state
// and presses insert; the hook that runs before the entry form finds the text and adds the song
// directly. The hooks work through the global PLA buffer, so the playlist number has to be in it
// before a group is read or renumbered.
constexpr int kSeqField = 0; // PLA:PlaylistSeq among the page fields
// Tries in one round of AddDroppedSong before the user is asked whether to go on.
constexpr int kNumberTries = 3;
constexpr std::chrono::milliseconds kWait{1000};

// A dropped song is added as the last entry, without the entry form.
bool AddDropped(RecordForm& form, rt::Long request) {
    PlaylistCall& call = PlaylistCallOf(form);
    // With no dropped text this is an ordinary insert, and false lets the entry form open.
    if (request != InsertRequest || call.dropped.empty())
        return false;
    const rt::Long song = static_cast<rt::Long>(rt::TextToInt(call.dropped));
    // Emptied as soon as it is read, so that the next press of insert opens the form instead of
    // adding the same song again.
    call.dropped.clear();
    CallRequest = 0;
    CallResponse = AddDroppedSong(call.playlistId, song) ? ResponseCompleted : ResponseCancelled;
    return true;
}

// The total time again; a read error ends the form.
void ShowTotal(RecordForm& form, rt::Window& w) {
    PlaylistCall& call = PlaylistCallOf(form);
    const rt::Long total = PlaylistTotalTime(call.playlistId);
    // PlaylistTotalTime gives -1 for a failed read; an empty playlist gives 0 and is shown as
    // such.
    if (total < 0) {
        ShowWarningFor(35, "PlaylistDetails");
        w.Post(rt::Event::CloseWindow);
        return;
    }
    call.totalTime = total;
    w.Display(kPlaylistTotal);
}

// Songs dragged from the song windows become entries.
void Drop(ChildList& list, rt::Window& w, const rt::EventRecord& ev) {
    // A drag without an id is accepted too; one that names another source is ignored.
    if (ev.dragId != "Songs" && !ev.dragId.empty())
        return;
    PlaylistCall& call = PlaylistCallOf(list.Form());
    call.dropped = ev.text;
    // Pressing insert leads to AddDropped, which takes the text set above.
    list.CallForm([&] { list.Engine().PressInsert(); });
    // Cleared here as well, in case the insert ended before AddDropped took the text; a leftover
    // would go in with the next ordinary insert.
    call.dropped.clear();
    w.Select(kPlaylistEntries);
}

bool OwnButton(ChildList& list, int control) {
    if (control != kPlaylistChart)
        return false;
    list.Act([&] {
        // With no entry to read, a blank record keeps the chart procedure from seeing whatever the
        // buffer held before.
        if (!list.Engine().ReadCurrent())
            PlaylistDetails.Clear();
        CallProcedure(kUpdateChart);
    });
    return true;
}

const ChildListMember& EntryListMember() {
    // Built at the first call and shared by every playlist form, so a hook must find its playlist
    // through the form or the PLA buffer and never capture one.
    static const ChildListMember m = [] {
        ChildListMember m;
        m.name = tdp::kUpdatePlaylist;
        m.file = &PlaylistDetails;
        m.parent = &PlaylistMaster;
        m.key = "PLA:KeyPlaylistID";
        m.range = "PLA:PlaylistID = BRW2::Sort1:Reset:PLD:PlaylistID";
        m.rangeName = "PLD:PlaylistID";
        m.stepField = "PLA:PlaylistSeq";
        m.numberColumn = kSeqField;
        m.columns = [](BrowseMember& b) {
            // The range is the key's first component: read by key, not by testing every entry.
            b.keyedRanges = {{0, "PLA:PlaylistID", ""}};
            // An entry whose song is gone is still listed, with blank song columns.
            b.joins = {{&Tunedeck, "TUN:KEYID", {"PLA:ID"}}};
            // The list format has five columns, for the first five fields; PLA:PlaylistID and
            // TUN:ID travel with the page but are not shown.
            b.pageFields = {"PLA:PlaylistSeq",   "TUN:Artist",     "TUN:Title", "TUN:Time",
                            "PLA:PlaylistNotes", "PLA:PlaylistID", "TUN:ID"};
            b.listFormat =
                "23R(2)|M~Seq~C(0)@n_5@80L(2)|M~Artist~L(0)@s50@80L(2)|M~Title~L(0)@s50@35R("
                "2)|M~Time~@t4@80L(2)|M~Notes~@s50@";
        };
        m.readErrorSubject = "PlaylistDetails";
        m.list = kPlaylistEntries;
        m.add = kPlaylistAdd;
        m.change = kPlaylistChange;
        m.remove = kPlaylistDelete;
        m.moveUp = kPlaylistMoveUp;
        m.moveTop = kPlaylistMoveTop;
        m.moveDown = kPlaylistMoveDown;
        m.moveBottom = kPlaylistMoveBottom;
        m.keysPressButtons = true;
        m.childForm = kUpdatePlaylistDetails;
        m.prime = [](RecordForm& form) { PLA.PlaylistID = PlaylistCallOf(form).playlistId; };
        m.place = [] { return ChildPlace{PLA.PlaylistSeq.Scaled(), 0}; };
        m.move = [](SequenceMove direction) { MoveInSequence(PlaylistGroup(), direction); };
        // The new entry is read again by its key first; when that read fails it is left unmoved.
        m.placeNew = [](rt::Long lowerBound) {
            if (PlaylistDetails.Get(PLA_KeyPlaylistID) == 0)
                MoveInSequence(PlaylistGroup(), SequenceMove::AfterInsert, lowerBound);
        };
        m.closeGap = [](RecordForm& form, ChildPlace gone) {
            // The playlist number alone names the group, so the rest of the deleted entry is
            // cleared. Deleting entry 3 passes 3 as the gap to close.
            PlaylistDetails.Clear();
            PLA.PlaylistID = PlaylistCallOf(form).playlistId;
            CloseSequenceGap(PlaylistGroup(), gone.number);
        };
        m.beforeForm = AddDropped;
        m.summary = ShowTotal;
        m.drop = Drop;
        m.button = OwnButton;
        return m;
    }();
    return m;
}

} // namespace

PlaylistCall::PlaylistCall() = default;
PlaylistCall::~PlaylistCall() = default;

SequenceGroup PlaylistGroup() {
    SequenceGroup g;
    g.file = &PlaylistDetails;
    g.key = PLA_KeyPlaylistID;
    // The first key field, the playlist number, marks the group, so numbers of other playlists are
    // not touched.
    g.groupFields = 1;
    g.highest = 99999999999; // PLA:PlaylistSeq holds 11 digits
    g.wait = kWait;
    return g;
}

// Each try reads the last number afresh, because another user may take the next one between the
// read and the add. With entries 1 to 4 the song gets 5; if that add fails, the next try looks
// again. Retry starts another round of three.
bool AddDroppedSong(rt::Long playlistId, rt::Long songId) {
    for (;;) {
        for (int tries = 0; tries < kNumberTries; ++tries) {
            PlaylistDetails.Clear();
            PLA.PlaylistID = playlistId;
            // Positioned on the playlist number alone, Previous gives the entry with the highest
            // sequence number.
            PlaylistDetails.SetAt(PLA_KeyPlaylistID, 1);
            std::int64_t number = 1;
            const int error = PlaylistDetails.Previous();
            // No record, or a record of another playlist, means this playlist is empty, and the
            // number stays 1.
            if (error == 0 && PLA.PlaylistID == playlistId) {
                number = PLA.PlaylistSeq.Scaled() + 1;
            } else if (error != 0 && error != rt::ErrNoRecord) {
                ShowWarningFor(35, "PlaylistDetails");
                return false;
            }
            PlaylistDetails.Clear();
            PLA.PlaylistID = playlistId;
            PLA.PlaylistSeq = number;
            PLA.ID = songId;
            if (PlaylistDetails.Add() == 0)
                return true;
        }
        if (ShowWarningPlain(25) != rt::ButtonRetry)
            return false;
    }
}

// Walks the entries by key until the playlist number changes or the file ends, looking up each
// song by its number. An entry whose song cannot be read adds nothing: times 3000 and 4500 and one
// missing song give 7500. The result is -1 when reading the entries fails.
rt::Long PlaylistTotalTime(rt::Long playlistId) {
    // Both buffers are overwritten by the walk and put back at the end, so the caller's current
    // entry and song survive.
    const rt::RecordCopy entry(PlaylistDetails), song(Tunedeck);
    rt::Long total = 0;
    PlaylistDetails.Clear();
    PLA.PlaylistID = playlistId;
    PlaylistDetails.SetAt(PLA_KeyPlaylistID, 1);
    int error = 0;
    while ((error = PlaylistDetails.Next()) == 0 && PLA.PlaylistID == playlistId) {
        Tunedeck.Clear();
        TUN.ID = static_cast<rt::Long>(PLA.ID.Scaled());
        if (Tunedeck.Get(TUN_KEYID) == 0)
            total += TUN.Time;
    }
    entry.Restore(PlaylistDetails);
    song.Restore(Tunedeck);
    return error == 0 || error == rt::ErrNoRecord ? total : -1;
}

bool DeletePlaylistEntries(rt::Long playlistId) {
    const rt::RecordCopy kept(PlaylistDetails);
    int error = rt::BeginTransaction(kWait, {&PlaylistDetails});
    if (error == 0) {
        PlaylistDetails.Clear();
        PLA.PlaylistID = playlistId;
        PlaylistDetails.SetAt(PLA_KeyPlaylistID, 1);
        // Reaching another playlist's entry or the end of the file ends the loop normally and
        // leads to the commit.
        while ((error = PlaylistDetails.Next()) == 0 && PLA.PlaylistID == playlistId)
            if ((error = PlaylistDetails.Delete()) != 0)
                break;
        if (error == 0 || error == rt::ErrNoRecord)
            error = rt::CommitTransaction();
    }
    kept.Restore(PlaylistDetails);
    if (error == 0)
        return true;
    // Taken before the rollback, which could replace the error text.
    const std::string text = rt::ErrorText();
    rt::RollbackTransaction();
    rt::Message("The entries of the new playlist could not be deleted - " + text, "Error",
                rt::Icon::Exclamation);
    return false;
}

void OpenEntryList(RecordForm& form, rt::Window& w) {
    PlaylistCall& call = PlaylistCallOf(form);
    // Set before the list is built, because the hooks that prime, total and renumber entries take
    // the playlist from here.
    call.playlistId = PLD.PlaylistID;
    call.entries = std::make_unique<ChildList>(EntryListMember(), form, w);
}

bool EntryListEvent(RecordForm& form, const rt::EventRecord& ev) {
    PlaylistCall& call = PlaylistCallOf(form);
    // Until the window has opened there is no list, and the event is reported as not handled.
    return call.entries && call.entries->Event(ev);
}

} // namespace tdp
