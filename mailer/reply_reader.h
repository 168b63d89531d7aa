// Gathers the mail server's replies from the bytes the connection delivers.
//
// A reply may come in pieces, and a reply of several lines ("250-first",
// "250 last") may be spread over several reads: it is handed out once, whole,
// when its last line has arrived. Bytes after that line belong to the next
// reply and are kept.
//
// A reply has a limit: one that passes it without ending (endless lines, or
// bytes with no line end) is too long, and nothing more is kept until Clear.
// Each read is looked at once, so many small reads cost no more than one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tdp {

class ReplyReader {
public:
    // Far above what a server says to a mail client (a few kilobytes at most).
    static constexpr std::size_t kMaxReply = 64 * 1024;

    explicit ReplyReader(std::size_t maxReply = kMaxReply) : max_(maxReply) {}
    void Feed(std::string_view bytes);
    // The next complete reply, every line with its line end; nullopt while
    // its last line is still to come.
    std::optional<std::string> Next();
    // The reply under way passed the limit.
    bool TooLong() const { return tooLong_; }
    void Clear();
    bool Empty() const { return Size() == 0; }
    std::size_t Size() const { return pending_.size() - begin_; }

private:
    std::size_t max_;
    std::string pending_;
    std::size_t begin_ = 0;     // where the reply under way begins in pending_
    std::size_t lineStart_ = 0; // where its line under way begins
    std::size_t scanned_ = 0;   // bytes already looked at for line ends
    bool tooLong_ = false;
};

} // namespace tdp
