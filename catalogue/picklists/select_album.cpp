// SelectAlbum: the album pick list in five orders, two of them limited to one category.
#include "catalogue/picklists/select_lists.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "engines/browse_window.h"
#include "engines/select_list_tabs.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <algorithm>
#include <string>

namespace tdp {

namespace {

// Lets the user pick an album from a list with five sort tabs. SelectAlbumMember supplies the
// table of orders, columns and popup that calls share, while SelectAlbum adds what belongs to one
// call: extra controls, event handling and the remembered tab. On opening, the engine does its own
// work first, then the remembered tab is chosen, and showTab brings the tab style and the category
// button into line. On closing, the current tab goes back to the settings.
constexpr int kSelectAlbumCategory = 20; // shown on the tabs "Category" and "Cat/Art"
constexpr int kSelectAlbumLocatorPrompt = 21;
constexpr int kSelectAlbumPicture = 22;

const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 400;
        d.height = 200;
        d.sheet = {4, 4, 392, 160};
        d.list = {8, 20, 384, 140};
        d.locator = {176, 170, 120, 10};
        d.buttons = {{kBrowseChange, {253, 182, 45, 14}, ""},
                     {kBrowseSelect, {302, 182, 45, 14}, ""},
                     {kBrowseClose, {351, 182, 45, 14}, "close.ico"}};
        d.listName = "?Browse:1";
        return d;
    }();
    return d;
}

} // namespace

const BrowseMember& SelectAlbumMember() {
    static const BrowseMember m = [] {
        BrowseMember m;
        m.name = tdp::kSelectAlbum;
        m.file = &Album;
        m.title = "Select Album";
        m.countTitle = "Select Album - ";
        m.helpKeyword = "BrowseAlbums";
        m.icon = "RORURE.ICO";
        m.positionSection = "SelectAlbum";
        m.minWidth = 328;
        m.minHeight = 160;
        m.resizerStrategy = 1;
        BrowseSortOrder byCategory =
            IncrementalOrder("Category", "ALB:KEYCATEGORY", "ALB:Album", BrowseThumb::Fixed, 0, 1);
        // The number in the filter is the order's place in sortOrders: this one is fourth, so
        // Sort4, and the next is fifth, so Sort5. Moving an order in that list means changing
        // these names and the 3 and 4 that showTab tests.
        byCategory.filter = "ALB:CategoryID = BRW1::Sort4:Reset:CAT:CategoryID";
        byCategory.resetName = "CAT:CategoryID";
        BrowseSortOrder byCategoryArtist = IncrementalOrder(
            "Cat/Art", "ALB:KEYCATEGORYARTIST", "ALB:Artist", BrowseThumb::TextSteps, 50, 1);
        byCategoryArtist.filter = "ALB:CategoryID = BRW1::Sort5:Reset:CAT:CategoryID";
        byCategoryArtist.resetName = "CAT:CategoryID";
        m.sortOrders = {
            IncrementalOrder("Album", "ALB:KEYALBUM", "ALB:Album", BrowseThumb::TextSteps, 50, 7),
            IncrementalOrder("Artist", "ALB:KEYARTIST", "ALB:Artist", BrowseThumb::TextSteps, 50,
                             1),
            IncrementalOrder("File #", "ALB:KEYFILENUMBER", "ALB:FileNumber", BrowseThumb::Fixed, 0,
                             1),
            byCategory,
            byCategoryArtist,
        };
        // The first six fields fill the six columns of listFormat in the same sequence.
        // ALB:AlbumID and ALB:CategoryID have no column and are only carried with each row.
        m.pageFields = {"ALB:Artist",      "ALB:Album", "ALB:Media",   "ALB:FileNumber",
                        "ALB:ReleaseDate", "ALB:XCCD",  "ALB:AlbumID", "ALB:CategoryID"};
        m.listFormat = "80L(2)|M~Artist~@s50@80L(2)|M~Album~@s50@49L(2)|M~Media~@s20@43L(2)|M~"
                       "File Number~@s20@49R(2)|M~Released~C(1)@d2@128R(2)|M~XCCD~C(1)@s32@";
        m.listTip = "Right-Click for Options";
        m.buttons.insert.clear();
        m.buttons.remove.clear();
        m.popupUpdate = "&Change|-|";
        // The tilde greys Change when the list has no rows. The separator after it takes no item
        // number, which is why Select comes out as item 2.
        m.popupUpdateEmpty = "~&Change|-|";
        // Item 1 is Change, item 2 Select: pressed as their buttons would be.
        m.popupChoice = [](int item) {
            rt::Post(rt::Event::Accepted, item == 1 ? kBrowseChange : kBrowseSelect);
            return true;
        };
        m.form = [] { CallProcedure(kUpdateAlbum); };
        m.keepListFormat = true;
        m.selectMode = true;
        // The category tabs range over the category buffer's id; the engine numbers its
        // orders from 1, so the saved value of tab n is "BRW1::Sort<n>:Reset:...".
        m.names = &CategoryNames();
        m.readErrorSubject = "Album";
        return m;
    }();
    return m;
}

