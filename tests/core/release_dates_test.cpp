// Telling a bare release year from a day number, both ways: the text a year shows as, and a
// typed year read back.
#include "core/release_dates.h"

#include <gtest/gtest.h>

namespace tdp {
namespace {

TEST(ReleaseDates, OnlyAValueFromOneTo2999IsABareYear) {
    const struct {
        std::int64_t value;
        std::optional<std::string> shown;
    } cases[] = {
        {0, std::nullopt}, // none
        {1, "1"},
        {1999, "1999"},
        {2999, "2999"},
        {3000, std::nullopt}, // the first day number (16 March 1809)
        {71266, std::nullopt},
        {-5, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseYearText(rt::Value(c.value)), c.shown) << c.value;
}

TEST(ReleaseDates, ATypedBareYearIsReadAsThatYearAndAnythingElseIsLeftToThePicture) {
    const struct {
        const char* text;
        std::optional<std::int64_t> year;
    } cases[] = {
        {"1987", 1987},
        {" 1987 ", 1987},
        {"2999", 2999},
        {"7", 7},
        {"0", std::nullopt},
        {"3000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"10/31/1959", std::nullopt},
        {"103159", std::nullopt},
        {"-12", std::nullopt},
        {"19.5", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<rt::Value> v = ReadReleaseYear(c.text);
        ASSERT_EQ(v.has_value(), c.year.has_value()) << '"' << c.text << '"';
        if (v)
            EXPECT_EQ(v->ToInt(), *c.year) << c.text;
    }
}

TEST(ReleaseDates, BothFilesReleaseDatesAreKnownByName) {
    EXPECT_TRUE(IsReleaseDateField("TUN:ReleaseDate"));
    EXPECT_TRUE(IsReleaseDateField("alb:releasedate"));
    EXPECT_FALSE(IsReleaseDateField("TUN:LastPlayed"));
    EXPECT_FALSE(IsReleaseDateField("ReleaseDate"));
}

} // namespace
} // namespace tdp
