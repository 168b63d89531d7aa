// The chart copy: the mark each entry's note takes, and the run over a playlist's entries.
#include "catalogue/playlist_chart.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using tdp::ChartNote;

TEST(ChartNote, PutsThePositionLastAndReplacesTheOldMarkWhole) {
    const std::string forty(40, 'x');
    const std::string accented = "\xc3\xa9"; // one character, two bytes
    struct Case {
        std::string note;
        std::int64_t position;
        std::string after;
    };
    const Case cases[] = {
        {"Great intro", 7, "Great intro LW:7"},
        {"Great intro LW:7", 3, "Great intro LW:3"},
        {"", 12, "LW:12"},
        {"   ", 12, "LW:12"},
        {"LW:7", 7, "LW:7"}, // a second run changes nothing
        // Marks of 100 and more go whole, in either direction.
        {"LW:123", 5, "LW:5"},
        {"Song LW:99", 100, "Song LW:100"},
        {"Song LW:100", 101, "Song LW:101"},
        // Only the first mark counts, wherever it stands; other text stays.
        {"LW:4 fresh entry", 2, "fresh entry LW:2"},
        {"up LW:3 down", 1, "up down LW:1"},
        {"lw:3 kept", 1, "lw:3 kept LW:1"},
        // The note gives way to the mark, never the mark to the 40 characters.
        {forty, 12, std::string(34, 'x') + " LW:12"},
        {std::string(35, 'x') + " LW:9", 100, std::string(33, 'x') + " LW:100"},
        {std::string(33, 'x') + " word", 7, std::string(33, 'x') + " w LW:7"},
        {std::string(35, 'x') + "     ", 7, std::string(35, 'x') + " LW:7"},
        {[&] {
             std::string s;
             for (int i = 0; i < 40; ++i)
                 s += accented;
             return s;
         }(),
         1,
         [&] {
             std::string s;
             for (int i = 0; i < 35; ++i)
                 s += accented;
             return s + " LW:1";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note + " / " + std::to_string(c.position));
        EXPECT_EQ(ChartNote(c.note, c.position), c.after);
    }
}

} // namespace
