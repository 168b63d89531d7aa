// The submission message as it goes to the mail server after DATA.
//
// The submission file is bytes: whatever charset its header declares is the
// charset sent, so nothing here converts text. The lines before the first
// "End Header" line go out as they stand, the lines after it quoted-printable,
// every line dot-stuffed, and the message ends with CR LF "." CR LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tdp {

// One line (without its line end) encoded quoted-printable: bytes 32..126 but
// "=" stay, every other byte becomes "=XX"; pieces longer than 75 characters
// are broken with soft line breaks ("=" CR LF) that never split an escape.
std::string EncodeQPLine(std::string_view line);

// Skips tabs, line feeds, carriage returns and blanks from `pos`, and returns
// the run of characters up to the next of them (or a zero byte, or the end).
// `pos` is left one past that delimiter, or at the end.
std::string FirstToken(std::string_view text, std::size_t& pos);

// The whole DATA payload built from the submission file's bytes, ending with
// the end line. Lines end with CR LF (or LF in a file that uses LF alone).
// A line of the unencoded part that still holds a CR or LF would put a line
// of its own into the mail: the file is then refused (nullopt) and `error`
// says why.
std::optional<std::string> EncodeSubmission(std::string_view file, std::string* error = nullptr);

} // namespace tdp
