// What the album form does to an album's songs in one go: drops, re-assigning by file number
// and media, the cascade, replace and swap, and the songs a cancelled new album leaves. Each
// runs as one transaction: a write refused half way leaves every song as it was.
#include "catalogue/albums/album_songs.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "tests/core/start_fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace tdp;

// Fixture that gives each test an open song, album and playlist-detail file, with one stored
// album, number 1. That album stays in the ALB buffer after SetUp, and the calls under test take
// the current album from there, so a test changes ALB fields to change their input. TUN is shared
// too: the helpers below overwrite it.
class AlbumSongsTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        use_ = std::make_unique<FileUse>(
            std::initializer_list<rt::DataFile*>{&Tunedeck, &Album, &PlaylistDetails});
        // The files open only after the base SetUp has run, and TearDown releases them before the
        // base TearDown; keep that nesting.
        use_->Open();
        Album.Clear();
        ALB.AlbumID = 1;
        ALB.Artist = "Band";
        ALB.Album = "First";
        ALB.Media = "CD";
        ALB.FileNumber = "F1";
        ALB.ReleaseDate = 77000;
        ASSERT_EQ(Album.Add(), 0);
        // The side shown in the form. ReplaceInAlbumSongs starts from it, so a test that depends
        // on another side sets it first.
        GLO_Side = 1;
    }
    void TearDown() override {
        use_.reset();
        CatalogueDir::TearDown();
    }

    // The default media and file number equal those of album 1, so a song added without them is a
    // match for ReassignSongs. Album is "Old" rather than "First", which makes a cascaded album
    // title visible.
    void AddSong(int id, int album, int side, int track, const std::string& artist,
                 const std::string& title, const std::string& media = "CD",
                 const std::string& fileNumber = "F1") {
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.AlbumID = album;
        TUN.Side = static_cast<rt::Byte>(side);
        TUN.TrackNumber = static_cast<rt::Byte>(track);
        TUN.Artist = artist;
        TUN.Title = title;
        TUN.Album = "Old";
        TUN.Media = media;
        TUN.FileNumber = fileNumber;
        TUN.Notes = "notes of " + std::to_string(id);
        ASSERT_EQ(Tunedeck.Add(), 0) << rt::ErrorText();
    }
    // Returns a copy of the record, so a later read does not alter it. A missing id fails the test
    // but does not stop it, and the returned fields then mean nothing.
    TunedeckRecord Song(int id) {
        Tunedeck.Clear();
        TUN.ID = id;
        EXPECT_EQ(Tunedeck.Get(TUN_KEYID), 0) << id;
        return TUN;
    }
    bool Exists(int id) {
        Tunedeck.Clear();
        TUN.ID = id;
        return Tunedeck.Get(TUN_KEYID) == 0;
    }
    // Every song as id -> "album/artist/title".
    std::map<int, std::string> All() {
        // The text goes on with the album title and file number, for example "1/A/a/First/F7".
        // Comparing two such maps shows a change in these five fields only, not in side, track or
        // notes.
        std::map<int, std::string> out;
        Tunedeck.Set(TUN_KEYID);
        while (Tunedeck.Next() == 0)
            out[TUN.ID] = std::to_string(TUN.AlbumID) + "/" + TUN.Artist.str() + "/" +
                          TUN.Title.str() + "/" + TUN.Album.str() + "/" + TUN.FileNumber.str();
        return out;
    }
    // Refuses every write of song `id` from now on, as another program's constraint would.
    void RefuseWritesOf(int id) {
        // The trigger fires on updates only; adding and deleting still work. ABORT undoes just the
        // refused statement and leaves the transaction open, so songs updated earlier stay changed
        // unless the caller rolls back. The trigger's name is fixed, so a second call on the same
        // file fails.
        ASSERT_EQ(ExecSql(Tunedeck.OpenedPath(),
                          "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN OLD.ID = " +
                              std::to_string(id) + " BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  "");
    }

    std::unique_ptr<FileUse> use_;
};

TEST_F(AlbumSongsTest, ADroppedSongIsCopiedUnderTheHighestNumberPlusOne) {
    AddSong(5, 2, 2, 7, "Other", "Dropped");
    // Holds the highest number, so the copy of song 5 becomes 40 + 1 = 41, not 6.
    AddSong(40, 1, 1, 1, "Band", "Mine");
    const rt::Long copy = DropSongOnAlbum(5);
    EXPECT_EQ(copy, 41);
    const TunedeckRecord original = Song(5);
    EXPECT_EQ(original.AlbumID, 2);
    TunedeckRecord added = Song(41);
    EXPECT_EQ(added.AlbumID, 1);
    // Only the album number is taken from the current album; the copy keeps its own album title
    // "Old" although album 1 is called "First".
    EXPECT_EQ(added.Album.str(), "Old");
    EXPECT_EQ(added.Side, 2);
    EXPECT_EQ(added.TrackNumber, 7);
    EXPECT_EQ(added.Notes, "notes of 5");

    // A song of this album, or one that is gone, adds nothing.
    EXPECT_EQ(DropSongOnAlbum(40), 0);
    EXPECT_EQ(DropSongOnAlbum(999), 0);
    EXPECT_EQ(All().size(), 3u);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(AlbumSongsTest, ReassignTakesEverySongOfTheFileNumberAndMedia) {
    AddSong(1, 0, 1, 1, "A", "a", "CD", "F1");
    // Matches despite the lower case and the trailing blank, and is taken over although it already
    // belongs to album 3. Songs 3 and 4 each miss on one of the two values.
    AddSong(2, 3, 1, 2, "B", "b", "CD", "f1 ");
    AddSong(3, 0, 1, 3, "C", "c", "CD", "F2");
    AddSong(4, 0, 1, 4, "D", "d", "LP", "F1");
    // The answer has to be queued before the call, because the question is asked inside it.
    Messages().Push(rt::ButtonYes);
    ReassignSongs();
    EXPECT_EQ(Song(1).AlbumID, 1);
    EXPECT_EQ(Song(2).AlbumID, 1);
    EXPECT_EQ(Song(3).AlbumID, 0);
    EXPECT_EQ(Song(4).AlbumID, 0);
    EXPECT_EQ(Song(2).Side, 1);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Assign Songs To Album: Do you want to assign all songs with file number "
                        "\"F1\" and media type \"CD\" to this album?");
    EXPECT_EQ(shown[1], "Process complete.: 2 songs assigned.");
}

TEST_F(AlbumSongsTest, ReassignReportsWhatWasNotFound) {
    struct Case {
        const char* media;
        const char* fileNumber;
        const char* message;
    };
    // The album stays "CD" and "F1" while the single song varies. "DVD" and "AA" both differ only
    // in media, yet the expected messages differ: one sorts after "CD", the other before it.
    const Case cases[] = {
        {"CD", "F9", "Process failed.: No songs with that file number were found."},
        {"DVD", "F1", "Process failed.: No songs with that media type were found."},
        {"AA", "F1", "Process failed.: No songs with that media type and file number were found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case adds song number 1 again, so the one from the previous case has to go first.
        Tunedeck.Empty();
        AddSong(1, 0, 1, 1, "A", "a", c.media, c.fileNumber);
        Messages().Push(rt::ButtonYes);
        ReassignSongs();
        // Shown() hands over the messages since its last call, so each round counts two: the
        // question and the result.
        const auto shown = Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], c.message);
        EXPECT_EQ(Song(1).AlbumID, 0);
    }
}

