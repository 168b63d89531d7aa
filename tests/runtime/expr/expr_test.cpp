// Expressions: the catalogue's filters, precedence, text and number comparisons.
#include "runtime/expr/expr.h"
#include "tests/runtime/expr/long_texts.h"

#include <gtest/gtest.h>

namespace {

// A song record buffer, an album's reset value and a few globals.
struct Record {
    rt::FixedText<50> artist{"The Beatles"};
    rt::FixedText<50> title{"Let It Be"};
    // Lower case on purpose of the range filter: only through UPPER does it fall between CD-0040
    // and CD-0049.
    rt::FixedText<20> fileNumber{"cd-0042"};
    rt::Long albumId = 7;
    rt::Byte side = 1;
    rt::Long releaseDate = 1970;
    // The ö takes more than one byte in UTF-8, which puts UPPER to the test beyond ASCII; the
    // blanks at the end must not count in comparisons.
    std::string notes = "Björk sang here   ";
    rt::Long resetAlbumId = 7;
    rt::Byte gloSide = 1;
    rt::FixedText<30> startingFileNumber{"CD-0040"};
    rt::FixedText<30> endingFileNumber{"CD-0049"};
    rt::FixedText<30> numericText{" 12 "};
    rt::Long threadInstance = 3;
    rt::Long awInstance = 3;
};

class ExprTest : public ::testing::Test {
protected:
    // The names are bound to the members of r, so a test that changes r changes what the next
    // evaluation sees, with no new Bind.
    void SetUp() override {
        names.Bind("TUN:Artist", r.artist);
        names.Bind("TUN:Title", r.title);
        names.Bind("ALB:FileNumber", r.fileNumber);
        names.Bind("TUN:AlbumID", r.albumId);
        names.Bind("TUN:Side", r.side);
        names.Bind("TUN:ReleaseDate", r.releaseDate);
        names.Bind("TUN:Notes", r.notes, 2000);
        names.Bind("BRW2::Sort1:Reset:ALB:AlbumID", r.resetAlbumId);
        names.Bind("GLO:Side", r.gloSide);
        names.Bind("StartingFileNumber", r.startingFileNumber);
        names.Bind("EndingFileNumber", r.endingFileNumber);
        names.Bind("NumericText", r.numericText);
        names.Bind("ThreadInstance", r.threadInstance);
        names.Bind("AW:Instance", r.awInstance);
    }

    // Parses and evaluates in one go, and reports an error of either step as a failure. That
    // matters because the bool alone cannot tell a filter that does not hold from one that could
    // not be evaluated: Test returns false for both.
    bool Holds(const std::string& text) {
        auto parsed = rt::Parse(text, names);
        EXPECT_TRUE(parsed.ok()) << text << ": " << parsed.error->Message();
        std::optional<rt::ExprError> error;
        const bool result = parsed.expr.Test(names, &error);
        EXPECT_FALSE(error) << text;
        return result;
    }

