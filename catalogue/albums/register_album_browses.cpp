// Makes the two album browses known by name, so the frame's menu and other windows start them.
#include "catalogue/albums/album_browse_member.h"
#include "core/procedures.h"

namespace tdp {

void RegisterAlbumBrowses() {
    RegisterProcedure("BrowseAlbums", BrowseAlbums);
    RegisterProcedure("BrowseAlbumsAndSongs", BrowseAlbumsAndSongs);
}

} // namespace tdp
