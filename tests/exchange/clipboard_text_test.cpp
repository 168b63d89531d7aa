// The text rules of the loaders: clipboard lines, numbering and cleaning, artist, title and
// time of a line, audio file names, and the song list put on the clipboard.
#include "exchange/album_windows.h"
#include "exchange/clipboard_loader.h"

#include <gtest/gtest.h>

namespace {

using namespace tdp;

TEST(ClipboardText, SplitsAtEveryKindOfLineEnd) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"A\nB", {"A", "B"}},
        {"A\r\nB\r\n", {"A", "B", ""}},
        {"A\n\rB", {"A", "B"}},
        {"A\tB\rC", {"A\tB", "C"}}, // a tab before a CR stays in its line
        {"A\tB", {"A", "B"}},
        {"Artist_-_Song\rX", {"Artist - Song", "X"}},
        {"word", {"word"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitClipboardLines(c.text), c.lines) << c.text;
}

// The whole text pass of one album: lines cleaned, then artist, title and time of each.
std::vector<ClipboardSong> Songs(const std::string& text, const std::string& albumArtist) {
    std::vector<std::string> lines = SplitClipboardLines(text);
    CleanClipboardLines(lines);
    std::vector<ClipboardSong> songs;
    for (const std::string& l : lines)
        songs.push_back(SongFromLine(l, albumArtist));
    return songs;
}

TEST(ClipboardText, LinesGiveArtistTitleAndTime) {
    const struct {
        const char* albumArtist;
        const char* text;
        std::vector<std::tuple<std::string, std::string, rt::Long>> songs; // saved lines
    } cases[] = {
        {"Various Artists", "01-Artist-Song 1\r\n02-Artist-Song 2\r\n",
         {{"Artist", "Song 1", 0}, {"Artist", "Song 2", 0}}},
        {"VARIOUS", "05-A-X\r\n06-B-Y\r\n", {{"A", "X", 0}, {"B", "Y", 0}}},
        {"Various", "Jay-Z - Song\r\n", {{"Jay-z", "Song", 0}}},
        // A time: three minutes 45 seconds plus the convention's 1.
        {"Various", "Artist-Some Song 3:45\r\n", {{"Artist", "Some Song", 22501}}},
        {"Various", "Artist-Long One 12:05\r\n", {{"Artist", "Long One", 72501}}},
        // A colon inside a title is no time.
        {"Various", "Artist-Part 2: The Return\r\n", {{"Artist", "Part 2: The Return", 0}}},
        {"Solo", "Title {SLASH} Other.wav\r\n", {{"Solo", "Title / Other", 0}}},
        {"The Band", "The Band-Song\r\n", {{"The Band", "The Band-Song", 0}}},
        {"THE BAND", "The Band-Song\r\n", {{"The Band", "Song", 0}}},
        {"Solo", "it's (live) & more/less\r\n", {{"Solo", "It's (Live) & More/Less", 0}}},
    };
    for (const auto& c : cases) {
        const auto songs = Songs(c.text, c.albumArtist);
        std::vector<std::tuple<std::string, std::string, rt::Long>> saved;
        for (const ClipboardSong& s : songs)
            if (s.save)
                saved.emplace_back(s.artist, s.title, s.time);
        EXPECT_EQ(saved, c.songs) << c.text;
    }
}

TEST(ClipboardText, NumberingConfirmedByTheNextLineAndResetWhenItBreaks) {
    std::vector<std::string> lines = {"07-A-X", "08-B-Y", "C-Z", "D-W"};
    CleanClipboardLines(lines);
    EXPECT_EQ(lines[0], " A-X");
    EXPECT_EQ(lines[1], " B-Y");
    EXPECT_EQ(lines[2], "C-Z");
    EXPECT_EQ(lines[3], "D-W");
    // The empty last line of a text ending in a line break is skipped.
    EXPECT_FALSE(SongFromLine("", "Solo").save);
}

TEST(FolderNames, AudioFilesWithAHyphenBecomeSongs) {
    const std::vector<std::string> names = {"ARTIST - OTHER.MP3", "ARTIST - TITLE.WAV", "NOTES.TXT",
                                            "TRACK01.WAV", "#05 GUEST - SONG.wav"};
    const auto single = FolderSongs(names, "Artist");
    ASSERT_EQ(single.size(), 3u);
    // Written from the last listed back to the first; positions count every file.
    EXPECT_EQ(single[0].track, 5);
    EXPECT_EQ(single[0].title, "Song");
    EXPECT_EQ(single[1].track, 2);
    EXPECT_EQ(single[1].artist, "Artist");
    EXPECT_EQ(single[1].title, "Title");
    EXPECT_EQ(single[2].track, 1);
    EXPECT_EQ(single[2].title, "Other");
    const auto various = FolderSongs({"#05 ARTIST - TITLE.WAV"}, "various hits");
    ASSERT_EQ(various.size(), 1u);
    EXPECT_EQ(various[0].track, 5);
    EXPECT_EQ(various[0].artist, "Artist ");
    EXPECT_EQ(various[0].title, "Title");
}

TEST(SongListText, OneLinePerSongOrAllInOne) {
    const std::vector<ListedSong> songs = {
        {1, 1, "Artist", "First Song", 22501},
        {1, 2, "Guest", "Second Song", 24201},
        {1, 3, "ARTIST", "Silent", 0}, // the artist differs in case: written out
        {2, 1, "Artist", "Flip", 22501},
    };
    EXPECT_EQ(SongListText("Artist", "Album", songs, true),
              "Album:  Artist - Album\r\n1.  First Song (3:45)\r\n2.  Guest - Second Song (4:02)\r\n"
              "3.  ARTIST - Silent ()\r\n2-1.  Flip (3:45)\r\n");
    EXPECT_EQ(SongListText("Artist", "Album", {songs[0], songs[1]}, false),
              "Album:  Artist - Album   1.  First Song (3:45)   2.  Guest - Second Song (4:02)");
    EXPECT_EQ(SongListText("Artist", "Album", {}, true), "Album:  Artist - Album\r\n");
}

} // namespace
