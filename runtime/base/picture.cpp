#include "runtime/base/picture.h"

#include "runtime/base/datetime.h"
#include "runtime/base/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>
#include <vector>

namespace rt {

namespace {

// ---------------------------------------------------------------- names

struct Names {
    std::array<std::string, 12> months;
    std::array<std::string, 12> monthsShort;
    std::array<std::string, 7> weekdays; // Sunday first
    std::array<std::string, 7> weekdaysShort;
    std::string am = "AM";
    std::string pm = "PM";
};

const Names& BuiltinNames() {
    static const Names names = [] {
        Names n;
        n.months = {"January", "February", "March",     "April",   "May",      "June",
                    "July",    "August",   "September", "October", "November", "December"};
        n.monthsShort = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        n.weekdays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        n.weekdaysShort = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        return n;
    }();
    return names;
}

// ------------------------------------------------------- system formats

struct SystemFormats {
    std::string dateShort, dateLong, timeShort, timeLong;
    Names names;
};

std::string ToUtf8(const icu::UnicodeString& u) {
    std::string s;
    u.toUTF8String(s);
    // Narrow and ordinary no-break spaces become plain blanks: the texts go
    // into fixed-width fields and are typed back by users.
    for (std::string_view nb : {std::string_view("\xE2\x80\xAF"), std::string_view("\xC2\xA0")}) {
        for (std::size_t p; (p = s.find(nb)) != std::string::npos;)
            s.replace(p, nb.size(), " ");
    }
    return s;
}

std::string LocaleName() {
    const char* env = nullptr;
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        env = std::getenv(var);
        if (env && *env)
            break;
        env = nullptr;
    }
    std::string name = env ? env : "";
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";
    return name;
}

std::string IcuPattern(icu::DateFormat* f) {
    if (auto* sdf = dynamic_cast<icu::SimpleDateFormat*>(f)) {
        icu::UnicodeString p;
        sdf->toPattern(p);
        return ToUtf8(p);
    }
    return {};
}

SystemFormats LoadLocaleFormats() {
    SystemFormats f;
    f.names = BuiltinNames();
    const icu::Locale loc(LocaleName().c_str());
    std::unique_ptr<icu::DateFormat> ds(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, loc));
    std::unique_ptr<icu::DateFormat> dl(
        icu::DateFormat::createDateInstance(icu::DateFormat::kLong, loc));
    std::unique_ptr<icu::DateFormat> ts(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, loc));
    std::unique_ptr<icu::DateFormat> tl(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, loc));
    f.dateShort = ds ? IcuPattern(ds.get()) : "";
    f.dateLong = dl ? IcuPattern(dl.get()) : "";
    f.timeShort = ts ? IcuPattern(ts.get()) : "";
    f.timeLong = tl ? IcuPattern(tl.get()) : "";
    if (f.dateShort.empty())
        f.dateShort = "M/d/yy";
    if (f.dateLong.empty())
        f.dateLong = "MMMM d, y";
    if (f.timeShort.empty())
        f.timeShort = "h:mm a";
    if (f.timeLong.empty())
        f.timeLong = "h:mm:ss a";

    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols sym(loc, status);
    if (U_SUCCESS(status)) {
        int32_t n = 0;
        const icu::UnicodeString* m =
            sym.getMonths(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        for (int i = 0; i < 12 && i < n; ++i)
            f.names.months[i] = ToUtf8(m[i]);
        m = sym.getMonths(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
        for (int i = 0; i < 12 && i < n; ++i)
            f.names.monthsShort[i] = ToUtf8(m[i]);
        // Weekday arrays are indexed 1 (Sunday) .. 7.
        const icu::UnicodeString* w =
            sym.getWeekdays(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        for (int i = 0; i < 7 && i + 1 < n; ++i)
            f.names.weekdays[i] = ToUtf8(w[i + 1]);
        w = sym.getWeekdays(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
        for (int i = 0; i < 7 && i + 1 < n; ++i)
            f.names.weekdaysShort[i] = ToUtf8(w[i + 1]);
        const icu::UnicodeString* ap = sym.getAmPmStrings(n);
        if (n >= 2) {
            f.names.am = ToUtf8(ap[0]);
            f.names.pm = ToUtf8(ap[1]);
        }
    }
    return f;
}

std::mutex g_formatsMutex;
std::optional<SystemFormats> g_locale;
std::string g_dateShort, g_dateLong, g_timeShort, g_timeLong; // overrides
std::shared_ptr<const SystemFormats> g_current;               // locale + overrides
std::map<int, int> g_widths; // display width by picture kind and format
unsigned g_generation = 0;   // counts changes of the system formats

std::shared_ptr<const SystemFormats> CurrentSystemFormats() {
    std::lock_guard lock(g_formatsMutex);
    if (g_current)
        return g_current;
    if (!g_locale)
        g_locale = LoadLocaleFormats();
    auto f = std::make_shared<SystemFormats>(*g_locale);
    if (!g_dateShort.empty())
        f->dateShort = g_dateShort;
    if (!g_dateLong.empty())
        f->dateLong = g_dateLong;
    if (!g_timeShort.empty())
        f->timeShort = g_timeShort;
    if (!g_timeLong.empty())
        f->timeLong = g_timeLong;
    g_current = f;
    return g_current;
}

void SystemFormatsChanged() {
    ++g_generation;
    g_current.reset();
    g_widths.clear();
}

// ------------------------------------------------------ format patterns
//
// Dates and times, built-in or from the system, are laid out by one small
// pattern language: runs of a letter are fields, text in quotes and every
// other character are literal.

struct Tok {
    char letter = 0; // 0: literal
    int count = 0;
    std::string lit;
};

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::vector<Tok> TokenizePattern(std::string_view p) {
    std::vector<Tok> out;
    auto addLit = [&](std::string_view s) {
        if (!out.empty() && out.back().letter == 0)
            out.back().lit += s;
        else
            out.push_back({0, 0, std::string(s)});
    };
    for (std::size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (IsAsciiLetter(c)) {
            std::size_t j = i;
            while (j < p.size() && p[j] == c)
                ++j;
            out.push_back({c, static_cast<int>(j - i), {}});
            i = j;
        } else if (c == '\'') {
            if (i + 1 < p.size() && p[i + 1] == '\'') {
                addLit("'");
                i += 2;
                continue;
            }
            std::string lit;
            std::size_t j = i + 1;
            for (; j < p.size(); ++j) {
                if (p[j] == '\'') {
                    if (j + 1 < p.size() && p[j + 1] == '\'') {
                        lit += '\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                lit += p[j];
            }
            if (!lit.empty())
                addLit(lit);
            i = j + 1;
        } else {
            addLit(p.substr(i, 1));
            ++i;
        }
    }
    return out;
}

bool IsDateNumberField(const Tok& t) {
    return (t.letter == 'd' && t.count <= 2) ||
           ((t.letter == 'M' || t.letter == 'L') && t.count <= 2) || t.letter == 'y';
}

bool IsTimeNumberField(const Tok& t) {
    return t.letter == 'h' || t.letter == 'H' || t.letter == 'k' || t.letter == 'K' ||
           t.letter == 'm' || t.letter == 's';
}

char SeparatorChar(char code) {
    switch (code) {
    case '_':
        return ' ';
    case '`':
        return ',';
    default:
        return code; // '-' or '.'
    }
}

// The picture's separator replaces the one-character separators between
// two numbers.
void ApplySeparator(std::vector<Tok>& toks, char code, std::string_view replaceable,
                    bool (*isNumber)(const Tok&)) {
    if (!code)
        return;
    for (std::size_t i = 1; i + 1 < toks.size(); ++i) {
        Tok& t = toks[i];
        if (t.letter == 0 && t.lit.size() == 1 &&
            replaceable.find(t.lit[0]) != std::string_view::npos && isNumber(toks[i - 1]) &&
            isNumber(toks[i + 1]))
            t.lit = std::string(1, SeparatorChar(code));
    }
}

std::string Padded(long long n, int width) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width - static_cast<int>(s.size())), '0');
    return s;
}

std::string FormatDateToks(const std::vector<Tok>& toks, const Ymd& ymd, int weekday,
                           const Names& names) {
    std::string out;
    for (const Tok& t : toks) {
        switch (t.letter) {
        case 0:
            out += t.lit;
            break;
        case 'd':
            if (t.count <= 2)
                out += Padded(ymd.day, t.count);
            else
                out += t.count == 3 ? names.weekdaysShort[weekday] : names.weekdays[weekday];
            break;
        case 'M':
        case 'L':
            if (t.count <= 2)
                out += Padded(ymd.month, t.count);
            else
                out +=
                    t.count == 3 ? names.monthsShort[ymd.month - 1] : names.months[ymd.month - 1];
            break;
        case 'y':
            out += t.count == 2 ? Padded(ymd.year % 100, 2) : Padded(ymd.year, t.count);
            break;
        case 'E':
        case 'c':
        case 'e':
            out += t.count <= 3 ? names.weekdaysShort[weekday] : names.weekdays[weekday];
            break;
        default:
            break; // eras, quarters...: not shown
        }
    }
    return out;
}

std::string FormatTimeToks(const std::vector<Tok>& toks, const Hms& hms, const Names& names) {
    std::string out;
    const int h12 = hms.hours % 12 == 0 ? 12 : hms.hours % 12;
    const bool pm = hms.hours % 24 >= 12;
    for (const Tok& t : toks) {
        switch (t.letter) {
        case 0:
            out += t.lit;
            break;
        case 'H':
            out += Padded(hms.hours, t.count);
            break;
        case 'k':
            out += Padded(hms.hours == 0 ? 24 : hms.hours, t.count);
            break;
        case 'h':
            out += Padded(h12, t.count);
            break;
        case 'K':
            out += Padded(hms.hours % 12, t.count);
            break;
        case 'm':
            out += Padded(hms.minutes, t.count);
            break;
        case 's':
            out += Padded(hms.seconds, t.count);
            break;
        case 'a':
            out += pm ? names.pm : names.am;
            break;
        case 't': {
            const std::string& ap = pm ? names.pm : names.am;
            out += t.count == 1 ? ap.substr(0, 1) : ap;
            break;
        }
        default:
            break; // time zones and fractions: not shown
        }
    }
    return std::string(RTrim(out));
}

// ------------------------------------------------------------- pictures

constexpr std::array<const char*, 16> kDatePatterns = {
    "MM/dd/yy",  "MM/dd/yyyy",  "MMM dd,yyyy", "MMMM d, yyyy", "dd/MM/yy", "dd/MM/yyyy",
    "dd MMM yy", "dd MMM yyyy", "yy/MM/dd",    "yyyy/MM/dd",   "yyMMdd",   "yyyyMMdd",
    "MM/yy",     "MM/yyyy",     "yy/MM",       "yyyy/MM"};

constexpr std::array<const char*, 6> kTimePatterns = {"HH:mm",    "HHmm",   "h:mma",
                                                      "HH:mm:ss", "HHmmss", "h:mm:ssa"};

struct Layout {
    std::vector<Tok> toks;
    std::shared_ptr<const SystemFormats> system; // keeps `names` alive
    const Names* names = nullptr;
};

Layout DateLayout(const Picture& p) {
    Layout l;
    if (p.format <= 16) {
        l.toks = TokenizePattern(kDatePatterns[static_cast<std::size_t>(p.format - 1)]);
        l.names = &BuiltinNames();
        ApplySeparator(l.toks, p.separator, "/", IsDateNumberField);
    } else {
        l.system = CurrentSystemFormats();
        l.toks = TokenizePattern(p.format == 17 ? l.system->dateShort : l.system->dateLong);
        l.names = &l.system->names;
        ApplySeparator(l.toks, p.separator, "/.-", IsDateNumberField);
    }
    return l;
}

Layout TimeLayout(const Picture& p) {
    Layout l;
    if (p.format <= 6) {
        l.toks = TokenizePattern(kTimePatterns[static_cast<std::size_t>(p.format - 1)]);
        l.names = &BuiltinNames();
    } else {
        l.system = CurrentSystemFormats();
        l.toks = TokenizePattern(p.format == 7 ? l.system->timeShort : l.system->timeLong);
        l.names = &l.system->names;
    }
    ApplySeparator(l.toks, p.separator, ":.", IsTimeNumberField);
    return l;
}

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
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string FormatNumber(const Value& v, const Picture& p) {
    std::string digits; // absolute value, with the decimal point when places > 0
    bool negative = false;
    if (v.IsInt() && p.places == 0) {
        const std::int64_t i = v.ToInt();
        negative = i < 0;
        const std::uint64_t a =
            negative ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
        digits = std::to_string(a);
    } else {
        const double d = v.ToReal();
        if (!std::isfinite(d))
            return v.ToText();
        const double scaled = std::fabs(d) * std::pow(10.0, p.places);
        if (scaled < 9e15) {
            // Half away from zero, as people round money and counts.
            digits = std::to_string(static_cast<std::uint64_t>(std::llround(scaled)));
            if (p.places > 0) {
                const std::size_t need = static_cast<std::size_t>(p.places) + 1;
                if (digits.size() < need)
                    digits.insert(0, need - digits.size(), '0');
                digits.insert(digits.size() - static_cast<std::size_t>(p.places), ".");
            }
        } else {
            char buf[400];
            std::snprintf(buf, sizeof buf, "%.*f", p.places, std::fabs(d));
            digits = buf;
        }
        negative = d < 0 && digits.find_first_not_of("0.") != std::string::npos;
    }
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (zero && p.blankWhenZero)
        return Blank(p.width);
    if (zero)
        negative = false;

    std::string whole = digits.substr(0, digits.find('.'));
    const std::string frac = p.places > 0 ? digits.substr(digits.find('.')) : std::string();
    if (p.grouping)
        whole = GroupDigits(whole);
    std::string body = whole + frac;
    const int used = static_cast<int>(body.size()) + (negative ? 1 : 0);
    if (p.zeroFill && used < p.width)
        body.insert(0, static_cast<std::size_t>(p.width - used), '0');
    std::string out = (negative ? "-" : "") + body;
    if (static_cast<int>(out.size()) < p.width)
        out.insert(0, static_cast<std::size_t>(p.width - static_cast<int>(out.size())), ' ');
    return out;
}

std::optional<Value> DeformatNumber(std::string_view text, const Picture& p) {
    std::string_view s = Trim(text);
    if (s.empty())
        return p.places > 0 ? Value(0.0) : Value(std::int64_t{0});
    bool negative = false;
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
        const std::size_t nz = whole.find_first_not_of('0');
        if (nz != std::string::npos && whole.size() - nz > 18)
            return std::nullopt;
        const std::int64_t n = whole.empty() ? 0 : std::stoll(whole);
        return Value(negative ? -n : n);
    }
    const double d = std::strtod(((whole.empty() ? "0" : whole) + "." + frac).c_str(), nullptr);
    return Value(negative ? -d : d);
}

// -------------------------------------------------- reading dates/times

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

std::optional<Value> DeformatDate(std::string_view text, const Picture& p) {
    if (Trim(text).empty())
        return Value(std::int64_t{0});
    const Layout l = DateLayout(p);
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

    int day = 1, year = 0;
    bool hasYear = false;
    for (std::size_t i = 0; i < numeric.size(); ++i) {
        const std::string& n = numbers[i];
        if (n.size() > 4)
            return std::nullopt;
        const int value = std::stoi(n);
        switch (numeric[i].part) {
        case Part::Day:
            day = value;
            break;
        case Part::Month:
            month = value;
            break;
        case Part::Year:
            hasYear = true;
            year = n.size() <= 2 ? ExpandTwoDigitYear(value, YearOf(Today())) : value;
            break;
        }
    }
    if (!hasYear)
        year = YearOf(Today());
    if (!IsValidYmd(year, month, day))
        return std::nullopt;
    return Value(std::int64_t{DateFromYmd(year, month, day)});
}

bool MatchesMarker(const std::string& folded, std::string_view marker) {
    const std::string m = FoldCase(marker);
    return !m.empty() && (folded == m || folded == m.substr(0, 1));
}

std::optional<Value> DeformatTime(std::string_view text, const Picture& p) {
    if (Trim(text).empty())
        return Value(std::int64_t{0});
    const Layout l = TimeLayout(p);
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
    int v[3] = {0, 0, 0};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i].size() > (i == 0 ? 3u : 2u))
            return std::nullopt;
        v[i] = std::stoi(numbers[i]);
    }
    if (v[1] > 59 || v[2] > 59)
        return std::nullopt;
    if (half) {
        if (v[0] < 1 || v[0] > 12)
            return std::nullopt;
        v[0] = v[0] % 12 + (half == 2 ? 12 : 0);
    }
    return Value(std::int64_t{TimeFromHms(v[0], v[1], v[2])});
}

