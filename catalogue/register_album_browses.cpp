/*
 * Ties the two album browse windows to the names callers use.
 */
#include "catalogue/album_browse.h"
#include "core/procedures.h"

namespace tdp {

void RegisterAlbumBrowses() {
    RegisterProcedure("BrowseAlbums", BrowseAlbums);
    RegisterProcedure("BrowseAlbumsAndSongs", BrowseAlbumsAndSongs);
}

} // namespace tdp
