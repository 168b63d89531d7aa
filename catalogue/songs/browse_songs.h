// The song browse: every song in eight orders, with the album and category of each song
// joined in, the song form for adding, copying, changing and deleting, the song's album,
// the tab's report, the query wizard, the CSV tools, and songs dragged to a playlist.
//
// SongBrowse holds what the song browse adds to the browse engine (member table, query
// state, its own buttons); the window (BrowseSongs) forwards its buttons to it, and tests
// drive it with the engine over a list surface of their own.
#pragma once

#include "engines/browse_engine.h"
#include "runtime/querywiz/fields.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rt {
class Bindings;
}

namespace tdp {

// The query set of the song windows and the fields it offers (15 album fields, the
// category, the media and 30 song fields).
inline constexpr std::string_view kSongQuerySet = "SONGS";
const std::string& SongQueryDescriptor();
// Its 30 song fields, the part every song window's query offers.
const std::string& SongFieldsDescriptor();
// Fills a window's query fields from `descriptor` under the query set `set`. A descriptor
// the queue refuses is shown once and leaves `error` set: the window's query stays off.
void PrepareQueryFields(rt::querywiz::FieldsQueue& fields, rt::Long& error,
                        std::string_view descriptor, std::string_view set);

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
const std::array<std::string_view, 8>& SongTabReports();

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

class SongBrowse {
public:
    // Builds the member (the eighth tab from UDKPrompt) and prepares the query fields; an
    // error there is shown once and leaves the query buttons off for the window's life.
    SongBrowse();
    ~SongBrowse();
    SongBrowse(const SongBrowse&) = delete;
    SongBrowse& operator=(const SongBrowse&) = delete;

    const BrowseMember& Member() const { return member_; }
    void Attach(BrowseEngine& engine) { engine_ = &engine; }
    // The window's button states follow (control, enabled).
    std::function<void(int control, bool enabled)> onEnable;

    // The buttons.
    void Copy();
    void Album();
    void Print();
    void Import();
    void Export();
    void Query();
    void ResetQuery();
    void SelectMedia();
    void SelectCategory();
    // A drag a target accepted: the highlighted song's number, as text ("" with no rows).
    std::string DragValue();

    rt::Long QueryError() const { return queryError_; }
    bool QueryEnabled() const { return queryError_ == 0; }
    bool ResetEnabled() const { return queryError_ == 0 && !engine_->Query().empty(); }
    const rt::querywiz::FieldsQueue& QueryFields() const { return fields_; }
    std::string PopupText(bool hasRows) const;
    bool PopupChoice(int item);
    // Pushes the states of Query and Reset to the window.
    void PublishButtons();

private:
    BrowseMember member_;
    std::unique_ptr<rt::Bindings> names_;
    rt::querywiz::FieldsQueue fields_;
    rt::Long queryError_ = 0;
    BrowseEngine* engine_ = nullptr;
};

// Calls the song form with the request, the song form's album context set to "none" right
// before the call, as every browse of songs must.
void CallUpdateSong(rt::Long request);

// The window. Started from the menu on a thread of its own.
void BrowseSongs();

// Makes BrowseSongs known by name, and sets the query wizard's display texts at start.
void RegisterSongBrowse();

} // namespace tdp
