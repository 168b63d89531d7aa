// Dates and times under their pictures.
#include "runtime/base/picture_datetime.h"

#include "runtime/base/datetime.h"
#include "runtime/base/picture_layout.h"
#include "runtime/base/text.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace rt::detail {

namespace {

// Hours, minutes and seconds of a duration in hundredths (not a time value).
Hms SplitHundredths(std::int64_t h) {
    return {static_cast<int>(h / 360000), static_cast<int>(h / 6000 % 60),
            static_cast<int>(h / 100 % 60), static_cast<int>(h % 100)};
}

// --------------------------------------------------- reading by layout
//
// Text that a layout wrote is read by walking the same layout: literals
// must be there, numbers and names are read where the layout put them. This
// reads back every text the layout can write, whatever words the locale puts
// around or inside its names ("1 de gener de 1959", "1959(e)ko urtarrilaren
// 1(a)", "9:02 π.μ.").

// The parts a text gave; -1 where the layout has no such field.
struct ReadParts {
    int day = -1;
    int month = -1;
    int year = -1;
    int yearDigits = 0;
    std::int64_t hours = -1;
    int minutes = -1;
    int seconds = -1;
    int half = 0; // 1 AM, 2 PM
};

// Length of the blank at s[i] (ASCII blank or tab, no-break and narrow
// spaces, thin spaces); 0 when there is none.
std::size_t BlankAt(std::string_view s, std::size_t i) {
    if (i >= s.size())
        return 0;
    if (s[i] == ' ' || s[i] == '\t')
        return 1;
    const std::string_view rest = s.substr(i);
    for (std::string_view b : {"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89", "\xE2\x80\x8A"})
        if (rest.substr(0, b.size()) == b)
            return b.size();
    return 0;
}

// Length of the writing-direction mark at s[i]; 0 when there is none. The
// marks are invisible, so they are never required.
std::size_t DirectionMarkAt(std::string_view s, std::size_t i) {
    const std::string_view rest = s.substr(std::min(i, s.size()));
    for (std::string_view b : {"\xE2\x80\x8E", "\xE2\x80\x8F", "\xD8\x9C"})
        if (rest.substr(0, b.size()) == b)
            return b.size();
    return 0;
}

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
    for (std::size_t n; (n = BlankAt(s, i)) || (n = DirectionMarkAt(s, i));)
        i += n;
    return i;
}

// Matches a folded literal at s[i]; a blank in the literal matches any run of
// blanks, none included. Returns the position after it, or npos.
std::size_t MatchLiteral(std::string_view lit, std::string_view s, std::size_t i) {
    for (std::size_t k = 0; k < lit.size();) {
        if (std::size_t n = BlankAt(lit, k); n || (n = DirectionMarkAt(lit, k))) {
            k += n;
            i = SkipBlanks(s, i);
            continue;
        }
        i += DirectionMarkAt(s, i);
        if (i >= s.size() || s[i] != lit[k])
            return std::string_view::npos;
        ++i;
        ++k;
    }
    return i;
}

// Digits a number field may take at most, and the digits it takes inside
// an unbroken run of numbers (HHmm, yyyyMMdd).
int MaxDigits(const Tok& t) {
    switch (t.letter) {
    case 'y':
        return t.count == 2 ? 2 : 4;
    case 'H':
    case 'h':
    case 'k':
    case 'K':
        return 4; // durations up to 5965 hours
    default:
        return 2;
    }
}

int RunDigits(const Tok& t) {
    if (t.letter == 'y')
        return t.count == 2 ? 2 : 4;
    return std::max(t.count, 2);
}

void Store(ReadParts& parts, const Tok& t, std::string_view digits) {
    const int value = std::stoi(std::string(digits));
    switch (t.letter) {
    case 'd':
        parts.day = value;
        break;
    case 'M':
    case 'L':
        parts.month = value;
        break;
    case 'y':
        parts.year = value;
        parts.yearDigits = static_cast<int>(digits.size());
        break;
    case 'm':
        parts.minutes = value;
        break;
    case 's':
        parts.seconds = value;
        break;
    default:
        parts.hours = value;
        break;
    }
}

