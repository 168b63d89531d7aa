// The one display-picture engine: every entry, list column, report field and
// export of the suite formats and reads back its values through it.
//
// A picture is written with or without its leading '@'; the kind letter may
// be either case ("s30" and "S30" are the same picture). Kinds:
//
//  sN       text of N characters. Format cuts at N characters (never inside
//           a UTF-8 sequence) and does not pad. Deformat keeps the first N.
//
//  nFLAGS W[.P][b]   a number, right-aligned in W characters.
//           '-'  in front: the sign is shown; a negative number always shows
//                its minus sign (dropping it would show a wrong number), so
//                the flag only documents the intent.
//           '_'  in front: digits grouped by threes with ','.
//           W starting with 0 (n06): zero-filled, 42 -> "000042".
//           .P   P decimal places (N30.9), rounded half away from zero on
//                the decimal value the number stands for (2.675 and 1.005
//                to two places give 2.68 and 1.01).
//           b    blank (W spaces) when the value is zero.
//           A number wider than W is shown whole, never cut or starred.
//           Deformat: blanks, ',' grouping, a leading '-' or '+' or
//           parentheses for negative, a '.' only when the picture has
//           places; blank text is 0. Whole-number pictures give an integer
//           (every 64-bit one; beyond that the text does not fit).
//
//  dN[s][b] a date (day number) in format N, 1..18; 31 October 1959 shows as:
//           d1 10/31/59       d2 10/31/1959     d3 OCT 31,1959
//           d4 October 31, 1959                 d5 31/10/59
//           d6 31/10/1959     d7 31 OCT 59      d8 31 OCT 1959
//           d9 59/10/31       d10 1959/10/31    d11 591031
//           d12 19591031      d13 10/59         d14 10/1959
//           d15 59/10         d16 1959/10
//           d17 the system short date, d18 the system long date (taken from
//           the locale of LC_ALL / LC_TIME / LANG through ICU; see
//           SetSystemDateFormats).
//           Day and month numbers are two digits ("01/05/1959") except the
//           day of d4, written as people write it ("May 1, 1959"); a leading
//           0 in N (d02) is accepted and means the same. d1-d16 use English
//           month names; d17/d18 the locale's.
//           s, the separator that replaces the '/' between numbers (and the
//           single '/', '.' or '-' between numbers of d17/d18): '-' hyphen,
//           '.' period, '_' blank, '`' comma. So d17- is the system short
//           date written with hyphens, D15- gives "59-10".
//           b: blank when the value is 0. A day number outside 1..9999-12-31
//           (0 = no date included) always formats as blanks: it names no
//           date the user could mean.
//           Deformat first reads the text by the picture's own layout, so
//           that every text a picture writes reads back, whatever words the
//           locale puts around its names ("1 de gener de 1959"). Other typed
//           text is read by numbers in the picture's order separated by any
//           non-alphanumeric characters; month names (full or three-letter,
//           any case) where the picture has a month name, or a month number;
//           weekday names are skipped; an unbroken run of digits is split by
//           the picture's field widths (d11, d12, "19591031" under d10).
//           A two-digit year takes the century of ExpandTwoDigitYear with
//           the current year. Pictures without a day (d13-d16) give the
//           first day of the month. Impossible dates (31/02) and a leading
//           minus do not fit.
//
//  tN[s][b] a time value (hundredths + 1), shown as the clock time that far
//           after midnight, hours not wrapped at 24 (durations):
//           t1 hh:mm   t2 hhmm   t3 h:mmAM   t4 hh:mm:ss   t5 hhmmss
//           t6 h:mm:ssAM   t7 system short time   t8 system long time.
//           Hours, minutes and seconds are two digits (t4: 20501 gives
//           "00:03:25"); the 12-hour forms have no leading zero. A duration
//           of 24 hours or more has no half of the day: 12-hour forms show
//           its whole hours without AM/PM (t3: "25:10"). A value below zero
//           is a negative duration of 1 - value hundredths, shown with a '-'
//           in front ("-01:00:00" is -359999). s as for dates replaces ':'.
//           b: blank when the value is 0; without b a 0 shows as midnight.
//           Deformat reads the text by the picture's layout first (t2
//           "10000" is 100 hours), else hours, minutes, seconds from the
//           left, an optional AM/PM, and splits an unbroken run of 3-6
//           digits as hmm, hhmm, hmmss, hhmmss. Under a duration picture
//           (one that shows seconds and no AM/PM: t4, t5) two numbers typed
//           without AM/PM are minutes and seconds ("3:45" and "345" under t4
//           are 3 min 45 s; "0:03:45" the same; "3:45:00" 3 h 45 min).
//           A leading '-' gives a negative duration. Minutes and seconds
//           above 59, and durations beyond 32 bits, do not fit; blank text
//           gives 0.
//
//  pPATTERNp[b]  a pattern: '<' a digit position shown blank while it is a
//           leading zero, '#' a digit position always shown, any other
//           character (letters included) is literal. The value's digits fill
//           the positions from the right; digits that do not fit go in front
//           of the first position; a negative value gets a '-' in front of
//           the whole text. b: blank (pattern width) when the value is 0.
//           "p<<-pb" 2 -> " 2-", 0 -> "   "; "p(<)p" 1 -> "(1)";
//           "pPage <<<#p" 5 -> "Page    5"; "p(<<#)pb" 120 -> "(120)".
//           Deformat follows the pattern, blanks ignored: its literals in
//           their order (a digit among them included), at most one digit a
//           position, extra digits before the first position; digits alone
//           are read as typed. A '-' in front is the sign.
//
// A picture that cannot be parsed never fails: Format gives the value's own
// text and Deformat gives the text back unchanged.
#pragma once

