// The album wizards' song list: the album form's song columns over one side of the album
// being entered, page by page.
#include "entry/album_wizards/wizard_song_list.h"

#include "catalogue/albums/album_song_pane.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/settings.h"
#include "engines/browse_window.h"
#include "runtime/expr/binding.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Positions in m.pageFields, and so in a row's values: 1 is TUN:TrackNumber, 8 is TUN:ID.
// Reordering that list means changing these too.
constexpr int kTrackField = 1;
constexpr int kIdField = 8;

constexpr const char* kSongFormat =
    "[10L|@p(<)p@24L(1)|M@n3@](25)|M~Track~80L(2)|M~Artist~@s30@80L(2)|M~Title~@s30@23L(1)|M~"
    "Time~L(2)@s8@46R(2)|M~Release Date~C(0)@d2@19R(2)|M~BPM~R(0)@n_4b@80L(2)|M~In/Out~L(0)@"
    "s20@";

// Opened restores the column format under this name and SaveLayout stores it there, so both must
// use the same one.
constexpr const char* kListName = "?Browse:2";

} // namespace

WizardSongList::WizardSongList(rt::Window& w, int list, std::vector<int> needRows,
                               std::function<rt::Long()> album, std::function<rt::Byte()> side,
                               std::string section)
    : w_(w), list_(list), section_(std::move(section)), names_(std::make_unique<rt::Bindings>()) {
    // The filter below gets album and side through these two names. Each lambda holds its own copy
    // of the caller's function, so whatever that function refers to must outlive this list.
    names_->Bind("ALB:AlbumID", rt::NameKind::Number(),
                 [album] { return rt::Value(static_cast<std::int64_t>(album())); });
    names_->Bind("GLO:Side", rt::NameKind::Number(),
                 [side] { return rt::Value(static_cast<std::int64_t>(side())); });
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
    // The same side test as in the filter text above, here in code; the two have to agree.
    m.rowTest = [side] { return TUN.Side == side(); };
    SetAlbumSongColumns(m);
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
    // The engine is handed the member and the surface, and the member points at names_, so those
    // are built first; their declaration order in the class destroys the engine before them.
    surface_ = std::make_unique<FormListSurface>(w_, list_, std::move(needRows));
    engine_ = std::make_unique<BrowseEngine>(member_, *surface_);
    // The list never takes over the wizard's request.
    const rt::Long request = CallRequest;
    CallRequest = 0;
    engine_->Open();
    CallRequest = request;
}

WizardSongList::~WizardSongList() {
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
    // Checked ahead of the control, as these need not come from the list, and answered with false
    // so that the caller can still act on them.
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

// Takes just the ID from the loaded row and reads the song afresh by TUN_KEYID, so the buffer gets
// what the file holds now. If that read fails, say because the song was deleted meanwhile, the
// buffer has already been cleared; without a highlighted row it stays untouched.
bool WizardSongList::ReadHighlighted() const {
    const BrowseRow* row = engine_->HighlightedRow();
    if (!row)
        return false;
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

// Takes the format from the control, not from the engine, so column changes made in the open
// window are what gets kept.
void WizardSongList::SaveLayout() {
    rt::SaveListFormat(PositionFileName.str(), section_, kListName, w_.Format(list_));
}

} // namespace tdp