class LayoutReader {
public:
    using Accept = std::function<bool(const ReadParts&)>;

    LayoutReader(const Layout& l, std::string_view folded) : layout_(l), text_(folded) {
        for (const Tok& t : l.toks)
            literals_.push_back(t.letter == 0 ? FoldCase(t.lit) : std::string());
    }

    // Tries every way the layout can read the text, until `accept` takes one.
    bool Read(Accept accept) {
        accept_ = std::move(accept);
        return Match(0, SkipBlanks(text_, 0), ReadParts{});
    }

private:
    bool Match(std::size_t ti, std::size_t pos, ReadParts parts) {
        const std::vector<Tok>& toks = layout_.toks;
        if (ti == toks.size())
            return SkipBlanks(text_, pos) == text_.size() && accept_(parts);
        const Tok& t = toks[ti];
        if (t.letter == 0) {
            const std::size_t next = MatchLiteral(literals_[ti], text_, pos);
            return next != std::string_view::npos && Match(ti + 1, next, parts);
        }
        if (IsNumberField(t))
            return MatchNumbers(ti, pos, parts);
        if ((t.letter == 'M' || t.letter == 'L') && t.count >= 3)
            return MatchNames(ti, pos, parts, layout_.readNames->months, &ReadParts::month);
        if (t.letter == 'E' || t.letter == 'c' || t.letter == 'e' || t.letter == 'd')
            return MatchNames(ti, pos, parts, layout_.readNames->weekdays, nullptr);
        if (IsMarker(t)) {
            // A duration is written without its mark.
            return MatchNames(ti, pos, parts, layout_.readNames->markers, &ReadParts::half) ||
                   Match(ti + 1, pos, parts);
        }
        return Match(ti + 1, pos, parts); // a field the layouts never show
    }

    // A number field, with the number fields that follow it without a
    // literal between: the last ones take their fixed widths of the digits,
    // the first one the rest.
    bool MatchNumbers(std::size_t ti, std::size_t pos, ReadParts parts) {
        const std::vector<Tok>& toks = layout_.toks;
        std::size_t end = ti + 1;
        while (end < toks.size() && IsNumberField(toks[end]))
            ++end;
        std::size_t run = pos;
        while (run < text_.size() && IsDigit(text_[run]))
            ++run;
        int rest = static_cast<int>(run - pos);
        for (std::size_t k = ti + 1; k < end; ++k)
            rest -= RunDigits(toks[k]);
        if (rest < 1 || rest > MaxDigits(toks[ti]))
            return false;
        std::size_t at = pos;
        for (std::size_t k = ti; k < end; ++k) {
            const std::size_t n = k == ti ? static_cast<std::size_t>(rest)
                                          : static_cast<std::size_t>(RunDigits(toks[k]));
            Store(parts, toks[k], text_.substr(at, n));
            at += n;
        }
        return Match(end, at, parts);
    }

    bool MatchNames(std::size_t ti, std::size_t pos, const ReadParts& parts,
                    const std::vector<FoldedName>& names, int ReadParts::*field) {
        for (const FoldedName& n : names) {
            if (text_.compare(pos, n.text.size(), n.text) != 0)
                continue;
            ReadParts next = parts;
            if (field)
                next.*field = n.value;
            if (Match(ti + 1, pos + n.text.size(), next))
                return true;
        }
        return false;
    }

    const Layout& layout_;
    std::string_view text_;
    std::vector<std::string> literals_;
    Accept accept_;
};

std::optional<Date> DateOfParts(const ReadParts& r) {
    if (r.month < 0)
        return std::nullopt;
    const int year = r.year < 0          ? YearOf(Today())
                     : r.yearDigits <= 2 ? ExpandTwoDigitYear(r.year, YearOf(Today()))
                                         : r.year;
    const int day = r.day < 0 ? 1 : r.day;
    if (!IsValidYmd(year, r.month, day))
        return std::nullopt;
    return DateFromYmd(year, r.month, day);
}

