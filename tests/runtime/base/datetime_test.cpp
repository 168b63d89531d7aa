// Day numbers and times: the calendar both ways, overflow, two-digit years.
#include "runtime/base/datetime.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

struct DayCase {
    // Days count from 1 at 29 December 1800, a Monday, so in these rows the weekday is the day
    // number modulo 7: 3000 leaves 4, a Thursday, and 35000 leaves 0, a Sunday.
    rt::Date day;
    int year, month, dayOfMonth, weekday; // 0 = Sunday
};

TEST(Dates, DayNumbersMatchTheCalendarBothWays) {
    const DayCase cases[] = {
        {1, 1800, 12, 29, 1},     {4, 1801, 1, 1, 4},
        {3000, 1809, 3, 16, 4},   {35000, 1896, 10, 25, 0},
        {36161, 1899, 12, 30, 6}, {58015, 1959, 10, 31, 6},
        {71266, 1996, 2, 10, 6},  {72475, 1999, 6, 3, 4},
        {72747, 2000, 3, 1, 3},   {rt::kLastDate, 9999, 12, 31, 5},
    };
    for (const auto& c : cases) {
        // The rows have no names, so the day number is attached to failure messages to show which
        // row broke.
        SCOPED_TRACE(c.day);
        EXPECT_EQ(rt::DateFromYmd(c.year, c.month, c.dayOfMonth), c.day);
        EXPECT_EQ(rt::YearOf(c.day), c.year);
        EXPECT_EQ(rt::MonthOf(c.day), c.month);
        EXPECT_EQ(rt::DayOf(c.day), c.dayOfMonth);
        EXPECT_EQ(rt::DayOfWeek(c.day), c.weekday);
    }
    // Every day of four centuries goes there and back without a gap.
    for (rt::Date d = rt::DateFromYmd(1899, 1, 1); d < rt::DateFromYmd(2301, 1, 1); ++d) {
        const rt::Ymd ymd = rt::SplitDate(d);
        // ASSERT ends the test at the first bad day; EXPECT could report a failure for each of
        // about 147,000 days.
        ASSERT_EQ(rt::DateFromYmd(ymd.year, ymd.month, ymd.day), d);
        ASSERT_TRUE(rt::IsValidYmd(ymd.year, ymd.month, ymd.day));
    }
}

// DateFromYmd accepts months and days outside the calendar and counts on from there. Month 25 of
// 2000 is 24 months after January, so January 2002; day 0 is the day before the 1st, so day 0 of
// March 1900 is 28 February, 1900 being no leap year.
TEST(Dates, MonthAndDayOverflowCarryIntoTheNeighbours) {
    struct Case {
        int y, m, d;
        int ey, em, ed;
    };
    const Case cases[] = {
        {1959, 13, 1, 1960, 1, 1},  {1960, 3, 0, 1960, 2, 29},   {1900, 3, 0, 1900, 2, 28},
        {1959, 1, 32, 1959, 2, 1},  {1959, 0, 15, 1958, 12, 15}, {1959, -1, 1, 1958, 11, 1},
        {2000, 25, 1, 2002, 1, 1},  {2000, 1, 0, 1999, 12, 31},  {2000, 1, -30, 1999, 12, 1},
        {1999, 12, 32, 2000, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(rt::DateFromYmd(c.y, c.m, c.d), rt::DateFromYmd(c.ey, c.em, c.ed));
    }
}

TEST(Dates, OutsideTheRangeIsNoDate) {
    EXPECT_EQ(rt::DateFromYmd(1800, 12, 28), 0);
    EXPECT_EQ(rt::DateFromYmd(1700, 1, 1), 0);
    EXPECT_EQ(rt::DateFromYmd(10000, 1, 1), 0);
    EXPECT_EQ(rt::DateFromYmd(9999, 12, 32), 0);
    for (rt::Date d : {0, -5, rt::kLastDate + 1}) {
        // Day 0 is the value for no date. The year of a number outside the range is 0, but the
        // weekday has to be -1 because 0 already means Sunday.
        EXPECT_EQ(rt::YearOf(d), 0);
        EXPECT_EQ(rt::DayOfWeek(d), -1);
    }
    // IsValidYmd does not carry as DateFromYmd does: a day or month the calendar lacks is refused,
    // not moved into the next month or year.
    EXPECT_FALSE(rt::IsValidYmd(1959, 2, 29));
    EXPECT_FALSE(rt::IsValidYmd(1959, 13, 1));
    // Days 1 to 3 are the last days of 1800; the day before them is no date.
    EXPECT_TRUE(rt::IsValidYmd(1800, 12, 29));
    EXPECT_TRUE(rt::IsValidYmd(1800, 12, 31));
    EXPECT_FALSE(rt::IsValidYmd(1800, 12, 28));
    EXPECT_FALSE(rt::IsValidYmd(1800, 11, 30));
    EXPECT_TRUE(rt::IsValidYmd(9999, 12, 31));
    EXPECT_FALSE(rt::IsValidYmd(10000, 1, 1));
}

TEST(Dates, TodayFollowsTheClock) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. The day is the local
    // one, not the UTC one.
    EXPECT_EQ(rt::Today(), rt::DateFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
    const rt::Time t = rt::ClockNow();
    EXPECT_GE(t, 1);
    EXPECT_LE(t, rt::TimeFromHms(24, 0, 0));
}

// The window runs from 80 years before the reference to 19 after it: 1946 to 2045 for 2026, so 45
// and 46 fall a century apart.
TEST(Dates, TwoDigitYearsFallInAHundredYearWindow) {
    struct Case {
        int yy, reference, year;
    };
    const Case cases[] = {{45, 2026, 2045}, {46, 2026, 1946}, {0, 2026, 2000}, {99, 2026, 1999},
                          {59, 2000, 1959}, {19, 2000, 2019}, {20, 2000, 1920}};
    for (const auto& c : cases)
        EXPECT_EQ(rt::ExpandTwoDigitYear(c.yy, c.reference), c.year)
            << c.yy << " in " << c.reference;
}

// A time is the hundredths since midnight plus one, which keeps 0 free for no time: 1:02:03.04 is
// 372304 hundredths and so 372305. Hours do not wrap at 24.
TEST(Times, HundredthsPlusOneBothWays) {
    struct Case {
        int h, m, s, c;
        rt::Time t;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1},         {0, 3, 25, 0, 20501},      {0, 3, 45, 0, 22501},
        {17, 30, 0, 0, 6300001}, {23, 59, 59, 99, 8640000}, {24, 0, 0, 0, 8640001},
        {1, 2, 3, 4, 372305},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(rt::TimeFromHms(c.h, c.m, c.s, c.c), c.t);
        const rt::Hms hms = rt::SplitTime(c.t);
        EXPECT_EQ(hms.hours, c.h);
        EXPECT_EQ(hms.minutes, c.m);
        EXPECT_EQ(hms.seconds, c.s);
        EXPECT_EQ(hms.hundredths, c.c);
    }
    EXPECT_EQ(rt::HourOf(0), 0); // no time
    EXPECT_EQ(rt::MinuteOf(-7), 0);
}

} // namespace