TEST_F(AlbumSongsTest, AReassignThatFailsHalfWayAssignsNothing) {
    AddSong(1, 0, 1, 1, "A", "a");
    AddSong(2, 0, 1, 2, "B", "b");
    AddSong(3, 0, 1, 3, "C", "c");
    // The refused song lies between two that can be written, so the loop below catches an
    // assignment kept on either side of it.
    RefuseWritesOf(2);
    Messages().Push(rt::ButtonYes);
    ReassignSongs();
    for (int id : {1, 2, 3})
        EXPECT_EQ(Song(id).AlbumID, 0) << id;
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    // Finding the text at position 0 is a prefix test; the database's own error text follows and
    // is not compared.
    EXPECT_EQ(shown[1].rfind("Assignment Cancelled: Error updating song database - ", 0), 0u)
        << shown[1];
}

TEST_F(AlbumSongsTest, ReassignWithABlankFileNumberPicksOneSong) {
    AddSong(7, 0, 1, 1, "A", "a");
    ALB.FileNumber = "";
    // Stands in for the selection window. Its contract is to leave the picked song in the TUN
    // buffer and respond completed; ReassignSongs then assigns that song without a question or a
    // closing message.
    RegisterProcedure("SelectFileNumber", [] {
        ProcedureScope scope;
        Tunedeck.Clear();
        TUN.ID = 7;
        Tunedeck.Get(TUN_KEYID);
        scope.Respond(ResponseCompleted);
    });
    ReassignSongs();
    EXPECT_EQ(Song(7).AlbumID, 1);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(AlbumSongsTest, CascadeCopiesTheChosenFieldsIntoEverySide) {
    AddSong(1, 1, 1, 1, "A", "a");
    AddSong(2, 1, 2, 1, "B", "b");
    AddSong(3, 2, 1, 1, "C", "c");
    // Changed in the buffer only and not written to the album file; the songs still receive "F7".
    ALB.FileNumber = "F7";
    Messages().Push(2); // Compilation
    EXPECT_TRUE(CopyAlbumToSongs());
    EXPECT_EQ(All()[1], "1/A/a/First/F7");
    EXPECT_EQ(All()[2], "1/B/b/First/F7");
    EXPECT_EQ(All()[3], "2/C/c/Old/F1");
    // Compilation leaves the artist and release date of each song alone; Single Artist below
    // copies both.
    EXPECT_EQ(Song(1).ReleaseDate, 0);

    Messages().Push(1); // Single Artist
    EXPECT_TRUE(CopyAlbumToSongs());
    EXPECT_EQ(All()[2], "1/Band/b/First/F7");
    EXPECT_EQ(Song(2).ReleaseDate, 77000);

    const auto before = All();
    Messages().Push(3); // Cancel
    EXPECT_FALSE(CopyAlbumToSongs());
    EXPECT_EQ(All(), before);
}

TEST_F(AlbumSongsTest, ACascadeThatFailsHalfWayWritesNothing) {
    AddSong(1, 1, 1, 1, "A", "a");
    AddSong(2, 1, 1, 2, "B", "b");
    AddSong(3, 1, 1, 3, "C", "c");
    // The refused song has the last track, so songs 1 and 2 show whether earlier updates were
    // rolled back.
    RefuseWritesOf(3);
    const auto before = All();
    Messages().Push(1);
    EXPECT_FALSE(CopyAlbumToSongs());
    EXPECT_EQ(All(), before);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].rfind("Error: Error updating song database - ", 0), 0u) << shown[1];
}