// The time value of hours, minutes and seconds, below zero for a negative
// duration; nullopt when it is no time or does not fit 32 bits.
std::optional<Time> TimeOfParts(std::int64_t hours, int minutes, int seconds, int half,
                                bool negative) {
    if (hours < 0 || minutes > 59 || seconds > 59)
        return std::nullopt;
    if (half) {
        if (negative || hours < 1 || hours > 12)
            return std::nullopt;
        hours = hours % 12 + (half == 2 ? 12 : 0);
    }
    const std::int64_t h = ((hours * 60 + minutes) * 60 + seconds) * 100;
    const std::int64_t t = negative ? 1 - h : h + 1;
    if (t > INT32_MAX || t < INT32_MIN)
        return std::nullopt;
    return static_cast<Time>(t);
}

std::optional<Date> ReadDateByLayout(const Layout& l, std::string_view text) {
    std::optional<Date> date;
    const std::string folded = FoldCase(text);
    LayoutReader(l, folded).Read([&](const ReadParts& r) {
        date = DateOfParts(r);
        return date.has_value();
    });
    return date;
}

std::optional<Time> ReadTimeByLayout(const Layout& l, std::string_view text, bool negative) {
    std::optional<Time> time;
    const std::string folded = FoldCase(text);
    LayoutReader(l, folded).Read([&](const ReadParts& r) {
        time =
            TimeOfParts(r.hours, std::max(r.minutes, 0), std::max(r.seconds, 0), r.half, negative);
        return time.has_value();
    });
    return time;
}

// ------------------------------------------------- reading typed text
//
// Text typed by hand need not follow the layout: numbers are read in the
// layout's order with any separators between them.

struct TextToken {
    bool number = false;
    std::string text;
};

// Splits typed text into runs of digits and runs of letters; everything
// else separates. Letters include every non-ASCII character except the
// Unicode blanks and punctuation of U+2000..U+206F and U+00A0.
std::vector<TextToken> SplitText(std::string_view s) {
    std::vector<TextToken> out;
    int kind = 0; // 0 none, 1 number, 2 word
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = 1;
        int k = 0;
        if (IsDigit(static_cast<char>(c))) {
            k = 1;
        } else if (IsAsciiLetter(static_cast<char>(c))) {
            k = 2;
        } else if (c >= 0x80) {
            len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            len = std::min(len, s.size() - i);
            const std::string_view seq = s.substr(i, len);
            const bool blank = seq == "\xC2\xA0" || (len == 3 && c == 0xE2 &&
                                                     (static_cast<unsigned char>(seq[1]) == 0x80 ||
                                                      static_cast<unsigned char>(seq[1]) == 0x81));
            k = blank ? 0 : 2;
        }
        if (k == 0) {
            kind = 0;
        } else {
            if (k != kind)
                out.push_back({k == 1, {}});
            out.back().text += s.substr(i, len);
            kind = k;
        }
        i += len;
    }
    return out;
}

bool NameMatches(const std::string& folded, std::string_view name) {
    std::string n = FoldCase(name);
    while (!n.empty() && n.back() == '.')
        n.pop_back();
    if (n.empty())
        return false;
    if (folded == n)
        return true;
    // An abbreviation of three or more letters of the full name.
    return CharCount(folded) >= 3 && n.compare(0, folded.size(), folded) == 0;
}

int MatchName(const std::string& folded, const std::array<std::string, 12>& full,
              const std::array<std::string, 12>& shortNames) {
    for (int i = 0; i < 12; ++i)
        if (NameMatches(folded, shortNames[i]) || NameMatches(folded, full[i]))
            return i + 1;
    return 0;
}

bool IsWeekdayName(const std::string& folded, const Names& n) {
    for (int i = 0; i < 7; ++i)
        if (NameMatches(folded, n.weekdays[i]) || NameMatches(folded, n.weekdaysShort[i]))
            return true;
    return false;
}

// Words that the layout writes as literal text (e.g. CJK date marks).
std::vector<std::string> LiteralWords(const std::vector<Tok>& toks) {
    std::vector<std::string> words;
    for (const Tok& t : toks)
        if (t.letter == 0)
            for (const TextToken& w : SplitText(t.lit))
                if (!w.number)
                    words.push_back(FoldCase(w.text));
    return words;
}

