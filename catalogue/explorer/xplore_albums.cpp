// The explorer view of all albums: the album list ordered by a clicked column, the album
// form for adding, copying, changing and deleting, the two album wizards, the label wizard
// and the CD flap page.
#include "catalogue/explorer/xplore_view.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/report_globals.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Shows the album list in an explorer window and runs the actions around it: copying an album, the
// wizards, the label and the CD flap page. XploreAlbums joins a column table, a browse member and
// a window design and passes them to RunXplore. AlbumView supplies the popup menu and handles the
// view's own buttons; a popup choice that stands for a button posts an Accepted event, which comes
// back through the event hook. Opened has to run first, as it stores the engine and window the
// popup code works on.
enum XploreAlbumControl : int {
    kProperties = kBrowseFirstOwn,
    kCopy,
    kSingleArtist,
    kCompilation,
    kLocatorPrompt,
    kTrumpet,
};

// The last number is the 1-based position in BuildMember's pageFields and must follow any
// reordering there. The widths matter when the user adds a column: Album is designed 80 wide in
// kDesignedFormat, but comes back 200 wide after being hidden and added again.
constexpr XploreColumnDef kColumns[] = {
    {"ALB:Album", "Album", 200, "Album", "@s50", true, 1},
    {"ALB:Artist", "Artist", 200, "Artist", "@s50", true, 2},
    {"ALB:Media", "Media", 80, "Media", "@s20", true, 3},
    {"ALB:FileNumber", "File Number", 80, "File Number", "@s20", true, 4},
    {"ALB:ReleaseDate", "Release", 16, "Release Date", "@d2", true, 5},
    {"ALB:XCCD", "CDDB Number (Internet)", 128, "XCCD", "@s32", true, 6},
};

// A column reads as width, justification with offset, flags, header and picture: the first is 80
// wide, left with offset 2, bordered, resizable and headed Album. RestoreXploreSettings compares
// the designed text with the kept one, so an edit here makes it pass over layouts and sizes saved
// before.
constexpr std::string_view kDesignedFormat =
    "80L(2)|M~Album~@s50@80L(2)|M~Artist~@s50@49L(2)|M~Media~@s20@43L(2)|M~File Number~@s20@"
    "45L(2)|M~Release Date~@d2@128R(2)|M~XCCD~C(1)@s32@";

BrowseMember BuildMember() {
    BrowseMember m;
    m.name = tdp::kXploreAlbums;
    m.file = &Album;
    m.title = "Albums";
    m.countTitle = "Albums - ";
    m.helpKeyword = "BrowseAlbums";
    m.icon = "RORURE.ICO";
    m.positionSection = "XploreAlbums";
    m.minWidth = 250;
    m.minHeight = 140;
    m.resizerStrategy = 1;
    m.sortOrders = {
        IncrementalOrder("", "ALB:KEYALBUM", "ALB:Album", BrowseThumb::TextSteps, 50, 7)};
    m.pageFields = {"ALB:Album",       "ALB:Artist", "ALB:Media",  "ALB:FileNumber",
                    "ALB:ReleaseDate", "ALB:XCCD",   "ALB:AlbumID"};
    m.listFormat = std::string(kDesignedFormat);
    m.buttons.select.clear();
    m.buttons.insert = "&Add";
    m.form = [] { CallProcedure(kUpdateAlbum); };
    m.quickScan = true;
    m.readErrorSubject = "Album";
    return m;
}

const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 336;
        d.height = 162;
        d.list = {8, 8, 320, 108};
        d.locator = {40, 121, 80, 10};
        d.prompts = {{kLocatorPrompt, "Locator:", {8, 121, 30, 10}}};
        d.buttons = {{kBrowseInsert, {8, 142, 34, 14}, ""},
                     {kBrowseChange, {82, 142, 34, 14}, ""},
                     {kBrowseDelete, {119, 142, 34, 14}, ""},
                     {kBrowseClose, {292, 142, 38, 14}, "close.ico"}};
        d.ownButtons = {
            {kProperties,
             "View &Properties",
             {258, 120, 70, 12},
             "",
             "Re-format Columns of BrowseBox"},
            {kCopy, "Cop&y", {45, 142, 34, 14}, "", "Copy record"},
            {kSingleArtist, "Single Artist Wi&zard", {156, 142, 66, 14}, "WIZARD.ICO", ""},
            {kCompilation, "Compilation Wizard", {225, 142, 64, 14}, "WIZARD.ICO", ""}};
        d.listName = "?Browse:1";
        return d;
    }();
    return d;
}

// The member's popup callbacks capture this, so an AlbumView must stay where it was built; a
// copy's callbacks would still act on the first object. engine_ and window_ are borrowed, and null
// until Opened.
class AlbumView {
public:
    AlbumView() : member_(BuildMember()) {
        member_.popupText = [this](bool hasRows) { return PopupText(hasRows); };
        member_.popupChoice = [this](int item) { return PopupChoice(item); };
    }
    const BrowseMember& Member() const { return member_; }

