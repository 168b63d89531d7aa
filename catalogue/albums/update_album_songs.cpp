// The album form's song list: a member of the ordered child list (child_list.h) over the
// album's songs in side and track order, and what its own buttons, popup and drops do.
#include "catalogue/albums/album_song_pane.h"
#include "catalogue/albums/album_songs.h"
#include "core/procedure_names.h"
#include "engines/child_list.h"
#include "catalogue/albums/get_replace_command.h"
#include "catalogue/albums/update_album.h"
#include "catalogue/albums/update_album_parts.h"
#include "core/settings.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/song_globals.h"
#include "core/text_helpers.h"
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

constexpr int kTrackField = 1; // TUN:TrackNumber among the page fields
// Counts from 0 in a row's values, so it must follow any change in the order of the page fields;
// ReadHighlighted would otherwise look up a song by the wrong value.
constexpr int kIdField = 10;   // TUN:ID

// The highlighted song read again from the file (its record pointer included).
bool ReadHighlighted(const BrowseEngine& songs) {
    // The page row supplies only the id; the record itself is fetched through the id key, so TUN
    // holds the current state of the file. With no highlighted row the buffer is left untouched
    // and the result is false.
    const BrowseRow* row = songs.HighlightedRow();
    if (!row)
        return false;
    Tunedeck.Clear();
    TUN.ID = static_cast<rt::Long>(row->values[kIdField].ToInt());
    return Tunedeck.Get(TUN_KEYID) == 0;
}

// "Replace Text...": the dialog, then the replacement in the album's songs.
void ReplaceText() {
    // If the dialog is not confirmed, no song is changed.
    ReplaceRequest request;
    if (AskReplace(request))
        ReplaceInAlbumSongs(request.field, request.find, request.replacement);
}

void Popup(ChildList& list, rt::Window& w) {
    // The tilde greys out Change, Delete and Copy when there are no songs. Separators are not
    // counted in the item number, so Swap Artist/Titles is 5 and Replace Text is 6.
    const std::string text =
        list.Engine().Rows().empty()
            ? "&Add|~&Change|~&Delete|-|~Cop&y|-|Swap Artist/Titles|Replace Text..."
            : "&Add|&Change|&Delete|-|Cop&y|-|Swap Artist/Titles|Replace Text...";
    static const int buttons[] = {kAlbumSongAdd, kAlbumSongChange, kAlbumSongDelete,
                                  kAlbumSongCopy};
    const int item = rt::Popup(text);
    // The first four items press the matching button, so menu and button share one path. The array
    // must keep the order of the captions: item 3, Delete, posts buttons[2]. A result of 0 means
    // nothing was chosen and matches no branch.
    if (item >= 1 && item <= 4)
        w.Post(rt::Event::Accepted, buttons[item - 1]);
    else if (item == 5)
        list.Act([] { SwapAlbumSongsArtistTitle(); });
    else if (item == 6)
        list.Act(ReplaceText);
}

bool OwnButton(ChildList& list, int control) {
    switch (control) {
    case kAlbumEditAll:
        list.Act(EditAllAlbumSongs);
        return true;
    case kAlbumCascade:
        list.Act([] { CopyAlbumToSongs(); });
        return true;
    case kAlbumReassign:
        // The result of the read is not checked, so the window also opens when the album has no
        // songs.
        list.Act([&] {
            // The song list opens at the highlighted song.
            ReadHighlighted(list.Engine());
            ReassignSongs();
        });
        return true;
    default:
        return false;
    }
}

const ChildListMember& SongListMember() {
    static const ChildListMember m = [] {
        ChildListMember m;
        m.name = tdp::kUpdateAlbum;
        m.file = &Tunedeck;
        m.parent = &Album;
        m.key = "TUN:KeyAlbumID";
        m.range = "TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID";
        m.rangeName = "ALB:AlbumID";
        m.stepField = "TUN:Side";
        m.numberColumn = kTrackField;
        m.columns = SetAlbumSongColumns;
        m.quickScan = true;
        m.readErrorSubject = "Tunedeck";
        // Kept beside the form's position.
        m.layoutSection = "UpdateAlbum";
        m.layoutList = "?Browse:2";
        m.list = kAlbumSongList;
        m.sheet = kAlbumSheet;
        // Tabs are counted from 1 while their control numbers start at 2: 3 - 2 + 1 gives 2, the
        // same number TabOf returns for this tab.
        m.tab = kAlbumTabSongs - kAlbumTabGeneral + 1;
        m.add = kAlbumSongAdd;
        m.copy = kAlbumSongCopy;
        m.change = kAlbumSongChange;
        m.remove = kAlbumSongDelete;
        m.moveUp = kAlbumMoveUp;
        m.moveTop = kAlbumMoveTop;
        m.moveDown = kAlbumMoveDown;
        m.moveBottom = kAlbumMoveBottom;
        m.childForm = kUpdateSong;
        // Ties a new song to the album on the form, using the number in ALB.
        m.prime = [](RecordForm&) { TUN.AlbumID = ALB.AlbumID; };
        m.place = [] { return ChildPlace{TUN.TrackNumber, TUN.Side}; };
        m.move = [](SequenceMove direction) { MoveTrack(direction); };
        m.placeNew = [](rt::Long lowerBound) { MoveTrack(SequenceMove::AfterInsert, lowerBound); };
        // Receives the place the song had before it went. Removing track 3 of side 1 calls
        // CloseTrackGap(3, 1), which needs both values because tracks are numbered within a side.
        m.closeGap = [](RecordForm&, ChildPlace gone) {
            CloseTrackGap(static_cast<rt::Long>(gone.number), gone.side);
        };
        m.readHighlighted = ReadHighlighted;
        // The song form knows it is called from the album.
        m.beforeForm = [](RecordForm&, rt::Long) {
            SongFormMode = 1;
            return false;
        };
        m.popup = Popup;
        m.drag = [](ChildList& list, rt::Window& w) {
            // The dragged song travels as its id in text: song 57 becomes "57", and the drop below
            // turns it back into 57. If the song cannot be read, no value is set.
            if (ReadHighlighted(list.Engine()))
                w.SetDropValue(std::to_string(TUN.ID));
        };
        m.drop = [](ChildList& list, rt::Window&, const rt::EventRecord& ev) {
            list.Act([&] { DropSongOnAlbum(rt::TextToInt(ev.text)); });
        };
        m.button = OwnButton;
        return m;
    }();
    return m;
}

} // namespace

AlbumCall::AlbumCall() = default;
AlbumCall::~AlbumCall() = default;

// Stores the list in the call's state, replacing any earlier one. The call must already be
// registered for AlbumCallOf to find it.
void OpenSongList(RecordForm& form, rt::Window& w) {
    AlbumCallOf(form).songs = std::make_unique<ChildList>(SongListMember(), form, w);
}

void ReloadSongs(RecordForm& form) {
    AlbumCall& call = AlbumCallOf(form);
    // CD features can ask for a reload whether or not the list exists; without one there is
    // nothing to refresh.
    if (call.songs)
        call.songs->Reload();
}

bool SongListEvent(RecordForm& form, const rt::EventRecord& ev) {
    AlbumCall& call = AlbumCallOf(form);
    // Before the list exists each event counts as not handled, so Departures goes on with it.
    return call.songs && call.songs->Event(ev);
}

} // namespace tdp
