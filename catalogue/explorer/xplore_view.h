// The explorer views: one list of every record of a file whose columns the user orders by
// a click on their header, rearranges, hides, resizes and restyles ("Format Listbox..."),
// kept per list in the position file.
//
// XploreBrowse holds what an explorer adds to the browse engine: the column queues, the
// ordered column with its direction and header marker, the header click and the header
// popup's "Key Sequence", the locator read through the ordered column's picture, and the
// list settings. RunXplore is the window around it; the song and album views
// (xplore_songs.cpp, xplore_albums.cpp) give their member table, columns and buttons.
#pragma once

#include "catalogue/explorer/xplore_columns.h"
#include "engines/browse_engine.h"
#include "engines/browse_window.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tdp {

struct XploreSpec {
    std::string section;  // "XploreSongs": window position and list keys
    std::string listName; // "?Browse"
    std::span<const XploreColumnDef> columns;
    std::string designedFormat;
    // Headers of date columns that always hold a day ("Last Played"): they keep a date
    // picture when the date picture setting is a number (Year Only).
    std::vector<std::string> dayColumns;
    // The listed file: a column whose field leads one of its keys orders by that key.
    rt::DataFile* file = nullptr;
};

class XploreBrowse {
public:
    explicit XploreBrowse(XploreSpec spec);

    void Attach(BrowseEngine& engine) { engine_ = &engine; }
    // The window's list follows: its format (with the marker) after every change.
    std::function<void(const std::string& format)> onFormat;

    // The open routine's part: columns loaded, the date picture put into the designed
    // format, the kept settings read over `designed` (the list's designed geometry and
    // font), and the ordering on the previous column (the first when none).
    void Open(const std::string& iniFile, const XploreListSettings& designed);
    // The close routine's part: every key written, the ordered column's place with them.
    void Close(const std::string& iniFile);

    // A click on the header of the column at `place` (1-based, left to right).
    void HeaderClick(int place);
    // The header popup's "Key Sequence": back to the start key at the highlighted record.
    void KeySequence();
    // The list's present format (widths the user dragged) into the shown columns.
    void TakeListFormat(const std::string& present);
    // The format dialog is about to edit the columns / has closed: the ordered column
    // follows its page field to its new place; hidden, the list goes back to the start key.
    void BeforeFormatDialog();
    void AfterFormatDialog();
    // The columns changed (dialog edits): the list gets the new format.
    void ColumnsChanged();
    // The designed columns, geometry, line height and font again; the scroll bars stay as
    // the user set them.
    void RestoreDesigned();

    XploreColumns& Columns() { return columns_; }
    XploreListSettings& Settings() { return settings_; }
    const XploreListSettings& Designed() const { return designed_; }
    int OrderedPlace() const { return ordered_; } // 0: the start key's order
    bool Descending() const;
    char Marker() const { return Descending() ? '<' : '>'; }
    // The list format with the marker in front of the ordered column's header.
    std::string ListFormat();
    // The value the locator text gives in the ordered column: upper-cased text of at most
    // 12 characters, a year typed into the release date column where the rows of that year
    // begin (LocateReleaseYear), or the text read through the column's picture.
    rt::Value LocatorValue(const std::string& text) const;

private:
    void ApplyOrder(bool tell);
    BrowseColumnOrder ColumnOrder(const XploreColumn& column);
    XploreSpec spec_;
    XploreColumns columns_;
    XploreListSettings settings_;
    XploreListSettings designed_;
    BrowseEngine* engine_ = nullptr;
    int ordered_ = 0;
    int orderedField_ = 0; // page field of the ordered column across the format dialog
    bool orderedDescending_ = false;
};

// The message when a column cannot be ordered.
void RefuseColumnOrder(const XploreColumn& column);

// What the song and album views put into the window.
struct XploreWindow {
    const BrowseMember* member = nullptr;
    BrowseDesign design;
    BrowseHooks hooks;        // the view's own buttons and popup; called before the explorer's
    int propertiesButton = 0; // the "View Properties" button
};

// Runs an explorer view to its end (the procedure body of both views).
void RunXplore(XploreBrowse& explorer, const XploreWindow& window);

// Puts the settings' geometry, font, horizontal scroll bar and line height on the list.
void ApplyXploreSettings(rt::Window& w, int list, const XploreListSettings& settings);

// The format dialog ("Format Listbox..."): edits the explorer's columns and list settings
// live on the caller's list; there is no Cancel.
void XploreFormatBrowseBox(rt::Window& caller, int list, XploreBrowse& explorer);

// The views.
void XploreSongs();
void XploreAlbums();
const BrowseMember& XploreSongsMember();
const BrowseMember& XploreAlbumsMember();
// "Quick CD Insert": the flap page of the highlighted album, chosen by its file number.
void XploreQuickCdInsert(BrowseEngine& engine);
// "Create Label..." of the album view: the label wizard on the highlighted album.
void XploreCreateLabel(BrowseEngine& engine);
std::span<const XploreColumnDef> XploreSongColumns();
std::span<const XploreColumnDef> XploreAlbumColumns();
XploreSpec XploreSongsSpec();
XploreSpec XploreAlbumsSpec();

} // namespace tdp
