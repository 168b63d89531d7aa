// Release dates: a song's or album's release date holds a bare year (1 to 2999) or a day
// number (3000 on); 0 is none. Lists, entry forms and reports show a bare year as that year,
// whatever date picture the column or control has: through the picture it would be a day
// in 1806. Under a number picture (the Year Only setting) a day shows as its day's year, and
// the explorer's locator finds a typed year among both kinds of value. A release-date range
// compares a bare year as a year, and a day as its year where the bound is a year.
#pragma once

#include "runtime/base/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tdp {

// The first value that is a day number rather than a year.
inline constexpr std::int64_t kFirstReleaseDay = 3000;

// "TUN:ReleaseDate", "ALB:ReleaseDate" (any case, any prefix).
bool IsReleaseDateField(std::string_view name);

// Whether a release date holds a day number.
bool IsReleaseDay(const rt::Value& releaseDate);

// Whether `picture` shows a day as its year: a number picture ("n4b", Year Only) does, a date
// picture ("@d2", "D6") shows the date. An empty picture is a list's designed date picture
// left in place (no date setting chosen yet): a date.
bool DayShowsAsYear(std::string_view picture);

// The text a release date shows when it holds a bare year ("1999"); nullopt for none or a
// day number, which the picture shows.
std::optional<std::string> ReleaseYearText(const rt::Value& releaseDate);

// The text a release date shows through `picture` where the picture cannot stand for it: a
// bare year as that year, and a day as its year under a picture that shows days as years.
// nullopt for none and for a day under a date picture: the picture shows those.
std::optional<std::string> ReleaseDateText(const rt::Value& releaseDate, std::string_view picture);

// A typed bare year ("1999", blanks around it ignored) as its value; nullopt for any other
// text, which the picture reads.
std::optional<rt::Value> ReadReleaseYear(std::string_view text);

// An entry's text read back over the value it held: the text that value shows through
// `picture` keeps it (an untouched entry keeps its day, though it showed only the year);
// otherwise a bare year is that year; nullopt leaves any other text to the picture.
std::optional<rt::Value> ReadReleaseDate(std::string_view text, const rt::Value& current,
                                         std::string_view picture);

// Whether a release date lies from `from` to `to` (release dates; 0: no bound) the way the
// list shows it: where the date or the bound is a bare year the two compare as years (a day
// as its year), a day against a day bound by day. None lies before every date: it passes an
// upper bound, never a lower one.
bool ReleaseDateWithin(std::int64_t releaseDate, std::int64_t from, std::int64_t to);

// Where a typed year goes in a list ordered by release date. By value the list holds the bare
// years first and the days after them (the other way round when descending), each row showing
// its year; a typed year finds the first row, in that order, of the year or a later one (an
// earlier one when descending), a bare year or a day. The locator goes to `first`; when the row
// found there is of the other kind (a day for a bare year, a bare year for a day), the list
// has no row of first's kind that far and the locator goes on to `second`.
struct ReleaseYearLocate {
    rt::Value first;
    std::optional<rt::Value> second;
    // Where to go after `first` found a row holding `found`; nullopt: stay.
    std::optional<rt::Value> Next(const rt::Value& found) const;
};
// nullopt when the text is no bare year.
std::optional<ReleaseYearLocate> LocateReleaseYear(std::string_view text, bool descending);

} // namespace tdp
