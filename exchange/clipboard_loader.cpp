// The clipboard song loader: splitting, numbering, cleaning and the song pass.
#include "exchange/clipboard_loader.h"

#include "core/files.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ui/window.h"

#include <QString>
#include <cstdio>
#include <regex>

namespace tdp {

namespace {

// Turns pasted track-list text into song records of the album held in ALB. LoadSongsFromText
// drives it: SplitClipboardLines cuts the text up, CleanClipboardLines strips numbering over the
// whole list, and SongFromLine reads one line into artist, title and time. A line's position in
// the vector is its track number, so no step between may drop or reorder lines.
// CleanClipboardLines writes a back-quote for a protected hyphen and SongFromLine turns it back,
// so the two must change together. The song pass works through the shared TUN buffer.
void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    if (what.empty())
        return;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text cannot loop for ever.
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + with.size()))
        s.replace(p, what.size(), with);
}

std::string TwoDigits(int n) {
    if (n < 0)
        return std::to_string(n);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// The value of a short piece of text: its leading number, 0 when it has none.
std::int64_t ValueOf(std::string_view s) {
    return rt::TextToInt(s);
}

} // namespace

std::vector<std::string> SplitClipboardLines(std::string text) {
    // Each pass walks the text once, so a long clipboard costs no more than its length.
    // An underscore stands for one blank, the blanks around it dropped; the text then loses
    // its leading blanks.
    if (text.find('_') != std::string::npos) {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '_') {
                out += text[i];
                continue;
            }
            // Dropping the blanks already written also folds a run of underscores: "a _ b" and
            // "a__b" both give "a b".
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            out += ' ';
            while (i + 1 < text.size() && text[i + 1] == ' ')
                ++i;
        }
        text = std::string(rt::LTrim(out));
    }
    // A line feed next to a carriage return goes; a line feed alone becomes one.
    if (text.find('\n') != std::string::npos) {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\n')
                out += text[i];
            else if (!(!out.empty() && out.back() == '\r') &&
                     !(i + 1 < text.size() && text[i + 1] == '\r'))
                out += '\r';
        }
        text = std::move(out);
    }
    // Carriage returns end lines; tabs only after the last of them.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
        lines.emplace_back(
            rt::CutChars(std::string_view(text).substr(start, cr - start), kClipboardLineChars));
    // With "A\tB\rC\tD" the lines are "A\tB", "C" and "D": the tab before the carriage return
    // stays in its line.
    for (std::size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1)
        lines.emplace_back(
            rt::CutChars(std::string_view(text).substr(start, tab - start), kClipboardLineChars));
    // The rest is added even when empty, so the result has at least one line; text without any
    // separator gives exactly one, which LoadSongsFromText refuses.
    lines.emplace_back(rt::CutChars(std::string_view(text).substr(start), kClipboardLineChars));
    return lines;
}

void CleanClipboardLines(std::vector<std::string>& lines) {
    // Numbering: the first line that holds a number sets the offset between numbers and
    // positions; the next line's expected "NN-" confirms it and both lose their prefixes.
    int offset = -1;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int i = static_cast<int>(k) + 1;
        std::string& line = lines[k];
        if (offset == -1) {
            const std::size_t len = rt::RTrim(line).size();
            for (std::size_t p = len >= 1 ? len - 1 : 0; p >= 1; --p) {
                const std::int64_t v = ValueOf(std::string_view(line).substr(p - 1, 2));
                if (v > 0)
                    offset = static_cast<int>(v) - i;
            }
            continue;
        }
        const int e = i + offset;
        const std::string prefix = TwoDigits(e) + "-";
        if (line.find(prefix) == std::string::npos) {
            // A line that breaks the sequence drops the offset and is not searched itself; the
            // search starts again with the line after it.
            offset = -1;
        } else if (offset >= 0) {
            ReplaceAll(line, prefix, " ");
            if (k > 0)
                ReplaceAll(lines[k - 1], TwoDigits(e - 1) + "-", " ");
        }
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string& line = lines[k];
        // The line's own position is tried as a prefix without any neighbour to confirm it. This
        // has to come before the hyphens are counted below, or the one in "03-Artist - Title"
        // would count as part of a name.
        ReplaceAll(line, TwoDigits(static_cast<int>(k) + 1) + "-", " ");
        ReplaceAll(line, "{SLASH}", "/");
        ReplaceAll(line, ".wav", " ");
        const std::size_t first = line.find('-');
        if (first != std::string::npos && line.find('-', first + 1) != std::string::npos)
            line[first] = '`';
    }
}

