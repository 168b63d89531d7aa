// Telling a bare release year from a day number, both ways: the text a year shows as, and a
// typed year read back; a day under Year Only, an untouched entry, and where a typed year
// locates in a list ordered by release date.
#include "core/release_dates.h"
#include "runtime/base/datetime.h"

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
        if (v) {
            EXPECT_EQ(v->ToInt(), *c.year) << c.text;
        }
    }
}

TEST(ReleaseDates, UnderYearOnlyADayShowsAsItsYearUnderADatePictureAsTheDate) {
    const rt::Long day1996 = rt::DateFromYmd(1996, 2, 10); // 71266
    const struct {
        std::int64_t value;
        const char* picture;
        std::optional<std::string> shown; // nullopt: the picture shows it
    } cases[] = {
        {1999, "@n4b", "1999"},
        {1999, "@d2", "1999"},
        {1999, "", "1999"},
        {day1996, "@n4b", "1996"},
        {day1996, "n4b", "1996"},
        {day1996, " @n4 ", "1996"},
        {day1996, "@d2", std::nullopt},
        {day1996, "D6", std::nullopt},
        {day1996, "d17b", std::nullopt},
        {day1996, "", std::nullopt}, // no setting chosen: the designed date picture stays
        {3000, "@n4b", "1809"},
        {3000, "@d2", std::nullopt},
        {0, "@n4b", std::nullopt},
        {0, "@d2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseDateText(rt::Value(c.value), c.picture), c.shown)
            << c.value << " through '" << c.picture << "'";
}

// What an entry stores: an untouched entry keeps its value, though it showed only the year;
// a typed year is that year; other text is left to the picture (nullopt).
TEST(ReleaseDates, AnEntryLeftAloneKeepsItsDayAndATypedYearIsStored) {
    const rt::Long day1996 = rt::DateFromYmd(1996, 2, 10);
    const struct {
        std::int64_t current;
        const char* picture;
        const char* text;
        std::optional<std::int64_t> stored;
    } cases[] = {
        {day1996, "@n4b", "1996", day1996}, // as shown
        {day1996, "@n4b", " 1996 ", day1996},
        {day1996, "@n4b", "1987", 1987},
        {day1996, "@n4b", "", std::nullopt}, // cleared: the picture reads none
        {day1996, "@d2", "1996", 1996},      // the date was shown: a year replaces it
        {day1996, "@d2", "02/10/1996", std::nullopt},
        {1999, "@n4b", "1999", 1999},
        {1999, "@d2", "2003", 2003},
        {0, "@n4b", "1987", 1987},
        {0, "@n4b", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " '" + c.picture + "' typed '" + c.text + "'");
        const std::optional<rt::Value> v = ReadReleaseDate(c.text, rt::Value(c.current), c.picture);
        ASSERT_EQ(v.has_value(), c.stored.has_value());
        if (v) {
            EXPECT_EQ(v->ToInt(), *c.stored);
        }
    }
}

// Ascending the bare years come before the days; descending the days before the bare years.
TEST(ReleaseDates, ATypedYearLocatesInTheRunThatComesFirstThenInTheOther) {
    const rt::Value bare(std::int64_t{1990}), day(std::int64_t{rt::DateFromYmd(1990, 6, 1)});
    const struct {
        const char* text;
        bool descending;
        std::int64_t first;
        std::optional<std::int64_t> second;
    } cases[] = {
        {"1987", false, 1987, rt::DateFromYmd(1987, 1, 1)},
        {"1987", true, rt::DateFromYmd(1987, 12, 31), 1987},
        {"1", false, 1, kFirstReleaseDay},  // no day is that early: the first day
        {"1700", true, 1700, std::nullopt}, // nor that late
        {"1809", true, rt::DateFromYmd(1809, 12, 31), 1809},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.descending ? " descending" : " ascending"));
        const auto at = LocateReleaseYear(c.text, c.descending);
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(at->first.ToInt(), c.first);
        ASSERT_EQ(at->second.has_value(), c.second.has_value());
        if (!c.second)
            continue;
        EXPECT_EQ(at->second->ToInt(), *c.second);
        // Found a row of the first value's kind: stay; of the other kind: go on.
        const bool firstIsDay = IsReleaseDay(at->first);
        EXPECT_FALSE(at->Next(firstIsDay ? day : bare).has_value());
        EXPECT_EQ(at->Next(firstIsDay ? bare : day).value().ToInt(), *c.second);
        EXPECT_EQ(at->Next(rt::Value(std::int64_t{0})).has_value(), firstIsDay); // none
    }
    for (const char* text : {"05/02/1987", "", "0", "3000"})
        EXPECT_FALSE(LocateReleaseYear(text, false).has_value()) << text;
}

TEST(ReleaseDates, BothFilesReleaseDatesAreKnownByName) {
    EXPECT_TRUE(IsReleaseDateField("TUN:ReleaseDate"));
    EXPECT_TRUE(IsReleaseDateField("alb:releasedate"));
    EXPECT_FALSE(IsReleaseDateField("TUN:LastPlayed"));
    EXPECT_FALSE(IsReleaseDateField("ReleaseDate"));
}

// A release-date range as the list reads: a bare year, and any date against a bare-year
// bound, compare as years; a day against a day bound compares by day. None comes before
// every date. A bound of 0 is no bound.
TEST(ReleaseDates, ARangeComparesYearsWhereEitherSideIsAYear) {
    const rt::Long jan1 = rt::DateFromYmd(1985, 1, 1), jun10 = rt::DateFromYmd(1985, 6, 10),
                   dec31 = rt::DateFromYmd(1985, 12, 31);
    const struct {
        std::int64_t value, from, to;
        bool within;
    } cases[] = {
        {1985, 0, 0, true},
        {0, 0, 0, true},
        // year bounds: a day takes its year, to the first and the last day of the year
        {jan1, 1985, 1985, true},
        {dec31, 1985, 1985, true},
        {dec31, 1986, 0, false},
        {jan1, 0, 1984, false},
        {1985, 1980, 1989, true},
        {1979, 1980, 1989, false},
        {jun10, 1986, 0, false},
        // day bounds: a bare year takes its bound's year, a day is compared by day
        {1985, jun10, 0, true},
        {1985, 0, jun10, true},
        {1984, jun10, 0, false},
        {1986, 0, jun10, false},
        {jan1, jun10, 0, false},
        {dec31, 0, jun10, false},
        {jun10, jun10, jun10, true},
        // a bare year bound against a day bound
        {jan1, 1985, jun10, true},
        {dec31, 1985, jun10, false},
        // none: before every bound
        {0, 1985, 0, false},
        {0, jun10, 0, false},
        {0, 0, 1985, true},
        {0, 0, jun10, true},
        // the first day number is a day
        {kFirstReleaseDay, 1809, 1809, true},
        {kFirstReleaseDay, kFirstReleaseDay + 1, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseDateWithin(c.value, c.from, c.to), c.within)
            << c.value << " from " << c.from << " to " << c.to;
}

} // namespace
} // namespace tdp
