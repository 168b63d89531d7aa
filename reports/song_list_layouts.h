// The layouts of the song lists: four standard lists (two lines a song) and
// their brief twins (one line), in 1/1000 inch.
#pragma once

#include "runtime/print/report_model.h"

#include <string>

namespace reports {

enum class SongOrder { Artist, Album, Title, Media };

// Names the layouts' fields read besides the bound record fields.
inline constexpr std::string_view kRunDateField = "Report:RunDate";

// `udkCaption` is the caption of the user-defined key column (brief lists
// by artist and title).
print::ReportModel StandardSongList(SongOrder order);
print::ReportModel BriefSongList(SongOrder order, const std::string& udkCaption);

// The title every list of the order carries.
std::string SongListTitle(SongOrder order);

} // namespace reports
