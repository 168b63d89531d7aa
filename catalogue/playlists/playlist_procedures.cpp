// The playlists' registration: every playlist procedure under its name.
#include "catalogue/playlists/playlist_procedures.h"

#include "catalogue/playlists/playlists.h"
#include "core/procedures.h"

namespace tdp {

void RegisterPlaylistProcedures() {
    RegisterProcedures({
        {kBrowsePlayLists, BrowsePlayLists},
        {kUpdatePlaylist, UpdatePlaylist},
        {kUpdatePlaylistDetails, UpdatePlaylistDetails},
        {kUpdateChart, UpdateChart},
        {kGeneratePlaylist, GeneratePlaylist},
    });
}

} // namespace tdp
