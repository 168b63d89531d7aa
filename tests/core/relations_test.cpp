// The referential-integrity functions: cascades and refusals of changes and deletes across the
// song, album, category, media and playlist files.
#include "core/relations.h"
#include "start_fixture.h"

#include <map>

namespace {

class RelationsTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        // The forms' own use of their files: the relations open the child files they need
        // themselves, and give them back.
        form_ = std::make_unique<tdp::FileUse>(std::initializer_list<rt::DataFile*>{
            &Album, &Tunedeck, &Categories, &Media, &PlaylistMaster});
        form_->Open();
    }
    void TearDown() override {
        form_.reset();
        CatalogueDir::TearDown();
    }

    void AddAlbum(int id, const std::string& title, int category = 0,
                  const std::string& media = "CD") {
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Artist = "Artist";
        ALB.Album = title;
        ALB.CategoryID = category;
        ALB.Media = media;
        ASSERT_EQ(Album.Add(), 0) << rt::ErrorText();
    }
    void AddSong(int id, int album, int track, int category = 0, const std::string& media = "CD") {
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.AlbumID = album;
        TUN.TrackNumber = static_cast<rt::Byte>(track);
        TUN.Artist = "Artist";
        TUN.Title = "Song " + std::to_string(id);
        TUN.CategoryID = category;
        TUN.Media = media;
        ASSERT_EQ(Tunedeck.Add(), 0) << rt::ErrorText();
    }
    void AddCategory(int id, const std::string& name) {
        Categories.Clear();
        CAT.CategoryID = id;
        CAT.Category = name;
        ASSERT_EQ(Categories.Add(), 0);
    }
    void AddMedia(const std::string& name) {
        Media.Clear();
        MED.Media = name;
        ASSERT_EQ(Media.Add(), 0);
    }
    void AddPlaylist(int id, std::initializer_list<int> songs) {
        PlaylistMaster.Clear();
        PLD.PlaylistID = id;
        PLD.PlaylistDescription = "Playlist " + std::to_string(id);
        ASSERT_EQ(PlaylistMaster.Add(), 0);
        tdp::FileUse use{&PlaylistDetails};
        use.Open();
        int seq = 0;
        for (int song : songs) {
            PlaylistDetails.Clear();
            PLA.PlaylistID = id;
            PLA.PlaylistSeq = ++seq;
            PLA.ID = song;
            ASSERT_EQ(PlaylistDetails.Add(), 0);
        }
    }
    // Reads a record into its buffer through a key, as a form finds it.
    template <class Prime>
    void Read(rt::DataFile& f, const rt::Key& key, Prime prime, bool watch = false) {
        f.Clear();
        prime();
        if (watch)
            f.Watch();
        ASSERT_EQ(f.Get(key), 0) << f.Label();
    }
    void ReadAlbum(int id) {
        Read(Album, ALB_KEYALBUMID, [&] { ALB.AlbumID = id; });
    }
    void ReadSong(int id) {
        Read(Tunedeck, TUN_KEYID, [&] { TUN.ID = id; });
    }
    void ReadCategory(int id, bool watch = false) {
        Read(
            Categories, CAT_KeyCategoryID, [&] { CAT.CategoryID = id; }, watch);
    }
    void ReadMedia(const std::string& name) {
        Read(Media, MED_KeyMedia, [&] { MED.Media = name; });
    }

    // Every song as "id:album/category/media".
    std::vector<std::string> Songs() {
        std::vector<std::string> out;
        Tunedeck.Set(TUN_SongsByArtist);
        while (Tunedeck.Next() == 0)
            out.push_back(std::to_string(TUN.ID) + ":" + std::to_string(TUN.AlbumID) + "/" +
                          std::to_string(TUN.CategoryID) + "/" + TUN.Media.str());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every album as "id:media", in id order.
    std::vector<std::string> Albums() {
        std::vector<std::string> out;
        Album.Set(ALB_KEYALBUMID);
        while (Album.Next() == 0)
            out.push_back(std::to_string(ALB.AlbumID) + ":" + ALB.Media.str());
        return out;
    }
    std::vector<std::string> Entries() {
        tdp::FileUse use{&PlaylistDetails};
        use.Open();
        std::vector<std::string> out;
        PlaylistDetails.Set(PLA_KeyPlaylistID);
        while (PlaylistDetails.Next() == 0)
            out.push_back(std::to_string(PLA.PlaylistID) + "." +
                          std::to_string(PLA.PlaylistSeq.Scaled()) + "=" +
                          std::to_string(PLA.ID.Scaled()));
        return out;
    }
    std::int64_t Count(rt::DataFile& f) { return f.Records(); }

    std::unique_ptr<tdp::FileUse> form_;
};

