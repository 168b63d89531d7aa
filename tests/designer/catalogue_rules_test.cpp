// The catalogue's data rules as the designer's file objects apply them.
#include "core/files.h"
#include "core/start.h"
#include "designer/catalogue_rules.h"
#include "runtime/base/datetime.h"
#include "runtime/expr/binding.h"
#include "tests/core/start_fixture.h"

namespace {

// Runs the catalogue's field checks, the priming of new records and the delete and change
// relations against files in a fixture directory. SetUp opens six files through held_ and adds the
// media "CD" and category 7, which the songs and albums of the tests then name. Tests and rules
// work on the same global record buffers (TUN, ALB, CAT and the others), so the order of Clear,
// assignment and call matters. Results are read from the return code, the messages given by
// Shown() and the buffers or record counts left behind.
class CatalogueRulesTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        fixture::CatalogueDir::SetUp();
        // Held as a window holds them: the rules' own opens only count uses.
        for (rt::DataFile* f :
             {&Tunedeck, &Album, &Categories, &Media, &PlaylistMaster, &PlaylistDetails})
            held_.Add(*f);
        held_.Open();
        Media.Clear();
        MED.Media = "CD";
        ASSERT_EQ(Media.Add(), 0);
        Categories.Clear();
        CAT.CategoryID = 7;
        CAT.Category = "Rock";
        ASSERT_EQ(Categories.Add(), 0);
    }
    void TearDown() override {
        // The uses taken in SetUp are given back before the base fixture is taken down, the
        // reverse of the order they were made in.
        held_.Release();
        fixture::CatalogueDir::TearDown();
    }
    tdp::FileUse held_;

    // The track number is the id cast to a byte, so ids must stay below 256 to come through
    // unchanged. The add leaves the new song in the TUN buffer.
    void AddSong(rt::Long id, rt::Long album, rt::Long category, const char* media = "CD") {
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.AlbumID = album;
        TUN.CategoryID = category;
        TUN.Media = media;
        TUN.Title = "Song " + std::to_string(id);
        TUN.TrackNumber = static_cast<rt::Byte>(id);
        TUN.Side = 1;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    // Artist and file number stay blank after the Clear. The add stores the category as given,
    // without running the field checks.
    void AddAlbum(rt::Long id, rt::Long category) {
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Album = "Album " + std::to_string(id);
        ALB.CategoryID = category;
        ALB.Media = "CD";
        ASSERT_EQ(Album.Add(), 0);
    }
    void AddEntry(rt::Long playlist, int seq, rt::Long song) {
        PlaylistDetails.Clear();
        PLA.PlaylistID = playlist;
        PLA.PlaylistSeq = seq;
        PLA.ID = song;
        ASSERT_EQ(PlaylistDetails.Add(), 0);
    }
};

