// "Browse Albums and Songs": the album list of the album browse, and below it the songs of
// the highlighted album, which follow the album list's highlight. The title counts both
// files; "Edit All Songs" opens the song form over each song of the album in turn.
#include "catalogue/albums/album_browse_member.h"
#include "catalogue/albums/album_song_pane.h"
#include "catalogue/albums/album_songs.h"
#include "catalogue/albums/album_tab.h"
#include "core/files.h"
#include "core/settings.h"
#include "core/start.h"
#include "engines/browse_window.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace tdp {

namespace {

// Shows two linked lists in one window, each with its own BrowseEngine: the albums, driven by
// RunBrowse, and below them the songs of the highlighted album. The opened hook builds the song
// pane, its surface and its engine, then restores the column format and the tab. The event hook
// offers an event to the sheet, then to the song list, then to the buttons. The after hook brings
// the songs into line with the album list and recounts the title. Closing stores the tab and the
// song list's format before the song engine is closed.
constexpr int kLocatePrompt = 60;
constexpr int kBackspace = 0x01000003; // Qt::Key_Backspace
// This section and the list name below are the key for both restoring and saving the song list's
// format; changing either leaves formats stored earlier unread.
constexpr std::string_view kSection = "BrowseAlbumsAndSongs";
constexpr std::string_view kSongListName = "?List";

const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 440;
        d.height = 248;
        d.sheet = {4, 4, 432, 112};
        d.list = {8, 20, 424, 92};
        d.locator = {38, 119, 120, 11};
        d.prompts = {{kLocatePrompt, "Locate:", {8, 120, 28, 10}}};
        d.buttons = {{kBrowseInsert, {4, 214, 45, 14}, ""},
                     {kBrowseChange, {102, 214, 45, 14}, ""},
                     {kBrowseDelete, {151, 214, 45, 14}, ""},
                     {kBrowseClose, {391, 230, 45, 14}, "close.ico"}};
        d.ownButtons = {
            {kAlbumBrowseCopy, "Cop&y", {53, 214, 45, 14}, "", "Copy record"},
            {kAlbumBrowseEditAllSongs, "Edit All Son&gs", {200, 214, 64, 14}, "", "Edit all songs"},
            {kAlbumBrowseQuery,
             "&Query",
             {268, 214, 45, 14},
             "SQBE_HLP.ICO",
             "Select records by query"},
            {kAlbumBrowseReset, "&Reset", {317, 214, 45, 14}, "SQBE_GO.ICO", "Reset query"},
            {kAlbumBrowseWizard, "Wi&zard", {4, 230, 50, 14}, "WIZARD.ICO", ""},
            {kAlbumBrowseCddbWizard, "CDDB W&izard", {58, 230, 62, 14}, "109.ICO", ""},
            {kAlbumBrowseSelectCategory, "Select", {386, 118, 50, 13}, "", ""}};
        d.listName = "?Browse:1";
        return d;
    }();
    return d;
}

// The song list's view of the window.
class SongListSurface : public BrowseSurface {
public:
    explicit SongListSurface(rt::Window& w) : w_(w) {}
    // At least one row is reported, even when the list gives 0.
    int VisibleRows() const override { return std::max(1, w_.VisibleRows(kAlbumBrowseSongList)); }
    void ShowRows(const std::vector<BrowseRow>& rows, int highlighted) override {
        // The rows go in before the choice, since `highlighted` refers to the new rows.
        w_.SetRows(kAlbumBrowseSongList, std::make_shared<BrowsePageRows>(rows));
        w_.SetChoice(kAlbumBrowseSongList, highlighted);
    }
    void SetThumb(int position, bool visible) override {
        // Positions outside the bar are pulled to its ends: 120 becomes 100 and -5 becomes 0.
        w_.SetThumb(kAlbumBrowseSongList, std::clamp(position, 0, 100));
        w_.ShowScrollBar(kAlbumBrowseSongList, visible);
    }
    int PopupMenu(const std::string& text) override { return rt::Popup(text); }
    // The song engine's requests for focus have no effect, so it cannot pull the focus away from
    // the album list.
    void FocusList() override {}
    // The window is shared, so a close asked for by the song engine closes the album list as well.
    void RequestClose() override { w_.Post(rt::Event::CloseWindow); }

private:
    rt::Window& w_;
};

// The engine is built on the pane's member and the surface, so it is declared last: members are
// destroyed in reverse order, and it goes before what it refers to.
struct SongList {
    std::unique_ptr<AlbumSongPane> pane;
    std::unique_ptr<SongListSurface> surface;
    std::unique_ptr<BrowseEngine> engine;
};

void CountTitle(rt::Window& w) {
    w.SetTitle("Albums (" + std::to_string(Album.Records()) + ") and Songs (" +
               std::to_string(Tunedeck.Records()) + ")");
}

