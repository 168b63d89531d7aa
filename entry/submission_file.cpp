// The submission file and the start of the mailer.
#include "entry/submission_file.h"

#include "core/files.h"
#include "core/start.h"
#include "core/text_helpers.h"
#include "entry/program_launch.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ini/ini.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <unistd.h>

namespace tdp {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLineMax = 1024;
constexpr std::size_t kWrapAt = 78;

struct SongEntry {
    int track = 0;
    std::string title, artist, offset, notes;
};

// A header or title value on one line: a line break or other control character inside
// would start a line of its own in the mail.
std::string OneLine(std::string_view text) {
    std::string s(rt::RTrim(text));
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    return s;
}

// The album's songs in key order over all sides. The song buffer is shared with every
// window: it is put back as it was.
std::vector<SongEntry> AlbumSongs(rt::Long albumId) {
    FileUse use{&Tunedeck};
    use.Open();
    const TunedeckRecord saved = TUN;
    std::vector<SongEntry> songs;
    Tunedeck.Clear();
    TUN.AlbumID = albumId;
    Tunedeck.SetAt(TUN_KeyAlbumID, 1);
    while (Tunedeck.Next() == 0 && TUN.AlbumID == albumId)
        songs.push_back({TUN.TrackNumber, OneLine(TUN.Title.str()), TUN.Artist.str(),
                         OneLine(TUN.CDDBSTRING.str()), TUN.Notes});
    TUN = saved;
    return songs;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

// The frame offsets and the disc length: from the disc's query text when the album has a
// usable one, else from the songs and the album's total time.
void OffsetLines(const std::vector<SongEntry>& songs, std::vector<std::string>& lines) {
    const std::string query = OneLine(ALB.CDDBSTRING.str());
    const std::vector<std::string> words = Words(query);
    if (!query.empty() && rt::Upper(query.substr(0, 5)) != "ERROR" && words.size() >= 3) {
        for (std::size_t i = 2; i + 1 < words.size(); ++i)
            lines.push_back("#  " + words[i]);
        lines.push_back("#");
        lines.push_back("# Disc length: " + words.back() + " seconds");
        return;
    }
    for (const SongEntry& s : songs)
        lines.push_back("#  " + s.offset);
    lines.push_back("#");
    lines.push_back("# Disc length: " + std::to_string(ALB.TotalTime / 100 + 2) + " seconds");
}

void AddEntry(std::vector<std::string>& lines, std::string_view line) {
    for (std::string& l : WrapEntryLine(rt::CutChars(line, kLineMax)))
        lines.push_back(std::move(l));
}

// The text as ISO-8859-1 bytes; nothing when a character does not fit.
std::optional<std::string> Latin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (utf8[i + 1] & 0x3F));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The database's category words: the wizard writes one of them, and the server's robot files
// the entry by the one in the subject.
bool KnownCategory(std::string_view category) {
    for (const char* known : {"blues", "classical", "country", "data", "folk", "jazz", "misc",
                              "newage", "reggae", "rock", "soundtrack"})
        if (category == known)
            return true;
    return false;
}

bool DiscIdShape(std::string_view id) {
    if (id.size() != 8)
        return false;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool Ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Why the header cannot go out as it stands; empty when it can. Only the wizard's own
// category and a disc id go into the subject, and a mail header carries ASCII only: a strict
// server refuses anything else.
std::string HeaderRefusal(const std::string& category, const std::string& discId,
                          const std::string& sender, const std::string& replyTo,
                          const std::string& service) {
    if (!KnownCategory(category))
        return "The CDDB category \"" + category +
               "\" is not one the CDDB server knows.  Choose the category in the wizard and "
               "press Finish again.";
    if (!DiscIdShape(discId))
        return "The album's CDDB number \"" + discId +
               "\" is not a disc id of eight hexadecimal digits.  Read the disc again to fill "
               "it in.";
    const struct {
        const char* what;
        const std::string& value;
    } headers[] = {{"The sender mailbox", sender},
                   {"The e-mail address", replyTo},
                   {"The submission mailbox", service}};
    for (const auto& h : headers)
        if (!Ascii(h.value))
            return std::string(h.what) + " \"" + h.value +
                   "\" holds a character a mail header cannot carry.  Use an address in plain "
                   "ASCII.";
    return {};
}

// Replaces every file of that name in the current folder, whatever its letter case, so that
// the mailer cannot read an older one. Empty, or what went wrong.
std::string WriteFile(const std::string& bytes) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(".", ec)) {
        if (rt::Upper(entry.path().filename().string()) != kSubmissionFile)
            continue;
        std::error_code rc;
        if (!fs::remove(entry.path(), rc) && rc)
            return rc.message();
    }
    const std::string name(kSubmissionFile);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    std::string error;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : EIO);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error.empty())
        error = std::strerror(errno);
    if (!error.empty())
        ::unlink(name.c_str()); // a part of a submission must not go out
    return error;
}

void StartMailer() {
    ProgramLaunch.CommandLine = "DISCPOST";
    ProgramLaunch.ShowMode = 1;
    ProgramLaunch.CreationFlags = 0x4000020;
    ProgramLaunch.Wait = 1;
    RunProgramAndWaitBusy();
}

} // namespace

