// What the two album browses add to the browse engine: the album list in five orders (two
// of them limited to one category), the album form for adding, copying, changing and
// deleting, the query wizard over the album, song and category fields, the two album-entry
// wizards, the song list print, and from the popup a label or the CD flap page.
//
// AlbumBrowse holds the member table, the query (browse_query.h, with the album query's row
// test over the songs and categories) and the buttons' work; the windows
// (BrowseAlbums, BrowseAlbumsAndSongs) forward their buttons to it, and tests drive it with
// the engine over a list surface of their own.
#pragma once

#include "catalogue/albums/album_procedures.h"
#include "catalogue/albums/album_query.h"
#include "engines/browse_engine.h"
#include "engines/browse_query.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rt {
class Bindings;
class RecordCopy;
class Window;
struct EventRecord;
} // namespace rt

namespace tdp {

// The query set of the album windows and its fields (15 album fields, the category and 30
// song fields).
inline constexpr std::string_view kAlbumQuerySet = "ALBUMS";
const std::string& AlbumQueryDescriptor();

// The tabs, in the sheet's order (0-based).
enum AlbumOrder : int {
    kByAlbumName,
    kByAlbumArtist,
    kByAlbumFileNumber,
    kByAlbumCategory,
    kByAlbumCategoryArtist,
};

// Controls of the album browses' own buttons and texts.
enum AlbumBrowseControl : int {
    kAlbumBrowseCopy = 40, // kBrowseFirstOwn
    kAlbumBrowseQuery,
    kAlbumBrowseReset,
    kAlbumBrowseWizard,
    kAlbumBrowseCddbWizard,
    kAlbumBrowsePrint,
    kAlbumBrowseSelectCategory,
    kAlbumBrowseEditAllSongs,
    kAlbumBrowseLocatorPrompt,
    kAlbumBrowsePicture,
    kAlbumBrowseSongList,
};

// Which of the two windows: they differ in names, texts and a few popup items.
enum class AlbumWindow { Albums, AlbumsAndSongs };

class AlbumBrowse : public BrowseQuery {
public:
    // Builds the member and prepares the query fields.
    explicit AlbumBrowse(AlbumWindow window);
    ~AlbumBrowse() override;

    const BrowseMember& Member() const { return member_; }

    // The buttons and popup items besides Copy, Query and Reset.
    void AlbumWizard();
    void CddbWizard();
    void Print();
    void CreateLabel();
    void QuickCdInsert();
    void SelectCategory();
    // Runs the button `control` of the list above (Copy to Select Category); false for a
    // control that is not one of them.
    bool Button(int control);

    // Puts a filter in force ("" none), as the wizard's Finish does; 36 when it cannot be
    // used, the previous one then staying in force.
    int ApplyQuery(std::string_view filter) override;
    std::string QueryText() const override { return queryText_; }
    std::string PopupText(bool hasRows) const;
    bool PopupChoice(int item);

protected:
    // The page is read again after a cancelled wizard.
    void QueryCancelled() override;
    // The insert starts from the highlighted album: the form makes it a copy.
    void CopyCurrent() override;

private:
    void AfterWizard();

    AlbumWindow window_;
    BrowseMember member_;
    std::unique_ptr<rt::Bindings> names_;
    std::string queryText_;
    std::unique_ptr<AlbumQuery> query_;
    std::unique_ptr<rt::RecordCopy> copy_; // the album the next insert starts from
};

// The keyboard walks the controls in this order (the buttons of the member's own stand
// among the family's, not after them).
void KeyboardOrder(rt::Window& w, std::initializer_list<int> controls);

// The sheet of both windows: opens on the tab kept from the last run; a change of tab
// (handled: true) orders the list by it. The category button shows on the category tabs.
void OpenAlbumTab(BrowseEngine& engine, rt::Window& w);
bool AlbumSheetEvent(BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev);

// The windows, started from the menu on threads of their own.
void BrowseAlbums();
void BrowseAlbumsAndSongs();

// Registers the albums' procedures (album_procedures.h), both windows among them.
inline void RegisterAlbumBrowses() {
    RegisterAlbumProcedures();
}

} // namespace tdp
