// INI files, read and written by the rules that ini.h lists.
#include "runtime/ini/ini.h"

#include "runtime/base/text.h"
#include "runtime/ini/locked_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace rt {
namespace {

// Resolves a caller's file name to a path, splits the file into lines, and looks up or changes one
// key in them. Reads go through Lookup: SpelledPath, MatchCase, ReadBytes, Split, FindSection,
// then FindKey. PutIni resolves the name the same way, but reads and replaces the file through
// LockedFile, so the text it edits cannot go stale under another writer. No state is kept between
// calls. Section names, keys and values are handled as views into the split lines, so they hold
// only while those lines stay unchanged.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Cuts only spaces and tabs, so a stray '\r' inside a line stays part of its value. The result is
// a view into the caller's text, not a copy.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    return FoldCase(TrimBlanks(a)) == FoldCase(TrimBlanks(b));
}

// ---- file names -------------------------------------------------------

fs::path ConfigDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    // A relative XDG_CONFIG_HOME is ignored like an empty one; otherwise the settings folder would
    // move with the current directory.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : ".";
        }
        base = fs::path(home) / ".config";
    }
    return base / "tunedeck";
}

// The path as spelled by the caller, before the case-insensitive match.
std::optional<fs::path> SpelledPath(std::string_view file) {
    std::string name(RTrim(file));
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty())
        return std::nullopt;
    // A bare "./" is too short for this branch and falls through to the last return as a plain
    // path.
    if (name.size() > 2 && name[0] == '.' && name[1] == '/') {
        std::error_code ec;
        const fs::path cwd = fs::current_path(ec);
        if (ec)
            return std::nullopt;
        return cwd / name.substr(2);
    }
    if (name.find('/') == std::string::npos)
        return ConfigDir() / name;
    return fs::path(name);
}

// An existing file whose name differs only in case, else the spelled path.
fs::path MatchCase(const fs::path& spelled) {
    std::error_code ec;
    // An exact spelling wins before the folder is scanned, even if other spellings stand beside
    // it. Only the last component is matched without regard to case; the folders must be spelled
    // as they are on disk.
    if (fs::exists(spelled, ec))
        return spelled;
    const fs::path dir = spelled.has_parent_path() ? spelled.parent_path() : fs::path(".");
    const std::string want = FoldCase(spelled.filename().string());
    std::vector<fs::path> found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (FoldCase(it->path().filename().string()) == want)
            found.push_back(it->path());
    if (found.empty())
        return spelled;
    // Several spellings of one name: take one deterministically.
    return *std::min_element(found.begin(), found.end());
}

// ---- contents -----------------------------------------------------------

// A line and the line end it had ("\r\n", "\n", or none for a last line
// without one): each line keeps its own.
struct Line {
    std::string text;
    std::string end;
};

struct IniText {
    bool bom = false;
    std::string eol = "\n"; // of new lines: the first line's
    std::vector<Line> lines;
};

// Cuts the text after each '\n'. "a=1\r\nb=2" becomes "a=1" with end "\r\n" and "b=2" with an
// empty end, and eol becomes "\r\n". Text that ends in a line break yields no extra empty line, so
// Join does not add one.
IniText Split(std::string_view bytes) {
    IniText t;
    if (bytes.substr(0, kBom.size()) == kBom) {
        t.bom = true;
        bytes.remove_prefix(kBom.size());
    }
    const std::string text = FromOutsideText(bytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = text.find('\n', start);
        std::size_t stop = next;
        Line line;
        // The test next > start makes sure the '\r' belongs to this line and that text[next - 1]
        // exists.
        if (next == std::string::npos) {
            next = stop = text.size();
        } else if (next > start && text[next - 1] == '\r') {
            line.end = "\r\n";
            --stop;
        } else {
            line.end = "\n";
        }
        line.text = text.substr(start, stop - start);
        t.lines.push_back(std::move(line));
        start = next + 1;
    }
    if (!t.lines.empty() && !t.lines.front().end.empty())
        t.eol = t.lines.front().end;
    return t;
}

