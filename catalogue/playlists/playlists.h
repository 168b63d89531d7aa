// The playlists: the browse of `PlaylistMaster`, the playlist form with the ordered list of
// its entries (`PlaylistDetails` joined to their songs), the entry form, the chart copy and
// the generator of random playlists.
//
// Each is called as the calling protocol says (core/calling.h). The playlist in hand is the
// `PLD` buffer and the entry in hand the `PLA` buffer: the browse fills `PLD` before it calls
// the form, the form fills `PLA` before it calls the entry form, and the generator leaves the
// new playlist in `PLD`. The report buttons call their reports by name.
#pragma once

#include "catalogue/playlists/playlist_procedures.h"
#include "runtime/base/value.h"

namespace tdp {

struct BrowseMember;

void BrowsePlayLists();
void UpdatePlaylist();
void UpdatePlaylistDetails();
void UpdateChart();
void GeneratePlaylist();

// The browse's member table, for tests and benches.
const BrowseMember& BrowsePlayListsMember();

// Registers the playlists' procedures (playlist_procedures.h): the five above.
inline void RegisterPlaylists() {
    RegisterPlaylistProcedures();
}

// The sum of the song times of the playlist's entries (each stored time as it is).
rt::Long PlaylistTotalTime(rt::Long playlistId);

// The browse's own buttons (after the family's, kBrowseFirstOwn and up).
enum BrowsePlayListsControl { kPlaylistsPrint = 40, kPlaylistsTop40 };

enum UpdatePlaylistControl {
    kPlaylistSheet = 1,
    kPlaylistTabList,
    kPlaylistTabNotes,
    kPlaylistDescriptionPrompt,
    kPlaylistDescription,
    kPlaylistEntries,
    kPlaylistMoveUp,
    kPlaylistMoveTop,
    kPlaylistMoveDown,
    kPlaylistMoveBottom,
    kPlaylistChart,
    kPlaylistAdd,
    kPlaylistChange,
    kPlaylistDelete,
    kPlaylistTotalPrompt,
    kPlaylistTotal,
    kPlaylistDropText,
    kPlaylistNotes,
    kPlaylistEditPrompt,
    kPlaylistEditDate,
    kPlaylistOk,
    kPlaylistCancel,
};

enum UpdatePlaylistDetailsControl {
    kDetailSheet = 1,
    kDetailTabGeneral,
    kDetailNotesPrompt,
    kDetailNotes,
    kDetailSelectSong,
    kDetailArtistPrompt,
    kDetailArtist,
    kDetailTitlePrompt,
    kDetailTitle,
    kDetailOk,
    kDetailCancel,
};

enum GeneratePlaylistControl {
    kGenerateBox = 1,
    kGenerateSizePrompt,
    kGenerateSize,
    kGenerateFromPrompt,
    kGenerateFrom,
    kGenerateToPrompt,
    kGenerateTo,
    kGenerateCategoryPrompt,
    kGenerateCategory,
    kGenerateWeighting,
    kGenerateNone,
    kGenerateRecentAddition,
    kGenerateRecentRelease,
    kGenerateOlderAddition,
    kGenerateOlderRelease,
    kGenerateOk,
    kGenerateCancel,
};

} // namespace tdp
