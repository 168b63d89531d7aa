// The layouts of the album lists: the standard list (two lines an album, led by the artist,
// the album or the file number) and the two brief forms (one line an album), in 1/1000 inch.
#pragma once

#include "runtime/print/report_model.h"

#include <string>

namespace tdp {

enum class AlbumListOrder { Artist, Album, FileNumber, Category };

// The title a list of the order carries before it opens (the lists of one category put the
// category's name in it then: AlbumCategoryTitle).
std::string AlbumListTitle(AlbumListOrder order, bool brief);
std::string AlbumCategoryTitle(std::string_view category);

// Standard: header with a shaded box of six captions, two lines an album with a rule under
// them, the page number in the footer.
rt::print::ReportModel StandardAlbumList(AlbumListOrder order);
// Brief: one line an album, the run date and the page number in the footer.
rt::print::ReportModel BriefAlbumList(AlbumListOrder order);

} // namespace tdp