std::string CapitaliseWords(const std::string& text) {
    // QString changes the case of letters outside ASCII too, which work on single UTF-8 bytes
    // could not.
    QString s = QString::fromStdString(text).toLower();
    int lead = 0;
    while (lead < s.size() && s[lead] == QLatin1Char(' '))
        ++lead;
    s.remove(0, lead);
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    for (int i = 0; i + 1 < s.size(); ++i) {
        const QChar c = s[i];
        if ((c == ' ' || c == '(' || c == '.' || c == '-' || c == '&' || c == '/') && i + 1 != 49)
            s[i + 1] = s[i + 1].toUpper();
    }
    // Removed after the capitals are set, so a tab starts no word: "one\ttwo" becomes "Onetwo".
    s.remove(QLatin1Char('\t'));
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char('\r'));
    return s.toStdString();
}

// On an album whose artist contains "VARIOUS", the artist is what stands before the hyphen, or the
// whole line without one; on others it is the album artist. "Abba - Waterloo 2:46" on a "Various"
// album gives "Abba", "Waterloo" and time 16601.
ClipboardSong SongFromLine(const std::string& line, const std::string& albumArtist) {
    ClipboardSong song;
    const std::string album(rt::RTrim(albumArtist));
    const std::string line50(rt::CutChars(line, 50));
    const std::size_t hyphen = line.find('-');
    std::string artist = album;
    if (rt::Upper(album).find("VARIOUS") != std::string::npos) {
        const std::size_t h = line50.find('-');
        artist = h == std::string::npos ? line50 : line50.substr(0, h);
    }
    artist = std::string(rt::RTrim(CapitaliseWords(artist)));
    std::string title = line50;
    // The title is cut from the full line, not from line50, so a long artist takes none of its 50
    // characters. When the artist equals the album artist, the line stays whole as the title.
    if (hyphen != std::string::npos && !rt::EqualPadded(artist, album))
        title = std::string(rt::CutChars(std::string_view(line).substr(hyphen + 1), 50));
    // Compared with the title before CapitaliseWords lowers it, so just an album artist written in
    // capitals at the start is removed.
    const std::string upperArtist = rt::Upper(album);
    if (!upperArtist.empty() && title.compare(0, upperArtist.size(), upperArtist) == 0)
        title.erase(0, upperArtist.size());
    title = CapitaliseWords(title);
    // Only a playing time at the end of the line counts ("Part 2: The Return" stays whole).
    static const std::regex kTime(R"((^|\s)(\d{1,2}):([0-5]\d)\s*$)");
    std::smatch m;
    if (std::regex_search(title, m, kTime)) {
        const int minutes = std::stoi(m[2].str()), seconds = std::stoi(m[3].str());
        song.time = (minutes * 60 + seconds) * 100 + 1; // hundredths, plus the 1 of the convention
        title = title.substr(0, static_cast<std::size_t>(m.position(0)));
    }
    song.artist = std::string(rt::RTrim(artist));
    song.title = std::string(rt::Trim(title));
    for (std::string* s : {&song.artist, &song.title})
        for (char& c : *s)
            if (c == '`')
                c = '-';
    // A blank line is no song, whatever capitals the album artist has.
    song.save = !rt::Trim(line).empty() &&
                (!song.title.empty() || (!song.artist.empty() && !rt::EqualPadded(song.artist, album)));
    return song;
}

