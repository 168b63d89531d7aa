#include "catalogue/albums/album_browse_member.h"
#include "core/procedures.h"

namespace tdp {

void RegisterAlbumBrowses() {
    RegisterProcedure("BrowseAlbums", BrowseAlbums);
    RegisterProcedure("BrowseAlbumsAndSongs", BrowseAlbumsAndSongs);
}

} // namespace tdp
