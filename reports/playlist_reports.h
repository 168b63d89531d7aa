// The reports of one playlist: the basic playlist, the top-40 chart and the records the
// playlist wizard report reads. Each prints the playlist in the PlaylistMaster buffer.
#pragma once

#include "reports/report_run.h"
#include "runtime/base/datetime.h"
#include "runtime/print/report_model.h"

#include <memory>
#include <string>

namespace tdp {

enum class PlaylistReportKind {
    Basic,  // each song's category looked up
    Chart,  // the entries numbered afresh, last week's place and the movement mark
    Wizard, // as the chart, in the order the report wizard returned
};

// Names the playlist reports' fields answer besides the bound records.
inline constexpr std::string_view kLastWeekField = "LastWeek";
inline constexpr std::string_view kDirectionField = "Direction";
inline constexpr std::string_view kFormattedTimeField = "FormattedTime";
inline constexpr std::string_view kCategoryNameField = "CAT:Category";

// The entries of the playlist in the PlaylistMaster buffer in playlist order (or the view
// order `order`, a text View::Order takes), each joined to its song. A chart numbers the
// whole playlist at its first read (NumberChartEntries) and answers "PLA:PlaylistSeq" with
// the running number, which is what it stored unless the writing failed. The files must be
// open.
std::unique_ptr<RecordSource> OpenPlaylistEntries(PlaylistReportKind kind, rt::Date runDate,
                                                  const std::string& order = {});

rt::print::ReportModel PlaylistLayout(const std::string& udkCaption);
// `logo`: the picture file of the chart's header ("LOGO.GIF" when blank).
rt::print::ReportModel Top40Layout(const std::string& logo);

// The procedures (registered as "ReportPlaylist" and "ReportTop40").
void ReportPlaylist();
void ReportTop40();

} // namespace tdp
