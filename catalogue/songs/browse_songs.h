// The song browse: every song in eight orders, with the album and category of each song
// joined in, the song form for adding, copying, changing and deleting, the song's album,
// the tab's report, the query wizard, the CSV tools, and songs dragged to a playlist.
//
// SongBrowse holds what the song browse adds to the browse engine (member table, query
// (browse_query.h), its own buttons); the window (BrowseSongs) forwards its buttons to it, and
// tests drive it with the engine over a list surface of their own.
#pragma once

#include "engines/browse_engine.h"
#include "engines/browse_query.h"
#include "core/procedure_names.h"
#include "core/query_fields.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rt {
class Bindings;
}

namespace tdp {

// The fields the song browse's query offers under kSongQuerySet (core/query_fields.h): 15
// album fields, the category, the media and 30 song fields.
const std::string& SongQueryDescriptor();

// The tabs, in the sheet's order (0-based), and the report each one prints.
enum SongOrder : int {
    kByArtist,
    kByTitle,
    kByAlbum,
    kByMedia,
    kByCategory,
    kByChart,
    kByBPM,
    kByUDK,
};
const std::array<ProcName, 8>& SongTabReports();

// Controls of the song browse's own buttons.
enum SongBrowseControl : int {
    kSongCopy = 40, // kBrowseFirstOwn
    kSongPrint,
    kSongQuery,
    kSongReset,
    kSongImport,
    kSongExport,
    kSongAlbum,
    kSongSelectMedia,
    kSongSelectCategory,
    kSongLocatorPrompt,
};

class SongBrowse : public BrowseQuery {
public:
    // Builds the member (the eighth tab from UDKPrompt) and prepares the query fields.
    SongBrowse();
    ~SongBrowse() override;

    const BrowseMember& Member() const { return member_; }

    // The buttons besides Copy, Query and Reset.
    void Album();
    void Print();
    void Import();
    void Export();
    void SelectMedia();
    void SelectCategory();
    // A drag a target accepted: the highlighted song's number, as text ("" with no rows).
    std::string DragValue();

    std::string PopupText(bool hasRows) const;
    bool PopupChoice(int item);

protected:
    // The song form adds a copy of the highlighted song.
    void CopyCurrent() override;

private:
    BrowseMember member_;
    std::unique_ptr<rt::Bindings> names_;
};

// Calls the song form with the request, the song form's album context set to "none" right
// before the call, as every browse of songs must.
void CallUpdateSong(rt::Long request);

// The window. Started from the menu on a thread of its own.
void BrowseSongs();

} // namespace tdp