void SelectAlbum() {
    const BrowseMember& m = SelectAlbumMember();
    CurrentTabStyle style(m);
    BrowseHooks d;
    d.controls = [](rt::Window& w) {
        w.Button(kSelectAlbumCategory, "Select Cate&gory", {8, 182, 70, 14}).Hide();
        w.Prompt(kSelectAlbumLocatorPrompt,
                 "Quick Locator (select list box and type to locate):", {8, 170, 166, 10});
        w.Image(kSelectAlbumPicture, "TRUMPET.GIF", {100, 178, 20, 20});
    };
    // The category button belongs to the two category tabs.
    const auto showTab = [&](BrowseEngine& engine, rt::Window& w) {
        // SortOrder counts from 0 and may be negative, which is treated as the first tab.
        const int order = std::max(0, engine.SortOrder());
        style.Show(w, order);
        // The second argument is true to hide: order 2, "File #", hides the button, while orders 3
        // and 4 bring it back.
        w.Hide(kSelectAlbumCategory, order != 3 && order != 4);
    };
    // This hook holds style, m and showTab by reference, so it must not be kept beyond this call
    // of SelectAlbum.
    d.event = [&](BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev) {
        if (ev.event == rt::Event::OpenWindow) {
            // The engine's opening work is called by hand because the hook returns true for this
            // event, which marks it as handled. It comes before the remembered tab is applied, so
            // that the tab is chosen on an engine that is already set up.
            engine.OpenedWindow();
            // The tab the album lists used last (the key all album lists share).
            const rt::Long tab =
                rt::GetIniLong(SettingsFileName.str(), kSettingsSection, "AlbumTab", 1);
            // The stored tab counts from 1 and the engine's orders from 0: a stored 4 picks sheet
            // page 4 and order 3, "Category". A value outside 1 to 5 is ignored and the opening
            // order stays, which matters because other lists write the same key.
            if (SaveLastTab != 0 && tab >= 1 && tab <= static_cast<rt::Long>(m.sortOrders.size())) {
                w.SetChoice(kBrowseSheet, static_cast<int>(tab));
                engine.TabChosen(static_cast<int>(tab) - 1);
            }
            showTab(engine, w);
            return true;
        }
        if (ev.control == kBrowseSheet && ev.event == rt::Event::NewSelection) {
            // Sheet choices count from 1, so page 5 becomes order 4; a choice of 0 is held at
            // order 0 instead of going to -1.
            engine.TabChosen(std::max(0, w.Choice(kBrowseSheet) - 1));
            showTab(engine, w);
            // The focus goes back to the list because the quick locator takes its typing there.
            w.Select(kBrowseList);
            return true;
        }
        if (ev.event == rt::Event::Accepted && ev.control == kSelectAlbumCategory) {
            SelectCategoryForList(engine);
            return true;
        }
        return false;
    };
    d.closing = [](BrowseEngine& engine, rt::Window&) {
        // Stored counting from 1, to match the reading above: order 3 is written as 4. The tab is
        // written whatever SaveLastTab says; that setting only decides whether it is used on
        // opening.
        rt::PutIni(SettingsFileName.str(), kSettingsSection, "AlbumTab",
                   std::to_string(std::max(0, engine.SortOrder()) + 1));
    };
    RunBrowse(m, Design(), d);
}

} // namespace tdp
