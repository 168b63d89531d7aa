// The layouts of the date and time pictures.
#include "runtime/base/picture_layout.h"

#include "runtime/base/text.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace rt {
namespace detail {

// Turns a picture into a Layout, the tokens of its pattern with the names to write and read them
// by, and writes tokens out as text. DateLayout and TimeLayout take a built-in pattern or the
// system's, cut it with TokenizePattern and put in the picture's separator; FormatDateToks and
// FormatTimeToks then walk the tokens. System patterns come from ICU, with overrides laid over
// them, as a shared snapshot built on first use. One mutex guards that snapshot and the measured
// widths, and the setters at the end drop both so that the next use builds them anew.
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

// Complete before it is shared as const. A Layout points into names and readNames, so it must hold
// the shared pointer for as long as it uses them.
struct SystemFormats {
    std::string dateShort, dateLong, timeShort, timeLong;
    Names names;
    ReadNames readNames;
};

namespace {

// The value is what a match stores: a month 1..12, or 1 for AM and 2 for PM; for weekdays the
// reader ignores it. Empty names are dropped because an empty text would match at every position
// without reading anything.
void AddName(std::vector<FoldedName>& to, std::string_view name, int value) {
    std::string folded = FoldCase(Trim(name));
    if (!folded.empty())
        to.push_back({std::move(folded), value});
}

// The reader tries names in this order and keeps the first that leads to a full match, so January
// is tried before JAN. The stable sort leaves the locale's own names ahead of built-in ones of the
// same length.
void SortLongestFirst(std::vector<FoldedName>& names) {
    std::stable_sort(names.begin(), names.end(), [](const FoldedName& a, const FoldedName& b) {
        return a.text.size() > b.text.size();
    });
}

// Reading accepts the built-in English names beside the locale's own. Duplicates, as when both
// arguments are the same set, only cost a repeated try.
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
        // FormatTimeToks writes just the first character of the mark for a single 't', so that
        // form must be readable too.
        AddName(r.markers, CutChars(n->am, 1), 1);
        AddName(r.markers, CutChars(n->pm, 1), 2);
    }
    SortLongestFirst(r.months);
    SortLongestFirst(r.weekdays);
    SortLongestFirst(r.markers);
    return r;
}

// Lives until the program ends, so a Layout can point to it without owning it.
const ReadNames& BuiltinReadNames() {
    static const ReadNames names = MakeReadNames(BuiltinNames(), BuiltinNames());
    return names;
}

// ------------------------------------------------------- system formats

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
    // The first variable that is set and not empty wins; an empty one counts as unset.
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        env = std::getenv(var);
        if (env && *env)
            break;
        env = nullptr;
    }
    std::string name = env ? env : "";
    // Drops the encoding and the modifier: "de_DE.UTF-8@euro" becomes "de_DE". This comes before
    // the test for "C", so that "C.UTF-8" is caught as well.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";
    return name;
}

// Only a SimpleDateFormat can give its pattern. For any other formatter the result is empty, which
// makes LoadLocaleFormats use its fallback.
std::string IcuPattern(icu::DateFormat* f) {
    if (auto* sdf = dynamic_cast<icu::SimpleDateFormat*>(f)) {
        icu::UnicodeString p;
        sdf->toPattern(p);
        return ToUtf8(p);
    }
    return {};
}

// A two-digit year cannot be read back outside the century around today (a year-only
// release date of 2026 is 16 July 1806 and would come back as 2006), so the system's
// dates show the whole year. Quoted literals are left alone.
std::string WholeYears(const std::string& pattern) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            // A doubled quote flips the state twice and so leaves it as it was.
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || (c != 'y' && c != 'Y' && c != 'u')) {
            out += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        // Only a run of exactly two grows: "M/d/yy" becomes "M/d/yyyy", while a single 'y' stays,
        // since it already writes the whole year.
        out.append(run == 2 ? 4 : run, c);
        i += run;
    }
    return out;
}

