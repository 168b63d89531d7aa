// The album form's song list: a page-loaded browse of the album's songs inside the form,
// and what its buttons, popup and drops do.
#include "catalogue/albums/album_song_pane.h"
#include "catalogue/albums/album_songs.h"
#include "catalogue/albums/get_replace_command.h"
#include "catalogue/albums/update_album.h"
#include "catalogue/albums/update_album_parts.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/text_helpers.h"
#include "engines/browse_window.h"
#include "runtime/base/message.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdp {

namespace {

constexpr int kBackspace = 0x01000003; // Qt::Key_Backspace
constexpr int kTrackField = 1;         // TUN:TrackNumber among the page fields
constexpr int kIdField = 10;           // TUN:ID
// Where the list's layout is kept in the position file, beside the form's position.
constexpr std::string_view kLayoutSection = "UpdateAlbum";
constexpr std::string_view kLayoutList = "?Browse:2";

// The song form for the list's insert, change and delete, with the album's departures.
void SongForm(AlbumCall& call) {
    const rt::Long request = CallRequest;
    SongFormMode = 1;
    if (request == InsertRequest) {
        TUN.AlbumID = ALB.AlbumID;
        CallRequest = InsertRequest;
        const rt::Long bound = call.lowerBound;
        CallProcedure("UpdateSong");
        const rt::Long answer = CallResponse;
        // The new song goes right behind the song that was highlighted.
        if (answer == ResponseCompleted && TUN.TrackNumber != bound + 1)
            MoveTrack(SequenceMove::AfterInsert, bound);
        call.lowerBound = 0;
        CallResponse = answer;
        return;
    }
    if (request == ChangeRequest && call.copyPending) {
        call.copyPending = false;
        CallRequest = SelectRequest; // the song form adds a copy of the song in the buffer
        CallProcedure("UpdateSong");
        return;
    }
    if (request == DeleteRequest) {
        const rt::Long track = TUN.TrackNumber;
        const rt::Byte side = TUN.Side;
        CallRequest = DeleteRequest;
        CallProcedure("UpdateSong");
        const rt::Long answer = CallResponse;
        if (answer == ResponseCompleted && track > 0)
            CloseTrackGap(track, side);
        CallResponse = answer;
        return;
    }
    CallRequest = request;
    CallProcedure("UpdateSong");
}

// The highlighted song read again from the file (its record pointer included).
bool ReadHighlighted(AlbumCall& call) {
    const BrowseRow* row = call.songs->HighlightedRow();
    if (!row)
        return false;
    Tunedeck.Clear();
    TUN.ID = static_cast<rt::Long>(row->values[kIdField].ToInt());
    return Tunedeck.Get(TUN_KEYID) == 0;
}

rt::Long HighlightedTrack(const AlbumCall& call) {
    const BrowseRow* row = call.songs->HighlightedRow();
    return row ? static_cast<rt::Long>(row->values[kTrackField].ToInt()) : 0;
}

// Every song of the album in turn, while the user leaves each form with OK. The songs are
// listed first; no transaction stays open while a form waits for its user.

// "Replace Text...": the dialog, then the replacement in the album's songs.
void ReplaceText() {
    rt::FixedText<20> within;
    rt::FixedText<50> find;
    rt::FixedText<50> replacement;
    if (!GetReplaceCommand(within, find, replacement))
        return;
    ReplaceField field;
    if (!ReplaceFieldNamed(within.str(), field))
        return;
    // The dialog ends each text with "|" so that trailing blanks survive.
    auto typed = [](std::string_view s) {
        s = rt::RTrim(s);
        return std::string(s.empty() ? s : s.substr(0, s.size() - 1));
    };
    ReplaceInAlbumSongs(field, typed(find.str()), typed(replacement.str()));
}

void Act(RecordForm& form, const std::function<void()>& action) {
    form.Ask([&] {
        action();
        return 0;
    });
    ReloadSongs(form);
}

void Popup(RecordForm& form, rt::Window& w, BrowseEngine& e) {
    const std::string text =
        e.Rows().empty() ? "&Add|~&Change|~&Delete|-|~Cop&y|-|Swap Artist/Titles|Replace Text..."
                         : "&Add|&Change|&Delete|-|Cop&y|-|Swap Artist/Titles|Replace Text...";
    static const int buttons[] = {kAlbumSongAdd, kAlbumSongChange, kAlbumSongDelete,
                                  kAlbumSongCopy};
    const int item = rt::Popup(text);
    if (item >= 1 && item <= 4)
        w.Post(rt::Event::Accepted, buttons[item - 1]);
    else if (item == 5)
        Act(form, [] { SwapAlbumSongsArtistTitle(); });
    else if (item == 6)
        Act(form, ReplaceText);
}

} // namespace

AlbumCall::AlbumCall() = default;
AlbumCall::~AlbumCall() = default;

