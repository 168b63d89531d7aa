// Label text composition over a small catalogue: the texts of an album and of a file number,
// the numbered song lists, and the buffers the composition must leave alone.
#include "core/files.h"
#include "core/start.h"
#include "labels/label_compose.h"
#include "tests/core/start_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using tdp::LabelTextSettings;

// Rows for AddSongs. The defaults put a song on album 1, Sånger, as a CD, so a row may stop after
// the track. time counts hundredths of a second plus one, with 0 for none: 22501 is 22500 / 100 =
// 225 seconds, listed as 3:45.
struct Song {
    const char* title;
    const char* artist;
    int side;
    int track;
    rt::Long time = 0;
    const char* info = "";
    const char* fileNumber = "";
    rt::Long albumId = 1;
    const char* album = "Sånger";
    const char* media = "CD";
};

// The helpers work through the shared buffers ALB and TUN, so a call overwrites what its buffer
// held. A test that checks a buffer has to fill it after the last helper call that uses it.
class Compose : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        use_.Add(Tunedeck);
        use_.Add(Album);
        use_.Open();
        AddAlbum(1, "Sånger", "Åberg, Jöns", "/pics/sånger.jpg");
        AddAlbum(2, "Other Album", "Lee, Ann", "/pics/other.png");
    }
    void TearDown() override {
        use_.Release();
        CatalogueDir::TearDown();
    }
    // ASSERT_EQ leaves only the function it stands in and needs a void return type; after a failed
    // add the failure is recorded and the caller goes on.
    static void AddAlbum(rt::Long id, const char* name, const char* artist, const char* image) {
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Album = name;
        ALB.Artist = artist;
        ALB.AssociatedImage = image;
        ASSERT_EQ(Album.Add(), 0);
    }
    // Stops at the first add that fails. Clear comes before each row so that fields not set here
    // carry nothing over from the song before.
    static void AddSongs(const std::vector<Song>& songs) {
        for (const Song& s : songs) {
            Tunedeck.Clear();
            TUN.Title = s.title;
            TUN.Artist = s.artist;
            TUN.Side = static_cast<rt::Byte>(s.side);
            TUN.TrackNumber = static_cast<rt::Byte>(s.track);
            TUN.Time = s.time;
            TUN.AdditionalInformation1 = s.info;
            TUN.FileNumber = s.fileNumber;
            TUN.AlbumID = s.albumId;
            TUN.Album = s.album;
            TUN.Media = s.media;
            ASSERT_EQ(Tunedeck.Add(), 0) << s.title;
        }
    }
    // Fetches by the album id key and returns a copy, which a test can change without touching the
    // file. As it returns a value it checks with EXPECT, so after a failed Get the caller receives
    // what ALB holds.
    static AlbumRecord ReadAlbum(rt::Long id) {
        ALB.AlbumID = id;
        EXPECT_EQ(Album.Get(ALB_KEYALBUMID), 0);
        return ALB;
    }
    // Walks the songs in title order until the title matches; a nonzero Next ends the walk. A
    // title that is not found records a failure and gives an empty record, so the test fails
    // whatever is composed from it.
    static TunedeckRecord ReadSong(const char* title) {
        Tunedeck.Set(TUN_SongsByTitle);
        while (Tunedeck.Next() == 0)
            if (TUN.Title == title)
                return TUN;
        ADD_FAILURE() << "no song " << title;
        return {};
    }
    tdp::FileUse use_;
};

// The same spelling as album 1's artist: in that album's list a song by him goes without an
// artist, while another artist is named and turned round, from Doe, Jane to Jane Doe.
const char* kJöns = "Åberg, Jöns";

