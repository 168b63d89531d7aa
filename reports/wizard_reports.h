// The reports the user lays out in the report wizard (albums, songs, a playlist).
#pragma once

#include "reports/report_run.h"
#include "runtime/base/datetime.h"

#include <memory>
#include <string>

namespace tdp {

// The records of the albums or songs wizard report: the file in the view order `order` (a
// text View::Order takes; its key order when empty), filtered by `filter` (the query), songs
// left out by the lists' skip rule. The file must be open.
std::unique_ptr<RecordSource> OpenWizardRecords(bool songs, const std::string& order,
                                                const std::string& filter, rt::Date runDate);

void ReportWizardAlbums();
void ReportWizardSongs();
void ReportWizardPlaylist();

} // namespace tdp