TEST_F(AlbumSongsTest, ReplaceWorksFromTheShownSideOn) {
    AddSong(1, 1, 1, 1, "The Band", "the end");
    AddSong(2, 1, 2, 1, "The Band", "The the");
    AddSong(3, 2, 2, 1, "The Band", "x");
    GLO_Side = 2;
    // Song 1 is on side 1 and is skipped. In "The the" only the capitalised word matches, giving
    // "A the", and the result counts changed songs.
    EXPECT_EQ(ReplaceInAlbumSongs(ReplaceField::Title, "The", "A"), 1);
    EXPECT_EQ(Song(1).Title.str(), "the end");
    EXPECT_EQ(Song(2).Title.str(), "A the");
    EXPECT_EQ(Song(3).Artist.str(), "The Band");

    GLO_Side = 1;
    // The blank belongs to the find text, so "The Band" becomes "Band" without a leading space.
    // Song 3 has the same artist but is on album 2, hence 2 and not 3.
    EXPECT_EQ(ReplaceInAlbumSongs(ReplaceField::Artist, "The ", ""), 2);
    EXPECT_EQ(Song(1).Artist.str(), "Band");
    EXPECT_EQ(ReplaceInAlbumSongs(ReplaceField::FileNumber, "F", "G-"), 2);
    EXPECT_EQ(Song(2).FileNumber.str(), "G-1");

    // An empty find text changes nothing at all.
    const auto before = All();
    EXPECT_EQ(ReplaceInAlbumSongs(ReplaceField::Title, "", "x"), 0);
    EXPECT_EQ(All(), before);
}

TEST_F(AlbumSongsTest, SwapTwiceRestoresAndAFailedSwapWritesNothing) {
    AddSong(1, 1, 1, 1, "Artist 1", "Title 1");
    AddSong(2, 1, 1, 2, "Artist 2", "Title 2");
    const auto before = All();
    EXPECT_EQ(SwapAlbumSongsArtistTitle(), 2);
    EXPECT_EQ(Song(1).Artist.str(), "Title 1");
    EXPECT_EQ(SwapAlbumSongsArtistTitle(), 2);
    EXPECT_EQ(All(), before);

    RefuseWritesOf(2);
    // Failure is -1, distinct from a count of 0. The two good swaps showed no message, so the
    // single one below comes from this call.
    EXPECT_EQ(SwapAlbumSongsArtistTitle(), -1);
    EXPECT_EQ(All(), before);
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(AlbumSongsTest, ACancelledNewAlbumNeverLeavesItsSongsBehind) {
    AddSong(1, 1, 1, 1, "A", "a");
    AddSong(2, 1, 1, 2, "B", "b");
    AddSong(3, 2, 1, 1, "C", "c");
    PlaylistDetails.Clear();
    PLA.PlaylistID = 1;
    PLA.PlaylistSeq = 1;
    // Puts song 2 on a playlist, which is what later keeps it from being deleted.
    PLA.ID = 2;
    ASSERT_EQ(PlaylistDetails.Add(), 0);

    Messages().Push(3); // stay in the form
    // False tells the form to stay open, and both songs remain on the album.
    EXPECT_FALSE(ReleaseSongsOfCancelledAlbum(1));
    EXPECT_EQ(CountAlbumSongs(1), 2);

    Messages().Push(1); // delete them; the one on a playlist is kept without an album
    EXPECT_TRUE(ReleaseSongsOfCancelledAlbum(1));
    EXPECT_FALSE(Exists(1));
    EXPECT_EQ(Song(2).AlbumID, 0);
    EXPECT_EQ(Song(3).AlbumID, 2);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Cancel New Album: 2 songs were added to this album. Delete them, or "
                        "keep them without an album?");

    // Album 2 has no record in the album file; its songs are found by their album number alone,
    // here songs 3 and 4.
    AddSong(4, 2, 1, 2, "D", "d");
    Messages().Push(2); // keep them without an album
    EXPECT_TRUE(ReleaseSongsOfCancelledAlbum(2));
    EXPECT_EQ(Song(3).AlbumID, 0);
    EXPECT_EQ(Song(4).AlbumID, 0);
    EXPECT_EQ(Shown().size(), 1u);

    // No songs: nothing to ask.
    EXPECT_TRUE(ReleaseSongsOfCancelledAlbum(9));
    EXPECT_TRUE(Shown().empty());
}

} // namespace