TEST_F(RelationsTest, DeletingAnAlbumTakesItsSongsUnlessOneIsInAPlaylist) {
    AddAlbum(1, "First");
    AddAlbum(2, "Second");
    for (int t = 1; t <= 4; ++t)
        AddSong(10 + t, 1, t);
    AddSong(21, 2, 1);
    AddSong(22, 2, 2);
    AddSong(30, 0, 0); // a song of no album
    AddPlaylist(1, {13});
    const auto before = Songs();

    // The third song of album 1 is in a playlist: the two songs already deleted come back.
    ReadAlbum(1);
    EXPECT_EQ(tdp::RelationDeleteAlbum(), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Referential Integrity Delete Error: This record is referenced from "
                           "the file PlaylistDetails.  This record cannot be deleted while these "
                           "references exist."}));
    EXPECT_EQ(Songs(), before);
    EXPECT_EQ(Count(Album), 2);

    // Album 2 goes with exactly its songs.
    ReadAlbum(2);
    EXPECT_EQ(tdp::RelationDeleteAlbum(), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Songs(), (std::vector<std::string>{"11:1/0/CD", "12:1/0/CD", "13:1/0/CD", "14:1/0/CD",
                                                 "30:0/0/CD"}));
    EXPECT_EQ(Count(Album), 1);
    // The child files the delete opened are given back.
    EXPECT_EQ(tdp::FileUseCount(PlaylistDetails), 0);
    EXPECT_FALSE(PlaylistDetails.IsOpen());
    EXPECT_EQ(tdp::FileUseCount(Tunedeck), 1);
    EXPECT_FALSE(rt::InTransaction());

    // An album record numbered 0 never takes the songs of no album with it.
    AddAlbum(0, "Unnumbered");
    ReadAlbum(1); // leave the buffer on another record first
    Album.Clear();
    ALB.Album = "Unnumbered";
    ALB.Artist = "Artist";
    ASSERT_EQ(Album.Get(ALB_KEYALBUM), 0);
    EXPECT_EQ(tdp::RelationDeleteAlbum(), 0);
    EXPECT_EQ(Songs().back(), "30:0/0/CD");
}