std::string FormatPattern(const Value& v, const Picture& p) {
    if (!v.IsInt() && !(std::fabs(v.ToReal()) < 9e18))
        return v.ToText(); // no digits to place
    const std::int64_t n = v.IsInt() ? v.ToInt() : std::llround(v.ToReal());
    if (n == 0 && p.blankWhenZero)
        return Blank(static_cast<int>(CharCount(p.pattern)));
    const bool negative = n < 0;
    std::string digits = std::to_string(negative ? 0 - static_cast<std::uint64_t>(n)
                                                 : static_cast<std::uint64_t>(n));
    if (digits == "0")
        digits.clear(); // no significant digit: '<' positions stay blank

    std::string out = p.pattern;
    std::size_t first = std::string::npos;
    std::size_t next = digits.size();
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
    if (first != std::string::npos && next > 0)
        out.insert(first, digits.substr(0, next));
    return negative ? "-" + out : out;
}

std::optional<Value> DeformatPattern(std::string_view text, const Picture& p) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && s.front() == '-' &&
        (p.pattern.empty() || p.pattern.front() == '<' || p.pattern.front() == '#')) {
        negative = true;
        s = s.substr(1);
    }
    std::string digits, rest;
    for (char c : s) {
        if (IsDigit(c))
            digits += c;
        else if (c != ' ')
            rest += c;
    }
    std::string literals;
    for (char c : p.pattern)
        if (c != '<' && c != '#' && c != ' ')
            literals += c;
    if (!rest.empty() && FoldCase(rest) != FoldCase(literals))
        return std::nullopt;
    if (digits.size() > 18)
        return std::nullopt;
    const std::int64_t n = digits.empty() ? 0 : std::stoll(digits);
    return Value(negative ? -n : n);
}

