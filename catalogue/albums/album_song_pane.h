// The songs of the highlighted album beside the album list of "Browse Albums and Songs": a
// page-loaded list of one album's songs in side and track order, which follows the album
// list's highlight, has no form of its own, and offers the album's wizard, label and CD
// insert from its popup. Also "Edit All Songs", the song form over each song of the album.
#pragma once

#include "engines/browse_engine.h"

#include <functional>
#include <memory>

namespace rt {
class Bindings;
}

namespace tdp {

// The columns of the album form's song list, which the pane shows as well: the page fields
// (TUN:ID at 10), the display title and time, and the list format.
void SetAlbumSongColumns(BrowseMember& member);

class AlbumSongPane {
public:
    // `albums` is the album list the pane follows; `popupChoice` gets the popup's items
    // (1 the wizard, 2 the label, 3 the CD insert).
    AlbumSongPane(const BrowseEngine& albums, std::function<void(int item)> popupChoice);
    ~AlbumSongPane();
    AlbumSongPane(const AlbumSongPane&) = delete;
    AlbumSongPane& operator=(const AlbumSongPane&) = delete;

    const BrowseMember& Member() const { return member_; }
    // The album id the list shows: the highlighted album's, or none (-1) when the album
    // list is empty, so that songs filed under no album never show.
    rt::Long ShownAlbum() const;

private:
    const BrowseEngine& albums_;
    std::unique_ptr<rt::Bindings> names_;
    BrowseMember member_;
};

} // namespace tdp