TEST_F(RelationsTest, DeletingAPlaylistDeletesExactlyItsEntries) {
    AddSong(1, 0, 0);
    AddSong(2, 0, 0);
    AddPlaylist(1, {1, 2});
    AddPlaylist(2, {2, 1, 2});
    AddPlaylist(3, {});
    AddPlaylist(4, {1});

    Read(PlaylistMaster, PLD_KeyPlaylistID, [] { PLD.PlaylistID = 2; });
    EXPECT_EQ(tdp::RelationDeletePlaylistMaster(), 0);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1.1=1", "1.2=2", "4.1=1"}));
    Read(PlaylistMaster, PLD_KeyPlaylistID, [] { PLD.PlaylistID = 3; });
    EXPECT_EQ(tdp::RelationDeletePlaylistMaster(), 0);
    EXPECT_EQ(Entries().size(), 3u);
    EXPECT_EQ(Count(PlaylistMaster), 2);

    // A song in any playlist stays; one in none goes.
    AddSong(3, 0, 0);
    for (int id : {1, 3}) {
        ReadSong(id);
        EXPECT_EQ(tdp::RelationDeleteTunedeck(), id == 1 ? 1 : 0) << id;
    }
    EXPECT_EQ(Songs(), (std::vector<std::string>{"1:0/0/CD", "2:0/0/CD"}));
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(RelationsTest, CategoriesInUseCannotGoAndTheirIdChangesAreCheckedAndCascaded) {
    AddCategory(1, "Rock");
    AddCategory(2, "Pop");
    AddCategory(3, "Jazz");
    AddCategory(4, "Folk");
    AddAlbum(1, "Rock album", 1);
    AddSong(1, 1, 1, 1); // category 1: an album and a song
    AddSong(2, 0, 0, 2); // category 2: songs only
    AddSong(3, 0, 0, 2);

    struct Case {
        int id;
        int result;
        const char* names; // the file named by the refusal
    } cases[] = {{1, 1, "Album"}, {2, 1, "Tunedeck"}, {3, 0, nullptr}};
    for (const auto& c : cases) {
        ReadCategory(c.id);
        EXPECT_EQ(tdp::RelationDeleteCategories(), c.result) << c.id;
        auto shown = Shown();
        if (c.names)
            EXPECT_EQ(shown, (std::vector<std::string>{
                                 "Referential Integrity Delete Error: This record is referenced "
                                 "from the file " +
                                 std::string(c.names) +
                                 ".  This record cannot be deleted while these references "
                                 "exist."}));
        else
            EXPECT_TRUE(shown.empty());
    }
    EXPECT_EQ(Count(Categories), 3);

    // Changing the id of a category an album uses: refused, nothing written, old id back.
    tdp::RelationSnapshot form;
    ReadCategory(1);
    tdp::RelationSnapshotCategories(form);
    CAT.CategoryID = 9;
    EXPECT_EQ(tdp::RelationUpdateCategories(form, 1), 1);
    EXPECT_EQ(CAT.CategoryID.Scaled(), 1);
    EXPECT_EQ(Shown().front().rfind("Referential Integrity Update Error: This record is "
                                    "referenced from the file Album.",
                                    0),
              0u);
    ReadCategory(1);
    EXPECT_EQ(CAT.Category.str(), "Rock");

    // A category used by songs only: the songs follow the new id.
    ReadCategory(2);
    tdp::RelationSnapshotCategories(form);
    CAT.CategoryID = 7;
    EXPECT_EQ(tdp::RelationUpdateCategories(form, 1), 0);
    EXPECT_EQ(Songs(), (std::vector<std::string>{"1:1/1/CD", "2:0/7/CD", "3:0/7/CD"}));

    // Saving with the id unchanged runs no check: a renamed category in use saves.
    ReadCategory(1);
    tdp::RelationSnapshotCategories(form);
    CAT.Category = "Rock & Roll";
    EXPECT_EQ(tdp::RelationUpdateCategories(form, 1), 0);
    EXPECT_TRUE(Shown().empty());

    // A write the file refuses: warning 15 with the kept error, nothing changed.
    ReadCategory(4);
    tdp::RelationSnapshotCategories(form);
    CAT.Category = "pop"; // unique, whatever the letter case
    EXPECT_EQ(tdp::RelationUpdateCategories(form, 1), 1);
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"Update Operation Error: An error (" +
                                        rt::ErrorTextFor(rt::ErrDuplicateKey) +
                                        " (40)) was experienced when attempting to update a "
                                        "record from the file.  Probable Cause: Categories."}));
    ReadCategory(4);
    EXPECT_EQ(CAT.Category.str(), "Folk");
}

