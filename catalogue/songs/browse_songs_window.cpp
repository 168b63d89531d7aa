// The song browse's window: the family's list and sheet, with the song browse's own
// buttons, the range buttons of the media and category tabs, the locator line, the drag
// source and the tab kept across runs.
#include "catalogue/songs/browse_songs.h"
#include "catalogue/songs/song_tab.h"
#include "core/files.h"
#include "core/start.h"
#include "engines/browse_window.h"

namespace tdp {

namespace {

// Lays out the song browse window and joins it to SongBrowse, which does the work behind the
// buttons. The static design holds places and texts, and the hooks given to RunBrowse cover
// opening, events and closing. On opening, the kept tab is chosen and passed to the engine; later
// tab events do the same and show the range button that belongs to the tab. The sheet counts tabs
// from 1 and the engine from 0, so each crossing between them shifts by one.
const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 374;
        d.height = 187;
        d.sheet = {4, 4, 366, 128};
        d.list = {8, 20, 358, 108};
        d.locator = {194, 135, 120, 11};
        d.prompts = {{kSongLocatorPrompt,
                      "Quick Locator (select list box and type to locate):",
                      {8, 136, 184, 10}}};
        d.buttons = {{kBrowseInsert, {8, 151, 45, 14}, ""},
                     {kBrowseChange, {106, 151, 45, 14}, ""},
                     {kBrowseDelete, {155, 151, 45, 14}, ""},
                     {kBrowseClose, {321, 168, 45, 14}, "close.ico"}};
        // Select Media and Select Category share one place, which works because ShowRangeButtons
        // shows at most one of them.
        d.ownButtons = {{kSongCopy, "Cop&y", {57, 151, 45, 14}, "", ""},
                        {kSongAlbum, "Album", {204, 151, 45, 14}, "NEXTSONG.ICO", ""},
                        {kSongSelectMedia, "Se&lect Media", {296, 151, 70, 14}, "", ""},
                        {kSongSelectCategory, "Select Category", {296, 151, 70, 14}, "", ""},
                        {kSongPrint, "&Print", {8, 168, 45, 14}, "", ""},
                        {kSongQuery, "&Query", {57, 168, 45, 14}, "SQBE_hlp.ico", ""},
                        {kSongReset, "Reset", {106, 168, 45, 14}, "SQBE_GO.ICO", ""},
                        {kSongImport, "&Import", {155, 168, 45, 14}, "IMPORT.ICO", ""},
                        {kSongExport, "&Export", {204, 168, 45, 14}, "EXPORT.ICO", ""}};
        d.listName = "?Browse";
        // The playlist form's entry list tests for this id when something is dropped on it.
        d.dragId = "Songs";
        return d;
    }();
    return d;
}

// The media and category buttons stand on their tabs only.
void ShowRangeButtons(rt::Window& w) {
    // Sheet tab 4 becomes 3, which is kByMedia, and tab 5 becomes kByCategory.
    const int tab = w.Choice(kBrowseSheet) - 1;
    w.Hide(kSongSelectMedia, tab != kByMedia);
    w.Hide(kSongSelectCategory, tab != kByCategory);
}

// False means the button is not one of these, and the event goes on to the browse family.
bool OwnButton(SongBrowse& songs, int control) {
    switch (control) {
    case kSongCopy:
        songs.Copy();
        return true;
    case kSongAlbum:
        songs.Album();
        return true;
    case kSongPrint:
        songs.Print();
        return true;
    case kSongQuery:
        songs.Query();
        return true;
    case kSongReset:
        songs.ResetQuery();
        return true;
    case kSongImport:
        songs.Import();
        return true;
    case kSongExport:
        songs.Export();
        return true;
    case kSongSelectMedia:
        songs.SelectMedia();
        return true;
    case kSongSelectCategory:
        songs.SelectCategory();
        return true;
    default:
        return false;
    }
}

} // namespace

void BrowseSongs() {
    // Declared before the hooks, which keep a reference to it, and alive until RunBrowse returns.
    SongBrowse songs;
    // Album, Categories and Media beside the song file, which the browse itself holds.
    FileUse files{&Album, &Categories, &Media};
    files.Open();

    BrowseHooks hooks;
    hooks.opened = [&songs](BrowseEngine& engine, rt::Window& w) {
        // Attached first, since the button work of SongBrowse goes through the engine.
        songs.Attach(engine, w);
        // A sheet without a choice yet gives 0, which is raised to the first tab before it serves
        // as the fallback.
        const int tab = ReadSongTab(std::max(1, w.Choice(kBrowseSheet)));
        w.SetChoice(kBrowseSheet, tab);
        // The engine is told directly, so the list starts in the order of the restored tab without
        // waiting for a sheet event.
        engine.TabChosen(tab - 1);
        ShowRangeButtons(w);
    };
    hooks.event = [&songs](BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev) {
        using rt::Event;
        if (ev.control == kBrowseSheet &&
            (ev.event == Event::NewSelection || ev.event == Event::Accepted ||
             ev.event == Event::TabChanging || ev.event == Event::Selected)) {
            // Several sheet events can announce one change of tab; each passes the current choice,
            // and 0 is held at the first order.
            engine.TabChosen(std::max(0, w.Choice(kBrowseSheet) - 1));
            ShowRangeButtons(w);
            // Moving to the list lets the user type into the quick locator at once, as its prompt
            // asks.
            if (ev.event == Event::NewSelection)
                w.Select(kBrowseList);
            return true;
        }
        if (ev.control == kBrowseList && ev.event == Event::Drag) {
            w.SetDropValue(songs.DragValue());
            return true;
        }
        if (ev.event == Event::Accepted && OwnButton(songs, ev.control))
            return true;
        return false;
    };
    // The choice is read while the window still exists, and stored even if restoring is switched
    // off.
    hooks.closing = [](BrowseEngine&, rt::Window& w) { WriteSongTab(w.Choice(kBrowseSheet)); };
    RunBrowse(songs.Member(), Design(), hooks);
}

} // namespace tdp
