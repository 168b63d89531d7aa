// The album wizards' song list: the album form's song columns over one side of the album
// being entered, page by page.
#include "catalogue/album_wizards/wizard_song_list.h"

#include "catalogue/album_wizards/wizard_album.h"
#include "catalogue/albums/album_song_pane.h"
#include "catalogue/albums/album_songs.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "engines/browse_window.h"
#include "runtime/expr/binding.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Shows one side of the album in progress through a BrowseEngine and runs the song actions on it.
// The album id and side are read from the WizardAlbum whenever the engine asks, so a changed side
// takes effect at the next read without rebuilding anything. Action turns buttons and keys into
// SongForm, CopySong, Move or EditAll; these enter the album, do their work, and call Load to read
// the page again. CallRequest and CallResponse are shared with the wizard, so opening and closing
// the engine preserves them.
constexpr int kTrackField = 1;
constexpr int kIdField = 8;

constexpr const char* kSongFormat =
    "[10L|@p(<)p@24L(1)|M@n3@](25)|M~Track~80L(2)|M~Artist~@s30@80L(2)|M~Title~@s30@23L(1)|M~"
    "Time~L(2)@s8@46R(2)|M~Release Date~C(0)@d2@19R(2)|M~BPM~R(0)@n_4b@80L(2)|M~In/Out~L(0)@"
    "s20@";

constexpr const char* kListName = "?Browse:2";

} // namespace

WizardSongList::WizardSongList(rt::Window& w, int list, WizardAlbum& album,
                               WizardSongButtons buttons, std::string section)
    : w_(w), list_(list), album_(album), buttons_(buttons), section_(std::move(section)),
      names_(std::make_unique<rt::Bindings>()) {
    // The bound functions and the row test capture this, so the object has to stay at one address
    // as long as the engine lives.
    names_->Bind("ALB:AlbumID", rt::NameKind::Number(),
                 [this] { return rt::Value(static_cast<std::int64_t>(album_.Id())); });
    names_->Bind("GLO:Side", rt::NameKind::Number(),
                 [this] { return rt::Value(static_cast<std::int64_t>(album_.side)); });
    BrowseMember& m = member_;
    m.name = section_;
    m.file = &Tunedeck;
    m.listNumber = 2;
    m.names = names_.get();
    BrowseSortOrder order;
    order.key = "TUN:KeyAlbumID";
    order.filter = "TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID AND (TUN:Side=GLO:Side)";
    order.resetName = "ALB:AlbumID";
    m.sortOrders = {order};
    // The album's songs are found by key; the side is tested on each of them.
    m.keyedRanges = {{0, "TUN:AlbumID", "BRW2::Sort1:Reset:ALB:AlbumID"}};
    m.rowTest = [this] { return TUN.Side == album_.side; };
    SetAlbumSongColumns(m);
    // kTrackField and kIdField are positions in this list counted from 0: TUN:TrackNumber is 1 and
    // TUN:ID is 8. A field inserted before either one means changing the constants too.
    m.pageFields = {"TUN:Side", "TUN:TrackNumber", "TUN:Artist",         "SongDisplayTitle",
                    "TimeText", "TUN:ReleaseDate", "TUN:BeatsPerMinute", "TUN:InOut",
                    "TUN:ID",   "TUN:AlbumID"};
    m.listFormat = kSongFormat;
    m.buttons = {"", "", "", "", ""};
    m.popupUpdate.clear();
    m.popupUpdateEmpty.clear();
    m.quickScan = true;
    m.readErrorSubject = "Tunedeck";
    // The wizard holds the song file.
    m.acquireFile = [](rt::DataFile&) {};
    m.releaseFile = [](rt::DataFile&) {};
    surface_ = std::make_unique<FormListSurface>(
        w_, list_, std::vector<int>{buttons_.copy, buttons_.edit, buttons_.remove});
    // The engine works on member_ and the surface, so both are complete before it is made. Their
    // order in the class destroys the engine first.
    engine_ = std::make_unique<BrowseEngine>(member_, *surface_);
    // The list never takes over the wizard's request.
    const rt::Long request = CallRequest;
    CallRequest = 0;
    engine_->Open();
    CallRequest = request;
}

WizardSongList::~WizardSongList() {
    // The response is kept across Close so that closing the list cannot alter the outcome the
    // wizard reports.
    const rt::Long response = CallResponse;
    engine_->Close();
    CallResponse = response;
}

void WizardSongList::Opened() {
    w_.SetFormat(list_, rt::RestoreListFormat(PositionFileName.str(), section_, kListName,
                                              engine_->ListFormat()));
    engine_->OpenedWindow();
}

bool WizardSongList::Event(const rt::EventRecord& ev) {
    using rt::Event;
    // These are tested before the control, since they need not belong to the list. They return
    // false so that the wizard can still act on them.
    if (ev.event == Event::GainFocus || ev.event == Event::Sized) {
        engine_->GainedFocus();
        return false;
    }
    if (ev.control != list_)
        return false;
    if (ScrollListEvent(*engine_, w_, list_, ev))
        return true;
    if (ev.event == Event::NewSelection) {
        engine_->NewSelection(w_.Choice(list_));
        return true;
    }
    return false;
}

void WizardSongList::Reload() {
    engine_->GainedFocus();
}

void WizardSongList::FromTop() {
    engine_->Refresh(true);
    engine_->Scroll(BrowseScroll::Top);
}

void WizardSongList::ShowSong() {
    engine_->ShowBufferRecord();
}

