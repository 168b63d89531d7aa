// List formats parsed and composed back byte for byte.
#include "runtime/ui/listformat.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using rt::ListFormat;

// Returns the lines of designed_list_formats.txt, one format to a line, with blank lines left out.
// If the file cannot be opened the first getline fails and the result is empty; nothing is
// reported here, so the caller has to check the size.
std::vector<std::string> DesignedFormats() {
    const char* root = std::getenv("TDP_TEST_SOURCE_DIR");
    // The environment variable names the source root, so the data can be found wherever the tests
    // run. Without it the path compiled into __FILE__ serves, with the file name cut off below so
    // that only the directory stays.
    std::string dir = root ? std::string(root) + "/tests/runtime/ui" : std::string(__FILE__);
    if (!root)
        dir.erase(dir.find_last_of('/'));
    std::ifstream in(dir + "/designed_list_formats.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Formats as the explorer views compose them from their column records, and
// a few spellings that only the composer's own order produces.
const char* const kComposedFormats[] = {
    "200L~Artist~L@s50@#1#",
    "200L~Artist~L@s50@#1#80R(2)*IF_M|~Time~R(1)@t4@#6#40C~~D@S20@#12#",
    "10L|M~Seq~C(0)@n_5@10D(0)_~Amount~D(4)@n_10.2@",
    "[30LI@s1@40L@s20@](70)F~Both~R(3)12L@s2@",
};

// Parse has to remember the order in which modifiers were written, not just which ones are set:
// "|M" and "M|" mean the same flags, and both must come back as they were.
TEST(ListFormat, EveryFormatComposesBackByteForByte) {
    std::vector<std::string> formats = DesignedFormats();
    // Stops the test when the file is missing or cut short. Otherwise the formats in the array
    // above would pass on their own and hide the loss.
    ASSERT_GE(formats.size(), 20u) << "designed_list_formats.txt not found";
    formats.insert(formats.end(), std::begin(kComposedFormats), std::end(kComposedFormats));
    for (const std::string& text : formats) {
        rt::ListFormatError error;
        const auto f = ListFormat::Parse(text, &error);
        ASSERT_TRUE(f) << text << "\n at " << error.position << ": " << error.message;
        EXPECT_EQ(f->Compose(), text);
        // Reading the header back unchanged must not change the text either.
        std::vector<rt::ColumnPlacement> same;
        // A placement pairs a column's index in the parsed format with its width, so this list
        // describes the old order at the old widths.
        for (std::size_t i = 0; i < f->columns.size(); ++i)
            same.push_back({i, f->columns[i].width});
        EXPECT_EQ(rt::ComposeArranged(*f, same), text);
    }
}

// In "23R(2)|M~Seq~C(0)@n_5@" the letter and offset before the header belong to the data, those
// after it to the header. A part that is not written stays unset, which differs from zero: C(0)
// gives a header offset of 0, while the third column's "80L" has no offset at all.
TEST(ListFormat, ParsesEveryPartOfAColumn) {
    const auto f = ListFormat::Parse("23R(2)|M~Seq~C(0)@n_5@120L(1)I#2#@s30@80L~Media~@s20@  ");
    ASSERT_TRUE(f);
    ASSERT_EQ(f->columns.size(), 3u);
    const rt::ListColumn& a = f->columns[0];
    EXPECT_EQ(a.width, 23);
    EXPECT_EQ(a.just, 'R');
    EXPECT_EQ(a.offset, 2);
    EXPECT_EQ(a.flags, rt::kListRightBorder | rt::kListResizable);
    EXPECT_EQ(a.header, "Seq");
    EXPECT_EQ(a.headerJust, 'C');
    EXPECT_EQ(a.headerOffset, 0);
    EXPECT_EQ(a.picture, "n_5");
    EXPECT_FALSE(a.field);
    const rt::ListColumn& b = f->columns[1];
    EXPECT_EQ(b.flags, rt::kListIcon);
    EXPECT_FALSE(b.header);
    EXPECT_EQ(b.field, 2);
    const rt::ListColumn& c = f->columns[2];
    EXPECT_FALSE(c.offset);
    EXPECT_EQ(c.header, "Media");
    // No letter follows "~Media~". The 0 marks that, and Compose then writes no letter back.
    EXPECT_EQ(c.headerJust, 0);
    // Blanks at the end of the input are accepted but not kept, so this text is two characters
    // shorter than the one parsed.
    EXPECT_EQ(f->Compose(), "23R(2)|M~Seq~C(0)@n_5@120L(1)I#2#@s30@80L~Media~@s20@");
    EXPECT_TRUE(f->groups.empty());
}

// A group is a range over the flat column list: first 0 and count 2 cover columns 0 and 1. What
// follows the closing bracket, here (25)|M~Track~, belongs to the group and not to a column.
TEST(ListFormat, GroupsSpanTheirColumns) {
    const auto f = ListFormat::Parse("[10L|@p(<)p@24L(1)|M@n3@](25)|M~Track~80L(2)|M~Artist~@s30@");
    ASSERT_TRUE(f);
    ASSERT_EQ(f->columns.size(), 3u);
    ASSERT_EQ(f->groups.size(), 1u);
    const rt::ListGroup& g = f->groups[0];
    EXPECT_EQ(g.first, 0u);
    EXPECT_EQ(g.count, 2u);
    EXPECT_EQ(g.width, 25);
    EXPECT_EQ(g.header, "Track");
    EXPECT_EQ(g.flags, rt::kListRightBorder | rt::kListResizable);
    // What stands between the at signs is taken as it is, so the parentheses in this picture are
    // not read as an offset.
    EXPECT_EQ(f->columns[0].picture, "p(<)p");
    // GroupOf points into f->groups and makes no copy, so the addresses can be compared. A column
    // outside the groups gives null.
    EXPECT_EQ(f->GroupOf(1), &g);
    EXPECT_EQ(f->GroupOf(2), nullptr);
}

// A column without a number takes the next free field, and its extra fields come after its text:
// four for the colours of "*", then one for the icon of "I". In "10L*I@s5@" the text is field 1,
// the colours 2 to 5 and the icon 6, so the next column reads 7. A written number moves the count:
// after "#7#" comes 8. Group brackets use up no field.
TEST(ListFormat, FieldNumbersSkipIconAndColourFields) {
    struct Case {
        const char* format;
        std::vector<int> fields;
    } cases[] = {
        {"13L(2)|I@s2@85L|M~Database~@s50@43L|M~Records~L(1)@s10@", {1, 3, 4}},
        {"10L*@s5@10L@s5@", {1, 6}},
        {"10L*I@s5@10L@s5@10L@s5@", {1, 7, 8}},
        {"120L(1)I#2#@s30@10L@s1@", {2, 4}},
        {"10L@s1@10L#7#@s1@10L@s1@", {1, 7, 8}},
        {"[10L@s1@10L@s1@](5)~G~10L@s1@", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        const auto f = ListFormat::Parse(c.format);
        ASSERT_TRUE(f) << c.format;
        EXPECT_EQ(f->FieldNumbers(), c.fields) << c.format;
    }
}

// Positions count from 0. An unclosed header or picture is reported at its opening sign, as 3 in
// "10L@s5"; an unclosed offset or group at the place where the closing sign was due, as 5 in
// "10L(2@s5@" and 8, the end of the text, in "[10L@s5@".
TEST(ListFormat, RejectsMalformedTextSayingWhere) {
    struct Case {
        const char* format;
        std::size_t position;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"L@s5@", 0},          // no width
        {"10X@s5@", 2},        // no justification
        {"10L(2@s5@", 5},      // offset not closed
        {"10L~Artist@s5@", 3}, // header not closed
        {"10L@s5", 3},         // picture not closed
        {"10L||@s5@", 4},      // modifier twice
        {"10L@s5@@s6@", 7},    // picture twice
        {"10L#0#@s5@", 5},     // fields count from 1
        {"10L#x#", 4},
        {"10LQ@s5@", 3},
        {"[10L@s5@", 8},
        {"[](5)", 1},
        {"[10L[5L]]", 4},
        {"[10L@s1@](5)@s1@", 12}, // a group has no picture
    };
    for (const Case& c : cases) {
        rt::ListFormatError error;
        EXPECT_FALSE(ListFormat::Parse(c.format, &error)) << c.format;
        EXPECT_EQ(error.position, c.position) << c.format << ": " << error.message;
        EXPECT_FALSE(error.message.empty());
    }
}

// The first column loses M, gains F ahead of its bar and gets the new field number last. The
// second gets its header in front of the "#2#" it already had, and its picture goes together with
// the at signs.
TEST(ListFormat, ChangedPartsKeepTheWrittenOrderAndAddNewOnesInPlace) {
    auto f = ListFormat::Parse("75L(2)|M~Artist~@s50@120L(1)I#2#@s30@");
    ASSERT_TRUE(f);
    f->columns[0].Set(rt::kListFixed, true);
    f->columns[0].Set(rt::kListResizable, false);
    f->columns[0].field = 4;
    f->columns[0].headerJust = 'R';
    f->columns[0].headerOffset = 1;
    f->columns[1].header = "Na~me"; // typed in: the delimiter cannot be kept
    f->columns[1].picture.reset();
    EXPECT_EQ(f->Compose(), "75L(2)F|~Artist~R(1)@s50@#4#120L(1)I~Name~#2#");

    // A column built in code comes out in the composer's own order.
    rt::ListColumn c;
    c.width = 30;
    c.just = 'C';
    c.offset = 1;
    // The order of this expression has no effect, since the flags are bits; the composer writes
    // them as *IF_M|.
    c.flags = rt::kListRightBorder | rt::kListResizable | rt::kListUnderline | rt::kListFixed |
              rt::kListIcon | rt::kListColours;
    c.field = 3;
    c.picture = "s9";
    c.header = "H";
    c.headerJust = 'L';
    ListFormat built;
    built.columns.push_back(c);
    EXPECT_EQ(built.Compose(), "30C(1)*IF_M|~H~L@s9@#3#");
}

TEST(ListFormat, RearrangedColumnsKeepTheirFields) {
    const std::string designed =
        "13L(2)|I@s2@85L|M~Database~@s50@43L|M~Records~L(1)@s10@255L|M~File~L(1)@s144@";
    const std::string grouped = "[10L|@p(<)p@24L(1)|M@n3@](25)|M~Track~80L(2)|M~Artist~@s30@"
                                "80L(2)|M~Title~@s30@";
    struct Case {
        // Only a reference is kept, so the strings above must outlive the array.
        const std::string& format;
        // Columns from left to right, each as its index in the original format and its new width.
        // In the swap the designed fields are 1, 3, 4 and 5, with 2 the icon's. Records now comes
        // second and would read 3, so it gets #4#; Database would then read 5 and gets #3#; File
        // would read 4 and gets #5#.
        std::vector<rt::ColumnPlacement> placements;
        const char* expected;
    } cases[] = {
        // Widths only: nothing else changes.
        {designed,
         {{0, 13}, {1, 90}, {2, 43}, {3, 200}},
         "13L(2)|I@s2@90L|M~Database~@s50@43L|M~Records~L(1)@s10@200L|M~File~L(1)@s144@"},
        // Swapping two columns writes the field numbers that no longer follow.
        {designed,
         {{0, 13}, {2, 43}, {1, 85}, {3, 255}},
         "13L(2)|I@s2@43L|M~Records~L(1)@s10@#4#85L|M~Database~@s50@#3#"
         "255L|M~File~L(1)@s144@#5#"},
        // Moving the first column to the end: its icon field comes along.
        {designed,
         {{1, 85}, {2, 43}, {3, 255}, {0, 13}},
         "85L|M~Database~@s50@#3#43L|M~Records~L(1)@s10@255L|M~File~L(1)@s144@"
         "13L(2)|I@s2@#1#"},
        // A column left out is dropped; the others keep their fields.
        {designed,
         {{0, 13}, {2, 43}, {3, 255}},
         "13L(2)|I@s2@43L|M~Records~L(1)@s10@#4#255L|M~File~L(1)@s144@"},
        // A group moves as one to where its leftmost member was dropped.
        {grouped,
         {{2, 80}, {1, 24}, {3, 80}, {0, 10}},
         "80L(2)|M~Artist~@s30@#3#[24L(1)|M@n3@#2#10L|@p(<)p@#1#](25)|M~Track~"
         "80L(2)|M~Title~@s30@#4#"},
    };
    for (const Case& c : cases) {
        const auto f = ListFormat::Parse(c.format);
        ASSERT_TRUE(f);
        const std::string text = rt::ComposeArranged(*f, c.placements);
        EXPECT_EQ(text, c.expected);
        // The rearranged format shows each column's original field.
        const auto g = ListFormat::Parse(text);
        ASSERT_TRUE(g) << text;
        const std::vector<int> before = f->FieldNumbers();
        const std::vector<int> after = g->FieldNumbers();
        for (std::size_t i = 0; i < g->columns.size(); ++i) {
            const auto& header = g->columns[i].header;
            for (std::size_t j = 0; j < f->columns.size(); ++j) {
                // Header and picture are needed together to find a column again: the group's two
                // members both lack a header and differ only in their pictures.
                if (f->columns[j].header == header &&
                    f->columns[j].picture == g->columns[i].picture) {
                    EXPECT_EQ(after[i], before[j]) << text;
                }
            }
        }
    }
}

// A date picture is replaced whole, with its number and trailing characters: "d17b" becomes just
// "n4b". A capital D counts too, and blanks at the end of the setting are dropped.
TEST(ListFormat, DatePicturesTakeTheDateFormatSetting) {
    struct Case {
        const char* format;
        const char* dateFormat;
        const char* expected;
    } cases[] = {
        {"45R(2)|M~Release Date~C(0)@d2@120L@s30@", "d17  ",
         "45R(2)|M~Release Date~C(0)@d17@120L@s30@"},
        {"36R~Released~@d17b@42R~Last Played~@D17-@", "n4b",
         "36R~Released~@n4b@42R~Last Played~@n4b@"},
        {"80L~Artist~@s50@", "d6", "80L~Artist~@s50@"},
        {"45R~Date~@d2@10L@s1@", "", "45R~Date~@@10L@s1@"},
        {"45R~Date~@d2", "d6", "45R~Date~@d2"}, // no closing at sign
        // The replacement itself is a date picture: the search goes on after it.
        {"10L@d1@20L@d2@", "d17", "10L@d17@20L@d17@"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::SubstituteDatePictures(c.format, c.dateFormat), c.expected) << c.format;
}

// Digit places show as 0. "@n_10.2@" has room for ten characters, comma and point included, hence
// 000,000.00; in "@n_4b@" a fourth digit would bring a comma and make five, so three remain.
// Written-out months use September, the longest name. A text picture has no set form and gives
// nothing.
TEST(ListFormat, WidestShownValueOfEachPictureKind) {
    const struct {
        const char* picture;
        const char* widest;
    } cases[] = {
        {"@p(<)pb@", "(0)"},
        {"@pPage <<<#p@", "Page 0000"},
        {"@n3@", "000"},
        {"@n_4b@", "000"},
        {"@n_10.2@", "000,000.00"},
        {"@t4b@", "00:00:00"},
        {"@t3@", "00:00PM"},
        {"@d2@", "00/00/0000"},
        {"@d4@", "September 00, 0000"},
        {"@s30@", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::WidestShownValue(c.picture), c.widest) << c.picture;
}

} // namespace
