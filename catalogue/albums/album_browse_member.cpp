// The album browses: their member table, the album query's fields, and the work of their own
// buttons and popup items.
#include "catalogue/albums/album_browse_member.h"

#include "catalogue/songs/browse_songs.h"
#include "engines/select_list_tabs.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/report_globals.h"
#include "core/start.h"
#include "core/warnings.h"
#include "runtime/base/text.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"

#include <string>
#include <utility>

namespace tdp {

namespace {

using rt::querywiz::DescriptorRow;
using rt::querywiz::FieldKind;

// Sets up the album list for two windows and carries out their buttons and popup items.
// BuildMember fills the settings that need no object, and the constructor adds the callbacks that
// do: popup, row test and insert priming. Button and PopupChoice lead to shared methods, and those
// that start another procedure first read the current album into the buffer and afterwards refresh
// the page. query_ holds the filter in force and is replaced as a whole by ApplyQuery, while copy_
// is filled only during a copying insert.
constexpr std::string_view kListFormat =
    "80L(2)|M~Artist~@s50@80L(2)|M~Album~@s50@49L(2)|M~Media~@s20@43L(2)|M~File Number~@s20@"
    "49R(2)|M~Released~C(1)@d2@128R(2)|M~XCCD~C(1)@s32@";

BrowseMember BuildMember(AlbumWindow window) {
    const bool albums = window == AlbumWindow::Albums;
    BrowseMember m;
    m.name = albums ? "BrowseAlbums" : "BrowseAlbumsAndSongs";
    m.file = &Album;
    m.title = albums ? "Albums" : "Browse Albums and Songs";
    // The window with the songs writes a title counting both files itself.
    m.countTitle = albums ? "Albums - " : "";
    m.helpKeyword = "BrowseAlbums";
    m.icon = "RORURE.ICO";
    m.positionSection = m.name;
    m.minWidth = 328;
    m.minHeight = 160;
    m.resizerStrategy = 1;

    // The two category orders are built apart from the others because they also need a filter and
    // a reset field. Only albums of the category in the CAT buffer are listed, and a change of
    // CAT:CategoryID resets the list.
    BrowseSortOrder category =
        IncrementalOrder("Category", "ALB:KEYCATEGORY", "ALB:Album", BrowseThumb::Fixed);
    category.filter = "ALB:CategoryID = BRW1::Sort3:Reset:CAT:CategoryID";
    category.resetName = "CAT:CategoryID";
    BrowseSortOrder categoryArtist = IncrementalOrder("Cat/Art", "ALB:KEYCATEGORYARTIST",
                                                      "ALB:Artist", BrowseThumb::TextSteps, 50, 1);
    categoryArtist.filter = "ALB:CategoryID = BRW1::Sort4:Reset:CAT:CategoryID";
    categoryArtist.resetName = "CAT:CategoryID";
    // An order is known by its place here, counted from 0, so the category orders are 3 and 4.
    // kByAlbumCategory and kByAlbumCategoryArtist have to keep naming those places if the list is
    // rearranged.
    m.sortOrders = {
        IncrementalOrder("Album", "ALB:KEYALBUM", "ALB:Album", BrowseThumb::TextSteps, 50, 7),
        IncrementalOrder("Artist", "ALB:KEYARTIST", "ALB:Artist", BrowseThumb::TextSteps, 50, 1),
        IncrementalOrder("File #", "ALB:KEYFILENUMBER", "ALB:FileNumber", BrowseThumb::Fixed),
        category,
        categoryArtist,
    };
    // The category leads both category keys: the view is placed at the category by key.
    m.keyedRanges = {
        {kByAlbumCategory, "ALB:CategoryID", "BRW1::Sort3:Reset:CAT:CategoryID"},
        {kByAlbumCategoryArtist, "ALB:CategoryID", "BRW1::Sort4:Reset:CAT:CategoryID"}};
    // The last two fields have no column in the list format; they are read with each row but not
    // shown.
    m.pageFields = {"ALB:Artist",      "ALB:Album", "ALB:Media",   "ALB:FileNumber",
                    "ALB:ReleaseDate", "ALB:XCCD",  "ALB:AlbumID", "ALB:CategoryID"};
    m.listFormat = std::string(kListFormat);
    m.listMessage = "Browsing Records";
    m.listTip = "Right-Click for Options";
    m.buttons = {"", "&Add", "&Change", "&Delete", "Cl&ose"};
    m.form = [] { CallProcedure(kUpdateAlbum); };
    m.keepListFormat = true;
    m.readErrorSubject = "Album";
    return m;
}

} // namespace

const std::string& AlbumQueryDescriptor() {
    // The song windows' fields without the media file's, which no album window reads.
    static const std::string text = [] {
        std::string all = SongQueryDescriptor();
        // The row is rebuilt with the same arguments as in the song descriptor so that it can be
        // found letter for letter. If the two ever differ, nothing is erased and the media field
        // stays on offer.
        const std::string media =
            DescriptorRow("Media Format", "MED:Media", "@s20", 20, FieldKind::Text);
        if (const auto at = all.find(media); at != std::string::npos)
            all.erase(at, media.size());
        return all;
    }();
    return text;
}

AlbumBrowse::AlbumBrowse(AlbumWindow window)
    : BrowseQuery(AlbumQueryDescriptor(), kAlbumQuerySet, kAlbumBrowseQuery, kAlbumBrowseReset),
      window_(window), member_(BuildMember(window)), names_(std::make_unique<rt::Bindings>()),
      query_(std::make_unique<AlbumQuery>()) {
    // The category tabs range over the category buffer's id.
    rt::BindFields(*names_, Categories);
    names_->Bind(AlbumQuery::kSongsChanged, rt::NameKind::Number(),
                 [this] { return rt::Value(query_->SongsChanged() ? 1 : 0); });
    member_.names = names_.get();
    member_.popupText = [this](bool hasRows) { return PopupText(hasRows); };
    member_.popupChoice = [this](int item) { return PopupChoice(item); };
    // query_ is looked up at each call, here and in the binding above, so both follow the new
    // query after ApplyQuery swaps it.
    member_.rowTest = [this] { return query_->Accepts(); };
    member_.primeInsert = [this](int order) {
        // A copy goes before the category tab, so a copied album keeps its own category. Otherwise
        // an album added on a category tab starts in that tab's category, and on the other tabs
        // none is set here. Dropping copy_ at once stops a later insert from starting with the
        // same album.
        if (copy_) {
            copy_->Restore(Album);
            copy_.reset();
        } else if (order == kByAlbumCategory || order == kByAlbumCategoryArtist) {
            ALB.CategoryID.SetScaled(engine_->RangeValue().ToInt());
        }
    };
}

AlbumBrowse::~AlbumBrowse() = default;

std::string AlbumBrowse::PopupText(bool hasRows) const {
    // With no rows, the items that need an album are disabled with "~" rather than left out, so
    // the numbers PopupChoice receives stay the same. Separators are not counted, which makes Copy
    // 4 and the wizard 5.
    std::string text =
        hasRows ? "&Add|&Change|&Delete|-|Cop&y|-|" : "&Add|~&Change|~&Delete|-|~Cop&y|-|";
    if (window_ == AlbumWindow::Albums)
        return text + "Album Wi&zard|-|&Print|-|Create Label...|Quick CD Cover";
    return text + "Wi&zard|-|Create Label...|Quick CD Insert";
}

bool AlbumBrowse::PopupChoice(int item) {
    // Without "&Print" the items after the wizard move up by one.
    if (window_ == AlbumWindow::AlbumsAndSongs && item >= 6)
        ++item;
    switch (item) {
    case 4:
        Copy();
        return true;
    case 5:
        AlbumWizard();
        return true;
    case 6:
        Print();
        return true;
    case 7:
        CreateLabel();
        return true;
    case 8:
        QuickCdInsert();
        return true;
    default:
        return false; // Add, Change and Delete: the engine's own
    }
}

bool AlbumBrowse::Button(int control) {
    switch (control) {
    case kAlbumBrowseCopy:
        Copy();
        return true;
    case kAlbumBrowseQuery:
        Query();
        return true;
    case kAlbumBrowseReset:
        ResetQuery();
        return true;
    case kAlbumBrowseWizard:
        AlbumWizard();
        return true;
    case kAlbumBrowseCddbWizard:
        CddbWizard();
        return true;
    case kAlbumBrowsePrint:
        Print();
        return true;
    case kAlbumBrowseSelectCategory:
        SelectCategory();
        return true;
    default:
        return false;
    }
}

void AlbumBrowse::CopyCurrent() {
    // The copy is taken from the buffer as it stands, so the album to copy must already be there.
    // primeInsert uses it up during PressInsert, and the reset afterwards covers an insert that
    // ended before reaching that point.
    copy_ = std::make_unique<rt::RecordCopy>(Album);
    engine_->PressInsert();
    copy_.reset();
}

int AlbumBrowse::ApplyQuery(std::string_view filter) {
    auto next = std::make_unique<AlbumQuery>();
    // The new filter is tried on a separate object, so one that cannot be used leaves the current
    // query and the page untouched.
    if (!next->Set(filter)) {
        ShowWarningPlain(36);
        return 36;
    }
    // The swap comes before SetQuery because the row test reads query_ while the engine applies
    // the filter. If the engine refuses, the old query is swapped back and the page is read again
    // under it; queryText_ changes only on success.
    std::swap(query_, next);
    if (const int rc = engine_->SetQuery(query_->ViewFilter()); rc != 0) {
        std::swap(query_, next);
        engine_->Refresh(true);
        return rc;
    }
    queryText_ = std::string(rt::RTrim(filter));
    return 0;
}

void AlbumBrowse::QueryCancelled() {
    engine_->Refresh(false);
}

// Either wizard may have added albums: the page is read again.
void AlbumBrowse::AfterWizard() {
    // AlbumWizard sets InsertRequest before its call, and clearing it here keeps that request from
    // reaching whatever is called next.
    CallRequest = 0;
    engine_->Refresh(false);
    engine_->Refresh(true);
}

void AlbumBrowse::AlbumWizard() {
    // The highlighted album goes into the buffer first, since the procedure is called without
    // arguments.
    engine_->ReadCurrent();
    CallRequest = InsertRequest;
    CallProcedure(kAlbumWizard);
    AfterWizard();
}

void AlbumBrowse::CddbWizard() {
    engine_->ReadCurrent();
    CallProcedure(kCDDBWizard);
    AfterWizard();
}

void AlbumBrowse::Print() {
    engine_->ReadCurrent();
    CallProcedure(kReportSongsOfAlbum);
    engine_->Refresh(false);
}

void AlbumBrowse::CreateLabel() {
    engine_->ReadCurrent();
    // Cleared so that the label wizard does not start with a request left by an earlier call.
    CallRequest = 0;
    CallProcedure(kLabelWizard);
    engine_->Refresh(false);
}

void AlbumBrowse::QuickCdInsert() {
    // With no album listed the report must find none, whatever another window read last.
    if (!engine_->ReadCurrent())
        Album.Clear();
    // The report takes its settings from these globals, so they must be set before the call, and
    // they keep these values afterwards.
    PageStyle = "Flap";
    StartingFileNumber = "-1";
    EndingFileNumber = "-1";
    CallProcedure(kReportCDFlapPages);
    engine_->Refresh(false);
}

void AlbumBrowse::SelectCategory() {
    engine_->ReadCurrent();
    SelectCategoryForList(*engine_);
}

} // namespace tdp
