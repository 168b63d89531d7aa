// The playlist form's entry list: a page-loaded browse of the playlist's entries joined to
// their songs, and what its buttons, moves, popup and drops do.
#include "catalogue/playlists/playlists.h"
#include "catalogue/playlists/update_playlist_parts.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/warnings.h"
#include "engines/browse_window.h"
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

constexpr int kBackspace = 0x01000003; // Qt::Key_Backspace
constexpr int kSeqField = 0;           // PLA:PlaylistSeq among the page fields
constexpr int kNumberTries = 3;
constexpr std::chrono::milliseconds kWait{1000};

// The entry form for the list's insert, change and delete, with the playlist's departures:
// a new entry lands right behind the highlighted one, a delete closes the gap, and a dropped
// song is added as the last entry.
void EntryForm(PlaylistCall& call) {
    const rt::Long request = CallRequest;
    if (request == InsertRequest && !call.dropped.empty()) {
        const rt::Long song = static_cast<rt::Long>(rt::TextToInt(call.dropped));
        call.dropped.clear();
        CallRequest = 0;
        CallResponse =
            AddDroppedSong(call.playlistId, song) ? ResponseCompleted : ResponseCancelled;
        return;
    }
    if (request == InsertRequest) {
        PLA.PlaylistID = call.playlistId;
        const rt::Long bound = call.lowerBound;
        call.lowerBound = 0;
        CallProcedure("UpdatePlaylistDetails");
        const rt::Long answer = CallResponse;
        if (answer == ResponseCompleted && PLA.PlaylistSeq.Scaled() != bound + 1 &&
            PlaylistDetails.Get(PLA_KeyPlaylistID) == 0)
            MoveInSequence(PlaylistGroup(), SequenceMove::AfterInsert, bound);
        CallResponse = answer;
        return;
    }
    if (request == DeleteRequest) {
        const std::int64_t number = PLA.PlaylistSeq.Scaled();
        CallProcedure("UpdatePlaylistDetails");
        const rt::Long answer = CallResponse;
        if (answer == ResponseCompleted && number > 0) {
            PlaylistDetails.Clear();
            PLA.PlaylistID = call.playlistId;
            CloseSequenceGap(PlaylistGroup(), number);
        }
        CallResponse = answer;
        return;
    }
    CallProcedure("UpdatePlaylistDetails");
}

std::int64_t HighlightedNumber(const PlaylistCall& call) {
    const BrowseRow* row = call.entries->HighlightedRow();
    return row ? row->values[kSeqField].ToInt() : 0;
}

// The total time again; a read error ends the form.
void ShowTotal(PlaylistCall& call, rt::Window& w) {
    const rt::Long total = PlaylistTotalTime(call.playlistId);
    if (total < 0) {
        ShowWarningFor(35, "PlaylistDetails");
        w.Post(rt::Event::CloseWindow);
        return;
    }
    call.totalTime = total;
    w.Display(kPlaylistTotal);
}

// Runs a call that lets other threads run, with the form's record kept meanwhile.
void Nested(RecordForm& form, const std::function<void()>& action) {
    form.Ask([&] {
        action();
        return 0;
    });
}

} // namespace

PlaylistCall::PlaylistCall() = default;
PlaylistCall::~PlaylistCall() = default;

SequenceGroup PlaylistGroup() {
    SequenceGroup g;
    g.file = &PlaylistDetails;
    g.key = PLA_KeyPlaylistID;
    g.groupFields = 1;
    g.highest = 99999999999; // PLA:PlaylistSeq holds 11 digits
    g.wait = kWait;
    return g;
}

