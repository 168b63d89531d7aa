// Zip member names and masks: letter case, and names kept inside the folder.
#include "runtime/zip/mask.h"
#include "runtime/zip/member_name.h"

#include <gtest/gtest.h>

// Runs tables of plain strings through the mask matcher and the member path check, with no archive
// or fixture; the splitter and the stored-name cases are direct calls.
TEST(ZipMask, MatchesWhateverTheLetterCase) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*.TPS", "TDPConf.tps", true},
        {"*.TPS", "tdpdata.TPS", true},
        {"*.TPS", "tdpdata.tps-journal", false},
        {"*.ZIP", "Backup.zip", true},
        {"*.*", "README", true},
        {"*.*", ".hidden", true},
        {"Backup?.zip", "backup1.ZIP", true},
        {"Backup?.zip", "backup12.zip", false},
        {"*a*b", "xaxxb", true},
        {"*a*b", "xaxxbx", false},
        {"tdp*.tps", "TDPALBUM.TPS", true},
        {"", "x", false},
    };
    // A mask has to cover the whole name: "*a*b" takes "xaxxb", but the x after the b in "xaxxbx"
    // is left over and fails it. "*.*" also takes "README", which has no dot.
    for (const Case& c : cases)
        EXPECT_EQ(rt::MaskMatches(c.mask, c.name), c.match) << c.mask << " / " << c.name;
    // Blanks, commas and semicolons all separate, and the empty piece between a comma and the
    // blank after it yields no mask.
    EXPECT_EQ(rt::SplitMaskList(" *.TPS, *.INI;x "), (std::vector<std::string>{"*.TPS", "*.INI", "x"}));
    // A quoted mask keeps its blanks and separators.
    EXPECT_EQ(rt::SplitMaskList("\"my song.txt\" a.txt,\"a,b\""),
              (std::vector<std::string>{"my song.txt", "a.txt", "a,b"}));
}

TEST(ZipMemberName, OnlyRelativeNamesInsideTheFolderPass) {
    struct Case {
        const char* name;
        const char* path; // nullptr: refused
    } cases[] = {
        {"tdpdata.tps", "tdpdata.tps"},
        {"sub/dir/x.tps", "sub/dir/x.tps"},
        {"sub\\x.tps", "sub/x.tps"},
        {"folder/", "folder/"},
        {"../evil", nullptr},
        {"a/../../evil", nullptr},
        {"a/..", nullptr},
        {"..\\evil", nullptr},
        {"/etc/passwd", nullptr},
        {"\\abs", nullptr},
        {"C:\\evil", nullptr},
        {"c:evil", nullptr},
        {"a//b", nullptr},
        {"./a", nullptr},
        {"", nullptr},
    };
    // Backslashes count as separators, so "..\evil" is refused like "../evil". "a/.." is refused
    // too, although it would resolve to the folder itself.
    for (const Case& c : cases) {
        auto p = rt::SafeMemberPath(c.name);
        // The fallback text turns an unexpected refusal into a readable mismatch; *p is evaluated
        // only when the check fails, when p holds a value.
        if (c.path)
            EXPECT_EQ(p.value_or("<refused>"), c.path) << c.name;
        else
            EXPECT_FALSE(p) << c.name << " gave " << *p;
    }
}

TEST(ZipMemberName, StoredNamesAreNeverAbsolute) {
    EXPECT_EQ(rt::StoredName("/home/u/tdpdata.tps"), "home/u/tdpdata.tps");
    // Dot parts are dropped, not resolved: ".." does not cancel "data", so the result is
    // "data/x.tps" and not "x.tps".
    EXPECT_EQ(rt::StoredName("./data/../x.tps"), "data/x.tps");
    EXPECT_EQ(rt::StoredName("C:\\DATA\\X.TPS"), "DATA/X.TPS");
    EXPECT_EQ(rt::StoredName("tdpdata.tps"), "tdpdata.tps");
}
