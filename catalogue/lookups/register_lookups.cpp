// Makes the browses and record forms of the lookup lists known by name, and the song and
// album forms when nothing registered them yet.
#include "catalogue/albums/update_album.h"
#include "catalogue/lookups/lookups.h"
#include "catalogue/songs/update_song.h"
#include "core/procedures.h"

namespace tdp {

void RegisterBrowses() {
    RegisterProcedure("BrowseCategories", BrowseCategories);
    RegisterProcedure("BrowseMedia", BrowseMedia);
    RegisterProcedure("BrowseTDPTips", BrowseTDPTips);
    // The forms may have been registered already (or stood in for); those stay.
    if (!IsRegistered("UpdateCategories"))
        RegisterProcedure("UpdateCategories", UpdateCategories);
    if (!IsRegistered("UpdateMedia"))
        RegisterProcedure("UpdateMedia", UpdateMedia);
    if (!IsRegistered("UpdateTDPTips"))
        RegisterProcedure("UpdateTDPTips", UpdateTDPTips);
    if (!IsRegistered("UpdateSong"))
        RegisterSongForm();
    if (!IsRegistered("UpdateAlbum"))
        RegisterAlbumForm();
}

} // namespace tdp