void OpenSongList(RecordForm& form, rt::Window& w) {
    AlbumCall& call = AlbumCallOf(form);
    auto m = std::make_unique<BrowseMember>();
    m->name = "UpdateAlbum";
    m->file = &Tunedeck;
    m->listNumber = 2;
    call.names = std::make_unique<rt::Bindings>();
    rt::BindFields(*call.names, Album);
    m->names = call.names.get();
    BrowseSortOrder order;
    order.key = "TUN:KeyAlbumID";
    order.filter = "TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID";
    order.resetName = "ALB:AlbumID";
    order.locator = BrowseLocator::Step;
    order.locatorField = "TUN:Side";
    order.thumb = BrowseThumb::NumberSteps;
    order.thumbField = "TUN:Side";
    m->sortOrders = {order};
    SetAlbumSongColumns(*m);
    m->buttons = {"", "&Add", "&Change", "&Delete", ""};
    // The popup is the form's own (below): the engine's has no room for its two last items.
    m->popupUpdate.clear();
    m->popupUpdateEmpty.clear();
    m->form = [&call] { SongForm(call); };
    m->quickScan = true;
    m->readErrorSubject = "Tunedeck";
    m->acquireFile = [](rt::DataFile&) {};
    m->releaseFile = [](rt::DataFile&) {};
    call.songMember = std::move(m);
    call.songSurface = std::make_unique<FormListSurface>(
        w, kAlbumSongList, std::vector<int>{kAlbumSongCopy, kAlbumSongChange, kAlbumSongDelete});
    call.songs = std::make_unique<BrowseEngine>(*call.songMember, *call.songSurface);
    CallRequest = 0;
    call.songs->Open();
    w.SetFormat(kAlbumSongList, rt::RestoreListFormat(PositionFileName.str(), kLayoutSection,
                                                      kLayoutList, call.songs->ListFormat()));
    // The list starts at the album's first song, not at whatever song the buffer holds.
    Tunedeck.Clear();
    TUN.AlbumID = ALB.AlbumID;
    call.songs->OpenedWindow();
}

void SaveSongListLayout(rt::Window& w) {
    rt::SaveListFormat(PositionFileName.str(), kLayoutSection, kLayoutList,
                       w.Format(kAlbumSongList));
}

void ReloadSongs(RecordForm& form) {
    AlbumCall& call = AlbumCallOf(form);
    if (call.songs)
        call.songs->GainedFocus();
}

bool SongListEvent(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    AlbumCall& call = AlbumCallOf(form);
    if (!call.songs)
        return false;
    BrowseEngine& e = *call.songs;
    using rt::Event;
    if (ev.event == Event::GainFocus || ev.event == Event::Sized) {
        e.GainedFocus();
        return false; // the form refreshes too
    }
    // A list on a tab not shown yet has no height: it fills its page once the tab shows.
    if (ev.control == kAlbumSheet && ev.event == Event::NewSelection &&
        w.Choice(kAlbumSheet) == kAlbumTabSongs - kAlbumTabGeneral + 1) {
        e.Resized();
        return false;
    }
    if (ev.control == kAlbumSongList) {
        if (ScrollListEvent(e, w, kAlbumSongList, ev))
            return true;
        switch (ev.event) {
        case Event::NewSelection:
            e.NewSelection(w.Choice(kAlbumSongList));
            if (ev.rightButton)
                Popup(form, w, e);
            break;
        case Event::Drag:
            if (ReadHighlighted(call))
                w.SetDropValue(std::to_string(TUN.ID));
            break;
        case Event::Drop:
            Act(form, [&] { DropSongOnAlbum(rt::TextToInt(ev.text)); });
            break;
        case Event::AlertKey:
            switch (ev.keyCode) {
            case rt::key::MouseLeft2:
            case rt::key::CtrlEnter:
                form.Ask([&] {
                    e.PressChange();
                    return 0;
                });
                break;
            case rt::key::Insert:
                w.Post(Event::Accepted, kAlbumSongAdd);
                break;
            case rt::key::Delete:
                form.Ask([&] {
                    e.DeleteKey();
                    return 0;
                });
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
    auto move = [&](SequenceMove direction) {
        Act(form, [&] {
            if (ReadHighlighted(call))
                MoveTrack(direction);
        });
    };
    switch (ev.control) {
    case kAlbumSongAdd:
        call.lowerBound = HighlightedTrack(call);
        form.Ask([&] {
            e.PressInsert();
            return 0;
        });
        return true;
    case kAlbumSongCopy:
        if (e.Rows().empty())
            return true;
        call.copyPending = true;
        form.Ask([&] {
            e.PressChange();
            return 0;
        });
        call.copyPending = false;
        return true;
    case kAlbumSongChange:
        form.Ask([&] {
            e.PressChange();
            return 0;
        });
        return true;
    case kAlbumSongDelete:
        form.Ask([&] {
            e.PressDelete();
            return 0;
        });
        return true;
    case kAlbumEditAll:
        Act(form, EditAllAlbumSongs);
        return true;
    case kAlbumMoveUp:
        move(SequenceMove::Up);
        return true;
    case kAlbumMoveTop:
        move(SequenceMove::Top);
        return true;
    case kAlbumMoveDown:
        move(SequenceMove::Down);
        return true;
    case kAlbumMoveBottom:
        move(SequenceMove::Bottom);
        return true;
    case kAlbumCascade:
        Act(form, [] { CopyAlbumToSongs(); });
        return true;
    case kAlbumReassign:
        Act(form, [&] {
            // The song list opens at the highlighted song.
            ReadHighlighted(call);
            ReassignSongs();
        });
        return true;
    default:
        return false;
    }
}

} // namespace tdp
