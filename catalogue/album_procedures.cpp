// The albums' registration: every album procedure under its name.
#include "catalogue/album_procedures.h"

#include "catalogue/album_browse.h"
#include "catalogue/select_lists.h"
#include "catalogue/update_album.h"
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
