// Dates as day numbers and times as hundredths of a second, the two
// representations that every record, picture and expression of the suite uses.
//
// A date is a day number with day 0 = 28 December 1800: day 4 is 1 January
// 1801, 36161 is 30 December 1899. 0 means "no date". The calendar is the
// proleptic Gregorian one; dates 1800-12-29 (day 1) .. 9999-12-31 are
// supported.
//
// A time is hundredths of a second since midnight plus 1; 0 means "no time".
// Durations use the same form (3 min 25 s = 20501). A time may run past
// 24 hours, so long durations keep their value.
#pragma once

#include "runtime/base/value.h"

namespace rt {

inline constexpr Date kFirstDate = 4;      // 1 January 1801
inline constexpr Date kLastDate = 2994626; // 31 December 9999

struct Ymd {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Day number of a calendar date. Month and day overflow are carried the way
// date arithmetic expects: month 13 is January of the next year, month 0 is
// December of the year before, day 0 is the last day of the month before,
// day 32 of January is 1 February. A result outside 1..kLastDate gives 0.
Date DateFromYmd(int year, int month, int day);

// Calendar parts of a day number; all 0 when the day number is outside
// 1..kLastDate.
Ymd SplitDate(Date d);
int YearOf(Date d);
int MonthOf(Date d);
int DayOf(Date d);
// 0 = Sunday .. 6 = Saturday; -1 when the day number is out of range.
int DayOfWeek(Date d);
bool IsLeapYear(int year);
// Days in the month (1..12) of the year; 0 for a bad month.
int DaysInMonth(int year, int month);
// True when the date is a real calendar day in the supported range (day
// numbers 1..kLastDate).
bool IsValidYmd(int year, int month, int day);

// Today's date from the local clock.
Date Today();

struct Hms {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// Time value of a clock time or duration (h may exceed 23): hundredths + 1.
Time TimeFromHms(int hours, int minutes, int seconds, int hundredths = 0);
// Parts of a time value; a value of 0 (no time) or below gives all zeros.
Hms SplitTime(Time t);
int HourOf(Time t);
int MinuteOf(Time t);
int SecondOf(Time t);
int HundredthOf(Time t);

// The local clock now, as a time value.
Time ClockNow();

// Full year of a two-digit year: the century that puts it in the 100 years
// from (reference year - 80) to (reference year + 19). With 2026 as the
// reference, 45 is 2045 and 46 is 1946.
int ExpandTwoDigitYear(int yy, int referenceYear);

} // namespace rt
