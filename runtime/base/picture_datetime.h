// Internal to runtime/base: its own sources (and their tests) include it, no other library.
// Dates and times under their pictures (d1-d18, t1-t8): writing them by
// their layouts and reading text back. Used by the picture engine only;
// callers go through picture.h.
#pragma once

#include "runtime/base/picture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt::detail {

// A day number in 1..kLastDate under a date picture.
std::string FormatDate(Date day, const Picture& p);
// Any whole number under a time picture (blank when zero is the caller's).
std::string FormatTime(std::int64_t t, const Picture& p);

std::optional<Value> DeformatDate(std::string_view text, const Picture& p);
std::optional<Value> DeformatTime(std::string_view text, const Picture& p);

} // namespace rt::detail
