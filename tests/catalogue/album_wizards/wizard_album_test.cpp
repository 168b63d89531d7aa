// The album a wizard enters, apart from its window: the cleared start and the reservation,
// "&Finish" and its refusals, Cancel and close-down leaving no song on a missing album, the
// context put back after other windows moved the shared buffers, the disc read into the
// album, the lookup wizard's copy to the songs, and the name-order swap.
#include "catalogue/albums/album_songs.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "catalogue/album_wizards/wizard_album.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "tests/entry/cd_fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tdp;

// Drives a WizardAlbum directly, without its window, against catalogue files that stay open
// through each test, and judges it by the records left in them. Wizard and tests share the global
// buffers ALB and TUN: Enter puts the wizard's own album and side back into the shared state, and
// Keep takes the edited ALB fields back. The usual order is Start, Reserve, then Enter, edit and
// Keep, and last Finish, Cancel or CloseDown. Helper scans and adds move the same buffers, so a
// test enters the wizard again before it edits further. The last two tests check free functions:
// the name-order swap and the default categories.
class WizardAlbumTest : public cdtest::CdDir {
protected:
    void SetUp() override {
        CdDir::SetUp();
        // The helpers below read and write these files directly, so they must be open before a
        // test body starts.
        use_ = std::make_unique<FileUse>(
            std::initializer_list<rt::DataFile*>{&Tunedeck, &Album, &Categories, &PlaylistDetails});
        use_->Open();
    }
    void TearDown() override {
        // The files are released before the base class tears down; left to the destructor, they
        // would still be in use during that teardown.
        use_.reset();
        CdDir::TearDown();
    }

    // A song of `album` as the song form would write it.
    void AddSong(rt::Long id, rt::Long album, int track, const std::string& artist,
                 const std::string& media = "CD") {
        // Fields not set below keep what Clear leaves, not values from the song handled before.
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.AlbumID = album;
        TUN.Side = 1;
        TUN.TrackNumber = static_cast<rt::Byte>(track);
        TUN.Artist = artist;
        TUN.Title = "Song " + std::to_string(id);
        TUN.Media = media;
        // A failed ASSERT returns from this helper alone; the calling test carries on.
        ASSERT_EQ(Tunedeck.Add(), 0) << rt::ErrorText();
    }
    // Every song as id -> album id.
    std::map<rt::Long, rt::Long> SongAlbums() {
        std::map<rt::Long, rt::Long> out;
        // The scan runs in id order until Next returns non-zero, and it overwrites TUN, so callers
        // must read their song again afterwards.
        Tunedeck.Set(TUN_KEYID);
        while (Tunedeck.Next() == 0)
            out[TUN.ID] = TUN.AlbumID;
        return out;
    }
    std::map<rt::Long, std::string> AlbumsById() {
        std::map<rt::Long, std::string> out;
        // Overwrites ALB in the same way. An album with both names blank comes out as "/".
        Album.Set(ALB_KEYALBUMID);
        while (Album.Next() == 0)
            out[ALB.AlbumID] = ALB.Artist.str() + "/" + ALB.Album.str();
        return out;
    }
    void SaveOther(rt::Long id, const std::string& artist, const std::string& album) {
        // Writes past the wizard, to occupy a number and a pair of names; ALB is left holding this
        // other album.
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Artist = artist;
        ALB.Album = album;
        ASSERT_EQ(Album.Add(), 0);
    }
    void Type(WizardAlbum& w, const std::string& artist, const std::string& album) {
        // Enter comes first because ALB may hold another album by now; without Keep the typed
        // names would stay in the shared buffer alone.
        w.Enter();
        ALB.Artist = artist;
        ALB.Album = album;
        w.Keep();
    }

    std::unique_ptr<FileUse> use_;
};

TEST_F(WizardAlbumTest, StartsFromAClearedAlbumAndReservesTheNextNumber) {
    SaveOther(7, "Old", "Stale");
    // These three values are set after the Add, so they exist in the buffer and not in the file.
    // They must not leak into the reservation.
    ALB.Notes = "stale notes";
    ALB.Rating = 9;
    ALB.CategoryID = rt::Decimal<11>(4);
    WizardAlbum w;
    w.Start();
    ASSERT_TRUE(w.Reserve());
    // The highest number on file is 7, so the reservation takes 8.
    EXPECT_EQ(w.Id(), 8);
    EXPECT_EQ(ALB.AlbumID, 8);
    EXPECT_EQ(ALB.Media.str(), "CD");
    EXPECT_EQ(ALB.ReleaseDate, rt::YearOf(rt::Today()));
    EXPECT_EQ(ALB.Notes, "");
    EXPECT_EQ(ALB.Rating, 0);
    EXPECT_EQ(ALB.CategoryID.Scaled(), 0);
    EXPECT_EQ(AlbumsById().size(), 2u); // the reservation is in the file at once
}