std::string Join(const IniText& t) {
    std::string out;
    if (t.bom)
        out += kBom;
    for (const Line& line : t.lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

// Inserts a new line before line `at`, ending the line before it if that
// was a last line without a line end.
void InsertLine(IniText& t, std::size_t at, std::string text) {
    // Without this the new text would run on from the old last line: "a=1" followed by "b=2" would
    // become "a=1b=2".
    if (at > 0 && t.lines[at - 1].end.empty())
        t.lines[at - 1].end = t.eol;
    t.lines.insert(t.lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), t.eol});
}

// A section name ends at the first ']': what follows is a comment.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = TrimBlanks(line);
    // An empty name, as in "[]", is still a header and ends the section before it; only nullopt
    // means "no header". Without a ']' the whole rest of the line is the name.
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    if (close != std::string_view::npos)
        line = line.substr(0, close);
    return TrimBlanks(line);
}

// Both views point into the line they were parsed from and dangle once its text is changed or
// freed.
struct Entry {
    std::string_view key;
    std::string_view value;
};

// Splits at the first '=', so "a=b=c" is key "a" with value "b=c".
std::optional<Entry> EntryOf(std::string_view line) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() == ';' || line.front() == '[')
        return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return Entry{TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1))};
}

// The first section of that name: its header line and the line after its
// last (the next header or the end); header is npos when there is none.
struct Range {
    std::size_t header = std::string::npos;
    std::size_t end = 0;
};

// Any later header closes the range, even one of the same name, so repeated sections are not
// merged. Keys above the first header belong to no section and are not found.
Range FindSection(const IniText& t, std::string_view section) {
    Range r;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        auto name = SectionOf(t.lines[i].text);
        if (!name)
            continue;
        if (r.header != std::string::npos) {
            r.end = i;
            return r;
        }
        if (SameName(*name, section))
            r.header = i;
    }
    r.end = t.lines.size();
    return r;
}

// Needs a range whose header was found: npos + 1 wraps to 0, and the search would then cover the
// whole file.
std::optional<std::size_t> FindKey(const IniText& t, const Range& r, std::string_view key) {
    for (std::size_t i = r.header + 1; i < r.end; ++i) {
        auto e = EntryOf(t.lines[i].text);
        if (e && SameName(e->key, key))
            return i;
    }
    return std::nullopt;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadBytes(const fs::path& path, std::string& out) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return ec ? ReadResult::Failed : ReadResult::Missing;
    if (!fs::is_regular_file(path, ec))
        return ReadResult::Failed;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadResult::Failed;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return ReadResult::Failed;
    out = std::move(ss).str();
    return ReadResult::Ok;
}

// Returns nullopt for an unreadable file just as for a missing one, so callers fall back to their
// default in both cases. A key with nothing after '=' gives an empty string instead, and the
// default is not used.
std::optional<std::string> Lookup(std::string_view file, std::string_view section,
                                  std::string_view key) {
    auto spelled = SpelledPath(file);
    if (!spelled)
        return std::nullopt;
    std::string bytes;
    if (ReadBytes(MatchCase(*spelled), bytes) != ReadResult::Ok)
        return std::nullopt;
    const IniText t = Split(bytes);
    const Range r = FindSection(t, section);
    if (r.header == std::string::npos)
        return std::nullopt;
    auto line = FindKey(t, r, key);
    if (!line)
        return std::nullopt;
    // FindKey returns only lines that EntryOf accepts, so the dereference holds. The value is
    // copied because t ends with this call.
    return std::string(EntryOf(t.lines[*line].text)->value);
}

bool HasLineBreak(std::string_view s) {
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Number text to a value wrapped into `bits` bits, without overflow for
// absurdly long numbers.
std::int64_t WrappedNumber(std::string_view text, int bits) {
    const double r = TextToReal(text);
    // Below this bound, which lies just under 2^63, the number is returned unreduced and the
    // caller's cast wraps it: 300 becomes 44 as a Byte.
    if (std::fabs(r) < 9.0e18)
        return TextToInt(text);
    const double m = std::ldexp(1.0, bits);
    // Converting a double beyond the 64-bit range is undefined, so the remainder is taken first:
    // "10000000000000000000" with 32 bits gives 2313682944.
    return static_cast<std::int64_t>(std::fmod(std::trunc(r), m));
}

} // namespace

