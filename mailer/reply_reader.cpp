// Reply assembly for the SMTP dialogue.
#include "mailer/reply_reader.h"

namespace tdp {

void ReplyReader::Feed(std::string_view bytes) {
    if (tooLong_)
        return;
    // Handed-out replies are dropped from the front now and then, not after
    // each one: many short replies in one read stay cheap.
    if (begin_ > 0 && begin_ >= pending_.size() / 2) {
        pending_.erase(0, begin_);
        lineStart_ -= begin_;
        scanned_ -= begin_;
        begin_ = 0;
    }
    pending_.append(bytes);
}

std::optional<std::string> ReplyReader::Next() {
    while (!tooLong_ && scanned_ < pending_.size()) {
        // Servers end lines with CR LF; a bare LF is taken as a line end too,
        // so that a sloppy server is not waited on for ever.
        const std::size_t lf = pending_.find('\n', scanned_);
        if (lf == std::string::npos || lf + 1 - begin_ > max_) {
            scanned_ = pending_.size();
            break;
        }
        // A line continues the reply when a hyphen follows its three-digit
        // code; any other line ends it.
        const bool continued = lf - lineStart_ >= 4 && pending_[lineStart_ + 3] == '-';
        scanned_ = lineStart_ = lf + 1;
        if (!continued) {
            std::string reply = pending_.substr(begin_, scanned_ - begin_);
            begin_ = scanned_;
            return reply;
        }
    }
    if (Size() > max_) {
        tooLong_ = true;
        pending_.clear();
        begin_ = lineStart_ = scanned_ = 0;
    }
    return std::nullopt;
}

void ReplyReader::Clear() {
    pending_.clear();
    begin_ = lineStart_ = scanned_ = 0;
    tooLong_ = false;
}

} // namespace tdp
