// OK of the quick-add windows over small catalogues: which album the songs get, what each
// staged track becomes, and what is left when a write fails.
#include "entry/quick_add_ok.h"
#include "quick_entry_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace quickentry;

// Runs WriteQuickAdd, the step behind the OK button, directly on a small catalogue with no window
// open. Each test stages tracks under an instance number, lets the fixture fill the song buffer
// and make the call, then reads albums, songs, remaining staged tracks and messages back as short
// texts. Staging comes before the call, which turns the tracks into songs and removes those it has
// written. Two tests plant SQL triggers that refuse one write, to separate a song that is skipped
// from a failure that undoes everything.
constexpr rt::Long kMine = 3;  // the window's instance
// Tracks staged under this number must still be there after an OK given for kMine.
constexpr rt::Long kOther = 4; // another window's

// Fills the song buffer with values that no staged track has, so an expected row shows which
// fields came from the window's record and which from the track.
class QuickAddOkTest : public QuickEntryDir {
protected:
    // OK as a window gives it, the album fields in the song buffer.
    QuickAddOutcome Ok(bool compilation, bool addAlbum, const std::string& artist = "Artist",
                       const std::string& album = "Album") {
        QuickAddOutcome out;
        uitest::RunProgram([&] {
            FileUse use{&Album, &Tunedeck, &AddWizard};
            use.Open();
            // Clear comes before the assignments, since it would wipe them, and keeps fields not
            // set here from carrying over what an earlier case left.
            Tunedeck.Clear();
            TUN.Artist = artist;
            TUN.Album = album;
            TUN.Media = "Vinyl";
            TUN.FileNumber = "F1";
            TUN.ReleaseDate = 1999;
            TUN.CategoryID = 6;
            TUN.Side = 1;
            TUN.Mix = "buffer mix";
            // Used for a track without a time of its own: staged with 0, a song gets 777 and the
            // info text below; staged with 18501, it gets 18501 and 03:05.
            TUN.Time = 777;
            TUN.AdditionalInformation1 = "buffer info";
            TUN.Notes = "album notes";
            QuickAddOk ok;
            ok.instance = kMine;
            ok.compilation = compilation;
            ok.addAlbum = addAlbum;
            ok.cdIdentifier = "CD-1";
            out = WriteQuickAdd(ok);
            EXPECT_EQ(TUN.Artist, artist); // the window's record is left as it was
        });
        return out;
    }
    // Songs as "id albumId artist/title track time info".
    static std::vector<std::string> SongRows(rt::Long fromId = 1) {
        std::vector<std::string> out;
        // fromId leaves out songs a test put in beforehand: 20001 lists just those added after id
        // 20000.
        for (const TunedeckRecord& s : Songs())
            if (s.ID >= fromId)
                out.push_back(std::to_string(s.ID) + " " + std::to_string(s.AlbumID) + " " +
                              s.Artist.str() + "/" + s.Title.str() + " " +
                              std::to_string(s.TrackNumber) + " " + std::to_string(s.Time) + " " +
                              s.AdditionalInformation1.str());
        return out;
    }
    // Media and identifier are appended even when blank, which is why an album put in without them
    // is expected with two trailing spaces.
    static std::vector<std::string> AlbumRows() {
        std::vector<std::string> out;
        for (const AlbumRecord& a : Albums())
            out.push_back(std::to_string(a.AlbumID) + " " + a.Artist.str() + "/" + a.Album.str() +
                          " " + a.Media.str() + " " + a.CDIdentifier.str());
        return out;
    }
    // Keeps the text before the first colon; without a colon find gives npos and the whole message
    // stays.
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (const std::string& s : Shown())
            out.push_back(s.substr(0, s.find(':')));
        return out;
    }
};

// With the box checked, the plain name is tried, then the name with (Copy); if both are taken, the
// songs join the original album after a warning. Unchecked, an album is joined only if name and
// artist both match: album 4 by Other does not, so the song gets album id 0.
TEST_F(QuickAddOkTest, TheAlbumTheSongsGo) {
    struct Case {
        const char* name;
        std::vector<std::tuple<rt::Long, std::string, std::string>> albums; // before
        bool addAlbum;
        std::vector<std::string> albumsAfter;
        rt::Long songsAlbum;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {"a new album", {}, true, {"1 Artist/Album Vinyl CD-1"}, 1, {}},
        {"same name and artist: a copy",
         {{4, "Artist", "Album"}},
         true,
         {"4 Artist/Album  ", "5 Artist/Album (Copy) Vinyl CD-1"},
         5,
         {}},
        {"the copy taken too: the songs join the existing album",
         {{4, "Artist", "Album"}, {9, "Artist", "Album (Copy)"}},
         true,
         {"4 Artist/Album  ", "9 Artist/Album (Copy)  "},
         4,
         {"Warning"}},
        {"box unchecked, the album exists",
         {{4, "Artist", "Album"}},
         false,
         {"4 Artist/Album  "},
         4,
         {}},
        {"box unchecked, no such album",
         {{4, "Other", "Album"}},
         false,
         {"4 Other/Album  "},
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The cases share one catalogue. Emptying both files makes the ids start over, so the
            // song has id 1 in each case and a new album gets 1, or 5 after an existing 4.
            FileUse use{&Album, &Tunedeck};
            use.Open();
            Album.Empty();
            Tunedeck.Empty();
        }
        for (const auto& [id, artist, album] : c.albums)
            AddAlbum(id, artist, album);
        Stage(kMine, 1, "One");
        const QuickAddOutcome out = Ok(false, c.addAlbum);
        // Holds for the warning case too: joining the existing album is not a failure.
        EXPECT_TRUE(out.committed);
        EXPECT_EQ(AlbumRows(), c.albumsAfter);
        EXPECT_EQ(SongRows(), (std::vector<std::string>{"1 " + std::to_string(c.songsAlbum) +
                                                        " Artist/One 1 777 buffer info"}));
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_TRUE(Staged(kMine).empty());
    }
}

