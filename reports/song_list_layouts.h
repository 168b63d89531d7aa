// The layouts of the song lists: four standard lists (two lines a song) and
// their brief twins (one line), in 1/1000 inch.
#pragma once

#include "runtime/print/report_model.h"

#include <string>
#include <vector>

namespace tdp {

enum class SongListOrder { Artist, Album, Title, Media, BPM, UDK, ChartNumber, Category };

// Names the layouts' fields read besides the bound record fields.
inline constexpr std::string_view kRunDateField = "Report:RunDate";

// `udkCaption` is the caption of the user-defined key column (brief lists
// by artist and title).
rt::print::ReportModel StandardSongList(SongListOrder order);
rt::print::ReportModel StandardSongList(SongListOrder order, const std::string& udkCaption);
rt::print::ReportModel BriefSongList(SongListOrder order, const std::string& udkCaption);

// The title every list of the order carries (`udkCaption` for the lists by
// the user-defined key). The lists of one category put its name in the
// title when they open (CategoryTitle).
std::string SongListTitle(SongListOrder order, const std::string& udkCaption = "Custom");

std::string CategoryTitle(std::string_view category);

// The field that stands for a song's display title in a layout.
inline constexpr std::string_view kDisplayTitleField = "Song:DisplayTitle";

// A list laid out from its columns, left to right: two lines a song when
// `line2` is given (the second line starts under the third column), the
// standard geometry, or one line in the brief geometry.
struct ListColumn {
    std::string heading;
    std::string field;
    std::string picture;
    rt::print::Mils width = 1000;
    rt::print::Align align = rt::print::Align::Left;
};
rt::print::ReportModel ColumnList(const std::string& title, const std::vector<ListColumn>& line1,
                                  const std::vector<ListColumn>& line2, bool brief);

} // namespace tdp
