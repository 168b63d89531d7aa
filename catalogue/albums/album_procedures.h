// The albums' procedures by name: the two album browses, the album form and the pick lists
// of albums and file numbers.
#pragma once

namespace tdp {

void RegisterAlbumProcedures();

} // namespace tdp
