// The chart of a playlist used as a hit list, shared by the top-40 report and the playlist
// wizard report: the entries numbered afresh, each entry's last-week position read from its
// notes, and the mark of how it moved.
#pragma once

#include "runtime/base/value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tdp {

// The last-week position in an entry's notes: every digit after the first "LW:" ("105",
// not "10"); "--" when the notes hold no "LW:" with a digit after it.
std::string LastWeekText(std::string_view notes);

// The movement mark of an entry now at `thisWeek` that stood at `lastWeek` (a text as
// LastWeekText gives it; "--" counts as 0): "*" a climb of more than ten places, "^" a
// smaller climb, "=" the same place, blank a fall or no last position.
std::string ChartMark(std::int64_t thisWeek, std::string_view lastWeek);

// Numbers the entries of the playlist 1, 2, 3 ... in their order, in one transaction that
// never lets two entries share a number (0, 1, 2 becomes 1, 2, 3). A failure rolls back,
// shows warning 31 and returns false; the chart then prints the numbers it computed. The
// PlaylistDetails buffer is left cleared.
bool NumberChartEntries(rt::Long playlistId);

} // namespace tdp
