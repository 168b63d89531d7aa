// The song pane beside the album list of "Browse Albums and Songs".
#include "catalogue/albums/album_song_pane.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/song_globals.h"
#include "core/text_helpers.h"
#include "runtime/base/text.h"
#include "runtime/expr/binding.h"

#include <vector>

namespace tdp {

namespace {

// Describes a list of one album's songs to the browse engine and ties it to the row highlighted in
// another list. The constructor fills the member once; after that the work is done by the
// functions stored in it, which compute two of the columns and pass popup picks on. The album
// number bound under ALB:AlbumID is asked from ShownAlbum() at each use, so the range moves with
// the highlight.
constexpr int kAlbumIdField = 6; // ALB:AlbumID among the album list's page fields

} // namespace

void SetAlbumSongColumns(BrowseMember& m) {
    m.pageFields = {"TUN:Side",           "TUN:TrackNumber", "TUN:Artist",     "SongDisplayTitle",
                    "TimeText",           "TUN:Media",       "TUN:FileNumber", "TUN:ReleaseDate",
                    "TUN:BeatsPerMinute", "TUN:InOut",       "TUN:ID",         "TUN:AlbumID"};
    // Both functions read the song in TUN at the moment of the call. Their names must match the
    // two unprefixed entries of pageFields.
    m.computedFields = {
        {"SongDisplayTitle",
         [] {
             rt::Byte skips = TUN.Skips; // shown, never set on the song
             return rt::Value(
                 SongDisplayTitle(TUN.Title.str(), TUN.Mix.str(), skips).substr(0, 50));
         }},
        {"TimeText", [] { return rt::Value(ListTimeText(TUN.Time)); }}};
    // Ten columns for twelve page fields, in the same order: TUN:ID and TUN:AlbumID come last and
    // have no column, so a new visible field has to go before them.
    m.listFormat = "[10L|@p(<)p@24L(1)|M@n3@](25)|M~Track~80L(2)|M~Artist~@s30@80L(2)|M~Title~@"
                   "s30@23L(1)|M~Time~L(2)@s8@39L(2)|M~Media~@s20@48L(2)|M~File Number~L(0)@"
                   "s20@46R(2)|M~Release Date~C(0)@d2@19R(2)|M~BPM~R(0)@n_4b@80L(2)|M~In/Out~L("
                   "0)@s20@";
}

AlbumSongPane::AlbumSongPane(const BrowseEngine& albums, std::function<void(int item)> popupChoice)
    : albums_(albums), names_(std::make_unique<rt::Bindings>()) {
    // The list's range follows the highlighted row of the album list, not the album buffer,
    // which another window may have read into meanwhile.
    names_->Bind("ALB:AlbumID", rt::NameKind::Number(),
                 [this] { return rt::Value(static_cast<std::int64_t>(ShownAlbum())); });
    BrowseMember& m = member_;
    m.name = tdp::kBrowseAlbumsAndSongs;
    m.file = &Tunedeck;
    m.listNumber = 9;
    m.names = names_.get();
    BrowseSortOrder order;
    order.key = "TUN:KeyAlbumID";
    // The keyed range below spells this same name; the two must be kept alike.
    order.filter = "TUN:AlbumID = BRW9::Sort1:Reset:ALB:AlbumID";
    order.resetName = "ALB:AlbumID";
    order.locator = BrowseLocator::Step;
    order.locatorField = "TUN:Side";
    order.thumb = BrowseThumb::Fixed;
    m.sortOrders = {order};
    m.keyedRanges = {{0, "TUN:AlbumID", "BRW9::Sort1:Reset:ALB:AlbumID"}};
    SetAlbumSongColumns(m);
    m.buttons = {"", "", "", "", ""};
    m.popupText = [](bool) { return std::string("-|Wi&zard|-|Create Label...|Quick CD Insert"); };
    m.popupChoice = [choice = std::move(popupChoice)](int item) {
        // Separators take no number: of the five entries in popupText, Wizard is 1, Create Label 2
        // and Quick CD Insert 3.
        if (choice && item >= 1 && item <= 3)
            choice(item);
        return true;
    };
    m.quickScan = true;
    m.readErrorSubject = "Tunedeck";
    // The window holds the song file.
    m.acquireFile = [](rt::DataFile&) {};
    m.releaseFile = [](rt::DataFile&) {};
}

AlbumSongPane::~AlbumSongPane() = default;

rt::Long AlbumSongPane::ShownAlbum() const {
    const BrowseRow* row = albums_.HighlightedRow();
    return row ? static_cast<rt::Long>(row->values[kAlbumIdField].ToInt()) : -1;
}

} // namespace tdp