TEST_F(QuickAddOkTest, EmptyStagingAddsTheAlbumOnly) {
    // The other window's track must neither become a song here nor be removed by this OK.
    Stage(kOther, 1, "Not mine");
    const QuickAddOutcome out = Ok(false, true);
    EXPECT_TRUE(out.committed);
    EXPECT_EQ(AlbumRows(), (std::vector<std::string>{"1 Artist/Album Vinyl CD-1"}));
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(Staged(kOther).size(), 1u);
}

TEST_F(QuickAddOkTest, WhatEachStagedTrackBecomes) {
    // Ids with gaps far above the record count: the new songs follow the highest.
    AddSong(1, "Old");
    AddSong(500, "Old");
    AddSong(20000, "Old");
    // Times are hundredths of a second plus one: 185 s gives 18500 + 1. The staged artist goes
    // unused, since on a single-artist album the song takes the album's.
    Stage(kMine, 1, "Timed", "Someone", 18501); // 0:03:05
    // Becomes "Track 3" after its number, and takes time and info from the buffer.
    Stage(kMine, 3, "");                        // blank title, no time
    Stage(kOther, 1, "Another window's");
    const QuickAddOutcome out = Ok(false, true);
    EXPECT_TRUE(out.committed);
    EXPECT_EQ(out.songsAdded, 2);
    EXPECT_EQ(SongRows(20001),
              (std::vector<std::string>{"20001 1 Artist/Timed 1 18501 03:05",
                                        "20002 1 Artist/Track 3 3 777 buffer info"}));
    const TunedeckRecord s = Songs().back();
    EXPECT_EQ(s.Mix, "buffer mix"); // the other fields come from the window's record
    EXPECT_EQ(s.Media, "Vinyl");
    EXPECT_EQ(s.FileNumber, "F1");
    EXPECT_EQ(s.CategoryID, 6);
    EXPECT_TRUE(Staged(kMine).empty());
    EXPECT_EQ(Staged(kOther).size(), 1u);
}

// The album of a compilation goes under Various, while the staged artists become the songs' own.
TEST_F(QuickAddOkTest, ACompilationIsByVariousAndEachSongByItsOwnArtist) {
    // Because CD-1 belongs to this album, the new album 5 is written without an identifier.
    AddAlbum(4, "Various", "Hits", "CD-1"); // holds the disc's identifier already
    Stage(kMine, 1, "First", "Anna");
    Stage(kMine, 2, "Second", "Ben");
    EXPECT_TRUE(Ok(true, true, "", "Hits 2").committed);
    EXPECT_EQ(AlbumRows(),
              (std::vector<std::string>{"4 Various/Hits  CD-1", "5 Various/Hits 2 Vinyl "}));
    EXPECT_EQ(SongRows(), (std::vector<std::string>{"1 5 Anna/First 1 777 buffer info",
                                                    "2 5 Ben/Second 2 777 buffer info"}));
}

TEST_F(QuickAddOkTest, ASongThatCannotBeAddedKeepsItsStagedTrack) {
    Stage(kMine, 1, "Good");
    Stage(kMine, 2, "Refused");
    Stage(kMine, 3, "Also good");
    {
        // A trigger can only be created on an existing table, so the songs file is opened once
        // before the SQL runs.
        FileUse use{&Tunedeck};
        use.Open();
    }
    // RAISE(ABORT) rejects just the insert of this title, so the writer meets one failing add
    // between two that work.
    ASSERT_EQ(ExecSql("tdpdata.tps", "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN "
                                     "NEW.Title = 'Refused' BEGIN SELECT RAISE(ABORT, 'no'); END"),
              "");
    const QuickAddOutcome out = Ok(false, true);
    EXPECT_TRUE(out.committed);
    // Track 3 gets id 2: the refused song uses up no id.
    EXPECT_EQ(SongRows(), (std::vector<std::string>{"1 1 Artist/Good 1 777 buffer info",
                                                    "2 1 Artist/Also good 3 777 buffer info"}));
    EXPECT_EQ(Staged(kMine), (std::vector<std::string>{"2 /Refused 0"}));
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u); // every failure in one message
    EXPECT_NE(shown[0].find("Error adding to music database from Wizard:  "), std::string::npos);
    EXPECT_NE(shown[0].find("Track 2"), std::string::npos);
}

TEST_F(QuickAddOkTest, AFailureBeforeTheCommitChangesNothing) {
    Stage(kMine, 1, "One");
    Stage(kMine, 2, "Two");
    {
        FileUse use{&AddWizard};
        use.Open();
    }
    // Refuses the removal of staged track 2. Unlike a refused song, which is skipped, this failure
    // stops the commit.
    ASSERT_EQ(ExecSql("TDPAdWiz.tps", "CREATE TRIGGER keep BEFORE DELETE ON records WHEN "
                                      "OLD.Track = 2 BEGIN SELECT RAISE(ABORT, 'kept'); END"),
              "");
    const QuickAddOutcome out = Ok(false, true);
    EXPECT_FALSE(out.committed);
    // Album, songs and staged tracks go back together, so nothing is half written and both tracks
    // are there for another OK.
    EXPECT_TRUE(Albums().empty());
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(Staged(kMine).size(), 2u);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Nothing was saved."), std::string::npos);
}

} // namespace
