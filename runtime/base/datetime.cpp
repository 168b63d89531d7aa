// Dates as day numbers and times as hundredths of a second.
#include "runtime/base/datetime.h"

#include <chrono>
#include <cstdint>
#include <ctime>

namespace rt {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil); valid for any month 1..12 and day 1..31.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February are counted as the last months of the year before, which puts the leap
    // day at the end of the counted year, where it shifts no other month.
    y -= m <= 2;
    // Integer division truncates towards zero, so a negative year is lowered by 399 first to round
    // down and keep yoe within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The days before each month, counted from March: (153 * n + 2) / 5 gives 0, 31, 61, 92 for
    // March, April, May and June.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days, and 719468 days lie between 1 March of year 0 and 1
    // January 1970.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

Ymd CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Turns the March-based year back: January and February belong to the next calendar year.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// A constant, so that dates computed during static initialisation are right.
constexpr std::int64_t kEpoch = DaysFromCivil(1800, 12, 28);

std::tm LocalNow(long* hundredths) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&secs, &tm);
    if (hundredths) {
        // The hundredths come from the same clock reading as the seconds, so the two parts cannot
        // straddle a tick.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
        *hundredths = static_cast<long>(ms.count() / 10);
    }
    return tm;
}

} // namespace

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidYmd(int year, int month, int day) {
    if (year < 1800 || year > 9999 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // 1800 has only its last three days: day numbers 1 to 3.
    return year > 1800 || (month == 12 && day >= 29);
}

Date DateFromYmd(int year, int month, int day) {
    // Carry the month into the year first, then count the day from the 1st
    // of that month, so that day 0 and day 32 fall into the neighbours.
    std::int64_t y = year;
    std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
    // Both lines divide by 12 rounding down. Month 0 has m0 = -1, which gives year - 1 and m0 =
    // 11, December; month 13 has m0 = 12, which gives year + 1 and January.
    y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 -= (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12)) * 12;
    // Wider than the supported years on purpose of the day count, which may still carry the date
    // back into range; the test on n below decides.
    if (y < 1700 || y > 10100)
        return 0;
    const std::int64_t n = DaysFromCivil(y, static_cast<unsigned>(m0 + 1), 1) +
                           (static_cast<std::int64_t>(day) - 1) - kEpoch;
    if (n < 1 || n > kLastDate)
        return 0;
    return static_cast<Date>(n);
}

Ymd SplitDate(Date d) {
    if (d < 1 || d > kLastDate)
        return {};
    return CivilFromDays(kEpoch + d);
}

int YearOf(Date d) {
    return SplitDate(d).year;
}
int MonthOf(Date d) {
    return SplitDate(d).month;
}
int DayOf(Date d) {
    return SplitDate(d).day;
}

int DayOfWeek(Date d) {
    // Day 0, 28 December 1800, was a Sunday.
    if (d < 1 || d > kLastDate)
        return -1;
    // Day 4, 1 January 1801, gives 4, a Thursday.
    return d % 7;
}

Date Today() {
    const std::tm tm = LocalNow(nullptr);
    return DateFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

Time TimeFromHms(int hours, int minutes, int seconds, int hundredths) {
    // The parts are summed in 64 bits and not checked one by one, so 90 minutes becomes 1 h 30
    // min. The added 1 keeps midnight apart from 0, "no time".
    const std::int64_t t =
        ((static_cast<std::int64_t>(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths + 1;
    if (t < 1 || t > INT32_MAX)
        return 0;
    return static_cast<Time>(t);
}

Hms SplitTime(Time t) {
    if (t <= 0)
        return {};
    // Undoes the added 1 before dividing: 20501 becomes 20500, which is 3 minutes (20500 / 6000)
    // and 25 seconds (205 % 60).
    const std::int64_t h = static_cast<std::int64_t>(t) - 1;
    return {static_cast<int>(h / 360000), static_cast<int>(h / 6000 % 60),
            static_cast<int>(h / 100 % 60), static_cast<int>(h % 100)};
}

int HourOf(Time t) {
    return SplitTime(t).hours;
}
int MinuteOf(Time t) {
    return SplitTime(t).minutes;
}
int SecondOf(Time t) {
    return SplitTime(t).seconds;
}
int HundredthOf(Time t) {
    return SplitTime(t).hundredths;
}

Time ClockNow() {
    long hund = 0;
    const std::tm tm = LocalNow(&hund);
    return TimeFromHms(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(hund));
}

int ExpandTwoDigitYear(int yy, int referenceYear) {
    const int low = referenceYear - 80;
    // With 2026, low is 1946 and its century 1900: 45 gives 1945, below low, so it moves to 2045,
    // while 46 stays 1946. The result lies in the window for yy from 0 to 99.
    int year = low - ((low % 100) + 100) % 100 + yy; // century of `low`, plus yy
    if (year < low)
        year += 100;
    return year;
}

} // namespace rt