SystemFormats LoadLocaleFormats() {
    SystemFormats f;
    // Starts from the English names, so whatever ICU does not supply below keeps a usable value.
    // The readNames are left empty here; CurrentSystemFormats fills them.
    f.names = BuiltinNames();
    const icu::Locale loc(LocaleName().c_str());
    std::unique_ptr<icu::DateFormat> ds(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, loc));
    std::unique_ptr<icu::DateFormat> dl(
        icu::DateFormat::createDateInstance(icu::DateFormat::kLong, loc));
    std::unique_ptr<icu::DateFormat> ts(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, loc));
    // The medium style has seconds but no time zone; the long style adds a zone, which
    // FormatTimeToks does not show.
    std::unique_ptr<icu::DateFormat> tl(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, loc));
    f.dateShort = ds ? IcuPattern(ds.get()) : "";
    f.dateLong = dl ? IcuPattern(dl.get()) : "";
    f.timeShort = ts ? IcuPattern(ts.get()) : "";
    f.timeLong = tl ? IcuPattern(tl.get()) : "";
    // Set before WholeYears runs, so this fallback gets a four-digit year too. The long fallback
    // can wait until after it because its single 'y' is already whole.
    if (f.dateShort.empty())
        f.dateShort = "M/d/yy";
    f.dateShort = WholeYears(f.dateShort);
    f.dateLong = WholeYears(f.dateLong);
    if (f.dateLong.empty())
        f.dateLong = "MMMM d, y";
    if (f.timeShort.empty())
        f.timeShort = "h:mm a";
    if (f.timeLong.empty())
        f.timeLong = "h:mm:ss a";

    // ICU calls do nothing when handed a failed status, so it has to start as zero. If loading the
    // symbols fails, the English names stay.
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols sym(loc, status);
    if (U_SUCCESS(status)) {
        int32_t n = 0;
        // The arrays belong to sym and each call sets n again, so the texts are copied out before
        // the next call. The loops stop at n as well as at the size of our own arrays.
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

// Guards all the variables below. It is not recursive: code that holds it must not call
// CurrentSystemFormats, nor DateLayout or TimeLayout, which reach it for system formats.
std::mutex g_formatsMutex;
// Kept when only the overrides change, so that ICU is not asked again; ResetSystemFormats alone
// clears it.
std::optional<SystemFormats> g_locale;
// Empty means no override, and the locale's pattern is used.
std::string g_dateShort, g_dateLong, g_timeShort, g_timeLong; // overrides
std::shared_ptr<const SystemFormats> g_current;               // locale + overrides
std::map<int, int> g_widths; // display width by picture kind and format
unsigned g_generation = 0;   // counts changes of the system formats

// The snapshot is replaced, never altered, so a caller may go on using the one it got after the
// formats change.
std::shared_ptr<const SystemFormats> CurrentSystemFormats() {
    std::lock_guard lock(g_formatsMutex);
    if (g_current)
        return g_current;
    if (!g_locale) {
        g_locale = LoadLocaleFormats();
        // The names depend on the locale alone, not on the overrides, so these lists are built
        // once and copied into each later snapshot.
        g_locale->readNames = MakeReadNames(g_locale->names, BuiltinNames());
    }
    auto f = std::make_shared<SystemFormats>(*g_locale);
    // Overrides are used as given, without WholeYears: "dd/MM/yy" goes on showing two digits.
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

// The caller must hold g_formatsMutex. The new generation tells a DateTimeWidth call that is
// measuring at this moment that its result is out of date.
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

std::vector<Tok> TokenizePattern(std::string_view p) {
    std::vector<Tok> out;
    // Neighbouring literals join into one token. ApplySeparator relies on this: in "d, y" the
    // comma and blank form a two-character literal and so do not count as a separator. It also
    // puts multi-byte characters together again, as they arrive byte by byte.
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
            // Outside quoted text, two quotes stand for one literal quote. Inside it the loop
            // below does the same, so "h 'o''clock'" gives the field h and the literal " o'clock".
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
            // Without a closing quote the literal runs to the end; j is then p.size(), and i lands
            // one past it, which ends the outer loop.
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
    // No separator in the picture leaves the pattern's own in place.
    if (!code)
        return;
    for (std::size_t i = 1; i + 1 < toks.size(); ++i) {
        Tok& t = toks[i];
        // With '-', "dd/MM/yy" becomes "dd-MM-yy". A separator beside a month name stays, because
        // a name is not a number field.
        if (t.letter == 0 && t.lit.size() == 1 &&
            replaceable.find(t.lit[0]) != std::string_view::npos && isNumber(toks[i - 1]) &&
            isNumber(toks[i + 1]))
            t.lit = std::string(1, SeparatorChar(code));
    }
}

// A number wider than the field is kept whole, never cut: 123 in width 2 stays "123", which long
// durations need.
std::string Padded(long long n, int width) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width - static_cast<int>(s.size())), '0');
    return s;
}

// ------------------------------------------------------------- layouts

constexpr std::array<const char*, 16> kDatePatterns = {
    "MM/dd/yy",  "MM/dd/yyyy",  "MMM dd,yyyy", "MMMM d, yyyy", "dd/MM/yy", "dd/MM/yyyy",
    "dd MMM yy", "dd MMM yyyy", "yy/MM/dd",    "yyyy/MM/dd",   "yyMMdd",   "yyyyMMdd",
    "MM/yy",     "MM/yyyy",     "yy/MM",       "yyyy/MM"};

// Indexed by the format number less one, so the order is fixed: format 3 is "h:mma".
constexpr std::array<const char*, 6> kTimePatterns = {"HH:mm",    "HHmm",   "h:mma",
                                                      "HH:mm:ss", "HHmmss", "h:mm:ssa"};