void LoadSongsFromText(const std::string& text) {
    std::vector<std::string> lines = SplitClipboardLines(text);
    if (lines.size() == 1) {
        rt::Message("Clipboard does not contain album information in the correct format.\r"
                    "Contents of clipboard:\r" +
                        std::string(rt::RTrim(text)),
                    "Error", rt::Icon::None, rt::ButtonOk);
        return;
    }
    // Blank lines at the end (the break after the last track) take no track.
    std::size_t used = lines.size();
    while (used > 0 && rt::Trim(lines[used - 1]).empty())
        --used;
    if (used > static_cast<std::size_t>(kMostTracks)) {
        rt::Message("The clipboard holds " + std::to_string(used) +
                        " lines; an album takes at most " + std::to_string(kMostTracks) +
                        " tracks.  Nothing was loaded.",
                    "Error", rt::Icon::None, rt::ButtonOk);
        return;
    }
    // At most kMostTracks lines are in use here, so what is cut off is blank.
    if (lines.size() > static_cast<std::size_t>(kMostTracks))
        lines.resize(static_cast<std::size_t>(kMostTracks));
    CleanClipboardLines(lines);

    Tunedeck.Stream();
    Tunedeck.Set(TUN_KEYID);
    // Taken once, before the loop reuses TUN: new IDs follow the record that Previous fetches in
    // ID order, or start at 1 when it fetches none.
    rt::Long nextId = Tunedeck.Previous() == 0 ? TUN.ID + 1 : 1;
    const std::string albumArtist(ALB.Artist.str());
    int loaded = 0;
    // Runs from the last track to the first, so new IDs fall as track numbers rise: with 100 free
    // and three new tracks, track 3 gets 100 and track 1 gets 102.
    for (std::size_t k = lines.size(); k-- > 0;) {
        const int track = static_cast<int>(k) + 1;
        bool found = false;
        // Album, track and side together find a song, so sides 0 to 3 are tried in turn. The first
        // hit stays in TUN and is the record updated below.
        for (int side = 0; side <= 3 && !found; ++side) {
            Tunedeck.Clear();
            TUN.AlbumID = ALB.AlbumID;
            TUN.TrackNumber = static_cast<rt::Byte>(track);
            TUN.Side = static_cast<rt::Byte>(side);
            found = Tunedeck.Get(TUN_KeyAlbumID) == 0;
        }
        const ClipboardSong song = SongFromLine(lines[k], albumArtist);
        if (!song.save)
            continue;
        // Clears what the last failed lookup left in the buffer before the new record is filled.
        if (!found) {
            Tunedeck.Clear();
            TUN.ID = nextId++;
            TUN.AlbumID = ALB.AlbumID;
            TUN.TrackNumber = static_cast<rt::Byte>(track);
            TUN.Side = 1;
            TUN.FileNumber = ALB.FileNumber.str();
            TUN.Media = ALB.Media.str();
            TUN.Album = ALB.Album.str();
        }
        TUN.Artist = song.artist;
        TUN.Title = song.title;
        // A time already stored is kept; the line's time just fills a gap.
        if (TUN.Time == 0)
            TUN.Time = song.time;
        // A track that fails is reported and left out of the count, and the pass goes on with the
        // next one.
        if ((found ? Tunedeck.Put() : Tunedeck.Add()) != 0) {
            rt::Message("Error updating file:\r" + rt::ErrorText(), "Error", rt::Icon::None,
                        rt::ButtonOk);
            continue;
        }
        ++loaded;
    }
    Tunedeck.Flush();
    rt::Message("Process complete.\r" + std::to_string(loaded) + " file(s) loaded.", "Status",
                rt::Icon::None, rt::ButtonOk);
}

void LoadSongsFromClipboard() {
    LoadSongsFromText(rt::ClipboardText());
}

} // namespace tdp