bool SongListEvent(BrowseEngine& songs, rt::Window& w, const rt::EventRecord& ev) {
    if (ev.control != kAlbumBrowseSongList)
        return false;
    if (ScrollListEvent(songs, w, kAlbumBrowseSongList, ev))
        return true;
    if (ev.event == rt::Event::NewSelection) {
        songs.NewSelection(w.Choice(kAlbumBrowseSongList), ev.rightButton);
    } else if (ev.event == rt::Event::AlertKey && ev.keyCode != rt::key::MouseLeft2 &&
               ev.keyCode != kBackspace && !ev.text.empty()) {
        songs.Typed(ev.text); // a side's number; a double click does nothing
    }
    // Whatever the song list sends counts as handled, even a key that did nothing such as
    // Backspace, so it never reaches the button code.
    return true;
}

bool OwnButton(AlbumBrowse& albums, BrowseEngine& engine, SongList& songs, rt::Window& w,
               int control) {
    // Only Edit All Songs is handled here, because it needs both engines; other controls go to the
    // album object.
    if (control != kAlbumBrowseEditAllSongs)
        return albums.Button(control);
    // EditAllAlbumSongs works on the album in the `ALB` buffer, so the highlighted album has to be
    // read first; without one no form opens.
    if (engine.ReadCurrent()) {
        songs.engine->ReadCurrent();
        EditAllAlbumSongs();
        // The posted event comes round through the after hook, which passes it to the song engine
        // as GainedFocus.
        w.Post(rt::Event::GainFocus);
    }
    // Stands outside the test, so the album list is refreshed even when no album could be read.
    engine.Refresh(true);
    return true;
}

} // namespace

void BrowseAlbumsAndSongs() {
    AlbumBrowse albums(AlbumWindow::AlbumsAndSongs);
    // Categories and the songs beside the album file, which the browse itself holds.
    FileUse files{&Categories, &Tunedeck};
    files.Open();
    // Empty until the opened hook fills it. Declared after `albums`, it is destroyed first, which
    // matters because the pane's callback keeps a reference to `albums`.
    SongList songs;
    const std::string positions = PositionFileName.str();

    BrowseHooks hooks;
    hooks.controls = [](rt::Window& w) {
        w.List(kAlbumBrowseSongList, {4, 134, 432, 76})
            .Immediate()
            .Alert(rt::key::MouseLeft2)
            .Alert(rt::key::AnyCharacter);
    };
    hooks.opened = [&](BrowseEngine& engine, rt::Window& w) {
        albums.Attach(engine, w);
        KeyboardOrder(w, {kBrowseList, kAlbumBrowseSelectCategory, kAlbumBrowseSongList,
                          kBrowseInsert, kAlbumBrowseCopy, kBrowseChange, kBrowseDelete,
                          kAlbumBrowseEditAllSongs, kAlbumBrowseQuery, kAlbumBrowseReset,
                          kAlbumBrowseWizard, kAlbumBrowseCddbWizard, kBrowseClose});
        // Any item other than 1 and 2 ends in QuickCdInsert, so a further item needs its own
        // branch before the else.
        songs.pane = std::make_unique<AlbumSongPane>(engine, [&albums](int item) {
            if (item == 1)
                albums.AlbumWizard();
            else if (item == 2)
                albums.CreateLabel();
            else
                albums.QuickCdInsert();
        });
        songs.surface = std::make_unique<SongListSurface>(w);
        songs.engine = std::make_unique<BrowseEngine>(songs.pane->Member(), *songs.surface);
        songs.engine->Open();
        // Needs the song engine to exist, as its own ListFormat is passed along with the stored
        // key.
        w.SetFormat(kAlbumBrowseSongList, rt::RestoreListFormat(positions, kSection, kSongListName,
                                                                songs.engine->ListFormat()));
        // Shown only until the after hook first runs to its end, where CountTitle replaces it with
        // both counts.
        w.SetTitle("Albums - " + std::to_string(Album.Records()) + " entries");
        OpenAlbumTab(engine, w);
    };
    hooks.event = [&](BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev) {
        if (AlbumSheetEvent(engine, w, ev))
            return true;
        if (SongListEvent(*songs.engine, w, ev))
            return true;
        return ev.event == rt::Event::Accepted && OwnButton(albums, engine, songs, w, ev.control);
    };
    // The songs follow the album list after whatever happened to it.
    hooks.after = [&](BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev) {
        // Once the album engine is closing, or before the song engine is built, there is nothing
        // for the songs to follow.
        if (engine.Closing() || !songs.engine)
            return;
        switch (ev.event) {
        case rt::Event::OpenWindow:
            songs.engine->OpenedWindow();
            break;
        case rt::Event::GainFocus:
            songs.engine->GainedFocus();
            break;
        case rt::Event::Sized:
            songs.engine->Resized();
            break;
        default:
            // Any event not named above may have moved the album highlight, so the songs are
            // refreshed after each of them.
            songs.engine->Refresh(false);
            break;
        }
        CountTitle(w);
    };
    hooks.closing = [&](BrowseEngine&, rt::Window& w) {
        WriteAlbumTab(w.Choice(kBrowseSheet));
        rt::SaveListFormat(positions, kSection, kSongListName, w.Format(kAlbumBrowseSongList));
        // The engine is missing if the opened hook never got as far as building it.
        if (songs.engine)
            songs.engine->Close();
    };
    RunBrowse(albums.Member(), Design(), hooks);
}

} // namespace tdp
