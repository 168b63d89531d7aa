// The explorer view of all songs: the song list ordered by a clicked column, the song form
// for adding, copying, changing and deleting, the query wizard, the CSV tools and the
// frame's report menu.
#include "catalogue/explorer/xplore_view.h"
#include "catalogue/songs/browse_songs.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "runtime/querywiz/wizard.h"
#include "runtime/ui/window.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace tdp {

namespace {

using rt::querywiz::DescriptorRow;
using rt::querywiz::FieldKind;

// Describes the song list to the explorer and handles the buttons and popup items that belong to
// songs alone. The column table, the designed format and the page fields are three parallel
// descriptions that must agree. SongView prepares the query fields once and turns popup choices
// into the button events its Event method handles. XploreSongs joins these parts: it opens the
// lookup files, builds the explorer from XploreSongsSpec, hooks SongView into the window and runs
// it until it closes.
constexpr std::size_t kThreadStack = 25000;
// Names the query set both when the fields are set up and when the wizard runs; the two uses must
// agree.
constexpr std::string_view kQuerySet = "BROWSETUNEDECK";

// Numbering starts at kBrowseFirstOwn, which keeps these ids apart from the browse's own controls.
enum XploreSongControl : int {
    kProperties = kBrowseFirstOwn,
    kCopy,
    kSearch,
    kResetSearch,
    kImport,
    kExport,
    kPrint,
    kLocatorPrompt,
    kTrumpet,
};

// The last number of a row is the field's 1-based place in BuildMember's pageFields: "TUN:Mix" is
// 17 because "TUN:ID" takes 16. Inserting or moving a page field means renumbering here. Mix is
// the one row marked false, and the one without a column in kDesignedFormat.
constexpr XploreColumnDef kColumns[] = {
    {"TUN:Artist", "Artist", 200, "Artist", "@s50", true, 1},
    {"TUN:Title", "Title", 200, "Title", "@s50", true, 2},
    {"TUN:Album", "Album", 200, "Album", "@s50", true, 3},
    {"TUN:Media", "Media", 80, "Media", "@s20", true, 4},
    {"TUN:FileNumber", "File Number", 80, "File Number", "@s20", true, 5},
    {"CAT:Category", "Category", 120, "Category", "@s30", true, 6},
    {"TUN:Time", "Time", 32, "Time", "@t4b", true, 7},
    {"TUN:ReleaseDate", "Release", 16, "Release Date", "@d2", true, 8},
    {"TUN:BeatsPerMinute", "Beats Per Minute (BPM)", 16, "BPM", "@n_4b", true, 9},
    {"TUN:UserDefinedKeyField", "User Defined Key Field", 120, "User Defined Key Field", "@s30",
     true, 10},
    {"TUN:LastPlayed", "Date Last Played", 40, "Last Played", "@d17-", true, 11},
    {"TUN:Style", "Style", 120, "Style", "@s30", true, 12},
    {"TUN:TrackNumber", "Track", 12, "Trk", "@n3", true, 13},
    {"TUN:Side", "Side / Disc", 8, "Side/Disc", "@n2b", true, 14},
    {"TUN:Rating", "TUN:Rating", 8, "Rating", "@n2", true, 15},
    {"TUN:Mix", "Mix or Version Specific Information", 120, "Mix", "@s30", false, 17},
};

// The columns stand in the order of kColumns, with the same headers and pictures. Both the browse
// member and the explorer's spec start from this string.
constexpr std::string_view kDesignedFormat =
    "75L(2)|M~Artist~@s50@75L(2)|M~Title~@s50@76L(2)|M~Album~@s50@39L(2)|M~Media~@s20@"
    "43L(2)|M~File Number~@s20@51L(1)|M~Category~L(0)@s30@23R(2)|M~Time~C(0)@t4b@"
    "48R(2)|M~Release Date~C(0)@d2@24R(2)|M~BPM~C(0)@n_4b@"
    "120R(2)|M~User Defined Key Field~C(0)@s30@42R(2)|M~Last Played~C(0)@d17-@"
    "120R(2)|M~Style~C(0)@s30@21R(2)|M~Trk~C(0)@n3@35R(2)|M~Side/Disc~C(0)@n2b@"
    "8R(2)|M~Rating~C(0)@n2@";

// The song browse's query fields without the album's, the media named as the song's.
const std::string& QueryDescriptor() {
    // Built on the first call and kept for later ones.
    static const std::string text =
        DescriptorRow("Category", "CAT:Category", "@s30", 30, FieldKind::Text) +
        DescriptorRow("Media", "MED:Media", "@s20", 20, FieldKind::Text) + SongFieldsDescriptor();
    return text;
}

// Returns a fresh member at each call, because SongView adds popup handlers to its own copy that
// must not reach the one XploreSongsMember hands out.
BrowseMember BuildMember() {
    BrowseMember m;
    m.name = tdp::kXploreSongs;
    m.file = &Tunedeck;
    m.title = "Explore Songs";
    m.countTitle = "Songs - ";
    m.helpKeyword = "BrowseTunedeck";
    m.icon = "RORURE.ICO";
    m.positionSection = "XploreSongs";
    m.resizerStrategy = 1;
    m.sortOrders = {
        IncrementalOrder("", "TUN:SongsByArtist", "TUN:Artist", BrowseThumb::TextSteps, 50, 5)};
    // Category names live in another file; the join finds them through the song's category number,
    // and the "CAT:" page fields depend on it.
    m.joins = {{&Categories, "CAT:KeyCategoryID", {"TUN:CategoryID"}}};
    // The order counts: kColumns refers to these fields by position. "TUN:ID" and "CAT:CategoryID"
    // are read with the page but have no column.
    m.pageFields = {"TUN:Artist",
                    "TUN:Title",
                    "TUN:Album",
                    "TUN:Media",
                    "TUN:FileNumber",
                    "CAT:Category",
                    "TUN:Time",
                    "TUN:ReleaseDate",
                    "TUN:BeatsPerMinute",
                    "TUN:UserDefinedKeyField",
                    "TUN:LastPlayed",
                    "TUN:Style",
                    "TUN:TrackNumber",
                    "TUN:Side",
                    "TUN:Rating",
                    "TUN:ID",
                    "TUN:Mix",
                    "CAT:CategoryID"};
    m.listFormat = std::string(kDesignedFormat);
    // Matched by header text, so it has to be spelled as in the column table and the format.
    m.dayColumns = {"Last Played"};
    m.buttons.select.clear();
    m.buttons.insert = "&Add";
    // The request is read when the form is called, so one handler serves adding, changing and
    // deleting.
    m.form = [] { CallUpdateSong(CallRequest); };
    m.quickScan = true;
    m.readErrorSubject = "Tunedeck";
    return m;
}

const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 374;
        d.height = 193;
        d.list = {8, 8, 358, 136};
        d.locator = {40, 152, 120, 10};
        d.prompts = {{kLocatorPrompt, "Locator:", {8, 152, 30, 10}}};
        d.buttons = {{kBrowseInsert, {8, 174, 40, 14}, ""},
                     {kBrowseChange, {94, 174, 40, 14}, ""},
                     {kBrowseDelete, {137, 174, 40, 14}, ""},
                     {kBrowseClose, {328, 174, 42, 14}, "close.ico"}};
        d.ownButtons = {{kProperties,
                         "View P&roperties",
                         {300, 150, 70, 14},
                         "",
                         "Re-format Columns of BrowseBox"},
                        {kCopy, "Cop&y", {51, 174, 40, 14}, "", ""},
                        {kSearch, "&Search", {180, 174, 40, 14}, "", ""},
                        {kResetSearch, "Reset Search", {223, 174, 50, 14}, "", ""},
                        {kImport, "&Import", {180, 150, 55, 14}, "IMPORT.ICO", ""},
                        {kExport, "&Export", {238, 150, 55, 14}, "EXPORT.ICO", ""},
                        {kPrint, "&Print", {276, 174, 45, 14}, "", ""}};
        d.listName = "?Browse";
        d.dragId = "Songs";
        return d;
    }();
    return d;
}