TEST_F(Compose, AlbumTextsAndSongLists) {
    // Song gets its time from the time field and Other from the text 4:10; Intro has neither, so
    // its line ends after the title.
    AddSongs({{"Intro", kJöns, 1, 1},
              {"Song", kJöns, 1, 2, 22501},
              {"Other", "Doe, Jane", 2, 1, 0, "4:10"}});
    struct Case {
        const char* name;
        LabelTextSettings settings;
        const char* artist; // the album's artist, when not the stored one
        std::string description, spine, flap, cover, sideA, sideB;
    };
    const std::string cover = "  1. Intro\r\n  2. Song (3:45)\r\n  1. Other - Jane Doe (4:10)";
    // Side B opens with a line break because Other is third in the whole list, and a line that is
    // not the list's first carries its break in front. In SongLineRules Zero leads the list, so
    // both sides open without one.
    const std::vector<Case> cases = {
        {"title first",
         {false, "."},
         nullptr,
         "Sånger - Jöns Åberg",
         "Sånger - Jöns Åberg",
         "Sånger\r\nJöns Åberg",
         cover,
         "  1. Intro\r\n  2. Song (3:45)",
         "\r\n  1. Other - Jane Doe (4:10)"},
        {"artist first keeps the stored name on the spine, flips the song's",
         {true, ")"},
         nullptr,
         "Sånger - Jöns Åberg",
         "Åberg, Jöns - Sånger",
         "Åberg, Jöns\r\nSånger",
         "  1) Intro\r\n  2) Song (3:45)\r\n  1) Jane Doe - Other (4:10)",
         "  1) Intro\r\n  2) Song (3:45)",
         "\r\n  1) Jane Doe - Other (4:10)"},
        {"various in any case gives the album alone",
         {false, "."},
         "vaRIOus",
         "Sånger - vaRIOus",
         "Sånger",
         "Sånger",
         "  1. Intro - Jöns Åberg\r\n  2. Song - Jöns Åberg (3:45)\r\n"
         "  1. Other - Jane Doe (4:10)",
         "  1. Intro - Jöns Åberg\r\n  2. Song - Jöns Åberg (3:45)",
         "\r\n  1. Other - Jane Doe (4:10)"},
        {"a blank delimiter is a full stop",
         {false, " "},
         nullptr,
         "Sånger - Jöns Åberg",
         "Sånger - Jöns Åberg",
         "Sånger\r\nJöns Åberg",
         cover,
         "  1. Intro\r\n  2. Song (3:45)",
         "\r\n  1. Other - Jane Doe (4:10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlbumRecord album = ReadAlbum(1);
        // Only the local copy gets the other artist; the next round reads the stored one again.
        // With vaRIOus no song matches the album's artist, so the lines name Jöns as well.
        if (c.artist)
            album.Artist = c.artist;
        LabelsRecord label;
        EXPECT_TRUE(tdp::ComposeFromAlbum(album, label, c.settings));
        EXPECT_EQ(label.LABELDESCRIPTION.str(), c.description);
        EXPECT_EQ(label.CDSPINE.str(), c.spine);
        EXPECT_EQ(label.CDTITLE.str(), c.spine);
        EXPECT_EQ(label.CASSETTEFLAP, c.flap);
        EXPECT_EQ(label.CassetteTitle, c.flap);
        EXPECT_EQ(label.CDCoverText, c.cover);
        EXPECT_EQ(label.CDINSIDETEXT, c.cover);
        EXPECT_EQ(label.CassetteContentsA, c.sideA);
        EXPECT_EQ(label.CassetteContentsB, c.sideB);
        EXPECT_EQ(label.ALBUMID, 1);
        EXPECT_EQ(label.IMAGENAME.str(), "/pics/sånger.jpg");
    }
}

TEST_F(Compose, SongLineRules) {
    // NoTrack is added before Two yet listed after it: it is given its number 3 first, and the
    // lines are then ordered by side and number. Neither "00:00 - 3:00" nor "no colon" yields a
    // time.
    AddSongs({{"Zero", kJöns, 0, 2},
              {"One", kJöns, 1, 1, 366001}, // 1:01:00: the hours are dropped
              {"NoTrack", kJöns, 2, 0},     // the third collected: numbered 3
              {"Two", kJöns, 2, 1, 0, "00:00 - 3:00"},
              {"Three", kJöns, 3, 1, 0, "no colon"}});
    LabelsRecord label;
    ASSERT_TRUE(tdp::ComposeFromAlbum(ReadAlbum(1), label, {false, "."}));
    EXPECT_EQ(label.CDCoverText,
              "  2. Zero\r\n  1. One (1:00)\r\n  1. Two\r\n  3. NoTrack\r\n  1. Three");
    // Sides 0 and 3 on both cassette sides, 1 on A only, 2 on B only.
    EXPECT_EQ(label.CassetteContentsA, "  2. Zero\r\n  1. One (1:00)\r\n  1. Three");
    EXPECT_EQ(label.CassetteContentsB, "  2. Zero\r\n  1. Two\r\n  3. NoTrack\r\n  1. Three");
}

TEST_F(Compose, SixtySongsGiveFiftyOneLines) {
    std::vector<std::string> titles;
    std::vector<Song> songs;
    for (int i = 1; i <= 60; ++i)
        titles.push_back("Track " + std::to_string(i));
    // A second loop, because the c_str() pointers hold only once titles has stopped growing: a
    // reallocation moves the strings, and short ones are commonly stored inside the string object
    // itself.
    for (int i = 0; i < 60; ++i)
        songs.push_back({titles[i].c_str(), kJöns, 1, i + 1});
    AddSongs(songs);
    LabelsRecord label;
    ASSERT_TRUE(tdp::ComposeFromAlbum(ReadAlbum(1), label, {false, "."}));
    int lines = 1;
    // Breaks separate the lines, so the count starts at 1 and 50 breaks make 51 lines. Stepping by
    // 2 passes the break just found; without it the search would find the same one for ever.
    for (std::size_t p = 0; (p = label.CDCoverText.find("\r\n", p)) != std::string::npos; p += 2)
        ++lines;
    EXPECT_EQ(lines, 51);
    // Numbers are set right in three columns: two blanks before 1, one before 51.
    EXPECT_NE(label.CDCoverText.find(" 51. Track 51"), std::string::npos);
    EXPECT_EQ(label.CDCoverText.find("Track 52"), std::string::npos);
}

TEST_F(Compose, AlbumWithoutSongsChangesTitlesOnly) {
    LabelsRecord label;
    // Filled beforehand, to tell fields left alone from fields blanked. Album 2 has a picture of
    // its own, which must not replace kept.gif while the album has no songs.
    label.CDCoverText = "kept cover";
    label.CassetteContentsA = "kept side";
    label.IMAGENAME = "kept.gif";
    EXPECT_FALSE(tdp::ComposeFromAlbum(ReadAlbum(2), label, {false, "."}));
    EXPECT_EQ(label.CDSPINE.str(), "Other Album - Ann Lee");
    EXPECT_EQ(label.CDCoverText, "kept cover");
    EXPECT_EQ(label.CassetteContentsA, "kept side");
    EXPECT_EQ(label.IMAGENAME.str(), "kept.gif");
}

TEST_F(Compose, FileNumber) {
    const char* long20 = "ABCDEFGHIJ0123456789";
    // Beta and Alpha share F12 across two albums and are listed together, track 1 before track 2.
    // Elsewhere has another number, and Tape is a Cassette where the picked song is a CD, so both
    // stay out.
    AddSongs({{"Beta", kJöns, 1, 2, 0, "", "F12", 1},
              {"Alpha", "Lee, Ann", 1, 1, 22501, "", "F12", 2, "Other Album"},
              {"Elsewhere", kJöns, 1, 1, 0, "", "F13"},
              {"Long", kJöns, 1, 1, 0, "", long20, 0},
              {"Tape", kJöns, 1, 1, 0, "", "F12", 1, "Sånger", "Cassette"}});
    // The file number is padded to 20 places: F12 takes 3 and leaves 17.
    const std::string pad17(17, ' ');
    // The album buffer belongs to another window: it must come out as it went in.
    Album.Clear();
    ALB.Album = "Someone else's album";
    const AlbumRecord before = ALB;
    const TunedeckRecord beta = ReadSong("Beta");
    LabelsRecord label;
    ASSERT_TRUE(tdp::ComposeFromSong(beta, label, {false, "."}));
    EXPECT_EQ(label.LABELDESCRIPTION.str(), "File Number F12");
    EXPECT_EQ(label.CDSPINE.str(), "File Number F12" + pad17 + " Sånger - Jöns Åberg");
    EXPECT_EQ(label.CASSETTEFLAP, "File Number F12" + pad17 + "\r\nSånger\r\nJöns Åberg");
    // Beta's line names its artist although the spine does too: songs of one file number may come
    // from several albums, and ALBUMID stays 0.
    EXPECT_EQ(label.CDCoverText, "  1. Alpha - Ann Lee (3:45)\r\n  2. Beta - Jöns Åberg");
    EXPECT_EQ(label.ALBUMID, 0);
    // The picked song's own album gives the picture.
    EXPECT_EQ(label.IMAGENAME.str(), "/pics/sånger.jpg");
    // The picture came from album 1's record, yet ALB must still equal the copy taken before
    // composing.
    EXPECT_EQ(ALB, before);

    LabelsRecord artistFirst;
    ASSERT_TRUE(tdp::ComposeFromSong(beta, artistFirst, {true, "."}));
    // An album's own artist-first spine keeps Åberg, Jöns as stored; here the name is turned
    // round, and the flap joins artist and album on one line.
    EXPECT_EQ(artistFirst.CDSPINE.str(), "File Number F12" + pad17 + " Jöns Åberg - Sånger");
    EXPECT_EQ(artistFirst.CASSETTEFLAP, "File Number F12" + pad17 + "\r\nJöns Åberg - Sånger");

    // A full file number has no padding; a song without an album has no picture.
    LabelsRecord full;
    // A name put in beforehand shows that the picture is cleared and not just left: Long has album
    // id 0.
    full.IMAGENAME = "old.gif";
    ASSERT_TRUE(tdp::ComposeFromSong(ReadSong("Long"), full, {false, "."}));
    EXPECT_EQ(full.CDSPINE.str(), std::string("File Number ") + long20 + " Sånger - Jöns Åberg");
    EXPECT_EQ(full.IMAGENAME.str(), "");
}

TEST_F(Compose, BlankFileNumberReadsTheSongsAlbumFromTheSongOn) {
    // The list begins at the picked song, so First, which comes before Second, is left out. Not
    // mine carries album 1's id and name but another artist, and stays out too.
    AddSongs({{"First", kJöns, 1, 1},
              {"Second", kJöns, 1, 2, 0, "4:10"},
              {"Third", kJöns, 1, 3},
              {"Not mine", "Lee, Ann", 1, 4}});
    Album.Clear();
    ALB.Album = "Someone else's album";
    ALB.Artist = "Someone";
    const AlbumRecord before = ALB;
    LabelsRecord label;
    ASSERT_TRUE(tdp::ComposeFromSong(ReadSong("Second"), label, {false, "."}));
    EXPECT_EQ(label.LABELDESCRIPTION.str(), "Sånger - Jöns Åberg");
    EXPECT_EQ(label.CASSETTEFLAP, "Sånger\r\nJöns Åberg");
    EXPECT_EQ(label.CDCoverText, "  2. Second (4:10)\r\n  3. Third");
    EXPECT_EQ(ALB, before);

    LabelsRecord artistFirst;
    ASSERT_TRUE(tdp::ComposeFromSong(ReadSong("Second"), artistFirst, {true, "."}));
    EXPECT_EQ(artistFirst.LABELDESCRIPTION.str(), "Jöns Åberg - Sånger");
    // Artist first still takes two lines on this flap, where a file number's flap puts both on
    // one.
    EXPECT_EQ(artistFirst.CASSETTEFLAP, "Jöns Åberg\r\nSånger");
}

} // namespace
