// Release dates: telling a bare year from a day number.
#include "core/release_dates.h"

#include "runtime/base/text.h"

namespace tdp {

bool IsReleaseDateField(std::string_view name) {
    return rt::Upper(name).ends_with(":RELEASEDATE");
}

std::optional<std::string> ReleaseYearText(const rt::Value& releaseDate) {
    const std::int64_t v = releaseDate.ToInt();
    if (v > 0 && v < kFirstReleaseDay)
        return std::to_string(v);
    return std::nullopt;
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

} // namespace tdp