// What the song view adds to the explorer: the query, the song form calls, the tools.
class SongView {
public:
    // The popup handlers capture this object's address, so it must not be copied or moved once
    // built. QueryFieldSetUp leaves its result in queryError_; a value other than 0 makes Search
    // unavailable throughout the view.
    SongView() : member_(BuildMember()) {
        QueryFieldSetUp(fields_, queryError_, QueryDescriptor(), kQuerySet);
        member_.popupText = [this](bool hasRows) { return PopupText(hasRows); };
        member_.popupChoice = [this](int item) { return PopupChoice(item); };
    }
    const BrowseMember& Member() const { return member_; }

    // A "~" greys an item out: Change and Delete on an empty page, Search when the query fields
    // failed. Separators take no number, so Add, Change and Delete are 1 to 3 and Print is 4;
    // PopupChoice relies on this count.
    std::string PopupText(bool hasRows) const {
        std::string text = hasRows ? "&Add|&Change|&Delete|-|" : "&Add|~&Change|~&Delete|-|";
        text += "&Print|-|";
        text += queryError_ == 0 ? "&Search" : "~&Search";
        return text + "|-|View &Properties|-|&Import|&Export";
    }
    bool PopupChoice(int item) {
        switch (item) {
        case 4:
            Press(kPrint);
            return true;
        case 5:
            // An unavailable Search still counts as handled, so the choice goes no further.
            if (queryError_ == 0)
                Press(kSearch);
            return true;
        case 6:
            Press(kProperties);
            return true;
        case 7:
            Press(kImport);
            return true;
        case 8:
            Press(kExport);
            return true;
        default:
            // Items 1 to 3, the standard record actions, are not handled here.
            return false;
        }
    }
    // Posts the button's own event, so a popup choice takes the same path through Event as a
    // click. Before Opened has stored the window it does nothing.
    void Press(int control) {
        if (window_)
            window_->Post(rt::Event::Accepted, control);
    }

    void Opened(BrowseEngine&, rt::Window& w) {
        window_ = &w;
        w.Disable(kResetSearch); // no filter at open
        if (queryError_ != 0)
            w.Disable(kSearch);
    }

