// SelectFileNumber: the song pick list in six orders; no record form.
#include "catalogue/picklists/select_lists.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/start.h"
#include "engines/browse_window.h"
#include "engines/select_list_tabs.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/ui/window.h"

#include <algorithm>

namespace tdp {

namespace {

constexpr int kSelectSongCategory = 20;
constexpr int kSelectSongPicture = 21;
constexpr int kSelectSongLocatorPrompt = 22;

const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 420;
        d.height = 220;
        d.sheet = {4, 4, 412, 180};
        d.list = {8, 20, 404, 160};
        d.locator = {40, 190, 150, 10};
        d.buttons = {{kBrowseSelect, {318, 200, 45, 14}, ""},
                     {kBrowseClose, {367, 200, 45, 14}, "close.ico"}};
        d.listName = "?Browse";
        return d;
    }();
    return d;
}

} // namespace

const BrowseMember& SelectFileNumberMember() {
    static const BrowseMember m = [] {
        BrowseMember m;
        m.name = tdp::kSelectFileNumber;
        m.file = &Tunedeck;
        m.title = "Select File Number";
        m.countTitle = "Browse Music Database - ";
        m.helpKeyword = "BrowseTunedeck";
        m.icon = "RORURE.ICO";
        m.positionSection = "SelectFileNumber";
        m.resizerStrategy = 1;
        BrowseSortOrder byCategory = IncrementalOrder("By Category", "TUN:SONGSBYCATEGORY",
                                                      "TUN:Artist", BrowseThumb::TextSteps, 50, 5);
        byCategory.filter = "TUN:CategoryID = BRW1::Sort5:Reset:CAT:CategoryID";
        byCategory.resetName = "CAT:CategoryID";
        m.sortOrders = {
            IncrementalOrder("By Artist", "TUN:SongsByArtist", "TUN:Artist", BrowseThumb::TextSteps,
                             50, 5),
            IncrementalOrder("By Title", "TUN:SongsByTitle", "TUN:Title", BrowseThumb::TextSteps,
                             50, 1),
            IncrementalOrder("By Album", "TUN:SongsByAlbum", "TUN:Album", BrowseThumb::TextSteps,
                             50, 1),
            IncrementalOrder("By Media", "TUN:SongsByMedia", "TUN:Media", BrowseThumb::TextSteps,
                             20, 1),
            byCategory,
            IncrementalOrder("By Chart #", "TUN:SONGSBYCHARTNUMBER", "TUN:ChartNumber",
                             BrowseThumb::Fixed, 0, 1),
        };
        // Each song carries its category's name; a song of no (or a deleted) category is
        // still listed, with the name blank.
        m.joins = {{&Categories, "CAT:KeyCategoryID", {"TUN:CategoryID"}}};
        m.pageFields = {"TUN:Artist",     "TUN:Title",       "TUN:Album",      "TUN:Media",
                        "TUN:FileNumber", "TUN:ReleaseDate", "CAT:Category",   "TUN:ID",
                        "TUN:Side",       "TUN:TrackNumber", "TUN:CategoryID", "TUN:ChartNumber",
                        "TUN:Mix",        "CAT:CategoryID"};
        m.listFormat =
            "75L(2)|M~Artist~@s30@75L(2)|M~Title~@s30@76L(2)|M~Album~@s30@74L(2)|M~"
            "Media~@s20@48L(2)|M~File Number~@s10@45R(2)|M~Release Date~C(0)@d2@120L(2)|M~"
            "Category~L(0)@s30@";
        m.buttons.insert.clear();
        m.buttons.change.clear();
        m.buttons.remove.clear();
        // The popup is built by each call, which knows its engine (below).
        m.popupUpdate.clear();
        m.popupUpdateEmpty.clear();
        m.quickScan = true;
        m.keepListFormat = true;
        m.selectMode = true;
        // The category tabs range over the category buffer's id; the engine numbers its
        // orders from 1, so the saved value of tab n is "BRW1::Sort<n>:Reset:...".
        m.names = &CategoryNames();
        m.readErrorSubject = "Tunedeck";
        return m;
    }();
    return m;
}

void SelectFileNumber() {
    // The popup holds Select alone, greyed unless a song can be picked: it asks this call's
    // engine whether it runs in select mode.
    BrowseEngine* shown = nullptr;
    BrowseMember m = SelectFileNumberMember();
    m.popupText = [&shown](bool hasRows) {
        return std::string(hasRows && shown && shown->InSelectMode() ? "&Select" : "~&Select");
    };
    m.popupChoice = [&shown](int item) {
        if (item == 1 && shown && !shown->Rows().empty())
            shown->PressSelect();
        return true;
    };
    CurrentTabStyle style(m);
    // The category file is opened before the song file the browse holds.
    FileUse categories{&Categories};
    categories.Open();
    BrowseHooks d;
    d.opened = [&shown](BrowseEngine& engine, rt::Window&) { shown = &engine; };
    d.controls = [](rt::Window& w) {
        w.Button(kSelectSongCategory, "&Select Category", {230, 200, 70, 14}).Hide();
        w.Image(kSelectSongPicture, "TRUMPET.GIF", {200, 188, 24, 24});
        w.Prompt(kSelectSongLocatorPrompt, "Locator:", {8, 190, 30, 10});
    };
    const auto showTab = [&](BrowseEngine& engine, rt::Window& w) {
        const int order = std::max(0, engine.SortOrder());
        style.Show(w, order);
        w.Hide(kSelectSongCategory, order != 4);
    };
    d.event = [&](BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev) {
        if (ev.event == rt::Event::OpenWindow) {
            engine.OpenedWindow();
            // Not in select mode the list can only be closed: Select stays in view, greyed.
            if (!engine.InSelectMode()) {
                w.Hide(kBrowseSelect, false);
                w.Disable(kBrowseSelect);
            }
            showTab(engine, w);
            return true;
        }
        if (ev.control == kBrowseSheet && ev.event == rt::Event::NewSelection) {
            engine.TabChosen(std::max(0, w.Choice(kBrowseSheet) - 1));
            showTab(engine, w);
            return true;
        }
        if (ev.event == rt::Event::Accepted && ev.control == kSelectSongCategory) {
            SelectCategoryForList(engine);
            return true;
        }
        return false;
    };
    RunBrowse(m, Design(), d);
}

} // namespace tdp
