// The submission message's encoding: quoted-printable lines, tokens and dot stuffing.
#include "mailer/encoding.h"
#include "mailer/smtp_dialogue.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using tdp::EncodeQPLine;
using tdp::EncodeSubmission;

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

TEST(EncodeQPLine, EscapesEveryByteOutsideThePrintableRangeAndTheEqualsSign) {
    struct Case {
        std::string line, encoded;
    } cases[] = {
        {"DISCID=7a0b5c09", "DISCID=3D7a0b5c09"},
        {"Caf\xE9", "Caf=E9"},
        {"a\tb c", "a=09b c"},
        {std::string("\0\x1f\x7f\x80\xff", 5), "=00=1F=7F=80=FF"},
        {" !<>~", " !<>~"}, // the edges of the copied ranges
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeQPLine(c.line), c.encoded) << c.line;
}

TEST(EncodeQPLine, BreaksLongTextIntoPiecesOfAtMost75WithoutSplittingAnEscape) {
    EXPECT_EQ(EncodeQPLine(Repeat('a', 75)), Repeat('a', 75));
    EXPECT_EQ(EncodeQPLine(Repeat('a', 76)), Repeat('a', 75) + "=\r\n" + "a");
    EXPECT_EQ(EncodeQPLine(Repeat('a', 200)),
              Repeat('a', 75) + "=\r\n" + Repeat('a', 75) + "=\r\n" + Repeat('a', 50));
    // An escape starting at place 73, 74 or 75 (1-based) of the first piece.
    struct Case {
        std::size_t before;
        std::string encoded;
    } cases[] = {
        {72, Repeat('a', 72) + "=E9" + "=\r\n" + "bb"}, // ends the piece exactly
        {73, Repeat('a', 73) + "=\r\n" + "=E9" + "bb"}, // would straddle: moves on
        {74, Repeat('a', 74) + "=\r\n" + "=E9" + "bb"}, // would straddle: moves on
        {75, Repeat('a', 75) + "=\r\n" + "=E9" + "bb"}, // starts the next piece
    };
    for (const Case& c : cases) {
        const std::string line = Repeat('a', c.before) + "\xE9" + "bb";
        EXPECT_EQ(EncodeQPLine(line), c.encoded) << c.before;
    }
}

TEST(FirstToken, SplitsTheFirstTokenOffAndLeavesTheCursorPastItsDelimiter) {
    struct Case {
        std::string text, token;
        std::size_t cursor;
    } cases[] = {
        {"354 go ahead", "354", 4},
        {"354-go ahead", "354-go", 7},
        {"  \t354\r\n", "354", 7},
        {"354", "354", 3},
        {std::string("354\0rest", 8), "354", 3}, // stays on the zero
        {"", "", 0},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(tdp::FirstToken(c.text, pos), c.token) << c.text;
        EXPECT_EQ(pos, c.cursor) << c.text;
    }
}

// A submission as the wizard writes it, small.
const std::string kHeader = "Mime-Version: 1.0\r\n"
                            "Content-Type: text/plain; charset=ISO-8859-1\r\n"
                            "Content-Transfer-Encoding: quoted-printable\r\n"
                            "Subject: cddb rock 7a0b5c09\r\n"
                            "\r\n"
                            "# xmcd\r\n"
                            ".\r\n";

TEST(EncodeSubmission, SendsTheHeaderAsItStandsAndTheEntryQuotedPrintable) {
    const std::string file = kHeader + "End Header\r\n"
                                       "DISCID=7a0b5c09\r\n"
                                       "\r\n"
                                       "End Header\r\n"
                                       "TTITLE0=Caf\xE9\tNoir\r\n"
                                       ".hidden\r\n"
                                       "PLAYORDER=";
    const std::string expected = "Mime-Version: 1.0\r\n"
                                 "Content-Type: text/plain; charset=ISO-8859-1\r\n"
                                 "Content-Transfer-Encoding: quoted-printable\r\n"
                                 "Subject: cddb rock 7a0b5c09\r\n"
                                 "\r\n"
                                 "# xmcd\r\n"
                                 "..\r\n"                // stuffed
                                 "DISCID=3D7a0b5c09\r\n" // End Header dropped
                                 "\r\n"                  // empty line stays
                                 "TTITLE0=3DCaf=E9=09Noir\r\n"
                                 "..hidden\r\n"
                                 "PLAYORDER=3D\r\n" // last line without line end
                                 ".\r\n";
    EXPECT_EQ(EncodeSubmission(file), expected);
}

TEST(EncodeSubmission, StuffsEachPieceOfASoftBrokenLine) {
    // The second piece of the encoded line starts with a full stop.
    const std::string line = "EXTD=" + Repeat('x', 68) + ".tail";
    const std::string expected = "EXTD=3D" + Repeat('x', 68) + "=\r\n" + "..tail\r\n" + ".\r\n";
    EXPECT_EQ(EncodeSubmission("End Header\r\n" + line + "\r\n"), expected);
}

TEST(EncodeSubmission, WithoutEndHeaderEverythingGoesUnchanged) {
    EXPECT_EQ(EncodeSubmission("A=1\r\nB=2\r\n"), "A=1\r\nB=2\r\n.\r\n");
    EXPECT_EQ(EncodeSubmission(""), ".\r\n");
    // A file of LF lines is read by its own line ends.
    EXPECT_EQ(EncodeSubmission("Subject: x\nEnd Header\nA=\xE9\n"),
              "Subject: x\r\nA=3D=E9\r\n.\r\n");
}

TEST(EncodeSubmission, RefusesAnUnencodedLineThatWouldPutALineOfItsOwnIntoTheMail) {
    const std::string refused[] = {
        "Subject: x\rBcc: victim@example.org\r\nEnd Header\r\n",      // lone CR in a header
        "Subject: x\r\n# xmcd\n.\r\nMAIL FROM:<x>\r\nEnd Header\r\n", // lone LF in the block
        "Subject: x\nbad\r\nEnd Header\n",                            // CR in an LF file
    };
    for (const std::string& file : refused) {
        std::string error;
        EXPECT_EQ(EncodeSubmission(file, &error), std::nullopt) << file;
        EXPECT_NE(error.find("stray line break"), std::string::npos);
    }
    // In the entry part the same bytes are escaped, so they are harmless.
    EXPECT_EQ(EncodeSubmission("End Header\r\nA\rB\nC\r\n"), "A=0DB=0AC\r\n.\r\n");
}

TEST(SmtpArguments, AddressesAndTheHeloNameCannotBreakACommandLine) {
    struct Case {
        std::string address;
        bool usable;
    } cases[] = {
        {"user@example.org", true},
        {"", true}, // the server decides about an empty sender
        {"user@example.org\r\nRCPT TO:<x@y>", false},
        {"user@example.org\n", false},
        {std::string("a\0b", 3), false},
        {"a\x7f@b", false},
        {"a>@b", false},
        {"<a@b", false},
        {"a b@c", false},
        {"a\t@b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tdp::UsableAddress(c.address), c.usable) << c.address;
    EXPECT_EQ(tdp::HeloName("my pc"), "my.pc");
    EXPECT_EQ(tdp::HeloName("host\r\nQUIT"), "hostQUIT");
}

} // namespace
