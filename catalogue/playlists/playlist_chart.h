// The chart copy's rule for one entry: its note takes the mark "LW:" and the entry's present
// position, so next week's chart can show how far the song moved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tdp {

// The characters a note holds (PLA:PlaylistNotes).
inline constexpr std::size_t kChartNoteLength = 40;

// The note with its old mark (the first "LW:" and every digit after it, with the blank
// before it) taken out and "LW:<position>" put last, after a blank; leading blanks go. The
// mark is never cut: when the note and the mark exceed 40 characters, the note's own text is
// shortened.
std::string ChartNote(std::string_view note, std::int64_t position);

} // namespace tdp