    // True means the event is dealt with; false passes it on. The properties button falls through
    // to false, because XploreWindow names it for the explorer to handle.
    bool Event(BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev) {
        if (ev.control == kBrowseList && ev.event == rt::Event::Drag) {
            // The dragged value is the song's ID as text, or an empty string when no song can be
            // read.
            w.SetDropValue(engine.ReadCurrent() ? std::to_string(TUN.ID) : std::string());
            return true;
        }
        if (ev.event != rt::Event::Accepted)
            return false;
        switch (ev.control) {
        case kCopy:
            Copy(engine);
            return true;
        case kSearch:
            Search(engine, w);
            return true;
        case kResetSearch:
            engine.ReadCurrent();
            w.Disable(kResetSearch);
            // An empty query lifts the filter; the button goes off with it, as there is nothing
            // left to reset.
            engine.SetQuery("");
            return true;
        case kImport:
        case kExport:
            engine.ReadCurrent();
            StartProcedure(ev.control == kImport ? kImportSongsCSV : kExportSongsCSV, kThreadStack);
            engine.Refresh(false);
            return true;
        case kPrint:
            engine.ReadCurrent();
            OpenReportsMenu();
            return true;
        default:
            return false;
        }
    }

private:
    void Copy(BrowseEngine& engine) {
        // The song form takes a select request as the insert of a copy of the song in the
        // buffer; an empty page hands it a cleared song.
        if (!engine.ReadCurrent())
            Tunedeck.Clear();
        CallUpdateSong(SelectRequest);
        // The list is refreshed whatever the form's outcome, which is not checked here.
        engine.Refresh(false);
    }

    void Search(BrowseEngine& engine, rt::Window& w) {
        if (queryError_ != 0)
            return;
        engine.ReadCurrent();
        rt::querywiz::SetSavedQueryFile(QueryWizardFileName.str());
        // The wizard edits a copy, so leaving it without accepting keeps the present filter.
        std::string filter = engine.Query();
        rt::querywiz::QueryWizard(fields_, kQuerySet, filter, 0);
        // The reset button changes only if the wizard was accepted and the engine took the filter,
        // returning 0. An accepted empty filter turns the button off.
        if (rt::querywiz::Response() != 0 && engine.SetQuery(filter) == 0)
            w.Enable(kResetSearch, !engine.Query().empty());
    }

    // Print drops down the frame's report menu; the user picks a report there.
    static void OpenReportsMenu() {
        rt::Window* frame = rt::FrameWindow();
        QMainWindow* main = frame ? frame->MainWindow() : nullptr;
        if (!main || !main->menuBar())
            return;
        // The menu is found by its exact text, ampersand included; renaming it in the frame would
        // make Print do nothing.
        for (QAction* a : main->menuBar()->actions())
            if (a->text() == "&Reports" && a->menu()) {
                // The title's rectangle is relative to the menu bar, so its lower left corner is
                // mapped to the screen before the menu drops there. popup() returns at once,
                // without waiting for a choice.
                const QRect r = main->menuBar()->actionGeometry(a);
                a->menu()->popup(main->menuBar()->mapToGlobal(r.bottomLeft()));
                return;
            }
    }

    BrowseMember member_;
    rt::querywiz::FieldsQueue fields_;
    rt::Long queryError_ = 0;
    // Borrowed from the running view; null until Opened.
    rt::Window* window_ = nullptr;
};

} // namespace

// This shared member has no popup handlers; those exist only in a SongView's copy.
const BrowseMember& XploreSongsMember() {
    static const BrowseMember m = BuildMember();
    return m;
}

std::span<const XploreColumnDef> XploreSongColumns() {
    return kColumns;
}

XploreSpec XploreSongsSpec() {
    XploreSpec s;
    s.section = "XploreSongs";
    s.listName = "?Browse";
    // A view of the static table, not a copy, so it stays valid for the whole run.
    s.columns = kColumns;
    s.designedFormat = std::string(kDesignedFormat);
    // "Last Played" always holds a day: a year-only picture would show a meaningless number.
    s.dayColumns = {"Last Played"};
    s.file = &Tunedeck;
    return s;
}

void XploreSongs() {
    // Declared first and so destroyed last: the window's hooks and member pointer refer to it.
    SongView songs;
    // Categories serves the join and Media the query's media field, so both are opened before the
    // view runs.
    FileUse files{&Categories, &Media};
    files.Open();
    XploreBrowse explorer(XploreSongsSpec());
    XploreWindow window;
    // The SongView's member is used here, as it carries the popup handlers.
    window.member = &songs.Member();
    window.design = Design();
    window.propertiesButton = kProperties;
    window.hooks.opened = [&songs](BrowseEngine& e, rt::Window& w) { songs.Opened(e, w); };
    window.hooks.event = [&songs](BrowseEngine& e, rt::Window& w, const rt::EventRecord& ev) {
        return songs.Event(e, w, ev);
    };
    window.hooks.controls = [](rt::Window& w) {
        w.Image(kTrumpet, "TRUMPET.GIF", {168, 150, 10, 12});
    };
    RunXplore(explorer, window);
}

} // namespace tdp