// The picture without its '@'; the closing '@' of a picture cut from a list
// format ("@d17-@") is dropped too.
std::string_view StripAt(std::string_view picture) {
    std::string_view s = Trim(picture);
    if (!s.empty() && s.front() == '@') {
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
    return std::fabs(d) < 1e15 ? static_cast<std::int64_t>(std::trunc(d)) : 0;
}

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
        for (; i < s.size(); ++i) {
            if (s[i] == '-')
                p.sign = true;
            else if (s[i] == '_')
                p.grouping = true;
            else
                break;
        }
        if (i < s.size() && s[i] == '0' && i + 1 < s.size() && IsDigit(s[i + 1]))
            p.zeroFill = true;
        const auto w = ParseInt(s, i);
        if (!w || *w <= 0)
            return std::nullopt;
        p.width = *w;
        if (i < s.size() && s[i] == '.') {
            ++i;
            const auto places = ParseInt(s, i);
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
        if (i < s.size() && std::string_view("-._`").find(s[i]) != std::string_view::npos)
            p.separator = s[i++];
        blankFlag();
        return i == s.size() ? std::optional(p) : std::nullopt;
    }
    case 'p': {
        p.kind = PictureKind::Pattern;
        std::string_view body = s;
        if (body.size() >= 3 && Lower(body.back()) == 'b' && Lower(body[body.size() - 2]) == 'p') {
            p.blankWhenZero = true;
            body.remove_suffix(1);
        }
        if (body.size() < 2 || Lower(body.back()) != 'p')
            return std::nullopt;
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
        const std::int64_t d = WholeOf(v);
        if (d < 1 || d > kLastDate)
            return Blank(PictureWidth(p));
        const Date day = static_cast<Date>(d);
        const Layout l = DateLayout(p);
        return FormatDateToks(l.toks, SplitDate(day), DayOfWeek(day), *l.names);
    }
    case PictureKind::Time: {
        const std::int64_t t = WholeOf(v);
        if (t == 0 && p.blankWhenZero)
            return Blank(PictureWidth(p));
        const Layout l = TimeLayout(p);
        return FormatTimeToks(l.toks, SplitTime(t > INT32_MAX ? 0 : static_cast<Time>(t)),
                              *l.names);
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
        return Value(CutChars(text, static_cast<std::size_t>(p.width)));
    case PictureKind::Number:
        return DeformatNumber(text, p);
    case PictureKind::Date:
        return DeformatDate(text, p);
    case PictureKind::Time:
        return DeformatTime(text, p);
    case PictureKind::Pattern:
        return DeformatPattern(text, p);
    }
    return Value(text);
}

