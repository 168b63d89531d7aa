// The designed reports' pick lists over the browse engine.
#include "designer/select_playlist.h"

#include "core/files.h"
#include "engines/browse_window.h"

namespace tdp {

namespace {

// A list, "&Select" and "Cancel"; the locator steps by the first letter typed. The list holds
// its two columns (125 and 80) and the scroll bar beside them.
const BrowseDesign& Design() {
    // Built on first use and handed out by reference to both lists. The list is 224 wide: its
    // columns take 125 + 80 = 205, which leaves 19 for the scroll bar.
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 240;
        d.height = 150;
        d.sheet = {4, 4, 232, 122};
        d.list = {8, 20, 224, 102};
        d.buttons = {{kBrowseSelect, {138, 131, 45, 14}, ""},
                     {kBrowseClose, {187, 131, 45, 14}, ""}};
        return d;
    }();
    return d;
}

// Fills in what both pick lists share; the caller adds the page fields, the list format and the
// error subject. Locator and thumb work on the same field.
BrowseMember PickMember(std::string name, rt::DataFile& file, std::string_view title,
                        std::string tab, std::string key, std::string field, int width) {
    BrowseMember m;
    m.name = std::move(name);
    m.file = &file;
    m.title = std::string(title);
    m.minWidth = 150;
    m.minHeight = 100;
    m.resizerStrategy = 2;
    BrowseSortOrder order;
    order.tab = std::move(tab);
    order.key = std::move(key);
    order.locator = BrowseLocator::Step;
    // Copied here because the thumb below takes the string by move; the two must stay in this
    // order.
    order.locatorField = field;
    order.thumb = BrowseThumb::TextSteps;
    order.thumbField = std::move(field);
    order.thumbWidth = width;
    m.sortOrders = {order};
    m.buttons.close = "Cancel";
    // With both update texts empty the engine shows no popup menu, so the list can be picked from
    // but not edited.
    m.popupUpdate.clear();
    m.popupUpdateEmpty.clear();
    m.selectMode = true;
    return m;
}

} // namespace

void SelectPlaylistMaster() {
    static const BrowseMember m = [] {
        BrowseMember m =
            PickMember("SelectPlaylistMaster", PlaylistMaster, kSelectPlaylistTitle, "Playlists",
                       "PLD:KEYPLAYLISTDESCRIPTION", "PLD:PlaylistDescription", 30);
        // PLD:PlaylistID has no column, but travels with the row so that the buffer gets it
        // together with the two fields shown.
        m.pageFields = {"PLD:PlaylistDescription", "PLD:LastEditDate", "PLD:PlaylistID"};
        m.listFormat = "125L(2)|M~Playlist Description~@S30@80L(2)|M~Last Edit Date~@d17@";
        m.readErrorSubject = "PlaylistMaster";
        return m;
    }();
    RunBrowse(m, Design());
}

void SelectCoverAlbum() {
    static const BrowseMember m = [] {
        BrowseMember m = PickMember("SelectCoverAlbum", Album, kSelectCoverAlbumTitle, "Albums",
                                    "ALB:KEYALBUM", "ALB:Album", 50);
        // ALB:AlbumID likewise goes into the buffer with the row without being shown.
        m.pageFields = {"ALB:Album", "ALB:Artist", "ALB:AlbumID"};
        m.listFormat = "125L(2)|M~Album~@s50@80L(2)|M~Artist~@s50@";
        m.readErrorSubject = "Album";
        return m;
    }();
    RunBrowse(m, Design());
}

} // namespace tdp
