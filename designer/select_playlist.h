// The one-tab pick lists of the designed reports: "Select a Playlist" (SelectPlaylistMaster,
// for the playlist details) and "Select an Album" (for the CD covers). Both are called with
// CallRequest at select and answer CallResponse completed, with the chosen record in the
// file's buffer, or cancelled. Neither keeps its position.
#pragma once

#include <string_view>

namespace tdp {

inline constexpr std::string_view kSelectPlaylistTitle = "Select a Playlist";
inline constexpr std::string_view kSelectCoverAlbumTitle = "Select an Album";

void SelectPlaylistMaster();
void SelectCoverAlbum();

} // namespace tdp