#include "runtime/base/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace rt {

enum class PictureKind { Text, Number, Date, Time, Pattern };

struct Picture {
    PictureKind kind = PictureKind::Text;
    int width = 0;  // Text: characters; Number: display width
    int format = 0; // Date 1..18, Time 1..8
    int places = 0; // Number: decimal places
    bool blankWhenZero = false;
    bool zeroFill = false; // Number
    bool grouping = false; // Number
    bool sign = false;     // Number ('-' given)
    char separator = 0;    // Date/Time: replacement separator, 0 = default
    std::string pattern;   // Pattern: text between the two 'p's
};

// Parses a picture text (leading '@' optional, surrounding blanks ignored).
std::optional<Picture> ParsePicture(std::string_view picture);

std::string Format(const Value& v, std::string_view picture);
std::string Format(const Value& v, const Picture& picture);

// Reads a text typed or stored under the picture. nullopt: the text does not
// fit the picture (an entry control refuses it).
std::optional<Value> Deformat(std::string_view text, std::string_view picture);
std::optional<Value> Deformat(std::string_view text, const Picture& picture);

// True when the picture text, without its '@', begins with 'd' or 'D'.
bool IsDatePicture(std::string_view picture);

// Characters the picture's output takes at most (the widest month name for
// d4, the widest sample for the system formats); for an unknown picture 0.
int PictureWidth(std::string_view picture);
int PictureWidth(const Picture& picture);

// Fixes the system date and time formats used by d17/d18 and t7/t8 (tests,
// or a user choice). Patterns use the usual letters: d dd (day), M MM MMM
// MMMM (month), yy y yyyy (year), E..EEE / EEEE or ddd / dddd (weekday);
// h hh H HH (hour), m mm, s ss, a or tt (AM/PM); text in '...' is literal.
// An empty pattern keeps the one taken from the locale.
void SetSystemDateFormats(std::string shortPattern, std::string longPattern);
void SetSystemTimeFormats(std::string shortPattern, std::string longPattern);
// Goes back to the locale's own formats.
void ResetSystemFormats();

} // namespace rt
