// The song reports narrowed by the query wizard (the DJ log, the paper savers by artist and
// by title, the albums with their songs) and the songs of the album the album browse
// highlights.
#pragma once

#include "reports/report_run.h"
#include "runtime/base/datetime.h"
#include "runtime/querywiz/fields.h"

#include <memory>
#include <string>

namespace tdp {

enum class QueryReport { DJLog, PaperSaverByArtist, PaperSaverByTitle, AlbumsWithSongs };

// The fields each report offers the query wizard (under the set "SONGS").
const std::string& QueryReportFields(QueryReport report);

// The records of a report with the query the wizard left (blank: none) over the fields
// `offered`. The files must be open.
std::unique_ptr<RecordSource> OpenQueryReport(QueryReport report, const std::string& query,
                                              const rt::querywiz::FieldsQueue& offered,
                                              rt::Date runDate,
                                              const rt::print::ReportModel& model);
// The songs of the album in the album record buffer.
std::unique_ptr<RecordSource> OpenSongsOfAlbum(const rt::print::ReportModel& model);

// The year column of the DJ log: " --" for none, a year as it is, the year of a day number.
std::string YearText(rt::Long releaseDate);

// The procedures ("ReportDJLog", "ReportPaperSaverByArtist", "ReportPaperSaverByTitle",
// "ReportAlbumsWithSongs", "ReportSongsOfAlbum").
void RunQueryReport(QueryReport report);
void ReportSongsOfAlbum();

} // namespace tdp
