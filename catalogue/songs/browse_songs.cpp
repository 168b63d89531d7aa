// The song browse: its member table, the song query's fields, and the work of its own
// buttons and popup items.
#include "catalogue/songs/browse_songs.h"

#include "catalogue/songs/song_tab.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "core/text_helpers.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"

#include <string>

namespace tdp {

namespace {

using rt::querywiz::FieldKind;

// Builds the table that drives the song list and carries out the buttons that are the song
// browse's own. The tab's position links the parts: sort orders, keyed ranges, insert priming and
// the report list share the SongOrder index. Album, Print, the CSV tools and the two selectors
// first read the current row into the global record buffer, then call or start another procedure,
// and refresh the list. A called window learns its purpose from the global CallRequest, which
// therefore has to be set just before each call.
constexpr std::size_t kThreadStack = 25000;

// The columns take the page fields in order, so the first 15 entries of pageFields must keep step
// with them. Side and track number are two columns grouped under the one heading "Track".
constexpr std::string_view kListFormat =
    "77L(2)|M~Artist~@s50@75L(2)|M~Title~@s50@76L(2)|M~Album~@s50@39L(2)|M~Media~@s20@"
    "43L(2)|M~File Number~@s20@51L(1)|M~Category~L(0)@s30@23R(2)|M~Time~C(0)@t4b@"
    "36R(2)|M~Released~C(0)@d17b@24R(2)|M~BPM~C(0)@n_4b@"
    "120R(2)|M~User Defined Key Field~C(0)@s30@42R(2)|M~Last Played~C(0)@d17-@"
    "[10R|M@p(<)pb@12R|M@n3b@](21)|M~Track~120L(2)|M~Style~C(0)@s30@"
    "12R(2)|M~Chart Number~L(0)@n3@";

// Runs for each SongBrowse, not once for the program, so the eighth tab's caption follows the
// current UDKPrompt.
BrowseMember BuildMember() {
    BrowseMember m;
    m.name = tdp::kBrowseSongs;
    m.file = &Tunedeck;
    m.title = "Browse Songs";
    m.countTitle = "Songs - ";
    m.helpKeyword = "BrowseTunedeck";
    m.icon = "RORURE.ICO";
    m.positionSection = "BrowseSongs";
    m.minWidth = 374;
    m.minHeight = 170;
    m.resizerStrategy = 1;

    // Sort3 in the filter is the position of this order, kByMedia. MED:Media is not in the view
    // and can be read only because the constructor binds the media record's names.
    BrowseSortOrder media = IncrementalOrder("By Media", "TUN:SongsByMedia", "TUN:FileNumber",
                                             BrowseThumb::TextSteps, 20, 1);
    media.filter = "UPPER(TUN:Media) = UPPER(BRW1::Sort3:Reset:MED:Media)";
    media.resetName = "MED:Media";

    // Limits the list to the category record now in its buffer, which SelectCategory lets the user
    // change.
    BrowseSortOrder category = IncrementalOrder("By Category", "TUN:SONGSBYCATEGORY", "TUN:Artist",
                                                BrowseThumb::TextSteps, 50, 5);
    category.filter = "TUN:CategoryID = BRW1::Sort4:Reset:CAT:CategoryID";
    category.resetName = "CAT:CategoryID";

    // Must stay in SongOrder order: media stands at index 3 and category at 4, and SongTabReports
    // uses the same positions.
    m.sortOrders = {
        IncrementalOrder("By Artist", "TUN:SongsByArtist", "TUN:Artist", BrowseThumb::TextSteps, 50,
                         5),
        IncrementalOrder("By Title", "TUN:SongsByTitle", "TUN:Title", BrowseThumb::TextSteps, 50,
                         1),
        IncrementalOrder("By Album", "TUN:SongsByAlbum", "TUN:Album", BrowseThumb::TextSteps, 50,
                         1),
        media,
        category,
        IncrementalOrder("By Chart #", "TUN:SONGSBYCHARTNUMBER", "TUN:ChartNumber",
                         BrowseThumb::NumberSteps),
        IncrementalOrder("By BPM", "TUN:KEYBEATSPERMINUTE", "TUN:BeatsPerMinute",
                         BrowseThumb::NumberSteps),
        IncrementalOrder(UdkTabCaption(UDKPrompt.str()), "TUN:SONGSBYUSERDEFINEDKEY",
                         "TUN:UserDefinedKeyField", BrowseThumb::TextSteps, 30, 1),
    };
    m.keyedRanges = {{kByMedia, "TUN:Media", "BRW1::Sort3:Reset:MED:Media"},
                     {kByCategory, "TUN:CategoryID", "BRW1::Sort4:Reset:CAT:CategoryID"}};
    m.joins = {{&Album, "ALB:KEYALBUMID", {"TUN:AlbumID"}},
               {&Categories, "CAT:KeyCategoryID", {"TUN:CategoryID"}}};
    // The six fields after TUN:ChartNumber have no column; they only travel with each row.
    m.pageFields = {"TUN:Artist",
                    "SongDisplayTitle",
                    "TUN:Album",
                    "TUN:Media",
                    "TUN:FileNumber",
                    "CAT:Category",
                    "TUN:Time",
                    "TUN:ReleaseDate",
                    "TUN:BeatsPerMinute",
                    "TUN:UserDefinedKeyField",
                    "TUN:LastPlayed",
                    "TUN:Side",
                    "TUN:TrackNumber",
                    "TUN:Style",
                    "TUN:ChartNumber",
                    "TUN:ID",
                    "TUN:Title",
                    "TUN:CategoryID",
                    "TUN:Mix",
                    "ALB:AlbumID",
                    "CAT:CategoryID"};
    m.computedFields = {{"SongDisplayTitle", [] {
                             rt::Byte skips = TUN.Skips;
                             return rt::Value(
                                 SongDisplayTitle(TUN.Title.str(), TUN.Mix.str(), skips));
                         }}};
    m.listFormat = std::string(kListFormat);
    // "Last Played" always holds a day: a year-only picture would show a meaningless number.
    m.dayColumns = {"Last Played"};
    m.listMessage = "Browsing Records";
    m.listTip = "Right-Click for Options";
    m.buttons = {"", "&Add", "&Change", "&Delete", "Cl&ose"};
    // Goes through CallUpdateSong so that the song form never sees an album mode left by another
    // window.
    m.form = [] { CallUpdateSong(CallRequest); };
    m.quickScan = true;
    m.keepListFormat = true;
    m.readErrorSubject = "Tunedeck";
    return m;
}

} // namespace

// Built at the first call and kept, so the reference stays valid. The order is album fields, the
// two rows here, then song fields.
const std::string& SongQueryDescriptor() {
    static const std::string text = [] {
        constexpr auto T = FieldKind::Text;
        const QueryRow rows[] = {
            {"Category", "CAT:Category", "@s30", 30, T},
            {"Media Format", "MED:Media", "@s20", 20, T},
        };
        return AlbumFieldsDescriptor() + Descriptor(rows) + SongFieldsDescriptor();
    }();
    return text;
}

// Indexed by SongOrder; a tab moved there has to move here too, or Print starts the wrong report.
const std::array<ProcName, 8>& SongTabReports() {
    static const std::array<ProcName, 8> reports = {
        kReportSongsByArtist,   kReportSongsByTitle,       kReportSongsByAlbum, kReportSongsByMedia,
        kReportSongsByCategory, kReportSongsByChartNumber, kReportSongsByBPM,   kReportSongsByUDK};
    return reports;
}

void CallUpdateSong(rt::Long request) {
    // With another value the form's Prime would link the new song to whatever album is in the ALB
    // buffer.
    SongFormMode = 0;
    CallRequest = request;
    CallProcedure(kUpdateSong);
}

// The hooks capture this object and the member points into names_, so the member can be used only
// while the SongBrowse lives.
SongBrowse::SongBrowse()
    : BrowseQuery(SongQueryDescriptor(), kSongQuerySet, kSongQuery, kSongReset),
      member_(BuildMember()), names_(std::make_unique<rt::Bindings>()) {
    // The media range reads the media record, which is not part of the view.
    rt::BindFields(*names_, Media);
    member_.names = names_.get();
    member_.popupText = [this](bool hasRows) { return PopupText(hasRows); };
    member_.popupChoice = [this](int item) { return PopupChoice(item); };
    // On the media and category tabs a new song starts with the value the list is limited to; the
    // other tabs set nothing here.
    member_.primeInsert = [this](int order) {
        if (order == kByMedia)
            TUN.Media = engine_->RangeValue().ToText();
        else if (order == kByCategory)
            TUN.CategoryID = static_cast<rt::Long>(engine_->RangeValue().ToInt());
    };
}

SongBrowse::~SongBrowse() = default;

// Items that cannot be used are greyed with "~" and not left out, so the numbers PopupChoice tests
// stay the same.
std::string SongBrowse::PopupText(bool hasRows) const {
    std::string text =
        hasRows ? "&Add|&Change|&Delete|-|&Print|-|" : "&Add|~&Change|~&Delete|-|&Print|-|";
    text += QueryEnabled() ? "&Query" : "~&Query";
    return text + "|-|&Import|&Export";
}

bool SongBrowse::PopupChoice(int item) {
    // Separators are not counted: Add, Change and Delete are 1 to 3, Print 4, Query 5, Import 6
    // and Export 7.
    switch (item) {
    case 4:
        Print();
        return true;
    case 5:
        if (QueryEnabled())
            Query();
        return true;
    case 6:
        Import();
        return true;
    case 7:
        Export();
        return true;
    default:
        return false; // Add, Change and Delete: the engine's own
    }
}

void SongBrowse::CopyCurrent() {
    // The song form turns a select request into the insert of a copy of the current song.
    CallUpdateSong(SelectRequest);
    engine_->Refresh(false);
}

void SongBrowse::Album() {
    // Without a current song there is no album to change, and only the list is refreshed.
    if (!engine_->ReadCurrent()) {
        engine_->Refresh(false);
        return;
    }
    CallRequest = ChangeRequest;
    CallProcedure(kUpdateAlbum);
    engine_->Refresh(false);
}

void SongBrowse::Print() {
    engine_->ReadCurrent();
    // A negative order falls back to the artist report; the remainder keeps the index inside the
    // eight. Order 5, the chart tab, starts kReportSongsByChartNumber.
    const int order = std::max(0, engine_->SortOrder());
    StartProcedure(SongTabReports()[static_cast<std::size_t>(order) % 8], kThreadStack);
    engine_->Refresh(false);
}

void SongBrowse::Import() {
    engine_->ReadCurrent();
    StartProcedure(kImportSongsCSV, kThreadStack);
    engine_->Refresh(false);
}

void SongBrowse::Export() {
    engine_->ReadCurrent();
    StartProcedure(kExportSongsCSV, kThreadStack);
    engine_->Refresh(false);
}

void SongBrowse::SelectMedia() {
    engine_->ReadCurrent();
    // CallRequest also holds the request this browse was called with, so it is saved around the
    // nested call and put back.
    const rt::Long own = CallRequest;
    CallRequest = SelectRequest;
    CallProcedure(kBrowseMedia);
    CallRequest = own;
    // The media record may now be another one, and the range of the media tab is read from it.
    engine_->Refresh(false);
}

void SongBrowse::SelectCategory() {
    engine_->ReadCurrent();
    const rt::Long own = CallRequest;
    CallRequest = SelectRequest;
    CallProcedure(kBrowseCategories);
    CallRequest = own;
    engine_->Refresh(false);
}

// Gives the song's ID and not its row, because the playlist's drop turns the text back into a
// number and adds that song. Song 412 travels as "412".
std::string SongBrowse::DragValue() {
    if (!engine_->ReadCurrent())
        return {};
    return std::to_string(TUN.ID);
}

} // namespace tdp
