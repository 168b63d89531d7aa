// Release dates: telling a bare year from a day number, showing and reading each, and where a
// typed year locates among both, and which release dates a range holds.
#include "core/release_dates.h"

#include "runtime/base/datetime.h"
#include "runtime/base/text.h"

#include <algorithm>

namespace tdp {

bool IsReleaseDateField(std::string_view name) {
    // Asked for every field a report prints: ASCII names are compared as they stand (a letter
    // outside ASCII may still upper-case into the suffix, so those take the full mapping).
    constexpr std::string_view kSuffix = ":RELEASEDATE";
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x80; })) {
        if (name.size() < kSuffix.size())
            return false;
        const std::string_view tail = name.substr(name.size() - kSuffix.size());
        return std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](char a, char b) {
            return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
        });
    }
    return rt::Upper(name).ends_with(kSuffix);
}

bool IsReleaseDay(const rt::Value& releaseDate) {
    return releaseDate.ToInt() >= kFirstReleaseDay;
}

bool DayShowsAsYear(std::string_view picture) {
    std::string_view p = rt::Trim(picture);
    if (!p.empty() && p[0] == '@')
        p.remove_prefix(1);
    return !p.empty() && p[0] != 'd' && p[0] != 'D';
}

std::optional<std::string> ReleaseYearText(const rt::Value& releaseDate) {
    const std::int64_t v = releaseDate.ToInt();
    if (v > 0 && v < kFirstReleaseDay)
        return std::to_string(v);
    return std::nullopt;
}

std::optional<std::string> ReleaseDateText(const rt::Value& releaseDate, std::string_view picture) {
    if (IsReleaseDay(releaseDate) && DayShowsAsYear(picture)) {
        const int year = rt::YearOf(static_cast<rt::Date>(releaseDate.ToInt()));
        return year > 0 ? std::optional(std::to_string(year)) : std::nullopt;
    }
    return ReleaseYearText(releaseDate);
}

std::optional<rt::Value> ReadReleaseYear(std::string_view text) {
    const std::string_view digits = rt::Trim(text);
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::int64_t year = std::stoll(std::string(digits));
    if (year < 1 || year >= kFirstReleaseDay)
        return std::nullopt;
    return rt::Value(year);
}

std::optional<rt::Value> ReadReleaseDate(std::string_view text, const rt::Value& current,
                                         std::string_view picture) {
    if (const auto shown = ReleaseDateText(current, picture); shown && rt::Trim(text) == *shown)
        return current;
    return ReadReleaseYear(text);
}

namespace {

// The year a release date shows: a bare year itself, a day its year; 0 for none.
std::int64_t ReleaseYear(std::int64_t releaseDate) {
    if (releaseDate >= kFirstReleaseDay)
        return rt::YearOf(static_cast<rt::Date>(releaseDate));
    return std::max<std::int64_t>(releaseDate, 0);
}

// Below zero when `releaseDate` comes before `bound` (non-zero), zero when it falls on it.
std::int64_t CompareToBound(std::int64_t releaseDate, std::int64_t bound) {
    if (releaseDate <= 0)
        return -1;
    if (releaseDate < kFirstReleaseDay || bound < kFirstReleaseDay)
        return ReleaseYear(releaseDate) - ReleaseYear(bound);
    return releaseDate - bound;
}

} // namespace

bool ReleaseDateWithin(std::int64_t releaseDate, std::int64_t from, std::int64_t to) {
    if (from != 0 && CompareToBound(releaseDate, from) < 0)
        return false;
    return to == 0 || CompareToBound(releaseDate, to) <= 0;
}

std::optional<rt::Value> ReleaseYearLocate::Next(const rt::Value& found) const {
    if (second && IsReleaseDay(found) != IsReleaseDay(first))
        return second;
    return std::nullopt;
}

std::optional<ReleaseYearLocate> LocateReleaseYear(std::string_view text, bool descending) {
    const std::optional<rt::Value> typed = ReadReleaseYear(text);
    if (!typed)
        return std::nullopt;
    const int year = static_cast<int>(typed->ToInt());
    if (descending) {
        // The days come first, down to the last day of the year; a year before the first
        // day number has no days.
        const rt::Date last = rt::DateFromYmd(year, 12, 31);
        if (last < kFirstReleaseDay)
            return ReleaseYearLocate{*typed, std::nullopt};
        return ReleaseYearLocate{rt::Value(static_cast<std::int64_t>(last)), typed};
    }
    const std::int64_t first =
        std::max<std::int64_t>(rt::DateFromYmd(year, 1, 1), kFirstReleaseDay);
    return ReleaseYearLocate{*typed, rt::Value(first)};
}

} // namespace tdp