std::optional<Value> Deformat(std::string_view text, std::string_view picture) {
    const auto p = ParsePicture(picture);
    return p ? Deformat(text, *p) : std::optional<Value>(Value(text));
}

bool IsDatePicture(std::string_view picture) {
    const std::string_view s = StripAt(picture);
    return !s.empty() && Lower(s[0]) == 'd';
}

namespace {

int MeasureWidth(const Picture& p) {
    std::size_t w = 0;
    if (p.kind == PictureKind::Date) {
        // Every month, and every weekday, with a two-digit day.
        const Layout l = DateLayout(p);
        for (int m = 1; m <= 12; ++m)
            for (int d = 22; d <= 28; ++d) {
                const Date day = DateFromYmd(2000, m, d);
                w = std::max(
                    w, CharCount(FormatDateToks(l.toks, SplitDate(day), DayOfWeek(day), *l.names)));
            }
    } else {
        const Layout l = TimeLayout(p);
        for (int h : {10, 11, 22, 23})
            w = std::max(
                w, CharCount(FormatTimeToks(l.toks, SplitTime(TimeFromHms(h, 59, 59)), *l.names)));
    }
    return static_cast<int>(w);
}

} // namespace

int PictureWidth(const Picture& p) {
    switch (p.kind) {
    case PictureKind::Text:
    case PictureKind::Number:
        return p.width;
    case PictureKind::Pattern:
        return static_cast<int>(CharCount(p.pattern));
    case PictureKind::Date:
    case PictureKind::Time: {
        // A one-character separator never changes the width, so the kind and
        // the format number are the key.
        const int key = (p.kind == PictureKind::Date ? 100 : 200) + p.format;
        unsigned generation = 0;
        {
            std::lock_guard lock(g_formatsMutex);
            if (auto it = g_widths.find(key); it != g_widths.end())
                return it->second;
            generation = g_generation;
        }
        const int w = MeasureWidth(p);
        std::lock_guard lock(g_formatsMutex);
        if (generation == g_generation)
            g_widths[key] = w;
        return w;
    }
    }
    return 0;
}

int PictureWidth(std::string_view picture) {
    const auto p = ParsePicture(picture);
    return p ? PictureWidth(*p) : 0;
}

void SetSystemDateFormats(std::string shortPattern, std::string longPattern) {
    std::lock_guard lock(g_formatsMutex);
    g_dateShort = std::move(shortPattern);
    g_dateLong = std::move(longPattern);
    SystemFormatsChanged();
}

void SetSystemTimeFormats(std::string shortPattern, std::string longPattern) {
    std::lock_guard lock(g_formatsMutex);
    g_timeShort = std::move(shortPattern);
    g_timeLong = std::move(longPattern);
    SystemFormatsChanged();
}

void ResetSystemFormats() {
    std::lock_guard lock(g_formatsMutex);
    g_dateShort.clear();
    g_dateLong.clear();
    g_timeShort.clear();
    g_timeLong.clear();
    g_locale.reset();
    SystemFormatsChanged();
}

} // namespace rt
