// The date formats the user picks from in the setup wizard and the preferences: each entry
// is the date 31 October 1959 written in the format it stands for (the two "Windows Default"
// entries are the desktop's short and long formats), and maps to the DateFormat code stored
// in the settings file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdp {

struct DateFormatEntry {
    std::string_view text; // what the drop list shows
    std::string_view code; // DateFormat
};

// The entries in display order.
extern const DateFormatEntry kDateFormatList[15];

inline constexpr std::string_view kYearOnlyEntry = "Year Only";
inline constexpr std::string_view kYearOnlyCode = "n4b";

// The drop list's texts in display order.
std::vector<std::string> DateFormatTexts();

// The entry shown for a DateFormat code (trailing blanks ignored), or nullopt when no entry
// stands for it.
std::optional<std::string> DateFormatTextFor(std::string_view code);

// The code an entry stands for, or nullopt for a text that is not in the list.
std::optional<std::string> DateFormatCodeFor(std::string_view text);

// Asks whether the stored release dates are to be cut to years and, on Yes, runs the song
// and then the album conversion on this thread, each to its end. True when they ran.
bool OfferYearOnlyConversion();

} // namespace tdp
