// The mailer's settings and the submission file.
#include "mailer/submission_input.h"

#include "mailer/encoding.h"
#include "runtime/ini/ini.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tdp {

// No value is kept here, so the dialogue's sender hook asks for the setting again when MAIL FROM
// is due.
std::string SenderAddress() {
    return rt::GetIni(kMailerIni, "Settings", "EmailAddress");
}

std::string MailServer() {
    return rt::GetIni(kMailerIni, "Settings", "SMTPServer");
}

// Duplicates stay in the list, and an empty own address passes UsableAddress and goes out as "RCPT
// TO:<>".
std::vector<std::string> SubmissionRecipients() {
    return {
        rt::GetIni(kMailerIni, "Settings", "ServiceTestAddress", kDefaultServiceTestAddress),
        rt::GetIni(kMailerIni, "Settings", "MakerAddress", kDefaultMakerAddress),
        SenderAddress(),
    };
}

std::optional<std::string> ReadSubmission(std::string& error) {
    // The wizard may spell the name in capitals: the existing file counts
    // whatever its case.
    const std::filesystem::path path = rt::IniFilePath(kSubmissionFile);
    // Binary mode keeps the CR LF pairs and charset bytes as they are for EncodeSubmission, which
    // splits the lines itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // With an error_code, exists() returns false instead of throwing, so a failed check is
        // reported as a missing file.
        std::error_code ec;
        error = std::filesystem::exists(path, ec)
                    ? "Unable to read " + path.filename().string() + ": " + std::strerror(errno)
                    : "File not found: " + path.filename().string();
        return std::nullopt;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        error = "Unable to read " + path.filename().string();
        return std::nullopt;
    }
    return EncodeSubmission(bytes, &error);
}

// A run of line ends becomes one blank, written only when another character follows: "250-a\r\n250
// b\r\n" gives "250-a 250 b", and leading or trailing line ends vanish.
std::string OneLine(const std::string& statusText) {
    std::string value;
    bool lineEnd = false;
    for (char c : statusText) {
        if (c == '\r' || c == '\n') {
            lineEnd = true;
            continue;
        }
        if (lineEnd && !value.empty())
            value += ' ';
        lineEnd = false;
        value += c;
    }
    return value;
}

} // namespace tdp