enum class Part { Day, Month, Year };
struct Field {
    Part part;
    int width; // digits when typed without separators
    bool byName = false;
};

std::optional<Date> ReadTypedDate(const Layout& l, std::string_view text) {
    std::vector<Field> fields;
    for (const Tok& t : l.toks) {
        if (t.letter == 'd' && t.count <= 2)
            fields.push_back({Part::Day, 2});
        else if (t.letter == 'M' || t.letter == 'L')
            fields.push_back({Part::Month, 2, t.count >= 3});
        else if (t.letter == 'y')
            fields.push_back({Part::Year, t.count == 2 ? 2 : 4});
    }
    const std::vector<std::string> literals = LiteralWords(l.toks);
    const Names& builtin = BuiltinNames();

    int month = 0;
    std::vector<std::string> numbers;
    for (const TextToken& tok : SplitText(text)) {
        if (tok.number) {
            numbers.push_back(tok.text);
            continue;
        }
        const std::string w = FoldCase(tok.text);
        if (std::find(literals.begin(), literals.end(), w) != literals.end())
            continue;
        if (IsWeekdayName(w, *l.names) || IsWeekdayName(w, builtin))
            continue;
        int m = MatchName(w, l.names->months, l.names->monthsShort);
        if (!m)
            m = MatchName(w, builtin.months, builtin.monthsShort);
        if (!m || month)
            return std::nullopt;
        month = m;
    }

    std::vector<Field> numeric;
    for (const Field& f : fields)
        if (!(f.part == Part::Month && month))
            numeric.push_back(f);
    if (numeric.empty() || (month && std::none_of(fields.begin(), fields.end(), [](const Field& f) {
                                return f.part == Part::Month;
                            })))
        return std::nullopt;

    // One unbroken run of digits: cut it by the fields' widths; a four-digit
    // year may also have been typed with two.
    if (numbers.size() == 1 && numeric.size() > 1) {
        const std::string run = numbers[0];
        int total = 0;
        bool longYear = false;
        for (const Field& f : numeric) {
            total += f.width;
            longYear = longYear || (f.part == Part::Year && f.width == 4);
        }
        const bool shortYear = longYear && static_cast<int>(run.size()) == total - 2;
        if (static_cast<int>(run.size()) != total && !shortYear)
            return std::nullopt;
        numbers.clear();
        std::size_t at = 0;
        for (const Field& f : numeric) {
            const std::size_t w =
                (f.part == Part::Year && shortYear) ? 2 : static_cast<std::size_t>(f.width);
            numbers.push_back(run.substr(at, w));
            at += w;
        }
    }
    if (numbers.size() != numeric.size())
        return std::nullopt;

    ReadParts parts;
    parts.month = month ? month : -1;
    for (std::size_t i = 0; i < numeric.size(); ++i) {
        const std::string& n = numbers[i];
        if (n.size() > 4)
            return std::nullopt;
        const int value = std::stoi(n);
        switch (numeric[i].part) {
        case Part::Day:
            parts.day = value;
            break;
        case Part::Month:
            parts.month = value;
            break;
        case Part::Year:
            parts.year = value;
            parts.yearDigits = static_cast<int>(n.size());
            break;
        }
    }
    return DateOfParts(parts);
}

bool MatchesMarker(const std::string& folded, std::string_view marker) {
    const std::string m = FoldCase(marker);
    return !m.empty() && (folded == m || folded == m.substr(0, 1));
}

