// Pictures: dates, times, numbers and texts formatted and read back.
#include "runtime/base/datetime.h"
#include "runtime/base/picture.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <tuple>
#include <string>
#include <unicode/locid.h>
#include <vector>

namespace {

// Day 58015. The day is above 12, so a picture that swaps day and month cannot give the right text
// by chance.
const rt::Date kOct31 = rt::DateFromYmd(1959, 10, 31);

// The locale and the system formats are fixed so that d17/d18 and t7/t8 do
// not depend on the machine.
class Pictures : public testing::Test {
protected:
    // The order matters: a reset after the two Set calls would put the formats of the locale back
    // in place of the fixed ones, which is what SystemFormatsComeFromTheLocale relies on.
    void SetUp() override {
        const char* old = std::getenv("LC_ALL");
        hadLocale_ = old != nullptr;
        // The text is copied before setenv runs, since changing the environment may invalidate the
        // pointer getenv returned.
        savedLocale_ = old ? old : "";
        setenv("LC_ALL", "C.UTF-8", 1);
        rt::ResetSystemFormats();
        rt::SetSystemDateFormats("M/d/yyyy", "dddd, MMMM d, yyyy");
        rt::SetSystemTimeFormats("h:mm tt", "h:mm:ss tt");
    }
    // Tests may change LC_ALL as they like; it is put back here, and the reset comes last so that
    // no fixed or foreign format outlives the test.
    void TearDown() override {
        if (hadLocale_)
            setenv("LC_ALL", savedLocale_.c_str(), 1);
        else
            unsetenv("LC_ALL");
        rt::ResetSystemFormats();
    }

private:
    // Keeps an unset LC_ALL apart from one set to empty text, as savedLocale_ is empty in both
    // cases.
    bool hadLocale_ = false;
    std::string savedLocale_;
};

// One row of a formatting table. The value may be written as a whole number, a real or a text,
// because rt::Value converts from each of them.
struct FormatCase {
    const char* picture;
    rt::Value value;
    const char* text;
};

// Takes a pointer pair, end excluded, so tables of different lengths can share it. EXPECT lets the
// remaining rows run after a mismatch, and the message names the picture and the value.
void ExpectFormats(const FormatCase* begin, const FormatCase* end) {
    for (const FormatCase* c = begin; c != end; ++c)
        EXPECT_EQ(rt::Format(c->value, c->picture), c->text)
            << c->picture << " of " << c->value.ToText();
}

TEST_F(Pictures, EveryDateFormatWrites31October1959) {
    // A character after the number replaces the separators, with _ standing for a space, but
    // leaves the spaces of d8 alone. A value that is no date gives blanks as wide as the picture,
    // with or without b: 11 for d3, 10 for d2. Reals and texts are taken as day numbers, so
    // "71266" is 10 February 1996.
    const FormatCase cases[] = {
        {"d17", kOct31, "10/31/1959"},
        {"d4", kOct31, "October 31, 1959"},
        {"d3", kOct31, "OCT 31,1959"},
        {"d1", kOct31, "10/31/59"},
        {"d2", kOct31, "10/31/1959"},
        {"d7", kOct31, "31 OCT 59"},
        {"d8", kOct31, "31 OCT 1959"},
        {"d5", kOct31, "31/10/59"},
        {"d6", kOct31, "31/10/1959"},
        {"d15", kOct31, "59/10"},
        {"d16", kOct31, "1959/10"},
        {"d13", kOct31, "10/59"},
        {"d14", kOct31, "10/1959"},
        {"d18", kOct31, "Saturday, October 31, 1959"},
        {"d9", kOct31, "59/10/31"},
        {"d10", kOct31, "1959/10/31"},
        {"d11", kOct31, "591031"},
        {"d12", kOct31, "19591031"},
        // Small day and month numbers, separators, blank and no date.
        {"@D2", rt::DateFromYmd(2001, 2, 3), "02/03/2001"},
        {"d4", rt::DateFromYmd(2001, 2, 3), "February 3, 2001"},
        {"d17", rt::DateFromYmd(2001, 2, 3), "2/3/2001"},
        {"d17-", kOct31, "10-31-1959"},
        {"D15-", kOct31, "59-10"},
        {"d6.", kOct31, "31.10.1959"},
        {"d2_", kOct31, "10 31 1959"},
        {"d8-", kOct31, "31 OCT 1959"},
        {"d3b", 0, "           "},
        {"d17b", 0, "          "},
        {"d17-", 0, "          "},
        {"d2", 0, "          "},
        {"d2", rt::kLastDate + 1, "          "},
        {"d2", rt::Value(71266.0), "02/10/1996"},
        {"d2", "71266", "02/10/1996"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST_F(Pictures, DatesReadBackWhatTheyWrite) {
    const rt::Date dates[] = {kOct31, rt::DateFromYmd(2001, 2, 3), rt::DateFromYmd(2000, 2, 29),
                              rt::DateFromYmd(1996, 12, 1)};
    // Each of the 18 formats is tried plain, with a dash as separator and with b, on four dates.
    // The dates mix one- and two-digit days and months and include a leap day.
    for (int f = 1; f <= 18; ++f) {
        for (const char* suffix : {"", "-", "b"}) {
            const std::string pic = "d" + std::to_string(f) + suffix;
            for (rt::Date d : dates) {
                const std::string text = rt::Format(d, pic);
                const auto back = rt::Deformat(text, pic);
                // Must be an ASSERT: the lines below dereference back, which is undefined when the
                // text was refused.
                ASSERT_TRUE(back) << pic << " " << text;
                // Formats 13 to 16 show no day, so reading them gives the first of the month: 31
                // October 1959 comes back as 1 October 1959.
                const bool noDay = f >= 13 && f <= 16;
                const rt::Date want = noDay ? rt::DateFromYmd(rt::YearOf(d), rt::MonthOf(d), 1) : d;
                EXPECT_EQ(back->ToInt(), want) << pic << " " << text;
            }
        }
    }
}

TEST_F(Pictures, DatesTypedByHandAreReadOrRefused) {
    struct Case {
        const char* picture;
        const char* text;
        // Refusal needs its own mark because 0 is a good result here: blank text is accepted and
        // read as no date.
        rt::Date day; // -1: refused
    };
    // Reading is lenient about separators, letter case, month names and the length of the year,
    // but not about the calendar. Without separators d2 takes six or eight digits, so "1031195"
    // with seven is refused. Nothing carries over: 02/29/1999 is refused instead of becoming 1
    // March. The year 1800 is accepted from 29 December on, where the day numbers begin.
    const Case cases[] = {
        {"d2", "10/31/1959", kOct31},
        {"d2", " 10-31-59 ", kOct31},
        {"d2", "103159", kOct31},
        {"d2", "10311959", kOct31},
        {"d1", "10/31/1959", kOct31},
        {"d6", "31.10.1959", kOct31},
        {"d8", "31 october 1959", kOct31},
        {"d8", "31 Oct 59", kOct31},
        {"d8", "31 10 1959", kOct31},
        {"d3", "oct 31, 1959", kOct31},
        {"d4", "Sept 5, 2001", rt::DateFromYmd(2001, 9, 5)},
        {"d18", "Saturday, October 31, 1959", kOct31},
        {"d18", "October 31, 1959", kOct31},
        {"d10", "19591031", kOct31},
        {"d14", "10/1959", rt::DateFromYmd(1959, 10, 1)},
        {"d2", "", 0},
        {"d17-", "   ", 0},
        {"d2", "02/29/2000", rt::DateFromYmd(2000, 2, 29)},
        {"d2", "02/29/1999", -1},
        {"d6", "31/02/1959", -1},
        {"d2", "13/01/1959", -1},
        {"d2", "00/10/1959", -1},
        {"d2", "10/31", -1},
        {"d2", "10/31/1959/4", -1},
        {"d2", "1031195", -1},
        {"d2", "10/31/1800", -1},
        {"d2", "10/31/10000", -1},
        {"d8", "31 OCTX 1959", -1},
        {"d8", "31 OCT NOV 1959", -1},
        {"d2", "abc", -1},
        {"d2", "10/31/1959x", -1},
        // The first three days are the last of 1800.
        {"d2", "12/29/1800", 1},
        {"d4", "December 31, 1800", 3},
        {"d2", "12/28/1800", -1},
        {"d2", "-10/31/1959", -1},
    };
    for (const auto& c : cases) {
        const auto v = rt::Deformat(c.text, c.picture);
        if (c.day < 0) {
            // Refusal is an empty optional, not a value of -1, so the sign of the expected day
            // picks which check applies.
            EXPECT_FALSE(v) << c.picture << " '" << c.text << "' gave " << (v ? v->ToInt() : 0);
        } else {
            ASSERT_TRUE(v) << c.picture << " '" << c.text << "'";
            EXPECT_EQ(v->ToInt(), c.day) << c.picture << " '" << c.text << "'";
        }
    }
}

TEST_F(Pictures, SystemFormatsComeFromTheLocale) {
    struct Case {
        const char* locale;
        const char* d17;
        const char* d17dash;
        const char* d18;
        // Width of the longest text the format can give, not of this date's text. In the C locale
        // "October 31, 1959" has 16 characters, but a date such as "September 30, 1959" needs 18.
        int d18Width;
    };
    const Case cases[] = {
        // Two-digit years of the locale are shown whole, so any date reads back.
        {"C.UTF-8", "10/31/1959", "10-31-1959", "October 31, 1959", 18},
        {"de_DE.UTF-8", "31.10.1959", "31-10-1959", "31. Oktober 1959", 18},
        {"en_GB.UTF-8", "31/10/1959", "31-10-1959", "31 October 1959", 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        // Without this reset the formats fixed in SetUp would still be in force and the new LC_ALL
        // would have no effect on d17 and d18.
        rt::ResetSystemFormats();
        EXPECT_EQ(rt::Format(kOct31, "d17"), c.d17);
        EXPECT_EQ(rt::Format(kOct31, "@d17-"), c.d17dash);
        EXPECT_EQ(rt::Format(kOct31, "d18"), c.d18);
        EXPECT_EQ(rt::PictureWidth("d18"), c.d18Width);
        // A blank date fills the full picture width, so it takes as much room as the longest date
        // would.
        EXPECT_EQ(rt::Format(0, "d18b"), std::string(static_cast<std::size_t>(c.d18Width), ' '));
        for (const char* pic : {"d17", "d17-", "d18"}) {
            const auto back = rt::Deformat(rt::Format(kOct31, pic), pic);
            ASSERT_TRUE(back) << pic;
            EXPECT_EQ(back->ToInt(), kOct31) << pic;
        }
    }
}

TEST_F(Pictures, TimesShowTheClockTimeOfTheValue) {
    // 17:30:05 has an afternoon hour, which separates the 12-hour pictures from the 24-hour ones,
    // and seconds, which show whether a picture drops them.
    const rt::Value pm = rt::TimeFromHms(17, 30, 5);
    // 20501 less one is 20500 hundredths, or 3 minutes 25 seconds. Value 0 is no time and turns
    // blank under b, while 1 is midnight and stays visible. A negative duration of h hundredths is
    // 1 - h. The sign depends on what the picture shows: 1 - 5900 is minus 59 seconds, which t1
    // cuts to zero minutes, so it writes "00:00" without a minus.
    const FormatCase cases[] = {
        {"t4", 20501, "00:03:25"},
        {"@T4", 22501, "00:03:45"},
        {"t4", rt::TimeFromHms(25, 10, 0), "25:10:00"},
        {"t4", 0, "00:00:00"},
        {"t4b", 0, "        "},
        {"t4b", 1, "00:00:00"},
        {"t1", pm, "17:30"},
        {"t2", pm, "1730"},
        {"t3", pm, "5:30PM"},
        {"t4", pm, "17:30:05"},
        {"t5", pm, "173005"},
        {"t6", pm, "5:30:05PM"},
        {"t7", pm, "5:30 PM"},
        {"t8", pm, "5:30:05 PM"},
        {"t3", rt::TimeFromHms(0, 5, 0), "12:05AM"},
        {"t3", rt::TimeFromHms(12, 5, 0), "12:05PM"},
        {"t4.", pm, "17.30.05"},
        {"t1-", pm, "17-30"},
        // Durations: no half of the day past 24 hours, a sign below zero.
        {"t3", rt::TimeFromHms(25, 10, 0), "25:10"},
        {"t6", rt::TimeFromHms(1000, 0, 1), "1000:00:01"},
        {"t4", 1 - 360000, "-01:00:00"},
        {"t2", rt::TimeFromHms(100, 0, 0), "10000"},
        {"t7", 1 - 6000, "-0:01"},
        // Less than the picture shows below zero is no duration at all.
        {"t4", -19, "00:00:00"},
        {"t1", 1 - 5900, "00:00"},
        {"t3", -19, "12:00AM"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST_F(Pictures, TimesAreReadFromTheLeftOrRefused) {
    // The date table's -1 cannot mark a refusal here, since negative times are real durations and
    // 0 is no time.
    constexpr rt::Time kRefused = INT32_MIN;
    struct Case {
        const char* picture;
        const char* text;
        rt::Time time; // kRefused: refused
    };
    // Digits without separators are split from the right: t2 reads "10000" as 100 hours and 00
    // minutes, while t5 reads "1730" as 17 minutes 30 seconds. Minutes and seconds must stay below
    // 60, but hours may go on up to the 32-bit limit: 5965:13:56 is 2147483601, and one second
    // more would pass 2147483647.
    const Case cases[] = {
        {"t4", "00:03:25", 20501},
        // Two numbers under a duration picture are minutes and seconds, as a song's length
        // is written; three are read as written; a clock picture or AM/PM takes hours.
        {"T4", "3:45", rt::TimeFromHms(0, 3, 45)},
        {"t4b", "4:10", rt::TimeFromHms(0, 4, 10)},
        {"t4b", "0:04:10", rt::TimeFromHms(0, 4, 10)},
        {"t4b", "3:45:00", rt::TimeFromHms(3, 45, 0)},
        {"t4b", "4 10", rt::TimeFromHms(0, 4, 10)},
        {"t4b", "410", rt::TimeFromHms(0, 4, 10)},
        {"t4", "-3:45", 1 - 22500},
        {"t5", "1730", rt::TimeFromHms(0, 17, 30)},
        {"t4", "4:10 PM", rt::TimeFromHms(16, 10, 0)},
        {"t1", "3:45", rt::TimeFromHms(3, 45, 0)},
        {"t3", "3:45", rt::TimeFromHms(3, 45, 0)},
        {"t4", "59:59", rt::TimeFromHms(0, 59, 59)},
        {"t4b", "4:60", kRefused},
        {"t4", "17:30:05", rt::TimeFromHms(17, 30, 5)},
        {"t4", "25:10:00", rt::TimeFromHms(25, 10, 0)},
        {"t1", "9", rt::TimeFromHms(9, 0, 0)},
        {"t2", "1730", rt::TimeFromHms(17, 30, 0)},
        {"t2", "930", rt::TimeFromHms(9, 30, 0)},
        {"t5", "173005", rt::TimeFromHms(17, 30, 5)},
        {"t3", "5:30PM", rt::TimeFromHms(17, 30, 0)},
        {"t3", "5:30 am", rt::TimeFromHms(5, 30, 0)},
        {"t3", "12:05AM", rt::TimeFromHms(0, 5, 0)},
        {"t7", "5:30 p", rt::TimeFromHms(17, 30, 0)},
        {"t4", "17.30.05", rt::TimeFromHms(17, 30, 5)},
        {"t4b", "", 0},
        // Long and negative durations.
        {"t4", "1000:00:00", rt::TimeFromHms(1000, 0, 0)},
        {"t4", "5965:13:56", rt::TimeFromHms(5965, 13, 56)},
        {"t2", "10000", rt::TimeFromHms(100, 0, 0)},
        {"t2", "123459", rt::TimeFromHms(1234, 59, 0)},
        {"t5", "1000000", rt::TimeFromHms(100, 0, 0)},
        {"t4", "-1:00:00", 1 - 360000},
        {"t1", " -0:01", 1 - 6000},
        {"t4", "3:75", kRefused},
        {"t4", "1:02:60", kRefused},
        {"t4", "1:2:3:4", kRefused},
        {"t3", "13:00PM", kRefused},
        {"t4", "12:00 XM", kRefused},
        {"t4", "5:30 PM PM", kRefused},
        {"t4", "abc", kRefused},
        {"t2", "1234567", kRefused},
        {"t4", "5965:13:57", kRefused}, // past a 32-bit time
        {"t4", "--1:00:00", kRefused},
    };
    for (const auto& c : cases) {
        const auto v = rt::Deformat(c.text, c.picture);
        if (c.time == kRefused) {
            // The message is evaluated only when the expectation fails, which means v holds a
            // value, so it can be dereferenced here without a test.
            EXPECT_FALSE(v) << c.picture << " '" << c.text << "' gave " << v->ToInt();
        } else {
            ASSERT_TRUE(v) << c.picture << " '" << c.text << "'";
            EXPECT_EQ(v->ToInt(), c.time) << c.picture << " '" << c.text << "'";
        }
    }
    for (int f = 1; f <= 8; ++f) {
        const std::string pic = "t" + std::to_string(f);
        // The pictures 4, 5, 6 and 8 show seconds. The others get a time with zero seconds,
        // because 17:30:05 written by t1 would read back as 17:30:00.
        const rt::Time t = rt::TimeFromHms(17, 30, f == 4 || f == 5 || f == 6 || f == 8 ? 5 : 0);
        const auto back = rt::Deformat(rt::Format(t, pic), pic);
        ASSERT_TRUE(back) << pic;
        EXPECT_EQ(back->ToInt(), t) << pic;
    }
}

// The width is a minimum and never cuts digits: n3 writes 1000 in four characters, and n_5 needs
// six for "12,345" as the commas are not counted in. A value too short is padded on the left, with
// zeros if the width starts with 0.
TEST_F(Pictures, NumbersAreRightAlignedInTheirWidth) {
    // Halves round away from zero, judged on the decimal text of the number. 2.675 is stored
    // slightly below its decimal value, so rounding the binary value would give 2.67.
    // 0.49999999999999994 must give 0, though adding 0.5 and cutting would give 1. The blank test
    // comes after rounding: 0.04 with one place is 0.0, so b blanks it. 9007199254740993 is 2^53 +
    // 1, which no double can hold, so whole numbers must not pass through one.
    const FormatCase cases[] = {
        {"n06", 42, "000042"},
        {"@n06", -42, "-00042"},
        {"n4b", 1998, "1998"},
        {"n4b", 0, "    "},
        {"n4", 0, "   0"},
        {"@n3", 5, "  5"},
        {"N3", 100, "100"},
        {"n3", 1000, "1000"},
        {"n3", -5, " -5"},
        {"n2b", 0, "  "},
        {"n3b", 7, "  7"},
        {"n_4b", 120, " 120"},
        {"n_4", 1234, "1,234"},
        {"n_5", 12345, "12,345"},
        {"n_9", 4550000, "4,550,000"},
        {"n-13", -42, "          -42"},
        {"n-13", 1000000, "      1000000"},
        {"n9.2", -2347.254, " -2347.25"},
        {"n_12.2", 1234567.891, "1,234,567.89"},
        {"N30.9", 3.5, "                   3.500000000"},
        {"n5.1", 0.04, "  0.0"},
        {"n5.1b", 0.04, "     "},
        {"n3", 2.5, "  3"},
        {"n3", "12abc", " 12"},
        {"n3", "", "  0"},
        // Places are rounded on the decimal value the number stands for.
        {"n9.2", 2.675, "     2.68"},
        {"n9.2", 1.005, "     1.01"},
        {"n9.2", -2.675, "    -2.68"},
        {"n5.1", 0.25, "  0.3"},
        {"n5.3", 1.0005, "1.001"},
        {"n3", 0.49999999999999994, "  0"},
        {"n25.2", rt::Value(std::int64_t{9007199254740993}), "      9007199254740993.00"},
        {"n20", rt::Value(INT64_MIN), "-9223372036854775808"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST_F(Pictures, NumbersAreReadBackOrRefused) {
    struct Case {
        const char* picture;
        const char* text;
        double value;
        // False when the text must be refused; value is then not compared.
        bool fits;
    };
    // Reading is stricter than converting a text value: Format takes the leading 12 of "12abc",
    // but "12a" is refused here. Parentheses mean a negative number, blanks mean 0, and a fraction
    // is refused if the picture has no places. The last two rows lie one beyond each end of the
    // 64-bit range.
    const Case cases[] = {
        {"n06", "000042", 42, true},
        {"n_5", "12,345", 12345, true},
        {"n-13", "   -42 ", -42, true},
        {"n-13", "(42)", -42, true},
        {"n4b", "    ", 0, true},
        {"n4b", "1998", 1998, true},
        {"N30.9", "245", 245, true},
        {"N30.9", "-3.25", -3.25, true},
        {"n9.2", ".5", 0.5, true},
        {"n3", "+7", 7, true},
        {"n3", "12a", 0, false},
        {"n3", "3.5", 0, false},
        {"n3", "-", 0, false},
        {"n3", "1 2", 0, false},
        {"n_5", ",12", 0, false},
        {"n9.2", "1.2.3", 0, false},
        {"n3", "99999999999999999999", 0, false},
        {"n20", "9223372036854775808", 0, false},
        {"n20", "-9223372036854775809", 0, false},
    };
    for (const auto& c : cases) {
        const auto v = rt::Deformat(c.text, c.picture);
        EXPECT_EQ(v.has_value(), c.fits) << c.picture << " '" << c.text << "'";
        // A row that should be refused but was read has already failed above, and its value column
        // holds a filler 0, so the comparison is skipped.
        if (v && c.fits) {
            EXPECT_DOUBLE_EQ(v->ToReal(), c.value) << c.picture << " '" << c.text << "'";
        }
    }
    // Whole-number pictures give whole numbers; every formatted number reads back.
    EXPECT_TRUE(rt::Deformat("42", "n3")->IsInt());
    for (const char* pic : {"n06", "n_9", "n-13", "n_12.2", "n4b"}) {
        for (double x : {0.0, 7.0, -1234.5, 987654.25}) {
            const auto back = rt::Deformat(rt::Format(x, pic), pic);
            ASSERT_TRUE(back) << pic << " " << x;
            const bool whole = std::string(pic).find('.') == std::string::npos;
            // A picture without places rounds while writing, so the expected value is rounded too.
            // std::round also takes halves away from zero: -1234.5 is written and read back as
            // -1235. The reals chosen need at most two places, so n_12.2 returns them unchanged.
            EXPECT_DOUBLE_EQ(back->ToReal(), whole ? std::round(x) : x) << pic << " " << x;
        }
    }
}

TEST_F(Pictures, PatternsPlaceDigitsAndLiterals) {
    // A < is a digit place that turns blank for a leading zero, while # always shows its digit: 5
    // in <<<# gives three blanks and a 5, and 7 in ### gives 007. Digits that do not fit are kept,
    // so (<) writes 12 as "(12)". A minus goes in front of the whole pattern, and b blanks
    // everything, literals included, when the value is 0.
    const FormatCase cases[] = {
        {"p<<-pb", 2, " 2-"},
        {"p<<-pb", 12, "12-"},
        {"p<<-pb", 0, "   "},
        {"p<<-p", 0, "  -"},
        {"@p(<)p", 1, "(1)"},
        {"p(<)p", 12, "(12)"},
        {"p(<)pb", 0, "   "},
        {"pPage <<<#p", 5, "Page    5"},
        {"pPage <<<#p", 1234, "Page 1234"},
        {"pPage <<<#p", 0, "Page    0"},
        {"p(<<#)pb", 120, "(120)"},
        {"p(<<#)pb", 5, "(  5)"},
        {"p(<<#)pb", 0, "     "},
        {"p###p", 7, "007"},
        {"p<<#p", -5, "-  5"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));

    struct Case {
        const char* picture;
        const char* text;
        bool fits;
        long long value;
    };
    // The literals may be left out and their letter case is ignored, but characters foreign to the
    // pattern are refused. Parentheses that belong to the picture carry no sign, so "(12)" is 12
    // here, whereas a number picture reads "(42)" as -42. A minus counts only in front of the
    // pattern: "-2-" is -2 because its second dash is the literal, and "(-3)" is refused.
    const Case reads[] = {
        {"p<<-pb", " 2-", true, 2},   {"p<<-pb", "   ", true, 0},
        {"p(<)p", "(12)", true, 12},  {"p(<)p", "3", true, 3},
        {"p(<)p", "-3", true, -3},    {"pPage <<<#p", "page 17", true, 17},
        {"p<<-p", "-2-", true, -2},   {"p(<)p", "[3]", false, 0},
        {"p<<-p", "2+", false, 0},    {"p(<)p", "(-3)", false, 0},
        {"p(<)p", "--(3)", false, 0},
        {"p(<)p", "-", false, 0},
        {"pPage <<<#p", "17 page", false, 0},
    };
    for (const auto& c : reads) {
        const auto v = rt::Deformat(c.text, c.picture);
        if (!c.fits) {
            EXPECT_FALSE(v) << c.picture << " '" << c.text << "'";
        } else {
            ASSERT_TRUE(v) << c.picture << " '" << c.text << "'";
            // A blank text under a b picture is accepted and read as 0, so it goes through this
            // branch and not the refusal above.
            EXPECT_EQ(v->ToInt(), c.value) << c.picture << " '" << c.text << "'";
        }
    }
}

// Every value below is one its picture shows in full, so reading the text
// back must give the very same value.
TEST_F(Pictures, EveryPictureReadsBackWhatItWrites) {
    using rt::TimeFromHms;
    // One hour in hundredths of a second. As a plain length it lacks the extra one that a time
    // value carries.
    const rt::Time hour = 360000;
    // A negative duration of h hundredths is the time value 1 - h.
    auto negative = [](int h, int m, int s) { return 2 - TimeFromHms(h, m, s); };
    struct Case {
        const char* picture;
        std::vector<rt::Value> values;
    };
    // For the pictures that show no seconds, so none of these has any. The values cross 24, 100
    // and 1000 hours, where the half of the day disappears or the hours gain a digit. 0 is left
    // out: without b it is written like midnight and would come back as 1.
    const std::vector<rt::Value> wholeMinutes = {1,
                                                 TimeFromHms(9, 5, 0),
                                                 TimeFromHms(17, 30, 0),
                                                 TimeFromHms(23, 59, 0),
                                                 TimeFromHms(24, 0, 0),
                                                 TimeFromHms(99, 59, 0),
                                                 TimeFromHms(100, 0, 0),
                                                 TimeFromHms(999, 59, 0),
                                                 TimeFromHms(1000, 0, 0),
                                                 TimeFromHms(5965, 13, 0),
                                                 1 - hour,
                                                 1 - 1000 * hour,
                                                 negative(12, 34, 0)};
    // The pictures with seconds must handle the whole minutes as well, so the list starts as a
    // copy and gains times with odd seconds, up to the last full second that fits in 32 bits.
    std::vector<rt::Value> wholeSeconds = wholeMinutes;
    for (rt::Time t : {TimeFromHms(0, 3, 25), TimeFromHms(12, 0, 1), TimeFromHms(5965, 13, 56),
                       negative(0, 0, 59)})
        wholeSeconds.emplace_back(t);
    // Days 1 to 3 are the last days of 1800.
    const std::vector<rt::Value> fullDates = {1,
                                              2,
                                              3,
                                              4,
                                              kOct31,
                                              rt::DateFromYmd(2000, 2, 29),
                                              rt::DateFromYmd(2001, 1, 9),
                                              rt::DateFromYmd(2024, 12, 31),
                                              rt::kLastDate};
    // Two-digit years are read relative to today, so these dates move with the clock. For 2026 the
    // window is 1946 to 2045, and the list reaches from 1947 to the end of 2045.
    const int year = rt::YearOf(rt::Today());
    const std::vector<rt::Value> twoDigitYears = {rt::DateFromYmd(year - 79, 1, 1),
                                                  rt::DateFromYmd(year, 2, 28),
                                                  rt::DateFromYmd(year + 19, 12, 31)};
    // The pictures for these show month and year only, so each date is the first of its month. The
    // list starts in 1801 because 1 December 1800 lies before day 1.
    const std::vector<rt::Value> months = {
        rt::DateFromYmd(1801, 1, 1), rt::DateFromYmd(1959, 10, 1), rt::DateFromYmd(9999, 12, 1)};
    // Both ends of the 64-bit range. A conversion through double on the way out or back would
    // change INT64_MAX, and negating INT64_MIN would overflow.
    const std::vector<rt::Value> bigInts = {INT64_MAX, INT64_MIN, std::int64_t{0}, -1,
                                            std::int64_t{1000000000000000000}};
    // Each picture is paired with values it can show without loss. The 1 in p1<<p and the 0 in the
    // telephone pattern are literals, so reading must keep them out of the number: 44 has to come
    // back as 44, not as 144. Some values have more digits than places, such as 12345 in two, and
    // must still return whole.
    const Case cases[] = {
        {"n20", bigInts},
        {"n-20", bigInts},
        {"n_26", bigInts},
        {"n06", {-42, 42, 0, 999999, -99999}},
        {"n4b", {0, 1998, -5}},
        {"n9.2", {-2347.25, 0.5, 2.68, 0.0, -0.01}},
        {"n_12.2b", {1234567.89, -0.01, 0.0}},
        {"N30.9", {3.5, -123456.123456789, 1e-9}},
        {"p(<)p", {-1, 0, 1, 123, INT64_MAX, INT64_MIN}},
        {"p<<-pb", {-2, 0, 12, 345}},
        {"p-<<p", {-3, 3, 0}},
        {"pPage <<<#p", {5, -5, 0, 12345}},
        {"p###p", {7, 0, -7}},
        {"p1<<p", {44, -4, 8, 0, 12345}},
        {"p(0<<) <<<-<<<<p", {5551234, 2125551234, -70}},
        {"d2", fullDates},
        {"d3", fullDates},
        {"d4", fullDates},
        {"d6.", fullDates},
        {"d8", fullDates},
        {"d10-", fullDates},
        {"d12", fullDates},
        {"d17", fullDates},
        {"d18b", fullDates},
        {"d1", twoDigitYears},
        {"d5_", twoDigitYears},
        {"d7", twoDigitYears},
        {"d9", twoDigitYears},
        {"d11", twoDigitYears},
        {"d14", months},
        {"d16-", months},
        {"d2b", {0}},
        {"t1", wholeMinutes},
        {"t2", wholeMinutes},
        {"t3", wholeMinutes},
        {"t7", wholeMinutes},
        {"t4", wholeSeconds},
        {"t5", wholeSeconds},
        {"t6", wholeSeconds},
        {"t8", wholeSeconds},
        {"t4.", wholeSeconds},
        {"t1b", {0, 1}},
        {"t8b", {0, 1}},
    };
    for (const auto& c : cases) {
        for (const rt::Value& v : c.values) {
            const std::string text = rt::Format(v, c.picture);
            const auto back = rt::Deformat(text, c.picture);
            // An ASSERT would leave the test at the first refusal. Recording the failure and
            // moving on lets the remaining values and pictures be tried, and the dereferences
            // below are not reached.
            if (!back) {
                ADD_FAILURE() << c.picture << " '" << text << "' of " << v.ToText() << " refused";
                continue;
            }
            if (v.IsInt()) {
                // Whole numbers, dates and times must return as integers, not as reals that happen
                // to be equal. Pictures with a dot are exempt from this check of the type, but the
                // number is still compared.
                EXPECT_TRUE(back->IsInt() || std::string(c.picture).find('.') != std::string::npos)
                    << c.picture << " '" << text << "'";
                EXPECT_EQ(back->ToInt(), v.ToInt()) << c.picture << " '" << text << "'";
            } else {
                // Compared exactly, without the small tolerance of EXPECT_DOUBLE_EQ: the decimal
                // text must convert to the identical double.
                EXPECT_EQ(back->ToReal(), v.ToReal()) << c.picture << " '" << text << "'";
            }
        }
    }
}

// The system formats of every locale ICU knows, and the POSIX names users
// set, read back the dates and times they show.
TEST_F(Pictures, SystemFormatsOfEveryLocaleReadBack) {
    // These carry a codeset suffix or are plain POSIX names, while the names added from ICU below
    // have the form ICU uses, so both spellings of LC_ALL are tried.
    std::vector<std::string> locales = {"ca_ES.UTF-8", "he_IL.UTF-8", "vi_VN.UTF-8",
                                        "eu_ES.UTF-8", "ga_IE.UTF-8", "el_GR.UTF-8",
                                        "zh_TW.UTF-8", "C.UTF-8",     "POSIX"};
    int32_t count = 0;
    // The array belongs to ICU and must not be freed; its length comes back through count.
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i)
        locales.push_back(available[i].getName());

    const int year = rt::YearOf(rt::Today());
    std::vector<rt::Date> dates;
    // Going through the twelve months makes each month name of a locale appear at least once in
    // d18. February stops at 28, since DateFromYmd would carry day 30 into March.
    for (int month = 1; month <= 12; ++month) {
        dates.push_back(rt::DateFromYmd(year - 60, month, 1));
        dates.push_back(rt::DateFromYmd(year + 10, month, month == 2 ? 28 : 30));
    }
    // Day and month are both at most 12 and differ, so a format read in the wrong order gives 7
    // December instead of being refused.
    dates.push_back(rt::DateFromYmd(year, 7, 12));
    // Far from today, where a two-digit year would be read into the wrong century (a year-only
    // release date of 2026 is the day 16 July 1806).
    for (const auto& [y, m, d] : {std::tuple{1806, 7, 16}, {1801, 1, 1}, {1899, 12, 30},
                                  {2150, 6, 15}, {9999, 12, 31}})
        dates.push_back(rt::DateFromYmd(y, m, d));
    std::vector<rt::Time> times;
    // Hours on both sides of midnight and noon test the AM and PM marks of a locale. The minutes
    // are 2h + 1, so they differ from the hour: 9 gives 9:19 and 23 gives 23:47.
    for (int h : {0, 1, 9, 11, 12, 13, 20, 23})
        times.push_back(rt::TimeFromHms(h, h * 2 + 1, 0));
    // Durations past a day and below zero, for which the locale's mark for the half of the day
    // must be left out and the value still read back.
    for (rt::Time t : {rt::TimeFromHms(36, 5, 0), rt::TimeFromHms(1000, 0, 0), 1 - 360000})
        times.push_back(t);

    int failures = 0;
    // Shared by dates and times, since both are whole numbers. A refusal and a wrong value count
    // alike, and back is tested before it is dereferenced.
    auto check = [&](const std::string& locale, const char* picture, std::int64_t value) {
        const std::string text = rt::Format(value, picture);
        const auto back = rt::Deformat(text, picture);
        if (back && back->ToInt() == value)
            return;
        // A faulty format could fail for hundreds of combinations, so only the first 20 are
        // written out; the count goes on and is checked at the end.
        if (++failures <= 20)
            ADD_FAILURE() << locale << " " << picture << " '" << text << "' read as "
                          << (back ? back->ToText() : "refused");
    };
    for (const std::string& locale : locales) {
        setenv("LC_ALL", locale.c_str(), 1);
        // Needed for each locale after setenv, or the formats of the previous one would be tested
        // again under the new name.
        rt::ResetSystemFormats();
        for (const char* picture : {"d17", "d17-", "d18"})
            for (rt::Date d : dates)
                check(locale, picture, d);
        for (rt::Time t : times) {
            // The short time shows no seconds, so it gets the times as they are, each a whole
            // number of minutes.
            check(locale, "t7", t);
            // The long time shows seconds too.
            const rt::Time withSeconds = t > 0 ? t + 4200 : t - 4200;
            // The value was moved 42 seconds away from zero, so a negative duration grows longer:
            // minus one hour becomes -1:00:42, not -0:59:18.
            check(locale, "t8", withSeconds);
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(Pictures, TextIsCutAtCharactersAndBadPicturesFallBack) {
    // The width of a text picture counts characters, not bytes, and shorter text is not padded. In
    // UTF-8 the ö takes two bytes, so "Björk" is six bytes long and a cut at five bytes would lose
    // the k. A width of 0, a missing width, extra letters, an unknown format number or a pattern
    // without its closing p makes the picture invalid.
    const FormatCase cases[] = {
        {"s5", "Björkman", "Björk"},
        {"@S3", "ab", "ab"},
        {"s2", 123, "12"},
        {"s255", "", ""},
        // Unknown or malformed pictures give the value's own text.
        {"", 42, "42"},
        {"@", "abc", "abc"},
        {"x9", 42, "42"},
        {"n", 42, "42"},
        {"n0", 42, "42"},
        {"n3x", 42, "42"},
        {"d19", 71266, "71266"},
        {"d0", 71266, "71266"},
        {"@D", 71266, "71266"},
        {"t9", 100, "100"},
        {"s", "abc", "abc"},
        {"s0", "abc", "abc"},
        {"p<<", 5, "5"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
    // Reading cuts to the width as well, again by characters. An unknown picture refuses nothing
    // and hands the text back as typed.
    EXPECT_EQ(rt::Deformat("Björkman", "s4")->ToText(), "Björ");
    EXPECT_EQ(rt::Deformat("as typed", "q1")->ToText(), "as typed");
}

TEST_F(Pictures, KindAndWidth) {
    struct Case {
        const char* picture;
        bool date;
        // Character width of the longest text, or the stated width for numbers and texts. d18
        // needs 29 for "Wednesday, September 30, 1959" in the format fixed by SetUp, and n_4b
        // stays 4 although 1,234 takes five.
        int width;
    };
    const Case cases[] = {
        {"@s30", false, 30},  {"S20", false, 20},   {"n_4b", false, 4}, {"n-13", false, 13},
        {"@d2", true, 10},    {"D15-", true, 5},    {"d3b", true, 11},  {"d4", true, 18},
        {"@d17-", true, 10},  {"@d17-@", true, 10}, {"d18", true, 29},  {"@D", true, 0},
        {"t4b", false, 8},    {"t3", false, 7},     {"t7", false, 8},   {"pPage <<<#p", false, 9},
        {"p<<-pb", false, 3}, {"n4b", false, 4},    {"", false, 0},
    };
    for (const auto& c : cases) {
        // The kind depends on the letter alone: "@D" has no format number and so width 0, yet
        // still counts as a date picture. Case and a leading or trailing @ make no difference.
        EXPECT_EQ(rt::IsDatePicture(c.picture), c.date) << c.picture;
        EXPECT_EQ(rt::PictureWidth(c.picture), c.width) << c.picture;
    }
}

} // namespace