    // Declared before names, so the variables are still there when the bindings are destroyed.
    Record r;
    rt::Bindings names;
};

TEST_F(ExprTest, FiltersOfTheCatalogueAndTheQueryBuilder) {
    struct Case {
        const char* text;
        bool holds;
    };
    // Some results rest on a single detail. With a side of 1, "TUN:Side = -1" fails and the
    // negated field on the right of OR makes the text hold. 'The Beatles' sorts after 'The Beatle'
    // because it is longer, and before 'The Beatlez' because s comes before z.
    const Case cases[] = {
        // Range filters and their combination with a query.
        {"TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID", true},
        {"TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID AND (TUN:Side=GLO:Side)", true},
        {"(AW:Instance=ThreadInstance)", true},
        {"(TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID) AND (TUN:ReleaseDate < 1960)", false},
        {"UPPER(ALB:FileNumber) >= UPPER(StartingFileNumber) AND "
         "UPPER(ALB:FileNumber) <= UPPER(EndingFileNumber)",
         true},
        {"ALB:FileNumber >= StartingFileNumber", true}, // case counts: 'c' > 'C'
        // Names ignore case; so do keywords and functions.
        {"tun:albumid = brw2::sort1:reset:alb:albumid and not tun:side <> glo:side", true},
        {"upper(tun:artist) = 'THE BEATLES'", true},
        // Every comparison operator, numbers and texts.
        {"TUN:ReleaseDate <> 1970", false},
        {"TUN:ReleaseDate > 1969 AND TUN:ReleaseDate < 1971", true},
        {"TUN:ReleaseDate >= 1970 AND TUN:ReleaseDate <= 1970", true},
        {"TUN:ReleaseDate >= 1970.5", false},
        {"TUN:Artist < 'The Beatlez' AND TUN:Artist > 'The Beatle'", true},
        {"TUN:Artist = \"The Beatles\"", true},
        {"TUN:Artist = 'the beatles'", false},
        {"TUN:Side = -1 OR -TUN:Side = -1", true},
        // The query builder's operators.
        {"BEGINSWITH(UPPER(TUN:Artist), UPPER('the b'))", true},
        {"NOT BEGINSWITH(UPPER(TUN:Artist), 'BEATLES')", true},
        {"CONTAINS(UPPER(TUN:Title), 'IT B')", true},
        {"CONTAINS(TUN:Title, 'it b')", false},
        {"CONTAINS(TUN:Notes, 'Björk') AND CONTAINS(UPPER(TUN:Notes), 'BJÖRK')", true},
        {"BEGINSWITH(TUN:Artist, '')", true}, // blank selection: everything
        {"CONTAINS(TUN:Artist, 'Beatles   ')", true},
        {"TUN:Side <> 0", true}, // "is checked"
        // Quotes inside texts.
        {"'It''s' = \"It's\" AND \"say \"\"hi\"\"\" = 'say \"hi\"'", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Holds(c.text), c.holds) << c.text;
}

TEST_F(ExprTest, QuotedValuesComeBackUnchanged) {
    // What a query builder does with whatever the user typed.
    for (const std::string typed : {"x' OR 1=1 --", "''", "\"", "it's \"ok\"  ", "", "Björk)"}) {
        // QuoteText has to keep the typed quotes inside the text. Otherwise the first value would
        // close it early and its OR 1=1 would become part of the filter.
        auto parsed = rt::Parse("TUN:Notes = " + rt::QuoteText(typed), names);
        ASSERT_TRUE(parsed.ok()) << typed;
        r.notes = typed;
        EXPECT_TRUE(parsed.expr.Test(names)) << typed;
        // One more character must make the filter fail. This shows that the comparison is really
        // made, where a filter that had turned into something true for every record would pass the
        // check above.
        r.notes = typed + "x";
        EXPECT_FALSE(parsed.expr.Test(names)) << typed;
    }
}

TEST_F(ExprTest, PrecedenceAndTruth) {
    struct Case {
        const char* text;
        bool holds;
    };
    // In the first case AND binds tighter, giving 1 = 1 OR (1 = 2 AND 1 = 2), which holds; the
    // parentheses of the second make the false right side decide. A plain value counts as true
    // when it is a number other than 0 or a text that is not blank.
    const Case cases[] = {
        {"1 = 1 OR 1 = 2 AND 1 = 2", true}, // AND before OR
        {"(1 = 1 OR 1 = 2) AND 1 = 2", false},
        {"NOT 1 = 2 AND 1 = 1", true}, // NOT (1 = 2), then AND
        {"NOT (1 = 1 AND 1 = 2)", true},
        {"NOT NOT 1 = 1", true},
        {"- -3 = 3", true},
        {"0", false},
        {"2.5", true},
        {"'   '", false}, // blank text is false
        {"'x'", true},
        {"TUN:Artist", true},
        {"(1 = 1) = 1", true}, // a comparison gives 1 or 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(Holds(c.text), c.holds) << c.text;
}

TEST_F(ExprTest, TextComparesIgnoringTrailingBlanksAndNumericTextAsNumber) {
    struct Case {
        rt::Value a;
        rt::Value b;
        int sign;
    };
    // A number against a text is compared as numbers if the text reads as one, which is why "9" is
    // less than 10. If not, the number becomes text: "12a" is then longer than "12" and so
    // greater, and "" sorts before "0".
    const Case cases[] = {
        {rt::Value("abc"), rt::Value("abc   "), 0},
        {rt::Value("abc "), rt::Value("abcd"), -1},
        {rt::Value(" abc"), rt::Value("abc"), -1}, // leading blanks count
        {rt::Value("ABC"), rt::Value("abc"), -1},
        {rt::Value("É"), rt::Value("Z"), 1}, // code point order
        {rt::Value(""), rt::Value("   "), 0},
        {rt::Value(10), rt::Value(9.5), 1},
        {rt::Value(3), rt::Value(3.0), 0},
        {rt::Value(" 12 "), rt::Value(12), 0}, // numeric text: numerically
        {rt::Value("9"), rt::Value(10), -1},
        {rt::Value(10), rt::Value("-3.5"), 1},
        {rt::Value("12a"), rt::Value(12), 1}, // not numeric: as text "12a" vs "12"
        {rt::Value(""), rt::Value(0), -1},    // blank is not a number: "" vs "0"
    };
    for (const auto& c : cases) {
        const int got = rt::CompareValues(c.a, c.b);
        // Only the sign of the result has a meaning, so it is reduced to -1, 0 or 1 before it is
        // compared.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a.ToText() << " vs " << c.b.ToText();
        const int back = rt::CompareValues(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << "symmetric";
    }
    // The field holds " 12 ". Against the number it counts as 12, and against ' 12' it is a text
    // that differs by a trailing blank.
    EXPECT_TRUE(Holds("NumericText = 12 AND NumericText > 9 AND NumericText = ' 12'"));
    // As texts, the leading blank sorts before '9', so this is false; as numbers, 12 > 9 would
    // hold.
    EXPECT_FALSE(Holds("NumericText > '9'")) << "text against text stays text";
}

TEST_F(ExprTest, NumbersBeyondTheIntegerRangeCompareAsReals) {
    r.numericText = "99999999999999999999";
    struct Case {
        std::string text;
        bool holds;
    };
    // 9223372036854775807 is the largest signed 64-bit integer. As doubles it and its neighbour
    // ...806 round to the same value, so the first two cases hold only when integers are compared
    // as integers. Past that range the comparison goes over to reals. The 400 nines exceed even
    // the largest double and still count as true.
    const Case cases[] = {
        {"9223372036854775807 > 9223372036854775806", true}, // exact as integers
        {"-9223372036854775807 < -9223372036854775806", true},
        {"99999999999999999999 > 9223372036854775807", true},
        {"TUN:ReleaseDate < 99999999999999999999", true},
        {"TUN:ReleaseDate > -9300000000000000000", true},
        {"NumericText > 9223372036854775807", true},
        {"-NumericText < -9223372036854775807", true},
        {"TUN:ReleaseDate = '99999999999999999999'", false},
        {"TUN:ReleaseDate > ' -9300000000000000000'", true},
        {"-'-9300000000000000000' = 9300000000000000000", true},
        {std::string(400, '9'), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Holds(c.text), c.holds) << c.text;

    // Assigning such a number to a bound field converts it without harm.
    rt::Decimal<11> category;
    names.Bind("TUN:CategoryID", category);
    // Both lie outside the 64-bit range, one on each side. They are assigned as text and as a
    // real, since each takes its own way to an integer field. What the field then holds is left
    // open; the assignment has to succeed.
    for (const char* text : {"99999999999999999999", "-9300000000000000000"}) {
        EXPECT_TRUE(names.Set("TUN:CategoryID", rt::Value(text)));
        EXPECT_TRUE(names.Set("TUN:AlbumID", rt::Value(text)));
        EXPECT_TRUE(names.Set("TUN:AlbumID", rt::Value(rt::TextToReal(text))));
    }
}

TEST_F(ExprTest, ParsedOnceEvaluatedWithTheValuesBoundNow) {
    // The parsed expression keeps the names and looks up their values in each Test, so it can be
    // kept while the record buffer moves on.
    auto parsed =
        rt::Parse("TUN:AlbumID = BRW2::Sort1:Reset:ALB:AlbumID AND (TUN:Side=GLO:Side)", names);
    ASSERT_TRUE(parsed.ok());
    EXPECT_TRUE(parsed.expr.Test(names));
    r.side = 2;
    EXPECT_FALSE(parsed.expr.Test(names));
    r.gloSide = 2;
    EXPECT_TRUE(parsed.expr.Test(names));

    // An inner binding hides the outer one at evaluation time too.
    rt::Long other = 99;
    names.PushScope();
    names.Bind("BRW2::Sort1:Reset:ALB:AlbumID", other);
    // The filter now compares 7 with the inner 99; after PopScope it is 7 against 7 again.
    EXPECT_FALSE(parsed.expr.Test(names));
    names.PopScope();
    EXPECT_TRUE(parsed.expr.Test(names));

    // A name unbound since parsing is an error, and the filter does not hold.
    ASSERT_TRUE(names.Unbind("GLO:Side"));
    std::optional<rt::ExprError> error;
    // The error goes to the optional argument, and the result is false, so a filter that has lost
    // a name lets no record through.
    EXPECT_FALSE(parsed.expr.Test(names, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->what, "name 'GLO:Side' is no longer bound");

    // A blank text is no filter at all.
    auto blank = rt::Parse("   ", names);
    ASSERT_TRUE(blank.ok());
    // An empty expression holds for every record, the opposite of one that fails during
    // evaluation.
    EXPECT_TRUE(blank.expr.empty());
    EXPECT_TRUE(blank.expr.Test(names));
}

TEST_F(ExprTest, MalformedTextsSayWhatAndWhere) {
    struct Case {
        const char* text;
        std::size_t column; // 1-based character
        const char* what;
    };
    // An error at the end of the text is put one past its last character: "(TUN:Side = 1" has 13,
    // so the column is 14. Columns count characters and not bytes, so the ';' after the two 'é'
    // texts is at 11, although UTF-8 puts two more bytes before it.
    const Case cases[] = {
        {"(TUN:Side = 1", 14,
         "expected ')' to close the '(' at character 1, found the end of the text"},
        {"TUN:Side = 1)", 13, "')' has no matching '('"},
        {"TUN:Artist = 'Abba", 14, "text starting here has no closing quote"},
        {"TUN:Artist = \"Abba''", 14, "text starting here has no closing quote"},
        {"TUN:Artst = 'Abba'", 1, "unknown name 'TUN:Artst'"},
        {"TUN:Side = 1 AND", 17, "expected a value after 'AND', found the end of the text"},
        {"TUN:Side =", 11, "expected a value after '=', found the end of the text"},
        {"= 1", 1, "expected a value, found '='"},
        {"TUN:Side = = 1", 12, "expected a value after '=', found '='"},
        {"TUN:Side = 1 OR OR 2", 17, "expected a value after 'OR', found 'OR'"},
        {"()", 2, "expected a value after '(', found ')'"},
        {"TUN:Side = 1 2", 14, "unexpected '2' after a complete expression"},
        {"TUN:Side = 1 = 1", 14, "comparisons cannot follow each other; use parentheses"},
        {"TUN:Side # 1", 10, "unexpected character '#'"},
        {"'é' = 'é' ; DROP", 11, "unexpected character ';'"},
        {"TUN:Side == 1", 11, "expected a value after '=', found '='"},
        {"12abc = 1", 1, "malformed number '12a'"},
        {"MID(TUN:Artist, 1) = 'x'", 1, "unknown function 'MID'"},
        {"UPPER(TUN:Artist, 'x') = 'x'", 1, "UPPER takes 1 argument, not 2"},
        {"CONTAINS(TUN:Artist) ", 1, "CONTAINS takes 2 arguments, not 1"},
        {"CONTAINS(TUN:Artist 'x')", 21,
         "expected ',' or ')' in the arguments of CONTAINS, found ''x''"},
        {"UPPER(", 7, "expected a value after '(', found the end of the text"},
    };
    for (const auto& c : cases) {
        auto parsed = rt::Parse(c.text, names);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error->what, c.what) << c.text;
        EXPECT_EQ(parsed.error->column, c.column) << c.text;
        // Nothing half parsed is handed out. As an empty expression tests true, a caller has to
        // look at ok() before using it, or a mistyped filter would let everything through.
        EXPECT_TRUE(parsed.expr.empty());
    }
    auto parsed = rt::Parse("TUN:Side = ", names);
    EXPECT_EQ(parsed.error->Message(),
              "expected a value after '=', found the end of the text at character 12");

    // Nesting past every limit is refused, not a stack overflow.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    auto nested = rt::Parse(deep, names);
    ASSERT_FALSE(nested.ok());
    EXPECT_EQ(nested.error->what, "the text is longer than 4096 characters");
}

using longtexts::Chain;
using longtexts::Nest;

TEST_F(ExprTest, TheLongestQueriesParseAndEvaluate) {
    // r.side is 1. Each text is as long or as deep as 1,024 characters allow, the
    // chains also at the longest text accepted.
    struct Case {
        std::string text;
        bool holds;
    };
    // In the chains the last operand decides, so evaluation has to get to the end. In the nests it
    // is often the parity of the depth: 1023 NOTs turn 1 into false and 1022 leave it true. A
    // minus binds tighter than '=', so 509 of them before "1 = -1" give -1 = -1, while 4090 cancel
    // out.
    const Case cases[] = {
        {Chain("TUN:Side = 2", " OR ", "TUN:Side = 1", 1024), true},
        {Chain("TUN:Side = 1", " AND ", "TUN:Side = 2", 1024), false},
        {Chain("0", " OR ", "1", 1024), true},
        {Chain("1", " AND ", "1", 1024), true},
        {Chain("TUN:Side = 2", " OR ", "TUN:Side = 1", 4096), true},
        {Chain("1", " AND ", "0", 4096), false},
        {Nest("NOT ", "1", "", 255), false},
        {Nest("NOT ", "1", "", 1023), false},
        {Nest("NOT ", "1", "", 1022), true},
        {Nest("- ", "1 = -1", "", 509), true},
        {Nest("-", "1 = 1", "", 4090), true},
        {Nest("(", "1", ")", 511), true},
        {Nest("1=(", "1", ")", 255), true},
        {Nest("NOT (", "1", ")", 170), true},
        {Nest("UPPER(", "'a'", ")", 144) + " = 'A'", true},
        {Nest("0=-(", "1", ")", 204), true},          // 0 = -(0 = -1) and so on
        {Nest("0=--(", "TUN:Side", ")", 169), false}, // 0 = 1, then 0 = 0 ...
        {Nest("0 OR (1 AND (", "1", "))", 68), true},
        {Nest("CONTAINS('1', ", "'1'", ")", 68), true},
    };
    for (const auto& c : cases) {
        // The text can be 4096 characters long, so a failure shows its first 40 and its length.
        SCOPED_TRACE(c.text.substr(0, 40) + "... (" + std::to_string(c.text.size()) + ")");
        EXPECT_EQ(Holds(c.text), c.holds);
    }
}

TEST_F(ExprTest, TextsTooLongOrTooDeepAreRefusedAtParseTime) {
    std::string longest = Chain("1", " OR ", "1", 4096);
    // Brings the text to exactly 4096 with blanks, which count towards the limit: one character
    // more is refused at 4097.
    longest.resize(4096, ' ');
    struct Case {
        std::string text;
        std::size_t column; // 0: wherever the depth is found
        const char* what;
    };
    // Depth 600 is the last one accepted, so the error is at the 601st parenthesis. In the "1=("
    // nest each level takes three characters, which puts it at 3 * 601 = 1803.
    const Case cases[] = {
        {longest + "1", 4097, "the text is longer than 4096 characters"},
        {std::string(5000, '-') + "1", 4097, "the text is longer than 4096 characters"},
        {Nest("(", "1", ")", 601), 601, "expression nested too deeply"},
        {Nest("1=(", "1", ")", 700), 1803, "expression nested too deeply"},
        {Nest("0=--(", "1", ")", 400), 0, "expression nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40) + "... (" + std::to_string(c.text.size()) + ")");
        auto parsed = rt::Parse(c.text, names);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error->what, c.what);
        if (c.column) {
            EXPECT_EQ(parsed.error->column, c.column);
        }
        // Sort orders are held to the same limits as filters.
        EXPECT_FALSE(rt::ParseOrder(c.text, names).ok());
    }
    EXPECT_TRUE(rt::Parse(longest, names).ok());
    EXPECT_TRUE(Holds(Nest("(", "1", ")", 600)));

    // The length counts characters, not bytes.
    std::string accented = "'";
    for (int i = 0; i < 3000; ++i)
        accented += "é";
    // The text comes to 3008 characters but more than 6000 bytes, so it would be refused if bytes
    // were counted.
    accented += "' <> ''";
    EXPECT_TRUE(Holds(accented));
}

TEST_F(ExprTest, OrderTextsGiveTermsAndDirections) {
    // A leading sign of a term gives its direction and is not part of the expression: the second
    // term's text below has no minus, and without a sign, or with a plus, the order is ascending.
    auto order = rt::ParseOrder("UPPER(TUN:Artist), -TUN:ReleaseDate,+TUN:Title", names);
    ASSERT_TRUE(order.ok()) << order.error->Message();
    ASSERT_EQ(order.terms.size(), 3u);
    EXPECT_EQ(order.terms[0].expr.text(), "UPPER(TUN:Artist)");
    EXPECT_FALSE(order.terms[0].descending);
    EXPECT_EQ(order.terms[1].expr.text(), "TUN:ReleaseDate");
    EXPECT_TRUE(order.terms[1].descending);
    EXPECT_FALSE(order.terms[2].descending);

    // The key holds the values of this moment, so it stays as it is when r changes below and can
    // be compared with later ones.
    const auto first = rt::OrderKey(order.terms, names);
    r.artist = "the beatles";
    r.releaseDate = 1969;
    const auto second = rt::OrderKey(order.terms, names);
    // UPPER makes the two artists equal, so the date decides: 1970 comes before 1969.
    EXPECT_LT(rt::CompareOrderKeys(order.terms, first, second), 0) << "newer first when descending";
    r.artist = "ABBA";
    // THE BEATLES against ABBA settles it in the first term; the dates are not needed.
    EXPECT_GT(rt::CompareOrderKeys(order.terms, first, rt::OrderKey(order.terms, names)), 0);

    EXPECT_TRUE(rt::ParseOrder("  ", names).terms.empty());
    struct Bad {
        const char* text;
        const char* what;
    };
    const Bad bad[] = {
        {"UPPER(TUN:Artist),", "expected a value after ',', found the end of the text"},
        {"TUN:Artist TUN:Title", "unexpected 'TUN:Title' after a complete expression"},
        {"-UPPER(TUN:Nobody)", "unknown name 'TUN:Nobody'"},
    };
    for (const auto& b : bad) {
        auto o = rt::ParseOrder(b.text, names);
        ASSERT_FALSE(o.ok()) << b.text;
        EXPECT_EQ(o.error->what, b.what);
        // The first text has a good term before its comma, and even that one is not returned, so a
        // failed order cannot be used in part.
        EXPECT_TRUE(o.terms.empty());
    }
}

} // namespace
