// Text functions: case folding, fixed-length texts cut at characters, outside encodings.
#include "runtime/base/text.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <random>
#include <vector>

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

std::string Utf8(UChar32 c) {
    std::string out;
    icu::UnicodeString(c).toUTF8String(out);
    return out;
}

// What ICU itself makes of the whole text, the reference for the case maps.
std::string IcuCase(const std::string& s, bool upper) {
    auto u = icu::UnicodeString::fromUTF8(s);
    upper ? u.toUpper(icu::Locale::getRoot()) : u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

TEST(Text, UpperAndLowerMapEveryCharacterAsIcuDoesInAnyNeighbourhood) {
    std::vector<std::string> texts;
    for (UChar32 c = 0x80; c < 0x800; ++c) {
        const std::string ch = Utf8(c);
        // Neighbours that change a mapping elsewhere: cased letters around a sigma, a
        // letter before a combining mark, an i before a dot above.
        for (const char* before : {"", "a", "I", "i", "\u03a3", "\u03b1"})
            for (const char* after : {"", "b", " ", "\u0307", "\u03c3"})
                texts.push_back(before + ch + after);
    }
    // Random mixes of ASCII, two-byte characters, longer ones and bytes that are no
    // character.
    const std::vector<std::string> pool = {
        "a",      "Z",      " ",          "1",      "\u00df", "\u0149",   "\u01c5",  "\u03a3",
        "\u03c2", "\u0390", "\u0130",     "\u0131", "\u0345", "\u0587",   "\u00e9",  "\u0142",
        "\u20ac", "\uff57", "\U0001f600", "\xff",   "\xc3",   "\xc0\xaf", "\xe2\x82"};
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        const int n = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < n; ++k)
            t += random() % 3 ? Utf8(static_cast<UChar32>(0x80 + random() % 0x780))
                              : pool[random() % pool.size()];
        texts.push_back(t);
    }
    for (const auto& t : texts) {
        ASSERT_EQ(rt::Upper(t), IcuCase(t, true)) << t;
        ASSERT_EQ(rt::Lower(t), IcuCase(t, false)) << t;
    }
}

// A key range on folded texts finds every text whose upper case starts with a given text
// when it keeps to the start this gives; a letter some other character upper-cases into
// while folding apart (I, from ı) ends it.
TEST(Text, FoldedStartOfUpperStopsWhereFoldingParts) {
    const std::pair<const char*, const char*> cases[] = {
        {"Nora", "nora"}, {"straße", "strasse"}, {"ÅSA", "åsa"}, {"ﬀ", "ff"},
        {"Nina", "n"},    {"ina", ""},           {"", ""},       {"ab\xff", "ab"},
    };
    for (auto [text, start] : cases)
        EXPECT_EQ(rt::FoldedStartOfUpper(text), start) << text;
    // Every character: its upper case, kept start and all, folds to what it itself folds to.
    for (UChar32 c = 0x20; c < 0x3000; ++c) {
        if (U_IS_SURROGATE(c))
            continue;
        std::string one;
        icu::UnicodeString(c).toUTF8String(one);
        const std::string start = rt::FoldedStartOfUpper(rt::Upper(one));
        EXPECT_EQ(rt::FoldCase(one).rfind(start, 0), 0u) << "U+" << std::hex << c;
    }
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
