// Reply assembly for the SMTP dialogue.
#include "mailer/reply_reader.h"

namespace tdp {

std::optional<std::string> ReplyReader::Next() {
    std::size_t start = 0;
    for (;;) {
        // Servers end lines with CR LF; a bare LF is taken as a line end too,
        // so that a sloppy server is not waited on for ever.
        const std::size_t lf = pending_.find('\n', start);
        if (lf == std::string::npos)
            return std::nullopt;
        // A line continues the reply when a hyphen follows its three-digit
        // code; any other line ends it.
        const bool continued = lf - start >= 4 && pending_[start + 3] == '-';
        start = lf + 1;
        if (!continued) {
            std::string reply = pending_.substr(0, start);
            pending_.erase(0, start);
            return reply;
        }
    }
}

} // namespace tdp