    // A leading ~ marks an entry as unavailable: without rows that is Change, Delete and Copy,
    // while the wizard and properties entries follow their buttons' disabled state. PopupChoice
    // depends on the order of the entries here.
    std::string PopupText(bool hasRows) const {
        auto caption = [this](int control, const char* text) {
            return std::string(window_ && window_->Disabled(control) ? "~" : "") + text;
        };
        std::string text =
            hasRows ? "&Add|&Change|&Delete|-|Cop&y|-|" : "&Add|~&Change|~&Delete|-|~Cop&y|-|";
        text += caption(kSingleArtist, "Single Artist Wi&zard") + "|" +
                caption(kCompilation, "Compilation Wizard");
        text += "|-|Create Label...|Quick CD Insert|-|" + caption(kProperties, "View &Properties");
        return text;
    }
    // Items are numbered from 1 with the separators left out: Add, Change and Delete are 1 to 3,
    // Copy is 4 and View Properties 9. The first three return false and are left to the caller.
    // Adding an entry to PopupText shifts the numbers after it.
    bool PopupChoice(int item) {
        switch (item) {
        case 4:
            Press(kCopy);
            return true;
        case 5:
            Press(kSingleArtist);
            return true;
        case 6:
            Press(kCompilation);
            return true;
        case 7:
            if (engine_)
                XploreCreateLabel(*engine_);
            return true;
        case 8:
            if (engine_)
                XploreQuickCdInsert(*engine_);
            return true;
        case 9:
            Press(kProperties);
            return true;
        default:
            return false;
        }
    }
    // Going through the button's own event keeps one path for a click and a popup choice.
    void Press(int control) {
        if (window_)
            window_->Post(rt::Event::Accepted, control);
    }
    void Opened(BrowseEngine& engine, rt::Window& w) {
        engine_ = &engine;
        window_ = &w;
    }

    bool Event(BrowseEngine& engine, rt::Window&, const rt::EventRecord& ev) {
        if (ev.event != rt::Event::Accepted)
            return false;
        switch (ev.control) {
        case kCopy:
            Copy(engine);
            return true;
        case kSingleArtist:
        case kCompilation:
            engine.ReadCurrent();
            CallProcedure(ev.control == kSingleArtist ? kAddSingleArtist : kAddCompilation);
            engine.Refresh(true);
            return true;
        default:
            return false;
        }
    }

private:
    // An insert with the highlighted album left in the buffer: the album form adds a copy
    // of it, which is then highlighted.
    void Copy(BrowseEngine& engine) {
        if (!engine.ReadCurrent()) {
            engine.Refresh(false);
            return;
        }
        CallRequest = InsertRequest;
        NavigationRequest = 0;
        CallProcedure(kUpdateAlbum);
        if (CallResponse == ResponseCompleted)
            engine.ShowBufferRecord();
        else
            engine.Refresh(true);
    }

    BrowseMember member_;
    BrowseEngine* engine_ = nullptr;
    rt::Window* window_ = nullptr;
};

} // namespace

void XploreQuickCdInsert(BrowseEngine& engine) {
    // With no album listed the bounds stay blank and the report finds no album, whatever
    // another window left in the buffer.
    if (!engine.ReadCurrent())
        Album.Clear();
    PageStyle = "Flap";
    StartingFileNumber = ALB.FileNumber.str();
    EndingFileNumber = ALB.FileNumber.str();
    CallProcedure(kReportCDFlapPages);
    engine.Refresh(false);
}

void XploreCreateLabel(BrowseEngine& engine) {
    // As the album browses do: the album under the highlight, whatever another window read
    // since, and a request that lets the wizard compose from it at once.
    engine.ReadCurrent();
    CallRequest = 0;
    CallProcedure(kLabelWizard);
    engine.Refresh(false);
}

// Built apart from AlbumView's member, so it has no popup callbacks; those are set in the
// AlbumView constructor.
const BrowseMember& XploreAlbumsMember() {
    static const BrowseMember m = BuildMember();
    return m;
}

std::span<const XploreColumnDef> XploreAlbumColumns() {
    return kColumns;
}

XploreSpec XploreAlbumsSpec() {
    XploreSpec s;
    s.section = "XploreAlbums";
    // Ends the names of the kept settings, as in XploreXpos-?Browse:1 under section XploreAlbums.
    s.listName = "?Browse:1";
    s.columns = kColumns;
    s.designedFormat = std::string(kDesignedFormat);
    s.file = &Album;
    return s;
}

// The window points into albums and its hooks hold a reference to it, so these locals must live
// until RunXplore is finished with them; albums is declared first and thus destroyed last.
void XploreAlbums() {
    AlbumView albums;
    XploreBrowse explorer(XploreAlbumsSpec());
    XploreWindow window;
    window.member = &albums.Member();
    window.design = Design();
    window.propertiesButton = kProperties;
    window.hooks.opened = [&albums](BrowseEngine& e, rt::Window& w) { albums.Opened(e, w); };
    window.hooks.event = [&albums](BrowseEngine& e, rt::Window& w, const rt::EventRecord& ev) {
        return albums.Event(e, w, ev);
    };
    window.hooks.controls = [](rt::Window& w) {
        w.Image(kTrumpet, "TRUMPET.GIF", {124, 119, 10, 12});
    };
    RunXplore(explorer, window);
}

} // namespace tdp
