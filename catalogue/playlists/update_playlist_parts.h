// Internal to catalogue/playlists: its own sources (and their tests) include it, no other library.
// Shared between the playlist form's files: the state of one call and the entry list's
// actions.
#pragma once

#include "engines/child_list.h"
#include "engines/record_form.h"
#include "engines/track_sequence.h"
#include "runtime/base/value.h"

#include <memory>
#include <string>

namespace rt {
class Window;
struct EventRecord;
} // namespace rt

namespace tdp {

struct PlaylistCall {
    PlaylistCall();
    ~PlaylistCall();
    rt::Long playlistId = 0; // the playlist whose entries the list shows
    rt::Long totalTime = 0;  // the sum of the entries' song times, shown "@T4"
    // The entry list, made when the window opens and closed when the call ends.
    std::unique_ptr<ChildList> entries;
    std::string dropped; // a song dropped on the list, added by the next insert
};

PlaylistCall& PlaylistCallOf(const RecordForm& form);

// The entries of one playlist in PLA:KeyPlaylistID order.
SequenceGroup PlaylistGroup();

// The entry list in the playlist window.
void OpenEntryList(RecordForm& form, rt::Window& w);
// Forwards an event of the entry list or of one of its buttons; true when it was one.
bool EntryListEvent(RecordForm& form, const rt::EventRecord& ev);

// Adds song `songId` as the last entry of playlist `playlistId` (3 tries, then warning 25
// with Retry or Cancel). The new entry is left in `PLA`; false when nothing was added.
bool AddDroppedSong(rt::Long playlistId, rt::Long songId);

// The sum of the song times of the playlist's entries (each stored time as it is).
rt::Long PlaylistTotalTime(rt::Long playlistId);

// Deletes every entry of the playlist in one transaction; false (shown) when that failed
// and nothing was deleted.
bool DeletePlaylistEntries(rt::Long playlistId);

} // namespace tdp