bool AddDroppedSong(rt::Long playlistId, rt::Long songId) {
    for (;;) {
        for (int tries = 0; tries < kNumberTries; ++tries) {
            PlaylistDetails.Clear();
            PLA.PlaylistID = playlistId;
            PlaylistDetails.SetAt(PLA_KeyPlaylistID, 1);
            std::int64_t number = 1;
            const int error = PlaylistDetails.Previous();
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

rt::Long PlaylistTotalTime(rt::Long playlistId) {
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
        while ((error = PlaylistDetails.Next()) == 0 && PLA.PlaylistID == playlistId)
            if ((error = PlaylistDetails.Delete()) != 0)
                break;
        if (error == 0 || error == rt::ErrNoRecord)
            error = rt::CommitTransaction();
    }
    kept.Restore(PlaylistDetails);
    if (error == 0)
        return true;
    const std::string text = rt::ErrorText();
    rt::RollbackTransaction();
    rt::Message("The entries of the new playlist could not be deleted - " + text, "Error",
                rt::Icon::Exclamation);
    return false;
}

void OpenEntryList(RecordForm& form, rt::Window& w) {
    PlaylistCall& call = PlaylistCallOf(form);
    auto m = std::make_unique<BrowseMember>();
    m->name = "UpdatePlaylist";
    m->file = &PlaylistDetails;
    m->listNumber = 2;
    call.names = std::make_unique<rt::Bindings>();
    rt::BindFields(*call.names, PlaylistMaster);
    m->names = call.names.get();
    BrowseSortOrder order;
    order.key = "PLA:KeyPlaylistID";
    order.filter = "PLA:PlaylistID = BRW2::Sort1:Reset:PLD:PlaylistID";
    order.resetName = "PLD:PlaylistID";
    order.locator = BrowseLocator::Step;
    order.locatorField = "PLA:PlaylistSeq";
    order.thumb = BrowseThumb::NumberSteps;
    order.thumbField = "PLA:PlaylistSeq";
    m->sortOrders = {order};
    // The range is the key's first component: read by key, not by testing every entry.
    m->keyedRanges = {{0, "PLA:PlaylistID", ""}};
    // An entry whose song is gone is still listed, with blank song columns.
    m->joins = {{&Tunedeck, "TUN:KEYID", {"PLA:ID"}}};
    m->pageFields = {"PLA:PlaylistSeq",   "TUN:Artist",     "TUN:Title", "TUN:Time",
                     "PLA:PlaylistNotes", "PLA:PlaylistID", "TUN:ID"};
    m->listFormat = "23R(2)|M~Seq~C(0)@n_5@80L(2)|M~Artist~L(0)@s50@80L(2)|M~Title~L(0)@s50@35R("
                    "2)|M~Time~@t4@80L(2)|M~Notes~@s50@";
    m->buttons = {"", "&Add", "&Change", "&Delete", ""};
    m->popupText = [](bool hasRows) {
        return std::string(hasRows ? "&Add|&Change|&Delete" : "&Add|~&Change|~&Delete");
    };
    // As the buttons: the form keeps its record while the entry form runs.
    m->popupChoice = [](int item) {
        static const int buttons[] = {kPlaylistAdd, kPlaylistChange, kPlaylistDelete};
        if (item >= 1 && item <= 3)
            rt::Post(rt::Event::Accepted, buttons[item - 1]);
        return true;
    };
    m->form = [&call] { EntryForm(call); };
    m->readErrorSubject = "PlaylistDetails";
    m->acquireFile = [](rt::DataFile&) {};
    m->releaseFile = [](rt::DataFile&) {};
    call.member = std::move(m);
    call.surface = std::make_unique<FormListSurface>(
        w, kPlaylistEntries, std::vector<int>{kPlaylistChange, kPlaylistDelete});
    call.entries = std::make_unique<BrowseEngine>(*call.member, *call.surface);
    call.playlistId = PLD.PlaylistID;
    CallRequest = 0;
    call.entries->Open();
    w.SetFormat(kPlaylistEntries, call.entries->ListFormat());
    // The list starts at the playlist's first entry, not at whatever entry the buffer holds.
    PlaylistDetails.Clear();
    PLA.PlaylistID = call.playlistId;
    call.entries->OpenedWindow();
    ShowTotal(call, w);
}

bool EntryListEvent(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    PlaylistCall& call = PlaylistCallOf(form);
    if (!call.entries)
        return false;
    BrowseEngine& e = *call.entries;
    using rt::Event;
    if (ev.event == Event::GainFocus || ev.event == Event::Sized) {
        e.GainedFocus();
        return false; // the form refreshes too
    }
    const auto formCall = [&](const std::function<void()>& press) {
        Nested(form, press);
        ShowTotal(call, w);
    };
    if (ev.control == kPlaylistEntries) {
        if (ScrollListEvent(e, w, kPlaylistEntries, ev))
            return true;
        switch (ev.event) {
        case Event::NewSelection:
            e.NewSelection(w.Choice(kPlaylistEntries), ev.rightButton);
            break;
        case Event::Drop:
            if (ev.dragId == "Songs" || ev.dragId.empty()) {
                call.dropped = ev.text;
                formCall([&] { e.PressInsert(); });
                call.dropped.clear();
                w.Select(kPlaylistEntries);
            }
            break;
        case Event::AlertKey:
            switch (ev.keyCode) {
            case rt::key::MouseLeft2:
            case rt::key::CtrlEnter:
                if (!e.Rows().empty())
                    w.Post(Event::Accepted, kPlaylistChange);
                break;
            case rt::key::Insert:
                w.Post(Event::Accepted, kPlaylistAdd);
                break;
            case rt::key::Delete:
                if (!e.Rows().empty())
                    w.Post(Event::Accepted, kPlaylistDelete);
                break;
            case kBackspace:
                break;
            default:
                if (!ev.text.empty())
                    e.Typed(ev.text);
                break;
            }
            break;
        default:
            break;
        }
        return true;
    }
    if (ev.event != Event::Accepted || ev.inAcceptAll)
        return false;
    // Moves rewrite numbers only: the total stays.
    const auto move = [&](SequenceMove direction) {
        Nested(form, [&] {
            if (e.ReadCurrent())
                MoveInSequence(PlaylistGroup(), direction);
        });
        e.GainedFocus();
    };
    switch (ev.control) {
    case kPlaylistAdd:
        call.lowerBound = HighlightedNumber(call);
        formCall([&] { e.PressInsert(); });
        return true;
    case kPlaylistChange:
        formCall([&] { e.PressChange(); });
        return true;
    case kPlaylistDelete:
        formCall([&] { e.PressDelete(); });
        return true;
    case kPlaylistMoveUp:
        move(SequenceMove::Up);
        return true;
    case kPlaylistMoveTop:
        move(SequenceMove::Top);
        return true;
    case kPlaylistMoveDown:
        move(SequenceMove::Down);
        return true;
    case kPlaylistMoveBottom:
        move(SequenceMove::Bottom);
        return true;
    case kPlaylistChart:
        Nested(form, [&] {
            if (!e.ReadCurrent())
                PlaylistDetails.Clear();
            CallProcedure("UpdateChart");
        });
        e.GainedFocus();
        return true;
    default:
        return false;
    }
}

} // namespace tdp
