// The date-format choices of the setup wizard and the preferences.
#include "shell/date_format_list.h"

#include "core/procedures.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

namespace tdp {

// Maps between drop list texts and stored format codes through one fixed table, and offers the
// date conversion that goes with the year-only format. Both lookups scan the table from the top,
// and since no text or code occurs twice, a text turned into its code and back comes out
// unchanged. A longer table needs its size raised here and in the header.
const DateFormatEntry kDateFormatList[15] = {
    {"Windows Default", "d17"},
    {kYearOnlyEntry, kYearOnlyCode},
    {"October 31, 1959", "d4"},
    {"OCT 31,1959", "d3"},
    {"10/31/59", "d1"},
    {"10/31/1959", "d2"},
    {"31 OCT 59", "d7"},
    {"31 OCT 1959", "d8"},
    {"31/10/59", "d5"},
    {"31/10/1959", "d6"},
    {"59/10", "d15"},
    {"1959/10", "d16"},
    {"10/59", "d13"},
    {"10/1959", "d14"},
    {"Windows Default 2", "d18"},
};

std::vector<std::string> DateFormatTexts() {
    std::vector<std::string> out;
    for (const DateFormatEntry& e : kDateFormatList)
        out.emplace_back(e.text);
    return out;
}

std::optional<std::string> DateFormatTextFor(std::string_view code) {
    // A padded "d4  " is cut to "d4" and finds "October 31, 1959"; case still counts, so "D4"
    // finds nothing.
    code = rt::RTrim(code);
    for (const DateFormatEntry& e : kDateFormatList)
        if (e.code == code)
            return std::string(e.text);
    return std::nullopt;
}

std::optional<std::string> DateFormatCodeFor(std::string_view text) {
    text = rt::RTrim(text);
    for (const DateFormatEntry& e : kDateFormatList)
        if (e.text == text)
            return std::string(e.code);
    return std::nullopt;
}

bool OfferYearOnlyConversion() {
    const int answer = rt::Message("Convert existing entries to Year Only format (day and month "
                                   "information will be lost!)?",
                                   "Basic Format Changed", rt::Icon::Question,
                                   rt::ButtonYes + rt::ButtonNo, rt::ButtonYes);
    // Any answer but Yes leaves before either conversion is called.
    if (answer != rt::ButtonYes)
        return false;
    CallProcedure(kConvertSongDates);
    CallProcedure(kConvertAlbumDates);
    return true;
}

} // namespace tdp
