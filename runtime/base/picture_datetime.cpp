#include "runtime/base/picture_datetime.h"

#include "runtime/base/datetime.h"
#include "runtime/base/text.h"

#include <algorithm>
#include <array>
#include <climits>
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

// A name as the reader looks for it: case-folded, with what it stands for
// (a month 1..12, or 1 AM and 2 PM).
struct FoldedName {
    std::string text;
    int value = 0;
};

// Every name a layout may have written, the locale's and the built-in
// English ones, longest first so that the longer of two names that begin
// alike is tried first.
struct ReadNames {
    std::vector<FoldedName> months;
    std::vector<FoldedName> weekdays;
    std::vector<FoldedName> markers; // AM/PM, and their first letters
};

void AddName(std::vector<FoldedName>& to, std::string_view name, int value) {
    std::string folded = FoldCase(Trim(name));
    if (!folded.empty())
        to.push_back({std::move(folded), value});
}

void SortLongestFirst(std::vector<FoldedName>& names) {
    std::stable_sort(names.begin(), names.end(), [](const FoldedName& a, const FoldedName& b) {
        return a.text.size() > b.text.size();
    });
}

ReadNames MakeReadNames(const Names& own, const Names& builtin) {
    ReadNames r;
    for (const Names* n : {&own, &builtin}) {
        for (int i = 0; i < 12; ++i) {
            AddName(r.months, n->months[static_cast<std::size_t>(i)], i + 1);
            AddName(r.months, n->monthsShort[static_cast<std::size_t>(i)], i + 1);
        }
        for (int i = 0; i < 7; ++i) {
            AddName(r.weekdays, n->weekdays[static_cast<std::size_t>(i)], i);
            AddName(r.weekdays, n->weekdaysShort[static_cast<std::size_t>(i)], i);
        }
        AddName(r.markers, n->am, 1);
        AddName(r.markers, n->pm, 2);
        AddName(r.markers, CutChars(n->am, 1), 1);
        AddName(r.markers, CutChars(n->pm, 1), 2);
    }
    SortLongestFirst(r.months);
    SortLongestFirst(r.weekdays);
    SortLongestFirst(r.markers);
    return r;
}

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

const ReadNames& BuiltinReadNames() {
    static const ReadNames names = MakeReadNames(BuiltinNames(), BuiltinNames());
    return names;
}

// ------------------------------------------------------- system formats

