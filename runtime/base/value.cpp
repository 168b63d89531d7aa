// Field types of records and the one dynamic value.
#include "runtime/base/value.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace rt {

// Reads the longest numeric start and ignores what follows: "12.5kg" gives 12.5, and "1e5" gives 1
// because exponents are not read.
double TextToReal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    double v = 0;
    bool any = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        ++i;
        any = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            v += (s[i] - '0') * scale;
            scale /= 10;
            ++i;
            any = true;
        }
    }
    // A lone sign or point counts as no number and gives plain 0.
    if (!any)
        return 0;
    return neg ? -v : v;
}

// Stops at the first non-digit, so "3.9" gives 3, and clamps to the nearest limit instead of
// wrapping.
std::int64_t TextToInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    // In unsigned digits, so that the lowest number (one beyond the highest) fits.
    const std::uint64_t limit = std::uint64_t{1} << 63;
    const std::uint64_t highest = neg ? limit : limit - 1;
    std::uint64_t v = 0;
    bool beyond = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(s[i] - '0');
        // Tested before multiplying, so v never passes highest. With highest 9223372036854775807,
        // v 922337203685477580 and digit 8, the bound is 922337203685477579, so the number is
        // beyond; digit 7 still fits. Once set, the flag stays and later digits are only skipped.
        beyond = beyond || v > (highest - digit) / 10;
        if (!beyond)
            v = v * 10 + digit;
    }
    if (beyond)
        v = highest;
    if (!neg)
        return static_cast<std::int64_t>(v);
    // 2^63 has no positive int64 counterpart to negate, so the minimum is returned directly.
    return v == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
}

std::int64_t RealToInt(double d) {
    constexpr double kLimit = 9223372036854775808.0; // 2^63, exact as a double
    if (std::isnan(d))
        return 0;
    // Casting an out-of-range double is undefined. 2^63 itself does not fit, hence >=, while -2^63
    // does, hence < below.
    if (d >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (d < -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

double Value::ToReal() const {
    if (auto* i = std::get_if<std::int64_t>(&v_))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v_))
        return *d;
    return TextToReal(std::get<std::string>(v_));
}

std::int64_t Value::ToInt() const {
    if (auto* i = std::get_if<std::int64_t>(&v_))
        return *i;
    if (auto* d = std::get_if<double>(&v_))
        return RealToInt(*d);
    // Parsed without passing through double, which would round integers above 2^53.
    return TextToInt(std::get<std::string>(v_));
}

std::string Value::ToText() const {
    if (auto* i = std::get_if<std::int64_t>(&v_))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v_)) {
        // Whole numbers keep all their digits here: 12345678912 would print as 1.234567891e+10
        // below. NaN and infinity fail this test, so they never reach the cast.
        if (std::trunc(*d) == *d && std::fabs(*d) < 1e15)
            return std::to_string(static_cast<std::int64_t>(*d));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10g", *d);
        return buf;
    }
    return std::get<std::string>(v_);
}

}  // namespace rt
