// The one display-picture engine: formatting and reading values under pictures.
#include "runtime/base/picture.h"

#include "runtime/base/datetime.h"
#include "runtime/base/picture_datetime.h"
#include "runtime/base/picture_layout.h"
#include "runtime/base/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace rt {

namespace {

using detail::IsDigit;

// A negative width counts as 0; converted to an unsigned size it would ask for a huge string.
std::string Blank(int width) {
    return std::string(static_cast<std::size_t>(std::max(width, 0)), ' ');
}

// Reads an unsigned decimal from s[i..]; false when there is no digit.
bool ReadDigits(std::string_view s, std::size_t& i, std::string& digits) {
    const std::size_t start = i;
    while (i < s.size() && IsDigit(s[i]))
        digits += s[i++];
    return i > start;
}

// Six digits at most keep std::stoi within the range of int. Leading zeros count towards the six,
// and i stands after the digits even when the number is refused.
std::optional<int> ParseInt(std::string_view s, std::size_t& i) {
    std::string d;
    if (!ReadDigits(s, i, d) || d.size() > 6)
        return std::nullopt;
    return std::stoi(d);
}

std::string GroupDigits(const std::string& digits) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits left are a multiple of three: in 1234567 that is before
        // the 2 and before the 5, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Adds one to the last digit of a run of decimal digits, carrying leftwards.
void IncrementDigits(std::string& digits) {
    // A 9 becomes 0 and the carry moves on: 199 gives 200. When every digit was a 9 the loop runs
    // out and a 1 goes in front, so 999 gives 1000.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] < '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(0, "1");
}

// The digits of a real's absolute value with `places` decimals, rounded half
// away from zero on the decimal value the double stands for: 2.675, stored as
// 2.67499999..., still gives 2.68, as the person who typed it expects.
std::optional<std::string> RealDigits(double d, int places) {
    // Infinity and NaN have no digits; FormatNumber then shows the value's own text.
    if (!std::isfinite(d))
        return std::nullopt;
    // Room for fixed notation, which takes 309 digits for the largest double.
    char buf[512];
    // The shortest fixed-point text that reads back as the same double.
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::fixed);
    if (ec != std::errc())
        return std::nullopt;
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    const std::size_t point = text.find('.');
    std::string whole(text.substr(0, point));
    std::string frac(point == std::string_view::npos ? std::string_view() : text.substr(point + 1));
    const auto keep = static_cast<std::size_t>(places);
    // The first dropped digit alone decides, since a half rounds away from zero. Shorter fractions
    // are padded with zeros by the resize.
    const bool up = frac.size() > keep && frac[keep] >= '5';
    frac.resize(keep, '0');
    // The point is left out while rounding so that a carry can cross it: 9.995 with two places is
    // 999, then 1000, then 10.00.
    std::string digits = whole + frac;
    if (up)
        IncrementDigits(digits);
    if (places > 0)
        digits.insert(digits.size() - keep, ".");
    return digits;
}

