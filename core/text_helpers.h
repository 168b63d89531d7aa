// Small text and time helpers shared by the catalogue's forms, reports,
// labels and exchange tools. They take the record's fields as arguments, so
// a caller over the song record buffer just forwards its fields.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tdp {

// Left by ReportTimeText and SongDisplayTitle for report and label layouts.
extern rt::FixedText<8> FormattedTime;
extern rt::FixedText<255> DisplayTitle;

// A duration as 5 characters: minutes right-aligned in two positions, a
// colon, two digits of seconds (" 3:25", "62:03"). 0 (no time) gives five
// blanks. 100 minutes or more do not fit and show "**:ss" (the seconds
// still shown); a negative value, never a valid time, shows "**:**".
std::string MinutesText(rt::Time t);

// A time in a list column: MinutesText while the minutes fit two digits, else
// hours, minutes and seconds ("1:40:00"), so that a list never shows a time it
// took as asterisks. A negative value shows as MinutesText does.
std::string ListTimeText(rt::Time t);

// FormattedTime := MinutesText(t) followed by three blanks. Callers that
// want the current song's time pass it.
void ReportTimeText(rt::Time t);

// The display title of a song: the title, " (Skips)" when skips is set, and
// " (mix)" when the mix is not blank. A title that holds "(Skips)" sets
// skips to 1 (after the test, so the mark appears from the next call on).
// Also left in DisplayTitle. The result has no trailing blanks.
std::string SongDisplayTitle(std::string_view title, std::string_view mix, rt::Byte& skips);

// "Lee, Ann" -> "Ann Lee"; "Lee, Ann with Tom Ray" -> "Ann Lee with Tom
// Ray". Only the first comma counts; " with " (or else " and ", in any
// letter case) after the comma starts a co-artist part that stays behind.
// A name without a comma comes back unchanged.
std::string FlipArtistName(std::string_view name);

// Replaces every occurrence of find (exact case, trailing blanks included)
// in a field of `width` characters, scanning from the right end to the
// left over the field as each replacement leaves it. The field ends up
// exactly `width` characters wide (cut or padded with blanks). An empty
// find changes nothing.
void ReplaceAllText(std::string_view find, std::string_view replacement, std::string& field,
                    std::size_t width);

template <std::size_t N>
void ReplaceAllText(std::string_view find, std::string_view replacement, rt::FixedText<N>& field) {
    std::string text = field.Padded();
    ReplaceAllText(find, replacement, text, N);
    field = text;
}

} // namespace tdp