void WizardSongList::Shown() {
    engine_->Resized();
}

bool WizardSongList::ReadHighlighted() const {
    const BrowseRow* row = engine_->HighlightedRow();
    if (!row)
        return false;
    // The row holds only the page's fields, so the full record is fetched by id. This also gives
    // false when the song has left the file since the page was read.
    Tunedeck.Clear();
    TUN.ID = static_cast<rt::Long>(row->values[kIdField].ToInt());
    return Tunedeck.Get(TUN_KEYID) == 0;
}

rt::Long WizardSongList::HighlightedTrack() const {
    const BrowseRow* row = engine_->HighlightedRow();
    return row ? static_cast<rt::Long>(row->values[kTrackField].ToInt()) : 0;
}

bool WizardSongList::Empty() const {
    return engine_->Rows().empty();
}

void WizardSongList::SaveLayout() {
    // The section and list name must stay the same as in Opened, or the saved columns are not
    // found again.
    rt::SaveListFormat(PositionFileName.str(), section_, kListName, w_.Format(list_));
}

bool WizardSongList::Action(const rt::EventRecord& ev) {
    using rt::Event;
    if (ev.event == Event::AlertKey && ev.control == list_) {
        // Insert works on an empty list, while Delete and the other keys then do nothing. True is
        // returned either way, so the key counts as handled.
        const bool have = !Empty();
        if (ev.keyCode == rt::key::Insert)
            SongForm(InsertRequest);
        else if (have && ev.keyCode == rt::key::Delete)
            SongForm(DeleteRequest);
        else if (have)
            SongForm(ChangeRequest);
        return true;
    }
    // Control 0 is turned away because a button the wizard lacks is stored as 0, and such an event
    // would match the first absent one.
    if (ev.event != Event::Accepted || ev.control == 0)
        return false;
    const int c = ev.control;
    if (c == buttons_.add)
        SongForm(InsertRequest);
    else if (c == buttons_.copy)
        CopySong();
    else if (c == buttons_.edit)
        SongForm(ChangeRequest);
    else if (c == buttons_.remove)
        SongForm(DeleteRequest);
    else if (c == buttons_.editAll)
        EditAll();
    else if (c == buttons_.moveUp)
        Move(SequenceMove::Up);
    else if (c == buttons_.moveDown)
        Move(SequenceMove::Down);
    else if (c == buttons_.moveTop)
        Move(SequenceMove::Top);
    else if (c == buttons_.moveBottom)
        Move(SequenceMove::Bottom);
    else
        return false;
    return true;
}

void WizardSongList::Load() {
    album_.Enter();
    Reload();
    const bool empty = Empty();
    for (int c : {buttons_.copy, buttons_.edit, buttons_.remove})
        if (c)
            w_.Enable(c, !empty);
}

void WizardSongList::SongForm(rt::Long request) {
    const bool add = request == InsertRequest;
    const bool have = ReadHighlighted();
    // Taken before the buffer is cleared or the form runs. With track 4 highlighted, a song added
    // as 5 is already in place, but one added as 12 is moved to follow 4. On an empty list kept is
    // 0, so track 1 needs no move.
    const rt::Long kept = have ? TUN.TrackNumber : 0;
    if (!add && !have)
        return;
    if (add) {
        // ReadHighlighted has just filled the buffer, and an added song must not start with that
        // song's fields or texts.
        Tunedeck.Clear();
        TUN.Recording.clear();
        TUN.PerformanceNotes.clear();
        TUN.Notes.clear();
    }
    album_.Enter();
    TUN.AlbumID = album_.Id();
    CallRequest = request;
    CallProcedure(kUpdateSong);
    const bool done = CallResponse == ResponseCompleted;
    if (done) {
        // The form may have changed the shared album, side and mode, and the track moves rely on
        // them. After a delete, kept still tells which number fell free: removing 3 of 5 turns 4
        // and 5 into 3 and 4.
        album_.Enter();
        if (add && TUN.TrackNumber != kept + 1)
            MoveTrack(SequenceMove::AfterInsert, kept);
        else if (request == DeleteRequest && kept > 0)
            CloseTrackGap(kept, album_.side);
    }
    Load();
    if (done && add)
        ShowSong();
    w_.Select(list_);
}

void WizardSongList::CopySong() {
    if (!ReadHighlighted())
        return;
    // Unlike an insert in SongForm, the buffer is not cleared here, so the form opens with the
    // highlighted song's fields while InsertRequest makes the result a new song.
    const rt::Long kept = TUN.TrackNumber;
    album_.Enter();
    TUN.AlbumID = album_.Id();
    CallRequest = InsertRequest;
    CallProcedure(kUpdateSong);
    const bool done = CallResponse == ResponseCompleted;
    if (done && TUN.TrackNumber != kept + 1) {
        album_.Enter();
        MoveTrack(SequenceMove::AfterInsert, kept);
    }
    Load();
    if (done)
        ShowSong();
    w_.Select(list_);
}

void WizardSongList::Move(SequenceMove direction) {
    // MoveTrack is given only a direction and takes the song from the buffer, so the highlighted
    // one must be read first.
    if (!ReadHighlighted())
        return;
    album_.Enter();
    MoveTrack(direction);
    Load();
    ShowSong();
    w_.Select(list_);
}

void WizardSongList::EditAll() {
    album_.Enter();
    // No highlighted song is needed, because the run starts from the side and not from a row.
    EditAllAlbumSongsFrom(album_.side, album_.songFormMode);
    Load();
    w_.Select(list_);
}

} // namespace tdp