TEST_F(CatalogueRulesTest, FieldChecksAtTheirBoundsWithTheirMessages) {
    // Both sides of each upper bound are tried: 99 and 100 for the track, 100 and 101 for the
    // chart, 10 and 11 for the ratings. "cd" passes against the stored "CD", so the media lookup
    // ignores case. Category 7 exists from SetUp, while 8 and 9 do not.
    struct Case {
        rt::DataFile* file;
        const char* field;
        std::function<void()> set;
        const char* said; // nullptr: passes
    } cases[] = {
        {&Tunedeck, "TUN:TrackNumber", [] { TUN.TrackNumber = 99; }, nullptr},
        {&Tunedeck, "TUN:TrackNumber", [] { TUN.TrackNumber = 100; },
         "Range Error: The value of Track must be between 0 and 99."},
        {&Tunedeck, "TUN:ChartNumber", [] { TUN.ChartNumber = 100; }, nullptr},
        {&Tunedeck, "TUN:ChartNumber", [] { TUN.ChartNumber = 101; },
         "Range Error: The value of Chart must be between 0 and 100."},
        {&Tunedeck, "TUN:Rating", [] { TUN.Rating = 10; }, nullptr},
        {&Tunedeck, "TUN:Rating", [] { TUN.Rating = 11; },
         "Range Error: The value of TUN:Rating must be between 0 and 10."},
        {&Album, "ALB:Rating", [] { ALB.Rating = 10; }, nullptr},
        {&Album, "ALB:Rating", [] { ALB.Rating = 11; },
         "Range Error: The value of Rating must be between 0 and 10."},
        {&Tunedeck, "TUN:Media", [] { TUN.Media = "cd"; }, nullptr},
        {&Tunedeck, "TUN:Media", [] { TUN.Media = "Wax Cylinder"; },
         "Field contents error: The value of Media must be found in the Media file."},
        {&Album, "ALB:Media", [] { ALB.Media = "Wax Cylinder"; },
         "Field contents error: The value of Media must be found in the Media file."},
        {&Tunedeck, "TUN:CategoryID", [] { TUN.CategoryID = 7; }, nullptr},
        {&Tunedeck, "TUN:CategoryID", [] { TUN.CategoryID = 8; },
         "Field contents error: The value of Category (Unique ID) must be found in the "
         "Categories file."},
        {&Album, "ALB:CategoryID", [] { ALB.CategoryID = 9; },
         "Field contents error: The value of Category (Unique ID) must be found in the "
         "Categories file."},
        {&Tunedeck, "TUN:Title", [] { TUN.Title = "anything"; }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        c.file->Clear();
        c.set();
        // Whatever another window has in the looked-up buffers stays there.
        MED.Media = "Kept";
        // Set after c.set() and just before the check, so a lookup that reads into these buffers
        // would show as a changed value.
        CAT.Category = "Kept";
        EXPECT_EQ(tdp::ValidateCatalogueField(*c.file, c.field),
                  c.said ? tdp::kFieldCheckFailed : 0);
        // Exactly one message, or none, is expected in each round, which works because Shown()
        // hands over the messages and starts afresh.
        EXPECT_EQ(Shown(), c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
        EXPECT_EQ(MED.Media.str(), "Kept");
        EXPECT_EQ(CAT.Category.str(), "Kept");
    }
    // A whole record stops at its first failing field.
    Tunedeck.Clear();
    // Media and category are valid here, so only the chart and the track can fail. 200 is beyond
    // both ranges, yet one message is expected, for the chart.
    TUN.Media = "CD";
    TUN.CategoryID = 7;
    TUN.ChartNumber = 200;
    TUN.TrackNumber = 200;
    EXPECT_EQ(tdp::ValidateCatalogueRecord(Tunedeck), tdp::kFieldCheckFailed);
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Range Error: The value of Chart must be between 0 and 100."});
}

TEST_F(CatalogueRulesTest, NewRecordsTakeTheirDefaultsAndTheNextNumbers) {
    // The next id is the highest plus one, 9 + 1 = 10, whatever the order of adding. The next
    // track counts only side 1 of album 12, where tracks 5 and 3 give 6; track 9 belongs to album
    // 13.
    AddSong(5, 12, 7);
    AddSong(3, 12, 7); // track 3 on side 1 of album 12
    AddSong(9, 13, 7); // another album's track 9
    Album.Clear();
    // The album is only in the buffer and is never added. Priming a song copies its values from
    // there, and the Album file is still empty when album numbers are tried below.
    ALB.AlbumID = 12;
    ALB.Artist = "Artist";
    ALB.Album = "Album";
    ALB.Media = "CD";
    ALB.FileNumber = "F-12";
    ASSERT_EQ(tdp::PrimeCatalogueRecord(Tunedeck), 0);
    EXPECT_EQ(TUN.ID, 10);
    EXPECT_EQ(TUN.AlbumID, 12);
    EXPECT_EQ(TUN.Side, 1);
    EXPECT_EQ(TUN.TrackNumber, 6);
    EXPECT_EQ(TUN.Artist.str(), "Artist");
    EXPECT_EQ(TUN.Album.str(), "Album");
    EXPECT_EQ(TUN.Media.str(), "CD");
    EXPECT_EQ(TUN.FileNumber.str(), "F-12");
    EXPECT_EQ(TUN.ReleaseDate, rt::YearOf(rt::Today()));
    EXPECT_EQ(Tunedeck.Records(), 4) << "the reserving record is added at once";

    // Playlist 1 holds 4 and 2, so its next number is 5; playlist 2 gives 9 + 1 = 10; playlist 3
    // has no entries and starts at 1. Playlist 1 then gives 6, because the entry primed as 5 was
    // stored at once.
    AddEntry(1, 4, 5);
    AddEntry(1, 2, 3);
    AddEntry(2, 9, 3);
    struct Case {
        rt::Long playlist;
        std::int64_t seq;
    } entries[] = {{1, 5}, {2, 10}, {3, 1}, {1, 6}};
    for (const auto& c : entries) {
        // The callback supplies the playlist during priming, since the sequence number is counted
        // within that playlist.
        ASSERT_EQ(tdp::PrimeCatalogueRecord(PlaylistDetails, [&] { PLA.PlaylistID = c.playlist; }),
                  0);
        EXPECT_EQ(PLA.PlaylistSeq.Scaled(), c.seq) << "playlist " << c.playlist;
    }
    // Album numbers: the highest plus one, 1 in an empty file.
    ASSERT_EQ(tdp::PrimeCatalogueRecord(Album), 0);
    EXPECT_EQ(ALB.AlbumID, 1);
    EXPECT_EQ(ALB.ReleaseDate, rt::YearOf(rt::Today()));
    ASSERT_EQ(tdp::PrimeCatalogueRecord(Album), 0);
    EXPECT_EQ(ALB.AlbumID, 2);
}

TEST_F(CatalogueRulesTest, RestrictionsRollBackAndCascadesReachTheRelatedRecords) {
    // Song 11 is in playlist 3 and song 10 is not, so deleting the album can remove song 10 before
    // song 11 stops it.
    AddAlbum(1, 7);
    AddSong(10, 1, 7);
    AddSong(11, 1, 7);
    AddEntry(3, 1, 11);
    PlaylistMaster.Clear();
    PLD.PlaylistID = 3;
    PLD.PlaylistDescription = "Party";
    ASSERT_EQ(PlaylistMaster.Add(), 0);

    // A category in use may not go.
    ASSERT_EQ(Categories.Get(CAT_KeyCategoryID), 0);
    // CAT.CategoryID still holds the 7 from SetUp, which the Get above reads by. Album 1 and both
    // songs use that category.
    EXPECT_EQ(tdp::DeleteCatalogueRecord(Categories), 1);
    EXPECT_EQ(Categories.Records(), 1);
    // Neither may an album one of whose songs is in a playlist: nothing of it goes.
    Album.Clear();
    ALB.AlbumID = 1;
    ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
    EXPECT_EQ(tdp::DeleteCatalogueRecord(Album), 1);
    EXPECT_EQ(Album.Records(), 1);
    EXPECT_EQ(Tunedeck.Records(), 2) << "the song deleted first came back";
    // Drops the messages of the two refusals, so the last check of the test sees only what came
    // later.
    Shown();

    // Deleting the playlist deletes its entries; then the album goes with its songs.
    ASSERT_EQ(PlaylistMaster.Get(PLD_KeyPlaylistID), 0);
    EXPECT_EQ(tdp::DeleteCatalogueRecord(PlaylistMaster), 0);
    EXPECT_EQ(PlaylistDetails.Records(), 0);
    Album.Clear();
    ALB.AlbumID = 1;
    ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
    // With the playlist's entry gone nothing holds song 11 any more, and the same delete that
    // returned 1 before now returns 0.
    EXPECT_EQ(tdp::DeleteCatalogueRecord(Album), 0);
    EXPECT_EQ(Album.Records(), 0);
    EXPECT_EQ(Tunedeck.Records(), 0);

    // A renamed media format is carried into its songs.
    AddSong(20, 0, 0, "CD");
    Media.Clear();
    MED.Media = "CD";
    ASSERT_EQ(Media.Get(MED_KeyMedia), 0);
    // Taken after the Get and before the edit, while the buffer still holds "CD". The change needs
    // that old value to find the songs that carry it.
    const tdp::RelationSnapshot kept = tdp::SnapshotCatalogueRecord(Media);
    MED.Media = "Compact Disc";
    EXPECT_EQ(tdp::ChangeCatalogueRecord(Media, kept), 0);
    // The song is read again from the file, so the new name is checked in the stored record and
    // not in a leftover buffer.
    Tunedeck.Clear();
    TUN.ID = 20;
    ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
    EXPECT_EQ(TUN.Media.str(), "Compact Disc");
    EXPECT_TRUE(Shown().empty());
}

} // namespace
