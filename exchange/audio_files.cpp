// The audio-file tools' name rules and the rename that never replaces a file.
#include "exchange/audio_files.h"

#include "runtime/base/text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace tdp {

namespace {

// Takes album and song details out of audio file names, builds new names from catalogue text, and
// renames a file without replacing another. The parsers work on an upper-cased copy of the name
// and give nothing when it lacks a hyphen or an audio extension. A name from SongFileName has to
// go through FileNameRefused before RenameNoReplace, which does not check names itself. The flag
// here is program-wide and steers that rename.
bool g_refuseFlag = false;

std::string WithoutLeadingBlanks(std::string_view s) {
    return std::string(rt::LTrim(s));
}

// The text before `.wav` or `.mp3` (letter case ignored), the whole text when neither.
std::string BeforeExtension(const std::string& text, const std::string& extension) {
    const std::string upper = rt::Upper(text);
    // The first match cuts, so LIVE.WAV.WAV gives LIVE.
    const std::size_t at = upper.find(extension);
    return at == std::string::npos ? text : text.substr(0, at);
}

} // namespace

std::string AudioExtension(const std::string& upperName) {
    if (upperName.find(".WAV") != std::string::npos)
        return ".WAV";
    if (upperName.find(".MP3") != std::string::npos)
        return ".MP3";
    return {};
}

std::optional<NumberedFile> ParseNumberedFile(const std::string& name) {
    const std::size_t hyphen = name.find('-');
    if (hyphen == std::string::npos)
        return std::nullopt;
    const std::string upper = rt::Upper(name);
    NumberedFile f;
    f.extension = AudioExtension(upper);
    if (f.extension.empty())
        return std::nullopt;
    const std::size_t upperHyphen = upper.find('-');
    f.fileNumber = rt::CutChars(upper.substr(0, upperHyphen), 20);
    // The number the three characters start with: digits after blanks, the rest ignored.
    const std::string digits = upper.substr(upperHyphen + 1, 3);
    // AB12-07.WAV gives file number AB12, the characters "07." and track 7. With no digit there,
    // as in AB12-X.WAV, the track stays 0; three characters keep it at 999 or less.
    std::size_t i = 0;
    while (i < digits.size() && digits[i] == ' ')
        ++i;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i)
        f.track = f.track * 10 + (digits[i] - '0');
    return f;
}

std::string SongFileName(const std::string& artist, const std::string& title,
                         const std::string& extension) {
    // Trailing blanks go before the parts are joined, so a padded field adds none to the name.
    // AC/DC and Who? with .MP3 give AC{Slash}DC - WhoQ.MP3.
    const std::string raw =
        std::string(rt::RTrim(artist)) + " - " + std::string(rt::RTrim(title)) + extension;
    std::string out;
    for (char c : raw) {
        switch (c) {
        case '\\':
        case '/':
            out += "{Slash}";
            break;
        case ':':
            out += ';';
            break;
        case '?':
            out += 'Q';
            break;
        case '"':
            out += '`';
            break;
        case '*':
            out += '#';
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool FileNameRefused(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return true;
    // Unsigned, or the bytes of accented letters could be negative and pass for control
    // characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/')
            return true;
    return false;
}

std::optional<NamedFile> ParseNamedFile(const std::string& name) {
    const std::size_t hyphen = name.find('-');
    if (hyphen == std::string::npos)
        return std::nullopt;
    const std::string upper = rt::Upper(name);
    const std::string extension = AudioExtension(upper);
    if (extension.empty())
        return std::nullopt;
    const std::size_t at = upper.find('-');
    NamedFile f;
    // Abba - Waterloo.mp3 gives ABBA with its trailing blank, and WATERLOO: just the leading
    // blanks are taken off.
    f.artist = WithoutLeadingBlanks(rt::CutChars(upper.substr(0, at), 50));
    f.title = WithoutLeadingBlanks(
        BeforeExtension(std::string(rt::CutChars(upper.substr(at + 1), 50)), extension));
    return f;
}

int RenameNoReplace(const std::string& folder, const std::string& from, const std::string& to) {
    const std::string source = folder + "/" + from;
    const std::string target = folder + "/" + to;
    // The test setting fails with EINVAL without calling the system, and so takes the same
    // fallback below.
    int rc = g_refuseFlag ? (errno = EINVAL, -1)
                          : ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(),
                                        RENAME_NOREPLACE);
    if (rc == 0)
        return 0;
    // EEXIST and other real errors end here; going on is for an unsupported flag.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system knows no such flag: a second name, then the old one goes. link()
    // fails on an existing name, so nothing is ever replaced.
    if (::link(source.c_str(), target.c_str()) != 0)
        return errno;
    if (::unlink(source.c_str()) != 0) {
        // Saved first, because the second unlink may change errno.
        const int error = errno;
        ::unlink(target.c_str()); // the file keeps its old name
        return error;
    }
    return 0;
}

bool RefuseNoReplaceFlag(bool refuse) {
    return std::exchange(g_refuseFlag, refuse);
}

} // namespace tdp