// A run of digits with its sign as a 64-bit number, the most negative one
// included; nullopt when it does not fit.
std::optional<std::int64_t> WholeNumber(std::string_view digits, bool negative) {
    // No digits at all count as 0. DeformatPattern relies on this for a pattern whose positions
    // are all blank.
    std::uint64_t magnitude = 0;
    if (!digits.empty()) {
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        if (ec != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
    }
    // The negative side reaches one further than the positive one: -9223372036854775808 fits,
    // +9223372036854775808 does not.
    const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    // The negation is done on the unsigned number, because the magnitude of the most negative
    // value has no positive 64-bit form.
    return negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

std::string FormatNumber(const Value& v, const Picture& p) {
    std::string digits; // absolute value, with the decimal point when places > 0
    bool negative = false;
    if (v.IsInt()) {
        const std::int64_t i = v.ToInt();
        negative = i < 0;
        // Negated as unsigned for the same reason as in WholeNumber: the most negative integer has
        // no positive counterpart.
        const std::uint64_t a =
            negative ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
        digits = std::to_string(a);
        if (p.places > 0)
            digits += "." + std::string(static_cast<std::size_t>(p.places), '0');
    } else {
        const double d = v.ToReal();
        const auto real = RealDigits(d, p.places);
        if (!real)
            return v.ToText();
        digits = *real;
        negative = d < 0;
    }
    // Tests the rounded digits, not the value: -0.004 with two places is 0.00, so it is blanked
    // under the b flag and otherwise loses its minus sign.
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (zero && p.blankWhenZero)
        return Blank(p.width);
    if (zero)
        negative = false;

    std::string whole = digits.substr(0, digits.find('.'));
    const std::string frac = p.places > 0 ? digits.substr(digits.find('.')) : std::string();
    // Grouping comes before the zero fill, so filled zeros get no commas: 1234 under n_06 gives
    // 01,234.
    if (p.grouping)
        whole = GroupDigits(whole);
    std::string body = whole + frac;
    const int used = static_cast<int>(body.size()) + (negative ? 1 : 0);
    // The minus sign takes one place of the width, and the zeros go between it and the digits: -42
    // under n06 gives -00042.
    if (p.zeroFill && used < p.width)
        body.insert(0, static_cast<std::size_t>(p.width - used), '0');
    std::string out = (negative ? "-" : "") + body;
    // Pads on the left only when the text is short, so a number wider than the picture passes
    // through whole.
    if (static_cast<int>(out.size()) < p.width)
        out.insert(0, static_cast<std::size_t>(p.width - static_cast<int>(out.size())), ' ');
    return out;
}

std::optional<Value> DeformatNumber(std::string_view text, const Picture& p) {
    std::string_view s = Trim(text);
    // Blank text gives a zero of the type the picture reads otherwise: a real with decimal places,
    // an integer without.
    if (s.empty())
        return p.places > 0 ? Value(0.0) : Value(std::int64_t{0});
    bool negative = false;
    // One sign form is taken off here, in front, behind or as parentheses. A second sign left in
    // the text, as in (-5), is refused by the digit loop below.
    if (s.front() == '(' && s.back() == ')') {
        negative = true;
        s = Trim(s.substr(1, s.size() - 2));
    } else if (s.front() == '-' || s.front() == '+') {
        negative = s.front() == '-';
        s = LTrim(s.substr(1));
    } else if (s.back() == '-') {
        negative = true;
        s = RTrim(s.substr(0, s.size() - 1));
    }
    std::string whole, frac;
    std::size_t i = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c)) {
            (point ? frac : whole) += c;
        } else if (c == ',' && !point && !whole.empty() && i + 1 < s.size() && IsDigit(s[i + 1])) {
            continue;
        } else if (c == '.' && !point && p.places > 0) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (whole.empty() && frac.empty())
        return std::nullopt;
    if (p.places == 0) {
        // Whole numbers do not pass through a double, which could not hold every 64-bit integer
        // exactly.
        const auto n = WholeNumber(whole, negative);
        return n ? std::optional<Value>(Value(*n)) : std::nullopt;
    }
    // The text is rebuilt without commas or sign, and .5 becomes 0.5. Decimals beyond the
    // picture's places are kept as typed; they are rounded when the value is formatted.
    const double d = std::strtod(((whole.empty() ? "0" : whole) + "." + frac).c_str(), nullptr);
    return Value(negative ? -d : d);
}

std::string FormatPattern(const Value& v, const Picture& p) {
    // Written as a negated comparison so that NaN is caught too. Below 9e18 the rounded value fits
    // 64 bits.
    if (!v.IsInt() && !(std::fabs(v.ToReal()) < 9e18))
        return v.ToText(); // no digits to place
    const std::int64_t n = v.IsInt() ? v.ToInt() : std::llround(v.ToReal());
    if (n == 0 && p.blankWhenZero)
        return Blank(static_cast<int>(CharCount(p.pattern)));
    const bool negative = n < 0;
    std::string digits = std::to_string(negative ? 0 - static_cast<std::uint64_t>(n)
                                                 : static_cast<std::uint64_t>(n));
    // With no digits left to place, each '#' still shows 0, so zero under "<<#" gives two blanks
    // and a 0.
    if (digits == "0")
        digits.clear(); // no significant digit: '<' positions stay blank

    std::string out = p.pattern;
    std::size_t first = std::string::npos;
    std::size_t next = digits.size();
    // Fills from the right, taking digits from the end. Literals are skipped, and first ends up at
    // the leftmost digit position.
    for (std::size_t i = out.size(); i-- > 0;) {
        const char c = out[i];
        if (c != '<' && c != '#')
            continue;
        first = i;
        if (next > 0)
            out[i] = digits[--next];
        else
            out[i] = c == '#' ? '0' : ' ';
    }
    // Digits left over go in at that position: 12 under "(<)" first gives (2), then (12). A
    // pattern without digit positions shows its literals alone.
    if (first != std::string::npos && next > 0)
        out.insert(first, digits.substr(0, next));
    return negative ? "-" + out : out;
}

