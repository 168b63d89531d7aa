// The pick lists of songs and albums, called on the caller's thread with CallRequest =
// SelectRequest; the picked record is left in its buffer (see catalogue/browse_window.h).
#pragma once

#include "engines/browse_engine.h"

namespace tdp {

// One song from six orders; no record form.
void SelectFileNumber();
const BrowseMember& SelectFileNumberMember();

// One album from five orders; "&Change" opens the album form on the highlighted album.
void SelectAlbum();
const BrowseMember& SelectAlbumMember();

} // namespace tdp
