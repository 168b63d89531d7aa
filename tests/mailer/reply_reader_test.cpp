// Reading the mail server's replies line by line into whole replies.
#include "mailer/reply_reader.h"

#include <chrono>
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

// A reply that never ends, as endless lines or as bytes without a line end:
// it stops at the limit, and what comes after is not kept.
TEST(ReplyReader, AReplyPastTheLimitIsTooLongAndNotKept) {
    const std::string endless[] = {"250-more\r\n", "x"};
    for (const std::string& piece : endless) {
        tdp::ReplyReader r(1000);
        for (int i = 0; i < 2000 && !r.TooLong(); ++i) {
            r.Feed(piece);
            EXPECT_EQ(r.Next(), std::nullopt) << piece;
        }
        EXPECT_TRUE(r.TooLong()) << piece;
        r.Feed(std::string(5000, 'y'));
        EXPECT_LT(r.Size(), 1100u) << piece;
        r.Clear();
        EXPECT_FALSE(r.TooLong());
        r.Feed("220 new\r\n");
        EXPECT_EQ(r.Next(), "220 new\r\n");
    }
    tdp::ReplyReader r(1000);
    r.Feed(std::string(999, '5') + "\n");
    EXPECT_TRUE(r.Next());
    EXPECT_FALSE(r.TooLong()) << "up to the limit is fine";
}

// Each read looks only at the bytes it brings: a long reply in small pieces
// takes no longer than in one.
TEST(ReplyReader, ManySmallPiecesAreReadInLinearTime) {
    tdp::ReplyReader r(8u << 20);
    std::string line = "250-";
    line.resize(14, 'x');
    line += "\r\n";
    const auto started = std::chrono::steady_clock::now();
    std::size_t replies = 0;
    for (int i = 0; i < 250000; ++i) {
        r.Feed(line.substr(0, 7));
        replies += r.Next().has_value();
        r.Feed(line.substr(7));
        replies += r.Next().has_value();
    }
    r.Feed("250 end\r\n");
    const auto reply = r.Next();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(replies, 0u);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), 250000 * line.size() + 9);
}

} // namespace