// Reads the digits of a text written by a pattern, blanks ignored: the
// pattern's literals must come in their order (a digit among them is a
// literal too), each digit position takes at most one digit, and digits
// that did not fit stand before the first position.
class PatternReader {
public:
    // Turns the pattern into a list of items to match. Both pattern and text are case-folded and
    // stripped of blanks, so padding and letter case cannot cause a mismatch.
    PatternReader(std::string_view pattern, std::string_view text) {
        const std::string folded = FoldCase(pattern);
        bool first = true;
        for (char c : folded) {
            if (c == ' ')
                continue;
            const bool slot = c == '<' || c == '#';
            // Marks the place where FormatPattern puts the digits that did not fit, just before
            // the first position: "(<<#)" becomes (, overflow, three slots, ).
            if (slot && first)
                items_.push_back(kOverflow);
            first = first && !slot;
            items_.push_back(slot ? kSlot : c);
        }
        for (char c : FoldCase(text))
            if (c != ' ')
                text_ += c;
        // One cell for each pair of item and text position, with the end of both included.
        tried_.assign((items_.size() + 1) * (text_.size() + 1), false);
    }

    std::optional<std::string> Digits() {
        std::string digits;
        if (Match(0, 0, digits))
            return digits;
        return std::nullopt;
    }

private:
    // These two values share the list with the literal bytes, so a pattern must not hold bytes 0
    // or 1 as literals.
    static constexpr char kSlot = 0, kOverflow = 1;

    // Matches the items from `item` on against the text from `at` on, trying other splits when one
    // fails. On failure digits has its former length again, so the caller can go on with its next
    // choice.
    bool Match(std::size_t item, std::size_t at, std::string& digits) {
        // Text left over after the last item is a mismatch.
        if (item == items_.size())
            return at == text_.size();
        // Whether the rest matches depends on these two positions alone, not on the digits
        // collected so far. Each step moves to a later item, so a state met again has already
        // failed, and the work stays within the size of the table.
        const std::size_t state = item * (text_.size() + 1) + at;
        if (tried_[state])
            return false; // failed from here before
        tried_[state] = true;
        const char c = items_[item];
        const std::size_t size = digits.size();
        if (c == kOverflow) {
            std::size_t end = at;
            while (end < text_.size() && IsDigit(text_[end]))
                ++end;
            // Tries the longest run first, then shorter ones down to none. For (12) under "(<)"
            // the overflow takes both digits, the slot stays empty and the bracket matches.
            for (std::size_t n = end - at + 1; n-- > 0;) {
                digits.append(text_, at, n);
                if (Match(item + 1, at + n, digits))
                    return true;
                digits.resize(size);
            }
            return false;
        }
        if (c == kSlot) {
            // A digit is taken first; leaving the slot empty is the second choice, needed when
            // fewer digits than positions were written.
            if (at < text_.size() && IsDigit(text_[at])) {
                digits += text_[at];
                if (Match(item + 1, at + 1, digits))
                    return true;
                digits.resize(size);
            }
            return Match(item + 1, at, digits); // a blank leading position
        }
        return at < text_.size() && text_[at] == c && Match(item + 1, at + 1, digits);
    }

    std::vector<char> items_; // literal bytes, kSlot and kOverflow
    std::string text_;
    std::vector<bool> tried_;
};

