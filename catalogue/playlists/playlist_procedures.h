// The playlists' procedures by name: the browse, the playlist and entry forms, the chart copy
// and the generator.
#pragma once

namespace tdp {

void RegisterPlaylistProcedures();

} // namespace tdp