// Gives an empty path when the name is empty or the current directory cannot be determined.
fs::path IniFilePath(std::string_view file) {
    auto spelled = SpelledPath(file);
    return spelled ? MatchCase(*spelled) : fs::path();
}

std::string GetIni(std::string_view file, std::string_view section, std::string_view key,
                   std::string_view def) {
    auto v = Lookup(file, section, key);
    return v ? std::move(*v) : std::string(def);
}

Long GetIniLong(std::string_view file, std::string_view section, std::string_view key,
                std::string_view def) {
    return static_cast<Long>(WrappedNumber(GetIni(file, section, key, def), 32));
}

Long GetIniLong(std::string_view file, std::string_view section, std::string_view key, Long def) {
    auto v = Lookup(file, section, key);
    return v ? static_cast<Long>(WrappedNumber(*v, 32)) : def;
}

Byte GetIniByte(std::string_view file, std::string_view section, std::string_view key,
                std::string_view def) {
    return static_cast<Byte>(WrappedNumber(GetIni(file, section, key, def), 8));
}

Byte GetIniByte(std::string_view file, std::string_view section, std::string_view key, Long def) {
    auto v = Lookup(file, section, key);
    return static_cast<Byte>(v ? WrappedNumber(*v, 8) : def);
}

bool PutIni(std::string_view file, std::string_view section, std::string_view key,
            std::string_view value) {
    const std::string_view k = TrimBlanks(key);
    const std::string_view s = TrimBlanks(section);
    // Each refused name would read back as something else: key "a=b" with value "c" would be found
    // as key "a" with value "b=c".
    if (k.empty() || k.find('=') != std::string_view::npos || k.front() == '[' ||
        k.front() == ';' || HasLineBreak(k) || HasLineBreak(s) ||
        s.find(']') != std::string_view::npos || HasLineBreak(value))
        return false;
    auto spelled = SpelledPath(file);
    if (!spelled)
        return false;
    // Only our own settings folder is created; any other folder must exist.
    if (spelled->parent_path() == ConfigDir()) {
        std::error_code ec;
        fs::create_directories(spelled->parent_path(), ec);
        if (ec)
            return false;
    }
    // The turn lasts until locked is destroyed on return, so reading, editing and replacing form
    // one step for other writers. Open creates a missing file empty, which then takes the path for
    // a new section below.
    auto locked = LockedFile::Open(MatchCase(*spelled));
    if (!locked)
        return false;
    const auto bytes = locked->Read();
    if (!bytes)
        return false; // never replace a file we could not read
    IniText t = Split(*bytes);

    const std::string newLine = std::string(k) + "=" + std::string(value);
    const Range r = FindSection(t, s);
    if (r.header == std::string::npos) {
        // Sets a new section off with one blank line, unless the file is empty or already ends in
        // one.
        if (!t.lines.empty() && !TrimBlanks(t.lines.back().text).empty())
            InsertLine(t, t.lines.size(), "");
        InsertLine(t, t.lines.size(), "[" + std::string(s) + "]");
        InsertLine(t, t.lines.size(), newLine);
    } else if (auto line = FindKey(t, r, k)) {
        const Entry e = *EntryOf(t.lines[*line].text);
        // An unchanged value leaves the file untouched, without a replacement.
        if (e.value == value)
            return true;
        // The key keeps the file's spelling, but blanks around it and the '=' go: "  Width = 640
        // " set to 800 becomes "Width=800". The new string is complete before the assignment
        // overwrites the text that e.key points into.
        t.lines[*line].text = std::string(e.key) + "=" + std::string(value);
    } else {
        // After the section's last non-blank line, so a blank line that
        // separates it from the next section stays where it is.
        std::size_t at = r.end;
        // Stops right below the header, so an empty section gets its key there. With "[A]", "x=1",
        // a blank line and "[B]", at goes from 3 to 2 and the key lands after "x=1".
        while (at > r.header + 1 && TrimBlanks(t.lines[at - 1].text).empty())
            --at;
        InsertLine(t, at, newLine);
    }

    return locked->Replace(Join(t));
}

} // namespace rt