std::optional<Value> DeformatPattern(std::string_view text, const Picture& p) {
    const std::string_view s = Trim(text);
    // The pattern's text, or a '-' in front of it: the sign the format puts
    // before the whole text.
    bool negative = false;
    // The whole text is tried before a '-' is taken off, because the minus may be a literal of the
    // pattern: -5 under "-<" reads as 5, not as a negative number.
    auto digits = PatternReader(p.pattern, s).Digits();
    if (!digits && !s.empty() && s.front() == '-') {
        negative = true;
        digits = PatternReader(p.pattern, s.substr(1)).Digits();
    }
    // Else digits alone, with or without their sign, as typed.
    if (!digits) {
        negative = !s.empty() && s.front() == '-';
        const std::string_view rest = s.substr(negative ? 1 : 0);
        // Anything but digits and blanks is refused here, so a half-typed literal does not pass as
        // a number. An empty text gets through and gives 0.
        if (rest.find_first_not_of("0123456789 ") != std::string_view::npos)
            return std::nullopt;
        digits.emplace();
        for (char c : rest)
            if (IsDigit(c))
                *digits += c;
        if (negative && digits->empty())
            return std::nullopt; // a sign without a number
    }
    const auto n = WholeNumber(*digits, negative);
    return n ? std::optional<Value>(Value(*n)) : std::nullopt;
}

// The picture without its '@'; the closing '@' of a picture cut from a list
// format ("@d17-@") is dropped too.
std::string_view StripAt(std::string_view picture) {
    std::string_view s = Trim(picture);
    if (!s.empty() && s.front() == '@') {
        // The closing '@' is dropped only when an opening one was there.
        s.remove_prefix(1);
        if (!s.empty() && s.back() == '@')
            s.remove_suffix(1);
    }
    return s;
}

// The whole number of a value; reals beyond the range of day numbers and
// times count as 0 instead of overflowing the conversion.
std::int64_t WholeOf(const Value& v) {
    if (v.IsInt())
        return v.ToInt();
    const double d = v.ToReal();
    // The comparison is false for NaN as well, which therefore gives 0. Other reals lose their
    // fraction towards zero.
    return std::fabs(d) < 1e15 ? static_cast<std::int64_t>(std::trunc(d)) : 0;
}

// Handles ASCII letters alone, so the kind letters and flags do not depend on the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::optional<Picture> ParsePicture(std::string_view picture) {
    const std::string_view s = StripAt(picture);
    if (s.empty())
        return std::nullopt;
    Picture p;
    const char kind = Lower(s[0]);
    // i walks through the picture behind the kind letter. Each part that is recognised moves it
    // on, and a picture with characters left at the end is refused.
    std::size_t i = 1;
    auto blankFlag = [&]() {
        if (i < s.size() && Lower(s[i]) == 'b') {
            p.blankWhenZero = true;
            ++i;
        }
    };
    switch (kind) {
    case 's': {
        p.kind = PictureKind::Text;
        const auto w = ParseInt(s, i);
        if (!w || *w <= 0 || i != s.size())
            return std::nullopt;
        p.width = *w;
        return p;
    }
    case 'n': {
        p.kind = PictureKind::Number;
        // The flags may stand in any order and may be repeated.
        for (; i < s.size(); ++i) {
            if (s[i] == '-')
                p.sign = true;
            else if (s[i] == '_')
                p.grouping = true;
            else
                break;
        }
        // Looks ahead without moving i: the 0 stays part of the width, so n06 sets the fill and
        // then reads 06 as width 6. A lone 0 is no fill flag and fails the width test below.
        if (i < s.size() && s[i] == '0' && i + 1 < s.size() && IsDigit(s[i + 1]))
            p.zeroFill = true;
        const auto w = ParseInt(s, i);
        if (!w || *w <= 0)
            return std::nullopt;
        p.width = *w;
        if (i < s.size() && s[i] == '.') {
            ++i;
            const auto places = ParseInt(s, i);
            // A point must be followed by digits, so "n8." is refused.
            if (!places || *places > 30)
                return std::nullopt;
            p.places = *places;
        }
        blankFlag();
        return i == s.size() ? std::optional(p) : std::nullopt;
    }
    case 'd':
    case 't': {
        p.kind = kind == 'd' ? PictureKind::Date : PictureKind::Time;
        const auto f = ParseInt(s, i);
        if (!f || *f < 1 || *f > (kind == 'd' ? 18 : 8))
            return std::nullopt;
        p.format = *f;
        // The separator is read before the b flag, which has to be the last character.
        if (i < s.size() && std::string_view("-._`").find(s[i]) != std::string_view::npos)
            p.separator = s[i++];
        blankFlag();
        return i == s.size() ? std::optional(p) : std::nullopt;
    }
    case 'p': {
        p.kind = PictureKind::Pattern;
        std::string_view body = s;
        // Drops the trailing b when a closing p stands before it: "p<<-pb" becomes "p<<-p", and
        // the pattern between the two letters is "<<-".
        if (body.size() >= 3 && Lower(body.back()) == 'b' && Lower(body[body.size() - 2]) == 'p') {
            p.blankWhenZero = true;
            body.remove_suffix(1);
        }
        if (body.size() < 2 || Lower(body.back()) != 'p')
            return std::nullopt;
        // The letters of the pattern keep their case, since Format shows them as literals.
        p.pattern = std::string(body.substr(1, body.size() - 2));
        return p;
    }
    default:
        return std::nullopt;
    }
}

