// Gathers the mail server's replies from the bytes the connection delivers.
//
// A reply may come in pieces, and a reply of several lines ("250-first",
// "250 last") may be spread over several reads: it is handed out once, whole,
// when its last line has arrived. Bytes after that line belong to the next
// reply and are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tdp {

class ReplyReader {
public:
    void Feed(std::string_view bytes) { pending_.append(bytes); }
    // The next complete reply, every line with its line end; nullopt while
    // its last line is still to come.
    std::optional<std::string> Next();
    void Clear() { pending_.clear(); }
    bool Empty() const { return pending_.empty(); }

private:
    std::string pending_;
};

} // namespace tdp
