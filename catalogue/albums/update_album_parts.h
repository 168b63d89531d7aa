// Internal to catalogue/albums: its own sources (and their tests) include it, no other library.
// Shared between the album form's files: the state of one call and the song list's actions.
#pragma once

#include "engines/child_list.h"
#include "engines/record_form.h"
#include "runtime/base/value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rt {
class Window;
struct EventRecord;
} // namespace rt

namespace tdp {

struct AlbumCall {
    AlbumCall();
    ~AlbumCall();
    std::vector<std::string> media;
    std::vector<std::pair<std::string, rt::Long>> categories;
    // The song list, made when the window opens and closed when the call ends.
    std::unique_ptr<ChildList> songs;
};

AlbumCall& AlbumCallOf(const RecordForm& form);

// The song list in the album window.
void OpenSongList(RecordForm& form, rt::Window& w);
// Forwards an event of the song list or of a Songs-tab button; true when it was one.
bool SongListEvent(RecordForm& form, const rt::EventRecord& ev);
// Reloads the list around the highlighted song (after actions that rewrote songs).
void ReloadSongs(RecordForm& form);

} // namespace tdp