struct SystemFormats {
    std::string dateShort, dateLong, timeShort, timeLong;
    Names names;
    ReadNames readNames;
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
    if (!g_locale) {
        g_locale = LoadLocaleFormats();
        g_locale->readNames = MakeReadNames(g_locale->names, BuiltinNames());
    }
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

bool IsNumberField(const Tok& t) {
    return IsDateNumberField(t) || IsTimeNumberField(t);
}

// The AM/PM mark, and the day periods ("in the morning") that some locales
// use in its place.
bool IsMarker(const Tok& t) {
    return t.letter == 'a' || t.letter == 't' || t.letter == 'b' || t.letter == 'B';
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

// A clock time shows 12-hour fields with their AM/PM mark. A duration (a
// day or more, or below zero) has no half of the day: its 12-hour fields
// show the whole hours and the mark is left out, so that it reads back.
std::string FormatTimeToks(const std::vector<Tok>& toks, const Hms& hms, const Names& names,
                           bool duration) {
    std::string out;
    const int h12 = duration ? hms.hours : (hms.hours % 12 == 0 ? 12 : hms.hours % 12);
    const bool pm = hms.hours % 24 >= 12;
    for (const Tok& t : toks) {
        switch (t.letter) {
        case 0:
            out += t.lit;
            break;
        case 'H':
        case 'k': // hours are not wrapped, so 1..24 reads as 0..23
            out += Padded(hms.hours, t.count);
            break;
        case 'h':
            out += Padded(h12, t.count);
            break;
        case 'K':
            out += Padded(duration ? hms.hours : hms.hours % 12, t.count);
            break;
        case 'm':
            out += Padded(hms.minutes, t.count);
            break;
        case 's':
            out += Padded(hms.seconds, t.count);
            break;
        case 'a':
        case 'b':
        case 'B':
            if (!duration)
                out += pm ? names.pm : names.am;
            break;
        case 't':
            if (!duration) {
                const std::string& ap = pm ? names.pm : names.am;
                out += t.count == 1 ? std::string(CutChars(ap, 1)) : ap;
            }
            break;
        default:
            break; // time zones and fractions: not shown
        }
    }
    return std::string(duration ? Trim(out) : RTrim(out));
}

// ------------------------------------------------------------- layouts

constexpr std::array<const char*, 16> kDatePatterns = {
    "MM/dd/yy",  "MM/dd/yyyy",  "MMM dd,yyyy", "MMMM d, yyyy", "dd/MM/yy", "dd/MM/yyyy",
    "dd MMM yy", "dd MMM yyyy", "yy/MM/dd",    "yyyy/MM/dd",   "yyMMdd",   "yyyyMMdd",
    "MM/yy",     "MM/yyyy",     "yy/MM",       "yyyy/MM"};

constexpr std::array<const char*, 6> kTimePatterns = {"HH:mm",    "HHmm",   "h:mma",
                                                      "HH:mm:ss", "HHmmss", "h:mm:ssa"};

struct Layout {
    std::vector<Tok> toks;
    std::shared_ptr<const SystemFormats> system; // keeps the names alive
    const Names* names = nullptr;
    const ReadNames* readNames = nullptr;
};

Layout DateLayout(const Picture& p) {
    Layout l;
    if (p.format <= 16) {
        l.toks = TokenizePattern(kDatePatterns[static_cast<std::size_t>(p.format - 1)]);
        l.names = &BuiltinNames();
        l.readNames = &BuiltinReadNames();
        ApplySeparator(l.toks, p.separator, "/", IsDateNumberField);
    } else {
        l.system = CurrentSystemFormats();
        l.toks = TokenizePattern(p.format == 17 ? l.system->dateShort : l.system->dateLong);
        l.names = &l.system->names;
        l.readNames = &l.system->readNames;
        ApplySeparator(l.toks, p.separator, "/.-", IsDateNumberField);
    }
    return l;
}

Layout TimeLayout(const Picture& p) {
    Layout l;
    if (p.format <= 6) {
        l.toks = TokenizePattern(kTimePatterns[static_cast<std::size_t>(p.format - 1)]);
        l.names = &BuiltinNames();
        l.readNames = &BuiltinReadNames();
    } else {
        l.system = CurrentSystemFormats();
        l.toks = TokenizePattern(p.format == 7 ? l.system->timeShort : l.system->timeLong);
        l.names = &l.system->names;
        l.readNames = &l.system->readNames;
    }
    ApplySeparator(l.toks, p.separator, ":.", IsTimeNumberField);
    return l;
}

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
    using Accept = bool (*)(const ReadParts&, void*);

    LayoutReader(const Layout& l, std::string_view folded) : layout_(l), text_(folded) {
        for (const Tok& t : l.toks)
            literals_.push_back(t.letter == 0 ? FoldCase(t.lit) : std::string());
    }

    // Tries every way the layout can read the text, until `accept` takes one.
    bool Read(Accept accept, void* context) {
        accept_ = accept;
        context_ = context;
        return Match(0, SkipBlanks(text_, 0), ReadParts{});
    }

private:
    bool Match(std::size_t ti, std::size_t pos, ReadParts parts) {
        const std::vector<Tok>& toks = layout_.toks;
        if (ti == toks.size())
            return SkipBlanks(text_, pos) == text_.size() && accept_(parts, context_);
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
    Accept accept_ = nullptr;
    void* context_ = nullptr;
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

struct TimeRead {
    bool negative = false;
    std::optional<Time> time;
};

std::optional<Date> ReadDateByLayout(const Layout& l, std::string_view text) {
    std::optional<Date> date;
    const std::string folded = FoldCase(text);
    LayoutReader reader(l, folded);
    reader.Read(
        [](const ReadParts& r, void* out) {
            auto& d = *static_cast<std::optional<Date>*>(out);
            d = DateOfParts(r);
            return d.has_value();
        },
        &date);
    return date;
}

std::optional<Time> ReadTimeByLayout(const Layout& l, std::string_view text, bool negative) {
    TimeRead read{negative, {}};
    const std::string folded = FoldCase(text);
    LayoutReader reader(l, folded);
    reader.Read(
        [](const ReadParts& r, void* out) {
            auto& t = *static_cast<TimeRead*>(out);
            t.time = TimeOfParts(r.hours, std::max(r.minutes, 0), std::max(r.seconds, 0), r.half,
                                 t.negative);
            return t.time.has_value();
        },
        &read);
    return read.time;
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
    std::int64_t v[3] = {0, 0, 0};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i].size() > (i == 0 ? 4u : 2u))
            return std::nullopt;
        v[i] = std::stoi(numbers[i]);
    }
    return TimeOfParts(v[0], static_cast<int>(v[1]), static_cast<int>(v[2]), half, negative);
}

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
            w = std::max(w, CharCount(FormatTimeToks(l.toks, SplitTime(TimeFromHms(h, 59, 59)),
                                                     *l.names, false)));
    }
    return static_cast<int>(w);
}

} // namespace

namespace detail {

std::string FormatDate(Date day, const Picture& p) {
    const Layout l = DateLayout(p);
    return FormatDateToks(l.toks, SplitDate(day), DayOfWeek(day), *l.names);
}

std::string FormatTime(std::int64_t t, const Picture& p) {
    if (t > INT32_MAX || t < INT32_MIN)
        t = 0; // not a time value: shown as midnight, as no time is
    // A time value is hundredths + 1; below zero it is a negative duration
    // whose hundredths are 1 - t, so that reading it back gives t again.
    const bool negative = t < 0;
    const Hms hms = SplitHundredths(negative ? 1 - t : std::max<std::int64_t>(t - 1, 0));
    const Layout l = TimeLayout(p);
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

int DateTimeWidth(const Picture& p) {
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

} // namespace detail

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
