// The submission message: quoted-printable entry lines, dot-stuffing and the
// end line.
#include "mailer/encoding.h"

#include <vector>

namespace tdp {
namespace {

constexpr std::size_t kPieceLength = 75; // with its "=" a piece stays within 76

bool CopiedAsIs(unsigned char c) {
    return c >= 32 && c <= 126 && c != '=';
}

bool IsDelimiter(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '\0';
}

// Appends one outgoing line and its CR LF. A text with soft line breaks is
// several lines on the wire: each one that begins with "." gets one more, so
// the server never takes it for the end of the message.
void AppendLine(std::string& out, std::string_view text) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty() && piece.front() == '.')
            out += '.';
        out += piece;
        out += "\r\n";
        if (end == std::string_view::npos)
            break;
        start = end + 2;
    }
}

// The file's lines. They end with CR LF as the submission wizard writes
// them, or with LF alone when the file's first line does; a last line
// without a line end still counts.
std::vector<std::string_view> SplitLines(std::string_view file) {
    const std::size_t firstLf = file.find('\n');
    const bool crlf =
        firstLf == std::string_view::npos || (firstLf > 0 && file[firstLf - 1] == '\r');
    const std::string_view end = crlf ? std::string_view("\r\n") : std::string_view("\n");
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < file.size()) {
        const std::size_t stop = file.find(end, start);
        if (stop == std::string_view::npos) {
            lines.push_back(file.substr(start));
            break;
        }
        lines.push_back(file.substr(start, stop - start));
        start = stop + end.size();
    }
    return lines;
}

} // namespace

std::string EncodeQPLine(std::string_view line) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(line.size() * 3);
    for (char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (CopiedAsIs(c)) {
            encoded += ch;
        } else {
            encoded += '=';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    // An "=" only ever starts an escape, so an escape that would straddle the
    // end of a piece begins at one of its last two places.
    std::string out;
    std::size_t start = 0;
    while (encoded.size() - start > kPieceLength) {
        std::size_t cut = start + kPieceLength;
        if (encoded[cut - 2] == '=')
            cut -= 2;
        else if (encoded[cut - 1] == '=')
            cut -= 1;
        out.append(encoded, start, cut - start);
        out += "=\r\n";
        start = cut;
    }
    out.append(encoded, start);
    return out;
}

std::string FirstToken(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] != '\0' && IsDelimiter(text[pos]))
        ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !IsDelimiter(text[pos]))
        ++pos;
    std::string token(text.substr(start, pos - start));
    if (pos < text.size() && text[pos] != '\0')
        ++pos;
    return token;
}

std::optional<std::string> EncodeSubmission(std::string_view file, std::string* error) {
    std::string out;
    out.reserve(file.size() + file.size() / 4 + 8);
    bool headerMode = true;
    for (std::string_view line : SplitLines(file)) {
        if (line == "End Header") {
            headerMode = false;
            continue;
        }
        if (!headerMode) {
            AppendLine(out, EncodeQPLine(line));
            continue;
        }
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            if (error)
                *error = "The submission file holds a line with a stray line break before "
                         "\"End Header\"; it was not sent.";
            return std::nullopt;
        }
        AppendLine(out, line);
    }
    out += ".\r\n";
    return out;
}

} // namespace tdp
