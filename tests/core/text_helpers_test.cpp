// The shared text and time helpers.
#include "core/text_helpers.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(TextHelpers, MinutesTextIsFiveCharactersWithAMarkedOverflow) {
    struct Case {
        rt::Time t;
        const char* text;
    };
    const Case cases[] = {
        {0, "     "},      {1, " 0:00"},      {100, " 0:00"}, // hundredths dropped
        {20501, " 3:25"},  {72501, "12:05"},  {372301, "62:03"}, {599901, "99:59"},
        {600001, "**:00"}, {601201, "**:12"}, {-5, "**:**"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tdp::MinutesText(c.t), c.text) << c.t;
        tdp::ReportTimeText(c.t);
        EXPECT_EQ(tdp::FormattedTime.Padded(), std::string(c.text) + "   ") << c.t;
    }
}

// A list shows every time it took, long ones as hours, minutes and seconds.
TEST(TextHelpers, ListTimeTextNeverStarsATime) {
    struct Case {
        rt::Time t;
        const char* text;
    };
    const Case cases[] = {
        {0, "     "},        {25001, " 4:10"},     {599901, "99:59"},
        {600001, "1:40:00"}, {1500001, "4:10:00"}, {360000001, "1000:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tdp::ListTimeText(c.t), c.text) << c.t;
}

TEST(TextHelpers, SongDisplayTitle) {
    struct Case {
        const char* title;
        const char* mix;
        rt::Byte skips;
        const char* result;
        rt::Byte skipsAfter;
    };
    const Case cases[] = {
        {"Blue", "Club Mix", 0, "Blue (Club Mix)", 0},
        {"Blue", "Club Mix", 1, "Blue (Skips) (Club Mix)", 1},
        {"Blue      ", "Club Mix   ", 1, "Blue (Skips) (Club Mix)", 1},
        {"Blue      ", "     ", 0, "Blue", 0},
        {"Blue (Skips)", "", 0, "Blue (Skips)", 1}, // sets the flag, adds nothing yet
        {"Blue (Skips)", "", 1, "Blue (Skips) (Skips)", 1},
        {"Blue (skips)", "", 0, "Blue (skips)", 0}, // letter case counts
    };
    for (const Case& c : cases) {
        rt::Byte skips = c.skips;
        EXPECT_EQ(tdp::SongDisplayTitle(c.title, c.mix, skips), c.result) << c.title;
        EXPECT_EQ(skips, c.skipsAfter) << c.title;
        EXPECT_EQ(tdp::DisplayTitle.str(), c.result) << c.title;
    }
    // The global holds 255 characters; the result is not cut.
    rt::Byte skips = 0;
    const std::string title(250, 'x');
    EXPECT_EQ(tdp::SongDisplayTitle(title, "Mix", skips), title + " (Mix)");
    EXPECT_EQ(tdp::DisplayTitle.str(), (title + " (Mix)").substr(0, 255));
}

TEST(TextHelpers, FlipArtistName) {
    struct Case {
        const char* name;
        const char* flipped;
    };
    const Case cases[] = {
        {"Solo", "Solo"},
        {"Solo   ", "Solo   "}, // no comma: unchanged, blanks and all
        {"Simon and Garfunkel", "Simon and Garfunkel"},
        {", Ann", "Ann "},
        {"Lee, Ann", "Ann Lee"},
        {"Blue Trio, The", "The Blue Trio"},
        {"Bo and Ann, The", "The Bo and Ann"}, // co-artist before the comma
        {"Lee, Ann with Tom Ray", "Ann Lee with Tom Ray"},
        {"Lee, Ann and Bo", "Ann Lee and Bo"},
        {"Lee ,   Ann   WITH  Tom Ray  ", "Ann Lee WITH  Tom Ray"},
        {"Lee, Ann and Bo with Cy", "Ann and Bo Lee with Cy"}, // " with " preferred
        {"A, B, C", "B, C A"},                                 // the first comma only
        {"Ekström, Åsa", "Åsa Ekström"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tdp::FlipArtistName(c.name), c.flipped) << c.name;
}

TEST(TextHelpers, ReplaceAllTextScansRightToLeftWithinTheWidth) {
    struct Case {
        const char* field;
        std::size_t width;
        const char* find;
        const char* replacement;
        const char* result; // exactly width characters
    };
    const Case cases[] = {
        {"aab", 3, "ab", "b", "b  "}, // a replacement that makes a new match on its left
        {"Hello World", 11, "xyz", "q", "Hello World"},
        {"Dr. Dre", 8, "dr", "X", "Dr. Dre "}, // case counts
        {"abc", 3, "b", "XYZ", "aXY"},         // longer replacement cut at the width
        {"a-b-c", 5, "-", ", ", "a, b,"},
        {"xx", 4, "x", "yy", "yyyy"},        // text pushed right is not scanned again
        {"a b", 5, "b ", "c", "a c  "},      // find counts its trailing blanks
        {"Björk", 8, "ö", "oe", "Bjoerk  "}, // widths count characters
        {"Ann", 3, "", "x", "Ann"},          // empty find: nothing to replace
    };
    for (const Case& c : cases) {
        std::string field = c.field;
        tdp::ReplaceAllText(c.find, c.replacement, field, c.width);
        EXPECT_EQ(field, c.result) << c.field << " / " << c.find;
    }
    rt::FixedText<5> fixed("aab");
    tdp::ReplaceAllText("ab", "b", fixed);
    EXPECT_EQ(fixed.str(), "b");
}

} // namespace
