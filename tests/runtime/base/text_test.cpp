// Text functions: case folding, fixed-length texts cut at characters, outside encodings.
#include "runtime/base/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, FoldingIgnoresCaseForEveryLetter) {
    EXPECT_TRUE(rt::EqualFolded("Björk", "BJÖRK"));
    EXPECT_TRUE(rt::EqualFolded("straße  ", "STRASSE"));
    EXPECT_LT(rt::CompareFolded("abc", "ABD"), 0);
    EXPECT_EQ(rt::Upper("björk"), "BJÖRK");
}

TEST(Text, FoldingKeepsBytesThatAreNoCharacters) {
    EXPECT_EQ(rt::FoldCase("Ab\xff\xfeÖ\xc3"), "ab\xff\xfeö\xc3");
    EXPECT_FALSE(rt::EqualFolded("A\xff", "A\xfe"));
    EXPECT_TRUE(rt::EqualFolded("Ä\xff" "B", "ä\xff" "b"));
}

TEST(Text, FixedTextCutsAtCharactersNeverInsideASequence) {
    rt::FixedText<4> t("Björkman");
    EXPECT_EQ(t.str(), "Björ");
    EXPECT_EQ(t.Padded(), "Björ");
    rt::FixedText<6> u("ab");
    EXPECT_EQ(u.Padded(), "ab    ");
    EXPECT_TRUE(u == "ab   ");
    EXPECT_EQ(rt::CutChars("ééé", 2), "éé");
}

TEST(Text, OutsideTextFallsBackToWindows1252) {
    EXPECT_EQ(rt::FromOutsideText("caf\xE9 \x80"), "café €");
    EXPECT_EQ(rt::FromOutsideText("café"), "café");
}

}  // namespace
