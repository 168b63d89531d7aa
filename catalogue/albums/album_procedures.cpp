// The albums' registration: every album procedure under its name.
#include "catalogue/albums/album_procedures.h"

#include "catalogue/albums/album_browse_member.h"
#include "catalogue/picklists/select_lists.h"
#include "catalogue/albums/update_album.h"
#include "core/procedures.h"

namespace tdp {

void RegisterAlbumProcedures() {
    RegisterProcedures({
        {kBrowseAlbums, BrowseAlbums},
        {kBrowseAlbumsAndSongs, BrowseAlbumsAndSongs},
        {kUpdateAlbum, UpdateAlbum},
        {kSelectAlbum, SelectAlbum},
        {kSelectFileNumber, SelectFileNumber},
    });
}

} // namespace tdp
