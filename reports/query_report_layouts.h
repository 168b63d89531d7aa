// The layouts of the song reports outside the song lists: the DJ log, the paper savers
// (by artist and by title), the albums with their songs, and the songs of one album, in
// 1/1000 inch.
#pragma once

#include "runtime/print/report_model.h"

#include <string>
#include <string_view>

namespace tdp {

// Names the layouts read besides the bound record fields, worked out for each row.
inline constexpr std::string_view kYearTextField = "Report:YearText";
inline constexpr std::string_view kTimeTextField = "FormattedTime";
inline constexpr std::string_view kTitleTextField = "Report:TitleText";

// `notesCaption` heads the user-defined key column (cut to 20 characters).
rt::print::ReportModel DJLogLayout(const std::string& notesCaption);
// By artist: the artist, then the display title cut at 60; by title: the title, then the
// artist. `udkCaption` heads the user-defined key column.
rt::print::ReportModel PaperSaverLayout(bool byArtist, const std::string& udkCaption);
// A heading for each file number (artist, album, the file number in large type), a line
// for each song, a gap after each group.
rt::print::ReportModel AlbumsWithSongsLayout();
rt::print::ReportModel SongsOfAlbumLayout();

} // namespace tdp