std::optional<Time> ReadTypedTime(const Layout& l, std::string_view text, bool negative) {
    const std::vector<std::string> literals = LiteralWords(l.toks);
    std::vector<std::string> numbers;
    int half = 0; // 1 AM, 2 PM
    for (const TextToken& tok : SplitText(text)) {
        if (tok.number) {
            numbers.push_back(tok.text);
            continue;
        }
        const std::string w = FoldCase(tok.text);
        if (std::find(literals.begin(), literals.end(), w) != literals.end())
            continue;
        int h = 0;
        if (MatchesMarker(w, l.names->am) || MatchesMarker(w, "AM"))
            h = 1;
        else if (MatchesMarker(w, l.names->pm) || MatchesMarker(w, "PM"))
            h = 2;
        if (!h || half)
            return std::nullopt;
        half = h;
    }
    // A duration picture (seconds shown, no half of the day) takes two numbers as minutes
    // and seconds, as people write a song's length ("3:45"); clock pictures and a typed
    // AM/PM take hours and minutes.
    const bool duration = !half && std::any_of(l.toks.begin(), l.toks.end(), [](const Tok& t) {
        return t.letter == 's';
    }) && std::none_of(l.toks.begin(), l.toks.end(), [](const Tok& t) { return IsMarker(t); });
    if (numbers.size() == 1 && numbers[0].size() > 2) {
        const std::string run = numbers[0];
        if (run.size() > 6)
            return std::nullopt;
        const std::size_t hl = run.size() <= 4 ? run.size() - 2 : run.size() - 4;
        numbers = {run.substr(0, hl), run.substr(hl, 2)};
        if (run.size() > 4)
            numbers.push_back(run.substr(hl + 2, 2));
    }
    if (numbers.empty() || numbers.size() > 3)
        return std::nullopt;
    if (duration && numbers.size() == 2)
        numbers.insert(numbers.begin(), "0");
    std::int64_t v[3] = {0, 0, 0};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i].size() > (i == 0 ? 4u : 2u))
            return std::nullopt;
        v[i] = std::stoi(numbers[i]);
    }
    return TimeOfParts(v[0], static_cast<int>(v[1]), static_cast<int>(v[2]), half, negative);
}

} // namespace

std::string FormatDate(Date day, const Picture& p) {
    const Layout l = DateLayout(p);
    return FormatDateToks(l.toks, SplitDate(day), DayOfWeek(day), *l.names);
}

std::string FormatTime(std::int64_t t, const Picture& p) {
    if (t > INT32_MAX || t < INT32_MIN)
        t = 0; // not a time value: shown as midnight, as no time is
    // A time value is hundredths + 1; below zero it is a negative duration
    // whose hundredths are 1 - t, so that reading it back gives t again.
    bool negative = t < 0;
    Hms hms = SplitHundredths(negative ? 1 - t : std::max<std::int64_t>(t - 1, 0));
    const Layout l = TimeLayout(p);
    const bool showsSeconds =
        std::any_of(l.toks.begin(), l.toks.end(), [](const Tok& tok) { return tok.letter == 's'; });
    if (negative && hms.hours == 0 && hms.minutes == 0 && (hms.seconds == 0 || !showsSeconds)) {
        // Nothing the picture shows is left: a '-' before a zero would read
        // back as a zero duration anyway, so it is shown as one.
        negative = false;
        hms = {};
    }
    const std::string text = FormatTimeToks(l.toks, hms, *l.names, negative || hms.hours >= 24);
    return negative ? "-" + text : text;
}

std::optional<Value> DeformatDate(std::string_view text, const Picture& p) {
    const std::string_view s = Trim(text);
    if (s.empty())
        return Value(std::int64_t{0});
    const Layout l = DateLayout(p);
    std::optional<Date> d = ReadDateByLayout(l, s);
    // A minus sign in front is no separator: there are no dates below zero.
    if (!d && s.front() != '-')
        d = ReadTypedDate(l, s);
    if (!d)
        return std::nullopt;
    return Value(std::int64_t{*d});
}

std::optional<Value> DeformatTime(std::string_view text, const Picture& p) {
    std::string_view s = Trim(text);
    if (s.empty())
        return Value(std::int64_t{0});
    const Layout l = TimeLayout(p);
    std::optional<Time> t = ReadTimeByLayout(l, s, false);
    if (!t && s.front() == '-') {
        // A negative duration: the sign, then the time.
        s = LTrim(s.substr(1));
        if (s.empty() || s.front() == '-')
            return std::nullopt;
        t = ReadTimeByLayout(l, s, true);
        if (!t)
            t = ReadTypedTime(l, s, true);
    } else if (!t) {
        t = ReadTypedTime(l, s, false);
    }
    if (!t)
        return std::nullopt;
    return Value(std::int64_t{*t});
}

} // namespace rt::detail
