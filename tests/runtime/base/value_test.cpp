// Values: conversions between text, integers, reals and decimals at the ends of their ranges.
#include "runtime/base/value.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(Value, TextToIntIsExactAndStopsAtTheEndsOfTheRange) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    const Case cases[] = {
        {"  42abc", 42},
        {"-12.7", -12}, // towards zero
        {"+7", 7},
        {"", 0},
        {"abc", 0},
        {".9", 0},
        {"-", 0},
        {"9007199254740993", 9007199254740993}, // beyond a double's exact integers
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"9223372036854775808", kMax},
        {"99999999999999999999", kMax},
        {"-9300000000000000000", kMin},
        {"-99999999999999999999.5", kMin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::TextToInt(c.text), c.value) << c.text;
        EXPECT_EQ(rt::Value(c.text).ToInt(), c.value) << c.text;
    }
}

TEST(Value, RealsBeyondTheRangeConvertToItsEnds) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double real;
        std::int64_t value;
    };
    const Case cases[] = {
        {-12.7, -12},
        {1e20, kMax},
        {9.3e18, kMax},
        {-9.3e18, kMin},
        {9.2e18, 9200000000000000000},
        {-9223372036854775808.0, kMin},
        {9223372036854775808.0, kMax},
        {inf, kMax},
        {-inf, kMin},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::Value(c.real).ToInt(), c.value) << c.real;
        EXPECT_EQ(rt::RealToInt(c.real), c.value) << c.real;
    }
    // A text of 400 digits is a (very) large number, not a crash.
    EXPECT_EQ(rt::Value(std::string(400, '9')).ToInt(), kMax);
    EXPECT_GT(rt::TextToReal(std::string(400, '9')), 1e300);
}

TEST(Value, DecimalFromAnyRealIsDefined) {
    // Out of range: the nearest end of the 64-bit range, then the field's low digits.
    EXPECT_EQ((rt::Decimal<11>::FromDouble(123.5).Scaled()), 124);
    EXPECT_EQ((rt::Decimal<11>::FromDouble(-123.5).Scaled()), -124);
    EXPECT_EQ((rt::Decimal<11>::FromDouble(1e300).Scaled()), kMax % 100000000000);
    EXPECT_EQ((rt::Decimal<11>::FromDouble(-1e300).Scaled()), kMin % 100000000000);
    EXPECT_EQ((rt::Decimal<11>::FromDouble(std::nan("")).Scaled()), 0);
}

} // namespace