TEST_F(RelationsTest, MediaRenamesReachSongsAndAlbumsAndDeletesAreHeldOnlyBySongs) {
    for (const char* m : {"LP", "CD", "Tape", "MD"})
        AddMedia(m);
    AddAlbum(1, "Vinyl album", 0, "LP");
    AddAlbum(2, "Tape album", 0, "Tape");
    AddAlbum(3, "Small letters", 0, "lp"); // the media key finds "LP" for it
    AddAlbum(4, "Disc album", 0, "CD");
    AddSong(1, 0, 0, 0, "LP");
    AddSong(2, 0, 0, 0, "LP");
    AddSong(3, 0, 0, 0, "lp"); // another name in letter case: not this media's song
    AddSong(4, 0, 0, 0, "CD");
    AddSong(5, 0, 0, 0, "md");

    struct Step {
        const char* media;
        const char* renameTo; // nullptr: delete
        int result;
        std::vector<std::string> songs;
        std::vector<std::string> albums;
    } steps[] = {
        // Songs follow by exact text; albums by the media key's match, letter case aside.
        {"LP",
         "Vinyl",
         0,
         {"1:0/0/Vinyl", "2:0/0/Vinyl", "3:0/0/lp", "4:0/0/CD", "5:0/0/md"},
         {"1:Vinyl", "2:Tape", "3:Vinyl", "4:CD"}},
        // A change of letter case only is a change too, for songs and albums alike.
        {"Vinyl",
         "VINYL",
         0,
         {"1:0/0/VINYL", "2:0/0/VINYL", "3:0/0/lp", "4:0/0/CD", "5:0/0/md"},
         {"1:VINYL", "2:Tape", "3:VINYL", "4:CD"}},
        // Used only by albums: it may go, and the albums keep their text.
        {"Tape",
         nullptr,
         0,
         {"1:0/0/VINYL", "2:0/0/VINYL", "3:0/0/lp", "4:0/0/CD", "5:0/0/md"},
         {"1:VINYL", "2:Tape", "3:VINYL", "4:CD"}},
        // Used by songs in another letter case only: it may go.
        {"MD",
         nullptr,
         0,
         {"1:0/0/VINYL", "2:0/0/VINYL", "3:0/0/lp", "4:0/0/CD", "5:0/0/md"},
         {"1:VINYL", "2:Tape", "3:VINYL", "4:CD"}},
        {"CD",
         nullptr,
         1,
         {"1:0/0/VINYL", "2:0/0/VINYL", "3:0/0/lp", "4:0/0/CD", "5:0/0/md"},
         {"1:VINYL", "2:Tape", "3:VINYL", "4:CD"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.media);
        tdp::RelationSnapshot form;
        ReadAlbum(4); // another window's album stays in the buffer
        ReadMedia(s.media);
        tdp::RelationSnapshotMedia(form);
        if (s.renameTo) {
            MED.Media = s.renameTo;
            EXPECT_EQ(tdp::RelationUpdateMedia(form, 1), s.result);
        } else {
            EXPECT_EQ(tdp::RelationDeleteMedia(), s.result);
        }
        EXPECT_EQ(ALB.AlbumID, 4);
        EXPECT_EQ(Songs(), s.songs);
        EXPECT_EQ(Albums(), s.albums);
        EXPECT_FALSE(rt::InTransaction());
    }
    EXPECT_EQ(Count(Media), 2); // VINYL, CD
    EXPECT_EQ(tdp::FileUseCount(Album), 1);

    // A song with the exact text behind one in another letter case still holds the media.
    AddMedia("DAT");
    AddSong(6, 0, 0, 0, "dat");
    AddSong(7, 0, 0, 0, "DAT");
    ReadMedia("DAT");
    EXPECT_EQ(tdp::RelationDeleteMedia(), 1);
    EXPECT_EQ(Count(Media), 3);
}

TEST_F(RelationsTest, AFailedAlbumRenameLeavesSongsAlbumsAndMediaAsTheyWere) {
    for (const char* m : {"LP", "CD"})
        AddMedia(m);
    AddAlbum(1, "First", 0, "LP");
    AddAlbum(2, "Second", 0, "lp");
    AddAlbum(3, "Third", 0, "CD");
    AddSong(1, 0, 0, 0, "LP");
    AddSong(2, 0, 0, 0, "LP");
    const auto songs = Songs();
    const auto albums = Albums();

    // The album file refuses to store the second album with the new name, after the songs
    // and the first album have been rewritten inside the transaction.
    auto albumSql = [](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Album.Path().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
    albumSql("CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN NEW.AlbumID = 2 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    tdp::RelationSnapshot form;
    ReadMedia("LP");
    tdp::RelationSnapshotMedia(form);
    MED.Media = "Vinyl";
    EXPECT_EQ(tdp::RelationUpdateMedia(form, 1), 1);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Update Operation Error: An error (", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("Probable Cause: Album."), std::string::npos) << shown[0];
    EXPECT_FALSE(rt::InTransaction());
    EXPECT_EQ(Songs(), songs);
    EXPECT_EQ(Albums(), albums);
    ReadMedia("LP");
    EXPECT_EQ(MED.Media.str(), "LP");
    EXPECT_EQ(tdp::FileUseCount(Album), 1);
    EXPECT_EQ(tdp::FileUseCount(Tunedeck), 1);

    // Once the album file takes writes again, the same rename goes through whole.
    albumSql("DROP TRIGGER refuse");
    MED.Media = "Vinyl";
    EXPECT_EQ(tdp::RelationUpdateMedia(form, 1), 0);
    EXPECT_EQ(Songs(), (std::vector<std::string>{"1:0/0/Vinyl", "2:0/0/Vinyl"}));
    EXPECT_EQ(Albums(), (std::vector<std::string>{"1:Vinyl", "2:Vinyl", "3:CD"}));
}

TEST_F(RelationsTest, EachFormCascadesOnlyFromTheAlbumItLoaded) {
    AddAlbum(10, "Ten");
    AddAlbum(20, "Twenty");
    for (int t = 1; t <= 3; ++t) {
        AddSong(100 + t, 10, t);
        AddSong(200 + t, 20, t);
    }
    // Two album forms are open: one on album 10, then one on album 20.
    tdp::RelationSnapshot formTen, formTwenty;
    ReadAlbum(10);
    tdp::RelationSnapshotAlbum(formTen);
    ReadAlbum(20);
    tdp::RelationSnapshotAlbum(formTwenty);

    // The first form saves its album with a new title: no song moves.
    ReadAlbum(10);
    ALB.Album = "Ten, remastered";
    EXPECT_EQ(tdp::RelationUpdateAlbum(formTen, 1), 0);
    auto songs = Songs();
    EXPECT_EQ(std::count_if(songs.begin(), songs.end(),
                            [](const std::string& s) { return s.find(":20/") != s.npos; }),
              3);

    // The second form renumbers its album: its songs, and only they, follow.
    ReadAlbum(20);
    ALB.AlbumID = 25;
    EXPECT_EQ(tdp::RelationUpdateAlbum(formTwenty, 1), 0);
    EXPECT_EQ(Songs(), (std::vector<std::string>{"101:10/0/CD", "102:10/0/CD", "103:10/0/CD",
                                                 "201:25/0/CD", "202:25/0/CD", "203:25/0/CD"}));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RelationsTest, ARecordChangedByAnotherStationIsNotOverwritten) {
    AddCategory(1, "Rock");
    CategoriesRecord theirs;
    rt::DataFile other(Categories.Decl(), &theirs); // another station's view of the file
    ASSERT_EQ(other.Open(), 0);

    struct Case {
        rt::Byte fromForm;
        std::string shown;
    } cases[] = {
        {1, "Record Was Not Updated: This record was changed by another station. Those changes "
            "will now be displayed. Use the Ditto Button or Ctrl+' to recall your changes."},
        {0, "Update Operation Error: This record was changed by another station."},
    };
    int round = 0;
    for (const auto& c : cases) {
        tdp::RelationSnapshot form;
        ReadCategory(1, true);
        tdp::RelationSnapshotCategories(form);
        const std::string stationName = "Station " + std::to_string(++round);
        theirs.CategoryID = 1;
        ASSERT_EQ(other.Get(CAT_KeyCategoryID), 0);
        theirs.Category = stationName;
        ASSERT_EQ(other.Put(), 0);

        CAT.Category = "Mine";
        EXPECT_EQ(tdp::RelationUpdateCategories(form, c.fromForm), 2);
        EXPECT_EQ(Shown(), (std::vector<std::string>{c.shown}));
        EXPECT_EQ(CAT.Category.str(), stationName); // the buffer shows their version
        EXPECT_EQ(tdp::KeptErrorCode, 0);
    }
    // The re-read record is watched again: saving it now goes through.
    tdp::RelationSnapshot form;
    tdp::RelationSnapshotCategories(form);
    CAT.Category = "Mine";
    EXPECT_EQ(tdp::RelationUpdateCategories(form, 1), 0);
    theirs.CategoryID = 1;
    ASSERT_EQ(other.Get(CAT_KeyCategoryID), 0);
    EXPECT_EQ(theirs.Category.str(), "Mine");
}

TEST_F(RelationsTest, ARecordDeletedByAnotherStationIsReportedAndNothingElseGoes) {
    AddSong(1, 0, 0);
    AddSong(2, 0, 0);
    AddPlaylist(1, {1});
    AddPlaylist(2, {2});
    PlaylistMasterRecord theirs;
    rt::DataFile other(PlaylistMaster.Decl(), &theirs);
    ASSERT_EQ(other.Open(), 0);

    Read(PlaylistMaster, PLD_KeyPlaylistID, [] { PLD.PlaylistID = 1; });
    theirs.PlaylistID = 1;
    ASSERT_EQ(other.Get(PLD_KeyPlaylistID), 0);
    ASSERT_EQ(other.Delete(), 0);

    EXPECT_EQ(tdp::RelationDeletePlaylistMaster(), 1);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Delete Operation Error: An error (" + rt::ErrorTextFor(rt::ErrNoRecord) +
                            " (33)) was experienced when attempting to delete a record from the "
                            "file PlaylistMaster.");
    // The entries the cascade had deleted came back; the other playlist is untouched.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1.1=1", "2.1=2"}));
    EXPECT_EQ(Count(PlaylistMaster), 1);
}

TEST_F(RelationsTest, ATransactionThatCannotBeginChangesNothing) {
    AddCategory(1, "Rock");
    ReadCategory(1);
    // Another program holds the write lock of the songs file for longer than the wait.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("tdpdata.tps", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(tdp::RelationDeleteCategories(), 1);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Transaction Framing Error: Error: (", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find(") attempting to frame the delete transaction on Categories.  Delete "
                            "transaction cancelled."),
              std::string::npos)
        << shown[0];
    EXPECT_EQ(Count(Categories), 1);
    EXPECT_EQ(tdp::FileUseCount(Album), 1);
    EXPECT_FALSE(rt::InTransaction());
}

TEST_F(RelationsTest, FilesWithoutChildrenSaveAndDeleteAlone) {
    tdp::FileUse use{&TDPTips, &Labels, &Fonts, &AddWizard, &PlaylistDetails};
    use.Open();
    TDPTips.Clear();
    TIP.ID = 1;
    TIP.TIP = "Press F1";
    ASSERT_EQ(TDPTips.Add(), 0);
    AddPlaylist(1, {5, 6});
    Read(PlaylistDetails, PLA_KeyPlaylistID, [] {
        PLA.PlaylistID = 1;
        PLA.PlaylistSeq = 2;
    });
    tdp::RelationSnapshot form;
    tdp::RelationSnapshotEmpty(form);
    PLA.PlaylistNotes = "closing song";
    EXPECT_EQ(tdp::RelationUpdatePlaylistDetails(form, 1), 0);
    Read(PlaylistDetails, PLA_KeyPlaylistID, [] {
        PLA.PlaylistID = 1;
        PLA.PlaylistSeq = 1;
    });
    EXPECT_EQ(tdp::RelationDeletePlaylistDetails(), 0);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1.2=6"}));

    Read(TDPTips, TIP_KEYID, [] { TIP.ID = 1; });
    TIP.TIP = "Press F2";
    EXPECT_EQ(tdp::RelationUpdateTDPTips(form, 1), 0);
    Read(TDPTips, TIP_KEYID, [] { TIP.ID = 1; });
    EXPECT_EQ(TIP.TIP.str(), "Press F2");
    EXPECT_EQ(tdp::RelationDeleteTDPTips(), 0);
    EXPECT_EQ(Count(TDPTips), 0);
    EXPECT_TRUE(Shown().empty());
}

} // namespace
