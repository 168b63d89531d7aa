// Reading the disc entry the lookup program leaves in "CDDB_LOG.TXT".
#include "entry/cddb_log.h"

#include "core/files.h"
#include "runtime/base/text.h"

#include <QString>

namespace tdp {

namespace {

// Turns the lines of a disc log into a CddbEntry and puts names into proper case. ParseCddbLog
// works in two passes: it first joins the raw text of each field by track number, then cuts the
// joined text to length and splits it into title and artist. Splitting while reading would miss a
// separator that falls across two lines. ProperCaseNames is separate from the parsing and changes
// the shared TUN and ALB buffers in place.
constexpr std::size_t kLineMax = 1024;
constexpr std::size_t kTextMax = 255;

std::string LTrim(std::string_view s) {
    const auto at = s.find_first_not_of(' ');
    return at == std::string_view::npos ? std::string() : std::string(s.substr(at));
}

// Splits at the first separator: the text before and after, each without leading blanks.
bool Split(const std::string& text, std::string_view sep, std::string& before, std::string& after) {
    // Without the separator both outputs stay untouched, so a caller can try another separator or
    // set its own fallback after a false result.
    const auto at = text.find(sep);
    if (at == std::string::npos)
        return false;
    before = LTrim(text.substr(0, at));
    after = LTrim(text.substr(at + sep.size()));
    return true;
}

// The track number of "TTITLE12=" or "EXTT3=" (the digits at `from`, plus one); 0 when the
// line names no track.
int TrackNumber(const std::string& line, std::size_t from) {
    int n = 0;
    std::size_t i = from;
    // Reads two digits at most. "TTITLE0=" gives track 1 and "TTITLE12=" gives 13, so a real track
    // is at least 1 and 0 stays free for "no number".
    for (; i < line.size() && i < from + 2 && line[i] >= '0' && line[i] <= '9'; ++i)
        n = n * 10 + (line[i] - '0');
    return i == from ? 0 : n + 1;
}

std::string AfterEquals(const std::string& line) {
    const auto at = line.find('=');
    return at == std::string::npos ? std::string() : line.substr(at + 1);
}

std::string Upper(std::string_view s) {
    return rt::Upper(s);
}

std::string CrLf(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Replaces the two characters backslash and "n" and steps over the second one. A backslash
        // at the very end of the text is kept.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

CddbEntry ParseCddbLog(const std::vector<std::string>& lines, std::string_view albumArtist) {
    CddbEntry e;
    std::string discTitle;
    std::map<int, std::string> titles, notes;
    std::string previous;
    bool first = true;
    for (const std::string& raw : lines) {
        std::string line = raw.substr(0, kLineMax);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Compared after the cut and the removal of the carriage return, so lines that differ only
        // beyond the first 1024 characters also count as repeats.
        if (!first && line == previous)
            continue;
        first = false;
        previous = line;
        if (line.starts_with("DTITLE=")) {
            if (!titles.empty())
                break; // a second entry
            e.titled = true;
            discTitle += line.substr(7);
        } else if (line.starts_with("TTITLE")) {
            if (const int track = TrackNumber(line, 6))
                titles[track] += AfterEquals(line);
        } else if (line.starts_with("EXTD=")) {
            e.notes += line.substr(5);
        } else if (line.starts_with("EXTT")) {
            if (const int track = TrackNumber(line, 4)) {
                notes[track] += AfterEquals(line);
                e.tracks[track].noted = true;
            }
        }
    }
    if (e.titled) {
        const std::string text = discTitle.substr(0, kTextMax);
        // A disc title without " / " serves as both artist and album.
        if (!Split(text, " / ", e.artist, e.album))
            e.artist = e.album = LTrim(text);
        const std::string upper = Upper(e.artist);
        if (upper == "ERG" || upper == "PROMO ONLY")
            e.artist = "Various";
    } else {
        e.artist = std::string(albumArtist);
    }
    // Tested after the replacements above, so "ERG" and "PROMO ONLY" discs count as various
    // artists too, as does a name like "Various Artists".
    const bool various = Upper(e.artist).find("VARIOUS") != std::string::npos;
    for (auto& [track, text] : titles) {
        CddbTrack& t = e.tracks[track];
        t.titled = true;
        const std::string title = text.substr(0, kTextMax);
        // On a various-artists disc "Blue - Red" becomes title "Blue" and artist "Red". On other
        // discs a dash may belong to the title, so the text stays whole and the disc's artist is
        // used.
        if (!Split(title, " / ", t.title, t.artist) &&
            !(various && Split(title, " - ", t.title, t.artist))) {
            t.title = title;
            t.artist = e.artist;
        }
    }
    // Converted only after joining, because a line may end between the backslash and its "n".
    for (auto& [track, text] : notes)
        e.tracks[track].notes = CrLf(text);
    return e;
}

std::string ProperCase(std::string_view text) {
    // Decoded first, so that accented letters change case as characters and not as single UTF-8
    // bytes.
    const QString lower =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
    qsizetype start = 0;
    while (start < lower.size() && lower[start] == QLatin1Char(' '))
        ++start;
    QString out = lower.mid(start);
    static const QString separators = QStringLiteral(" -(.&/");
    // Looks at the character before: "AC/DC LIVE" becomes "Ac/Dc Live".
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || separators.contains(out[i - 1]))
            out[i] = out[i].toUpper();
    return out.toStdString();
}

void ProperCaseNames() {
    TUN.Artist = ProperCase(TUN.Artist.str());
    ALB.Artist = ProperCase(ALB.Artist.str());
    ALB.Album = ProperCase(ALB.Album.str());
    TUN.Title = ProperCase(TUN.Title.str());
    TUN.Album = ProperCase(TUN.Album.str());
}

} // namespace tdp