std::vector<std::string> WrapEntryLine(std::string_view text) {
    std::string line(rt::RTrim(text));
    const std::size_t eq = line.find('=');
    const std::string prefix = eq == std::string::npos ? "" : line.substr(0, eq + 1);
    // A prefix that fills a whole line would leave no room for the text: cut plainly then.
    const bool repeat = rt::CharCount(prefix) < kWrapAt;
    std::vector<std::string> out;
    while (rt::CharCount(line) > kWrapAt) {
        const std::size_t cut = rt::BytesForChars(line, kWrapAt);
        out.push_back(line.substr(0, cut));
        line = (repeat ? prefix : std::string()) + line.substr(cut);
    }
    out.push_back(std::move(line));
    return out;
}

std::string EntryNotes(std::string_view notes) {
    std::string out;
    out.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i] == '\r' || notes[i] == '\n') {
            if (notes[i] == '\r' && i + 1 < notes.size() && notes[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else {
            out += notes[i];
        }
    }
    return out;
}

bool WriteSubmissionFile() {
    const std::string ini(kLookupIniFile);
    const std::string category = OneLine(rt::GetIni(ini, "Settings", "CDDBCategory"));
    const rt::Long revision = rt::GetIniLong(ini, "Settings", "Revision", 0);
    const std::string replyTo = OneLine(rt::GetIni(ini, "Settings", "EmailAddress"));
    const std::string sender =
        OneLine(rt::GetIni(ini, "Settings", kSenderMailboxKey, kDefaultSenderMailbox));
    const std::string service =
        OneLine(rt::GetIni(ini, "Settings", kServiceMailboxKey, kDefaultServiceMailbox));
    const std::string discId = OneLine(ALB.XCCD.str());
    const std::string albumArtist = OneLine(ALB.Artist.str());
    if (const std::string refusal = HeaderRefusal(category, discId, sender, replyTo, service);
        !refusal.empty()) {
        rt::Message(refusal + "  Nothing was sent.", "Submission Error", rt::Icon::Exclamation);
        return false;
    }

    const std::vector<SongEntry> songs = AlbumSongs(ALB.AlbumID);

    std::vector<std::string> lines = {
        "Mime-Version: 1.0",
        "", // the charset, once the text is known
        "Content-Transfer-Encoding: quoted-printable",
        "From: " + sender,
        "Reply-To: " + replyTo,
        "To: CDDB Server <" + service + ">",
        "Subject: cddb " + category + " " + discId,
        "",
        "# xmcd",
        "#",
        "# Track frame offsets:",
    };
    OffsetLines(songs, lines);
    for (std::string l : {std::string("#"), "# Revision: " + std::to_string(revision),
                          std::string("# Submitted via: DiscAide 2.0"), std::string("#"),
                          std::string("End Header")})
        lines.push_back(std::move(l));
    lines.push_back("DISCID=" + discId);
    // The header and comment lines end without blanks; entry lines keep a blank at a cut.
    for (std::string& l : lines)
        l.resize(rt::RTrim(l).size());

    AddEntry(lines, "DTITLE=" + std::string(rt::RTrim(OneLine(FlipArtistName(albumArtist)))) +
                        " / " + OneLine(ALB.Album.str()));
    std::map<int, std::string> notes;
    bool inOrder = true;
    int lastTrack = 0;
    for (std::size_t k = 0; k < songs.size(); ++k) {
        const SongEntry& s = songs[k];
        lastTrack = s.track;
        // A repeated number hides a missing one from a mere count: each song must be the
        // track its place says.
        inOrder = inOrder && s.track == static_cast<int>(k + 1);
        std::string line = "TTITLE" + std::to_string(s.track - 1) + "=" + s.title;
        if (rt::Upper(rt::RTrim(s.artist)) != rt::Upper(albumArtist))
            line += " / " + OneLine(FlipArtistName(OneLine(s.artist)));
        AddEntry(lines, line);
        if (!s.notes.empty())
            notes.emplace(s.track, EntryNotes(s.notes));
    }
    AddEntry(lines, "EXTD=" + EntryNotes(ALB.Notes));
    for (int t = 1; t <= lastTrack; ++t) {
        const auto n = notes.find(t);
        const std::string line =
            "EXTT" + std::to_string(t - 1) + "=" + (n == notes.end() ? std::string() : n->second);
        AddEntry(lines, rt::RTrim(rt::CutChars(line, kLineMax)));
    }
    lines.emplace_back("PLAYORDER=");

    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    // The mailer sends the bytes under the charset the file declares.
    std::optional<std::string> bytes = Latin1(text);
    const std::string charset = bytes ? "ISO-8859-1" : "UTF-8";
    const std::string declared = "Content-Type: text/plain; charset=" + charset + "\r\n";
    const std::size_t at = std::string_view("Mime-Version: 1.0\r\n").size();
    std::string file = bytes ? std::move(*bytes) : std::move(text);
    file.replace(at, 2, declared);

    if (const std::string error = WriteFile(file); !error.empty()) {
        rt::Message("The submission could not be written to " + std::string(kSubmissionFile) +
                        ": " + error + ".  Nothing was sent.",
                    "Submission Error", rt::Icon::Exclamation);
        return false;
    }
    if (!inOrder) {
        rt::Message(std::string(kSubmissionRejectedText), "Submission Error",
                    rt::Icon::Exclamation);
        return false;
    }
    return true;
}

void WriteCDDBSubmission() {
    if (WriteSubmissionFile())
        StartMailer();
}

} // namespace tdp
