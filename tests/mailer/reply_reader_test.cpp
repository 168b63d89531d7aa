// Reading the mail server's replies line by line into whole replies.
#include "mailer/reply_reader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Feeds the pieces one after another and collects every reply handed out.
std::vector<std::string> Replies(const std::vector<std::string>& pieces) {
    tdp::ReplyReader r;
    std::vector<std::string> out;
    for (const std::string& p : pieces) {
        r.Feed(p);
        while (auto reply = r.Next())
            out.push_back(*reply);
    }
    return out;
}

TEST(ReplyReader, HandsOutEachReplyWholeOnceItsLastLineHasArrived) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces, replies;
    } cases[] = {
        {"one read", {"220 ready\r\n"}, {"220 ready\r\n"}},
        {"split in the code", {"2", "20 rea", "dy\r", "\n"}, {"220 ready\r\n"}},
        {"several lines in one read",
         {"250-first\r\n250-second\r\n250 last\r\n"},
         {"250-first\r\n250-second\r\n250 last\r\n"}},
        {"several lines over several reads",
         {"220-first\r\n", "220-sec", "ond\r\n220 last\r\n"},
         {"220-first\r\n220-second\r\n220 last\r\n"}},
        {"two replies in one read", {"250 a\r\n354 b\r\n"}, {"250 a\r\n", "354 b\r\n"}},
        {"a bare LF ends a line", {"220 ready\n"}, {"220 ready\n"}},
        {"a line shorter than a code ends the reply", {"22\r\n"}, {"22\r\n"}},
        {"not yet whole", {"220-first\r\n", "220 la"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Replies(c.pieces), c.replies) << c.what;
}

TEST(ReplyReader, KeepsWhatFollowsAReplyAndForgetsEverythingOnClear) {
    tdp::ReplyReader r;
    r.Feed("250 ok\r\n421 clos");
    EXPECT_EQ(r.Next(), "250 ok\r\n");
    EXPECT_EQ(r.Next(), std::nullopt);
    r.Clear();
    r.Feed("220 new\r\n");
    EXPECT_EQ(r.Next(), "220 new\r\n");
    EXPECT_TRUE(r.Empty());
}

} // namespace
