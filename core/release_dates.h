// Release dates: a song's or album's release date holds a bare year (1 to 2999) or a day
// number (3000 on); 0 is none. Lists, entry forms and reports show a bare year as that year,
// whatever date picture the column or control has: through the picture it would be a day
// in 1806.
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

// The text a release date shows when it holds a bare year ("1999"); nullopt for none or a
// day number, which the picture shows.
std::optional<std::string> ReleaseYearText(const rt::Value& releaseDate);

// A typed bare year ("1999", blanks around it ignored) as its value; nullopt for any other
// text, which the picture reads.
std::optional<rt::Value> ReadReleaseYear(std::string_view text);

} // namespace tdp