TEST_F(WizardAlbumTest, KindOfAlbumSetsTheSongFormModeAndVariousForACompilation) {
    const struct {
        bool compilation;
        std::string artist, expected;
        rt::Byte mode;
    } cases[] = {{true, "", "Various", 3}, {true, "Mixed Bag", "Mixed Bag", 3}, {false, "", "", 2}};
    for (const auto& c : cases) {
        WizardAlbum w;
        w.Start();
        ALB.Artist = c.artist;
        w.Keep();
        w.ChooseArtists(c.compilation);
        // Loads the kept album and mode into the shared globals, where the checks below read them.
        w.Enter();
        EXPECT_EQ(ALB.Artist.str(), c.expected) << c.compilation << c.artist;
        EXPECT_EQ(SongFormMode, c.mode);
    }
}

TEST_F(WizardAlbumTest, FinishRefusesBlanksAndDuplicatesThenSavesTheCorrection) {
    SaveOther(1, "Band", "First");
    WizardAlbum w;
    w.Start();
    ASSERT_TRUE(w.Reserve());
    Type(w, "", "Second");
    EXPECT_EQ(w.Finish(), FinishOutcome::BlankArtist);
    // Spaces alone count as blank.
    Type(w, "Band", "  ");
    EXPECT_EQ(w.Finish(), FinishOutcome::BlankAlbum);
    // Both blank refusals are told by the return value, with no message.
    EXPECT_TRUE(Shown().empty());

    Type(w, "Band", "First");
    // The answer has to be queued before Finish, which shows its message during the call.
    Messages().Push(rt::ButtonOk);
    EXPECT_EQ(w.Finish(), FinishOutcome::Duplicate);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    // The message must name the album key, not the "Album ID" key: the names clash, not the
    // number.
    EXPECT_NE(shown[0].find("Album"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[0].find("Album ID"), std::string::npos) << shown[0];
    EXPECT_EQ(AlbumsById().at(2), "/"); // still only reserved

    Type(w, "Band", "Second");
    EXPECT_EQ(w.Finish(), FinishOutcome::Saved);
    EXPECT_EQ((AlbumsById()),
              (std::map<rt::Long, std::string>{{1, "Band/First"}, {2, "Band/Second"}}));
    // Saved albums are not touched by a later close.
    w.CloseDown();
    EXPECT_EQ(AlbumsById().size(), 2u);
}

TEST_F(WizardAlbumTest, ConsecutiveAlbumsOfOneRunAndCancelOnTheLast) {
    WizardAlbum w;
    w.Start();
    // One Start serves the whole run. The file begins empty, so each Reserve after a Finish gives
    // the next number: 1, 2, 3.
    for (int disc = 1; disc <= 3; ++disc) {
        ASSERT_TRUE(w.Reserve());
        EXPECT_EQ(w.Id(), disc);
        AddSong(disc * 10, w.Id(), 1, "A");
        Type(w, "Artist", "Disc " + std::to_string(disc));
        ASSERT_EQ(w.Finish(), FinishOutcome::Saved);
    }
    ASSERT_TRUE(w.Reserve());
    EXPECT_EQ(w.Id(), 4);
    AddSong(40, 4, 1, "A");
    AddSong(41, 4, 2, "A");
    ASSERT_TRUE(w.Cancel());
    // Album 4 goes with its songs 40 and 41; the three finished albums and their songs stay.
    EXPECT_EQ(AlbumsById().size(), 3u);
    EXPECT_EQ((SongAlbums()), (std::map<rt::Long, rt::Long>{{10, 1}, {20, 2}, {30, 3}}));
    // Cancelling the fourth album does not reset this to zero.
    EXPECT_NE(w.LastSaved(), 0);
}

TEST_F(WizardAlbumTest, CancelAfterAddsAndMovesLeavesNoSongExceptOnePlaylistNames) {
    SaveOther(1, "Other", "Kept");
    AddSong(1, 1, 1, "Other");
    WizardAlbum w;
    w.Start();
    ASSERT_TRUE(w.Reserve());
    // Songs 11 to 14 on tracks 1 to 4.
    for (int t = 1; t <= 4; ++t)
        AddSong(10 + t, w.Id(), t, "A");
    Tunedeck.Clear();
    // MoveTrack works on the song in TUN, so song 13, on track 3, is read first and then moved to
    // the top.
    TUN.ID = 13;
    ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
    w.Enter();
    ASSERT_TRUE(MoveTrack(SequenceMove::Top));
    Tunedeck.Clear();
    TUN.ID = 12;
    ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
    // Enter publishes the new side and leaves the song just read in TUN, which the Put below
    // relies on.
    w.side = 2; // a song of another side goes too
    w.Enter();
    TUN.Side = 2;
    ASSERT_EQ(Tunedeck.Put(), 0);
    PlaylistDetails.Clear();
    PLA.PlaylistID = 1;
    PLA.PlaylistSeq = 1;
    // Song 14 is now named by a playlist, which spares it from deletion.
    PLA.ID = 14;
    ASSERT_EQ(PlaylistDetails.Add(), 0);

    ASSERT_TRUE(w.Cancel());
    EXPECT_TRUE(Shown().empty()); // nothing is asked
    // Songs 11, 12 and 13 are deleted. Song 14 survives with album 0, so it points at no missing
    // album, and song 1 of the other album is untouched.
    EXPECT_EQ((SongAlbums()), (std::map<rt::Long, rt::Long>{{1, 1}, {14, 0}}));
    EXPECT_EQ((AlbumsById()), (std::map<rt::Long, std::string>{{1, "Other/Kept"}}));
}

// Unlike Cancel, closing down deletes no song: the reserved album goes, and its songs get album 0.
TEST_F(WizardAlbumTest, CloseDownKeepsTheSongsWithoutAnAlbum) {
    WizardAlbum w;
    w.Start();
    ASSERT_TRUE(w.Reserve());
    AddSong(1, w.Id(), 1, "A");
    AddSong(2, w.Id(), 2, "A");
    w.CloseDown();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(AlbumsById().empty());
    EXPECT_EQ((SongAlbums()), (std::map<rt::Long, rt::Long>{{1, 0}, {2, 0}}));
}

// Another window reads another album, and changes the song form's mode and side, while the
// wizard waits for its user: the disc read still goes to the wizard's album and side.
TEST_F(WizardAlbumTest, TheDiscReadGoesToTheWizardsAlbumWhateverTheBuffersHold) {
    SaveOther(1, "Other", "Elsewhere");
    WizardAlbum w;
    w.Start();
    ASSERT_TRUE(w.Reserve());
    Type(w, "Band", "Live");
    w.side = 2;
    // From here ALB holds album 1 and the globals hold side 5 and mode 0, none of them the
    // wizard's own.
    Album.Clear();
    ALB.AlbumID = 1;
    ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
    GLO_Side = 5;
    SongFormMode = 0;

    bool read = false;
    uitest::RunProgram([&] { read = w.ReadCd(); });
    ASSERT_TRUE(read);
    std::map<rt::Long, std::string> songs;
    Tunedeck.Set(TUN_KEYID);
    while (Tunedeck.Next() == 0)
        songs[TUN.ID] = std::to_string(TUN.AlbumID) + "/" + std::to_string(TUN.Side) + "/" +
                        std::to_string(TUN.TrackNumber);
    // Each value is album/side/track: both songs land on album 2, side 2, not on album 1 or side
    // 5.
    EXPECT_EQ((songs), (std::map<rt::Long, std::string>{{1, "2/2/1"}, {2, "2/2/2"}}));
    EXPECT_EQ(w.Entered().XCCD.str().size(), 8u);
    EXPECT_EQ(w.Entered().Artist.str(), "Band"); // the typed fields survive the read
    EXPECT_EQ(w.Entered().AlbumID, 2);
}

TEST_F(WizardAlbumTest, AnUnreadableDiscLeavesTheSongsAsTheyWere) {
    WizardAlbum w;
    w.Start();
    ASSERT_TRUE(w.Reserve());
    AddSong(1, w.Id(), 1, "Mine");
    Drive().SetDoorOpen(true);
    Messages().Push(rt::ButtonOk);
    // Starts as true so that the check below proves ReadCd returned false.
    bool read = true;
    uitest::RunProgram([&] { read = w.ReadCd(); });
    EXPECT_FALSE(read);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Error: CD player door open."});
    EXPECT_EQ((SongAlbums()), (std::map<rt::Long, rt::Long>{{1, 1}}));
    EXPECT_EQ(w.Entered().XCCD.str(), "");
}

TEST_F(WizardAlbumTest, CopyToSongsKeepsOwnArtistsOnlyForVariousAndNeverTheMedia) {
    // The odd capitals and the second word show that "Various" is matched whatever its case and
    // with text after it.
    for (const std::string albumArtist : {"Band", "vArIoUs Artists"}) {
        // Both passes use the same files and the same ids. Cancel leaves song 3, which belongs to
        // album 99, so it is cleared before being added again.
        Tunedeck.Set(TUN_KEYID);
        while (Tunedeck.Next() == 0)
            Tunedeck.Delete();
        WizardAlbum w;
        w.Start();
        ASSERT_TRUE(w.Reserve());
        AddSong(1, w.Id(), 1, "Own One", "Vinyl");
        AddSong(2, w.Id(), 2, "Own Two", "Vinyl");
        AddSong(3, 99, 1, "Elsewhere", "Vinyl");
        w.Enter();
        ALB.Artist = albumArtist;
        ALB.Album = "Title";
        ALB.FileNumber = "F9";
        ALB.CategoryID = rt::Decimal<11>(3);
        ALB.ReleaseDate = 1999;
        w.Keep();
        ASSERT_TRUE(w.CopyToSongs());
        const bool various = albumArtist != "Band";
        Tunedeck.Set(TUN_KEYID);
        while (Tunedeck.Next() == 0) {
            EXPECT_EQ(TUN.Media.str(), "Vinyl");
            if (TUN.ID == 3) {
                EXPECT_EQ(TUN.Artist.str(), "Elsewhere");
                EXPECT_EQ(TUN.Album.str(), "");
                continue;
            }
            // rfind at position 0 tests for a leading "Own": the song's artist is kept under a
            // various album and replaced under "Band".
            EXPECT_EQ(TUN.Artist.str().rfind("Own", 0) == 0, various) << albumArtist;
            EXPECT_EQ(TUN.Album.str(), "Title");
            EXPECT_EQ(TUN.FileNumber.str(), "F9");
            EXPECT_EQ(TUN.CategoryID, 3);
            EXPECT_EQ(TUN.ReleaseDate, 1999);
        }
        w.Cancel();
    }
}

// "Edit All Son&gs" from the side shown on, each form in the wizard's mode.
TEST_F(WizardAlbumTest, EditAllStartsAtTheSideShownInTheWizardsMode) {
    std::vector<std::string> called;
    // Stands in for the song form: it notes the song and mode, then answers OK so that the walk
    // goes on to the next song.
    RegisterProcedure("UpdateSong", [&] {
        called.push_back(std::to_string(TUN.ID) + "@" + std::to_string(SongFormMode));
        FormAnswer = "OK";
        CallResponse = ResponseCompleted;
    });
    WizardAlbum w;
    w.Start();
    ASSERT_TRUE(w.Reserve());
    AddSong(1, w.Id(), 1, "A");
    AddSong(2, w.Id(), 2, "A");
    // AddSong writes side 1, so song 2 is read back and put on side 2.
    Tunedeck.Clear();
    TUN.ID = 2;
    ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
    TUN.Side = 2;
    ASSERT_EQ(Tunedeck.Put(), 0);
    AddSong(3, w.Id() + 1, 1, "Next album");
    const struct {
        rt::Byte side;
        // From side 1 the walk goes on into side 2, giving songs 1 and 2; from side 2 it skips
        // song 1. Song 3, on the next album, is never opened.
        std::vector<std::string> expected;
    } cases[] = {{1, {"1@3", "2@3"}}, {2, {"2@3"}}};
    for (const auto& c : cases) {
        called.clear();
        w.Enter();
        EditAllAlbumSongsFrom(c.side, 3);
        EXPECT_EQ(called, c.expected) << int(c.side);
    }
}

TEST(SwapArtistNameOrder, BothWaysAndNamesWithNothingToSwap) {
    const struct {
        const char* in;
        // A comma decides the direction. With one, the part after it moves to the front; without
        // one, the last word becomes the surname. Outer and repeated spaces are dropped, and a
        // single word is returned as it is.
        const char* out;
    } cases[] = {{"Dylan, Bob", "Bob Dylan"},
                 {"Bob Dylan", "Dylan, Bob"},
                 {"  Nina   Simone  ", "Simone, Nina"},
                 {"Jones,   John Paul", "John Paul Jones"},
                 {"Madonna", "Madonna"},
                 {"", ""},
                 {"   ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(SwapArtistNameOrder(c.in), c.out) << '"' << c.in << '"';
    EXPECT_EQ(SwapArtistNameOrder(SwapArtistNameOrder("Dylan, Bob")), "Dylan, Bob");
}

TEST_F(WizardAlbumTest, AnEmptyCategoriesFileGetsTheFiveDefaults) {
    AddDefaultCategories();
    AddDefaultCategories(); // a second open adds nothing
    std::map<std::int64_t, std::string> got;
    Categories.Set();
    while (Categories.Next() == 0)
        got[CAT.CategoryID.Scaled()] = CAT.Category.str();
    EXPECT_EQ((got), (std::map<std::int64_t, std::string>{
                         {1, "Rock"}, {2, "Pop"}, {3, "Jazz"}, {4, "Classical"}, {5, "Country"}}));
}

} // namespace
