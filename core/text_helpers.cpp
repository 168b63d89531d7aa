// Text and time helpers; see text_helpers.h.
#include "core/text_helpers.h"

#include <cstdio>
#include <vector>

namespace tdp {

// Turns durations, song titles and artist names into display text, and replaces text inside
// fixed-width fields. MinutesText does the basic time layout, which ListTimeText and
// ReportTimeText extend. ReportTimeText and SongDisplayTitle also leave their result in the two
// globals here, where the next call overwrites it, so a layout has to read them before then.
rt::FixedText<8> FormattedTime;
rt::FixedText<255> DisplayTitle;

namespace {

// The characters (code points) of UTF-8 text as byte slices, so that
// positions count characters and no byte is ever altered.
std::vector<std::string_view> Chars(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = i + 1;
        // Bytes of the form 10xxxxxx continue a character, so a two-byte letter gives one slice.
        // Starting at i + 1 guarantees progress even on a stray continuation byte.
        while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80)
            ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Position of the first ASCII-case-insensitive occurrence of an ASCII
// pattern. Byte positions are safe: the patterns are ASCII.
std::size_t FindAsciiNoCase(std::string_view s, std::string_view pattern) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    // Written as a sum because s.size() - pattern.size() would wrap around for a text shorter than
    // the pattern. Only s is lowered, so patterns must be given in lower case.
    for (std::size_t i = 0; i + pattern.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < pattern.size() && lower(s[i + k]) == pattern[k])
            ++k;
        if (k == pattern.size())
            return i;
    }
    return std::string_view::npos;
}

// A part of an artist name is held in 80 characters.
std::string_view Part(std::string_view s) {
    return rt::CutChars(s, 80);
}

} // namespace

std::string MinutesText(rt::Time t) {
    if (t == 0)
        return "     ";
    if (t < 0)
        return "**:**";
    // Times count hundredths of a second starting at 1, so 20501 gives 205 seconds, shown as "
    // 3:25".
    const long seconds = (static_cast<long>(t) - 1) / 100;
    const long minutes = seconds / 60;
    char buf[16];
    if (minutes >= 100)
        std::snprintf(buf, sizeof buf, "**:%02ld", seconds % 60);
    else
        std::snprintf(buf, sizeof buf, "%2ld:%02ld", minutes, seconds % 60);
    return buf;
}

std::string ListTimeText(rt::Time t) {
    if (t <= 0)
        return MinutesText(t);
    const long seconds = (static_cast<long>(t) - 1) / 100;
    // 600001 is 6000 seconds, exactly 100 minutes, and is the first value to take the hours form:
    // "1:40:00".
    if (seconds / 60 < 100)
        return MinutesText(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buf;
}

void ReportTimeText(rt::Time t) {
    FormattedTime = MinutesText(t) + "   ";
}

std::string SongDisplayTitle(std::string_view title, std::string_view mix, rt::Byte& skips) {
    std::string result(title);
    if (skips != 0)
        result = std::string(rt::RTrim(title)) + " (Skips)";
    if (title.find("(Skips)") != std::string_view::npos)
        skips = 1;
    if (!rt::RTrim(mix).empty())
        result = std::string(rt::RTrim(result)) + " (" + std::string(rt::RTrim(mix)) + ")";
    DisplayTitle = result;
    return std::string(rt::RTrim(result));
}

std::string FlipArtistName(std::string_view name) {
    const std::size_t comma = name.find(',');
    if (comma == std::string_view::npos)
        return std::string(name);
    std::size_t w = FindAsciiNoCase(name, " with ");
    if (w == std::string_view::npos)
        w = FindAsciiNoCase(name, " and ");
    const std::string_view last = Part(name.substr(0, comma));
    // A joining word before the comma belongs to the last name: "Smith and Lee, Ann" becomes "Ann
    // Smith and Lee".
    if (w == std::string_view::npos || w < comma) {
        const std::string_view first = Part(name.substr(comma + 1));
        return std::string(rt::Trim(first)) + " " + std::string(rt::RTrim(last));
    }
    const std::string_view first = Part(name.substr(comma + 1, w - comma - 1));
    const std::string_view rest = Part(name.substr(w));
    return std::string(rt::Trim(first)) + " " + std::string(rt::Trim(last)) + " " +
           std::string(rt::Trim(rest));
}

void ReplaceAllText(std::string_view find, std::string_view replacement, std::string& field,
                    std::size_t width) {
    if (find.empty())
        return;
    const std::vector<std::string_view> findChars = Chars(find);
    const std::size_t f = findChars.size();
    std::string text = rt::PadChars(field, width);
    // Going left, a replacement can complete a new match with the text before it: "aa" to "a" in
    // "aaa" gives "aa " at p = 2, then "a  " at p = 1.
    for (std::size_t p = width; p >= 1; --p) {
        const std::vector<std::string_view> chars = Chars(text);
        const std::size_t at = p - 1; // zero-based start of the candidate
        if (at + f > chars.size())
            continue;
        bool match = true;
        for (std::size_t k = 0; k < f && match; ++k)
            match = chars[at + k] == findChars[k];
        if (!match)
            continue;
        std::string next;
        for (std::size_t k = 0; k < at; ++k)
            next += chars[k];
        next += replacement;
        for (std::size_t k = at + f; k < chars.size(); ++k)
            next += chars[k];
        // The slices in chars point into text, so next is built completely before text changes,
        // and chars is split again on each turn. Characters pushed past the width are lost here.
        text = rt::PadChars(next, width);
    }
    field = std::move(text);
}

} // namespace tdp