std::string Format(const Value& v, const Picture& p) {
    switch (p.kind) {
    case PictureKind::Text:
        return std::string(CutChars(v.ToText(), static_cast<std::size_t>(p.width)));
    case PictureKind::Number:
        return FormatNumber(v, p);
    case PictureKind::Date: {
        // The range is tested on the 64-bit number, before the cast to Date could turn a huge
        // value into a day that looks valid.
        const std::int64_t d = WholeOf(v);
        if (d < 1 || d > kLastDate)
            return Blank(PictureWidth(p));
        return detail::FormatDate(static_cast<Date>(d), p);
    }
    case PictureKind::Time: {
        const std::int64_t t = WholeOf(v);
        // Without the b flag a 0 goes on to FormatTime, as do negative values, which are
        // durations.
        if (t == 0 && p.blankWhenZero)
            return Blank(PictureWidth(p));
        return detail::FormatTime(t, p);
    }
    case PictureKind::Pattern:
        return FormatPattern(v, p);
    }
    return v.ToText();
}

std::string Format(const Value& v, std::string_view picture) {
    const auto p = ParsePicture(picture);
    return p ? Format(v, *p) : v.ToText();
}

std::optional<Value> Deformat(std::string_view text, const Picture& p) {
    switch (p.kind) {
    case PictureKind::Text:
        // The text is cut but not trimmed, so blanks typed at either end stay in the value.
        return Value(CutChars(text, static_cast<std::size_t>(p.width)));
    case PictureKind::Number:
        return DeformatNumber(text, p);
    case PictureKind::Date:
        return detail::DeformatDate(text, p);
    case PictureKind::Time:
        return detail::DeformatTime(text, p);
    case PictureKind::Pattern:
        return DeformatPattern(text, p);
    }
    return Value(text);
}

std::optional<Value> Deformat(std::string_view text, std::string_view picture) {
    const auto p = ParsePicture(picture);
    // A picture that does not parse makes the whole text the value, so this form returns nullopt
    // only when a parsed picture refuses the text.
    return p ? Deformat(text, *p) : std::optional<Value>(Value(text));
}

bool IsDatePicture(std::string_view picture) {
    // Looks at the kind letter alone: d99 counts as a date picture here although ParsePicture
    // refuses it.
    const std::string_view s = StripAt(picture);
    return !s.empty() && Lower(s[0]) == 'd';
}

int PictureWidth(const Picture& p) {
    switch (p.kind) {
    case PictureKind::Text:
    case PictureKind::Number:
        // The nominal width. FormatNumber may return a longer text when the number does not fit.
        return p.width;
    case PictureKind::Pattern:
        // Counts the pattern's own characters; overflow digits and a minus sign in front come on
        // top of this.
        return static_cast<int>(CharCount(p.pattern));
    case PictureKind::Date:
    case PictureKind::Time:
        return detail::DateTimeWidth(p);
    }
    return 0;
}

int PictureWidth(std::string_view picture) {
    const auto p = ParsePicture(picture);
    return p ? PictureWidth(*p) : 0;
}

} // namespace rt
