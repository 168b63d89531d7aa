// The album browse's window: the family's list and sheet, with the album browse's own
// buttons, the category button of the two category tabs, the locator line and the tab kept
// across runs.
#include "catalogue/albums/album_browse_member.h"
#include "catalogue/albums/album_tab.h"
#include "core/files.h"
#include "core/start.h"
#include "engines/browse_window.h"

#include <QWidget>
#include <algorithm>

namespace tdp {

namespace {

// Runs the album browse: BrowseAlbums opens the files it needs besides the album file, ties an
// AlbumBrowse object to the window through hooks and hands both to RunBrowse with the fixed
// layout. Once the window opens, the object is attached, the keyboard order set and the stored tab
// chosen. Events go to AlbumSheetEvent first and then, if Accepted, to the object's buttons;
// closing stores the tab. The sheet counts tabs from 1 and the engine from 0, so each crossing
// subtracts one. KeyboardOrder, OpenAlbumTab and AlbumSheetEvent stand outside the unnamed
// namespace because the albums-and-songs browse calls them too.
const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 341;
        d.height = 187;
        d.sheet = {4, 4, 333, 128};
        d.list = {8, 20, 325, 108};
        d.locator = {186, 135, 110, 11};
        d.prompts = {{kAlbumBrowseLocatorPrompt,
                      "Quick Locator (select list box and type to locate):",
                      {8, 136, 176, 10}}};
        d.buttons = {{kBrowseInsert, {8, 151, 45, 14}, ""},
                     {kBrowseChange, {106, 151, 45, 14}, ""},
                     {kBrowseDelete, {155, 151, 45, 14}, ""},
                     {kBrowseClose, {292, 168, 45, 14}, "close.ico"}};
        d.ownButtons = {
            {kAlbumBrowseCopy, "Cop&y", {57, 151, 45, 14}, "", "Copy record"},
            {kAlbumBrowseSelectCategory, "Select Cate&gory", {267, 151, 70, 14}, "", ""},
            {kAlbumBrowseQuery, "&Query", {8, 168, 45, 14}, "sqbe_hlp.ico", ""},
            {kAlbumBrowseReset, "Reset", {57, 168, 45, 14}, "SQBE_GO.ICO", ""},
            {kAlbumBrowseWizard, "Album Wi&zard", {106, 168, 62, 14}, "WIZARD.ICO", ""},
            {kAlbumBrowseCddbWizard, "CDDB W&izard", {172, 168, 62, 14}, "109.ICO", ""},
            {kAlbumBrowsePrint, "&Print", {238, 168, 45, 14}, "", "Print information"}};
        d.listName = "?Browse:1";
        return d;
    }();
    return d;
}

// The category button stands on the two category tabs only.
void ShowCategoryButton(rt::Window& w) {
    // The kBy... constants are compared on the engine's count from 0: the third tab, choice 3, is
    // compared as 2.
    const int tab = w.Choice(kBrowseSheet) - 1;
    w.Hide(kAlbumBrowseSelectCategory, tab != kByAlbumCategory && tab != kByAlbumCategoryArtist);
}

} // namespace

void KeyboardOrder(rt::Window& w, std::initializer_list<int> controls) {
    QWidget* before = nullptr;
    for (int n : controls) {
        // A control the window lacks is skipped while `before` keeps the last one found, so the
        // chain closes over the gap: for A, a missing B and C the one call links A to C.
        QWidget* widget = w.Has(n) ? w.Widget(n) : nullptr;
        if (!widget)
            continue;
        if (before)
            QWidget::setTabOrder(before, widget);
        before = widget;
    }
}

void OpenAlbumTab(BrowseEngine& engine, rt::Window& w) {
    // The fallback is at least 1, so a sheet reporting choice 0 still opens on its first tab.
    const int tab = ReadAlbumTab(std::max(1, w.Choice(kBrowseSheet)));
    w.SetChoice(kBrowseSheet, tab);
    // The engine is told the tab here directly: a stored 3 becomes TabChosen(2).
    // ShowCategoryButton reads the sheet's choice, so it must come after SetChoice.
    engine.TabChosen(tab - 1);
    ShowCategoryButton(w);
}

bool AlbumSheetEvent(BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev) {
    using rt::Event;
    if (ev.control != kBrowseSheet ||
        (ev.event != Event::NewSelection && ev.event != Event::Accepted &&
         ev.event != Event::TabChanging && ev.event != Event::Selected))
        return false;
    // The max keeps a choice of 0 from reaching the engine as tab -1.
    engine.TabChosen(std::max(0, w.Choice(kBrowseSheet) - 1));
    ShowCategoryButton(w);
    if (ev.event == Event::NewSelection)
        w.Select(kBrowseList);
    return true;
}

void BrowseAlbums() {
    AlbumBrowse albums(AlbumWindow::Albums);
    // Categories for the category tabs, and the songs for queries on song fields, beside
    // the album file, which the browse itself holds.
    FileUse files{&Categories, &Tunedeck};
    files.Open();

    BrowseHooks hooks;
    hooks.controls = [](rt::Window& w) {
        w.Image(kAlbumBrowsePicture, "TRUMPET.GIF", {300, 133, 20, 14});
    };
    hooks.opened = [&albums](BrowseEngine& engine, rt::Window& w) {
        albums.Attach(engine, w);
        KeyboardOrder(w, {kBrowseList, kBrowseInsert, kAlbumBrowseCopy, kBrowseChange,
                          kBrowseDelete, kAlbumBrowseSelectCategory, kAlbumBrowseQuery,
                          kAlbumBrowseReset, kAlbumBrowseWizard, kAlbumBrowseCddbWizard,
                          kAlbumBrowsePrint, kBrowseClose});
        OpenAlbumTab(engine, w);
    };
    hooks.event = [&albums](BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev) {
        if (AlbumSheetEvent(engine, w, ev))
            return true;
        // Only Accepted events get as far as Button; for others the result is false, meaning not
        // handled here.
        return ev.event == rt::Event::Accepted && albums.Button(ev.control);
    };
    hooks.closing = [](BrowseEngine&, rt::Window& w) { WriteAlbumTab(w.Choice(kBrowseSheet)); };
    RunBrowse(albums.Member(), Design(), hooks);
}

} // namespace tdp