int MeasureWidth(const Picture& p) {
    std::size_t w = 0;
    if (p.kind == PictureKind::Date) {
        // Every month, and every weekday, with a two-digit day.
        const Layout l = DateLayout(p);
        // Days 22 to 28 exist in every month, and seven days in a row meet each weekday once.
        for (int m = 1; m <= 12; ++m)
            for (int d = 22; d <= 28; ++d) {
                const Date day = DateFromYmd(2000, m, d);
                w = std::max(
                    w, CharCount(FormatDateToks(l.toks, SplitDate(day), DayOfWeek(day), *l.names)));
            }
    } else {
        const Layout l = TimeLayout(p);
        // These hours have two digits on both the 24-hour and the 12-hour clock (22 is 10 PM) and
        // cover both halves of the day, so the longer mark counts.
        for (int h : {10, 11, 22, 23})
            w = std::max(w, CharCount(FormatTimeToks(l.toks, SplitTime(TimeFromHms(h, 59, 59)),
                                                     *l.names, false)));
    }
    return static_cast<int>(w);
}

} // namespace

bool IsNumberField(const Tok& t) {
    return IsDateNumberField(t) || IsTimeNumberField(t);
}

// The letters for which FormatTimeToks writes AM or PM and which it leaves out of a duration. The
// reader treats them as optional for that reason, so the two must change together.
bool IsMarker(const Tok& t) {
    return t.letter == 'a' || t.letter == 't' || t.letter == 'b' || t.letter == 'B';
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
            // One or two letters are the day number, three the short weekday and more the full
            // one. The weekday counts from 0 for Sunday, and nothing here checks the range of it
            // or of the month.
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
            // The year 1806 gives "06" for "yy" and "1806" for "y" or "yyyy".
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

std::string FormatTimeToks(const std::vector<Tok>& toks, const Hms& hms, const Names& names,
                           bool duration) {
    std::string out;
    // On the 12-hour clock 0 and 12 both show as 12, and 13 as 1. A duration keeps its full hours,
    // such as 30.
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
            // This clock runs from 0 to 11, so noon shows as 0 where 'h' shows 12.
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
    // A duration leaves out its mark but not the blank beside it, and some locales put the mark
    // first, so both ends are trimmed: "h:mm a" at 25 hours 10 gives "25:10".
    return std::string(duration ? Trim(out) : RTrim(out));
}

Layout DateLayout(const Picture& p) {
    Layout l;
    if (p.format <= 16) {
        l.toks = TokenizePattern(kDatePatterns[static_cast<std::size_t>(p.format - 1)]);
        l.names = &BuiltinNames();
        l.readNames = &BuiltinReadNames();
        ApplySeparator(l.toks, p.separator, "/", IsDateNumberField);
    } else {
        // Held in the layout because names and readNames point into it; otherwise a change of
        // formats could free them while in use.
        l.system = CurrentSystemFormats();
        l.toks = TokenizePattern(p.format == 17 ? l.system->dateShort : l.system->dateLong);
        l.names = &l.system->names;
        l.readNames = &l.system->readNames;
        // System patterns may part their numbers with any of these three; the built-in ones use
        // only the slash.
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
// Looks in the cache, measures without the lock, then stores. Two threads may measure the same
// picture at once, which only repeats the work.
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
    // Runs unlocked because measuring a system format takes the same mutex.
    const int w = MeasureWidth(p);
    std::lock_guard lock(g_formatsMutex);
    // If the formats changed meanwhile, the width is returned but not kept; stored, it would
    // outlive the clearing and be served for the new formats.
    if (generation == g_generation)
        g_widths[key] = w;
    return w;
}

} // namespace detail
// Both patterns are replaced together, and an empty one brings back the locale's.
void SetSystemDateFormats(std::string shortPattern, std::string longPattern) {
    std::lock_guard lock(detail::g_formatsMutex);
    detail::g_dateShort = std::move(shortPattern);
    detail::g_dateLong = std::move(longPattern);
    detail::SystemFormatsChanged();
}

void SetSystemTimeFormats(std::string shortPattern, std::string longPattern) {
    std::lock_guard lock(detail::g_formatsMutex);
    detail::g_timeShort = std::move(shortPattern);
    detail::g_timeLong = std::move(longPattern);
    detail::SystemFormatsChanged();
}

void ResetSystemFormats() {
    std::lock_guard lock(detail::g_formatsMutex);
    detail::g_dateShort.clear();
    detail::g_dateLong.clear();
    detail::g_timeShort.clear();
    detail::g_timeLong.clear();
    // Dropping the locale data too makes the next use read the environment and ICU again.
    detail::g_locale.reset();
    detail::SystemFormatsChanged();
}

} // namespace rt
