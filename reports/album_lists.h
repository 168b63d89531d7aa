// The album lists: standard (two lines an album) by artist, album, file number and one
// category, their brief twins (one line), and the procedures that run them.
#pragma once

#include "reports/album_list_layouts.h"
#include "reports/report_run.h"
#include "runtime/base/datetime.h"

#include <memory>

namespace tdp {

// The records of an album list: the album file in the list's key order (the albums of the
// category in the categories' record buffer, for the lists by category) and the criteria's
// selection on the list's lead field. The files must be open.
std::unique_ptr<RecordSource> OpenAlbumList(AlbumListOrder order, rt::Date runDate,
                                            const rt::print::ReportModel& model);

// The criteria noun of a list (plural: "Select artists that start with:").
std::string AlbumListNoun(AlbumListOrder order);

// The procedures ("ReportAlbumsByArtist", ..., "ReportAlbumsByCategoryBrief"): a standard
// list shows the criteria window (the list by category picks its category first) and hands
// "Brief" to its twin; the briefs by artist and by category ask whether to preview.
void ReportAlbumList(AlbumListOrder order, bool brief);

} // namespace tdp
