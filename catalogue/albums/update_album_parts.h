// Shared between the album form's files: the state of one call and the song list's actions.
#pragma once

#include "engines/browse_engine.h"
#include "engines/record_form.h"
#include "runtime/base/value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rt {
class Window;
class Bindings;
} // namespace rt

namespace tdp {

struct AlbumCall {
    AlbumCall();
    ~AlbumCall();
    std::vector<std::string> media;
    std::vector<std::pair<std::string, rt::Long>> categories;
    // The song list: its member, its window surface and its engine, made when the window
    // opens and closed when the call ends.
    std::unique_ptr<rt::Bindings> names; // the album's fields, for the list's filter
    std::unique_ptr<BrowseMember> songMember;
    std::unique_ptr<BrowseSurface> songSurface;
    std::unique_ptr<BrowseEngine> songs;
    bool copyPending = false; // the next form call from the list adds a copy
    rt::Long lowerBound = 0;  // the highlighted song's track when Add was pressed
};

AlbumCall& AlbumCallOf(const RecordForm& form);

// The song list in the album window.
void OpenSongList(RecordForm& form, rt::Window& w);
// Forwards an event of the song list or of a Songs-tab button; true when it was one.
bool SongListEvent(RecordForm& form, rt::Window& w, const rt::EventRecord& ev);
// Keeps the list's present layout for the next call; at close, before the window goes.
void SaveSongListLayout(rt::Window& w);
// Reloads the list around the highlighted song (after actions that rewrote songs).
void ReloadSongs(RecordForm& form);

} // namespace tdp
