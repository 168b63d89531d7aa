// The disc lookup: reads the disc, runs the lookup program DiscAide and takes the titles,
// artists, notes and category it found over into the album and its songs.
#pragma once

namespace tdp {

// Works on the shared Album, Tunedeck and Categories buffers of a saved album (ALB.AlbumID
// set); writes the songs, the caller saves the album.
void CDDBLookup();

} // namespace tdp
