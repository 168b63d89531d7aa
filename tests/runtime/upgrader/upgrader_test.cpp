// The upgrader converts older data files by field name; every registered file opens empty.
#include "core/files.h"
#include "runtime/upgrader/upgrader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The layout a file had before: fewer fields, one text narrower, one field since dropped.
struct OldRec {
    rt::FixedText<10> Artist;
    rt::FixedText<40> Title;
    // NewRec has no field of this name, so the conversion must drop the value. The lock test also
    // updates it by raw SQL, which relies on the data sitting in a table named records with a
    // column for each field name.
    rt::Long Gone = 0;
    rt::Long ID = 0;
    bool operator==(const OldRec&) const = default;
};
// Title shrinks from 40 to 5 characters, so "Title number 1" must arrive as "Title". Rating and
// Notes have no source field; the test expects Rating to start at 0.
struct NewRec {
    rt::FixedText<20> Artist;
    rt::FixedText<5> Title;
    rt::Long ID = 0;
    rt::Byte Rating = 0;
    std::string Notes;
    bool operator==(const NewRec&) const = default;
};

// Both declarations take their file name from here, so the old and the new layout describe the
// same file on disk. SetUp must fill it before a test touches the file.
std::string gPath;

rt::FileDecl OldDecl() {
    return rt::Declare<OldRec>("Songs", "OLD")
        .NameFrom([] { return gPath; })
        .Version(1)
        .Field("Artist", &OldRec::Artist)
        .Field("Title", &OldRec::Title)
        .Field("Gone", &OldRec::Gone)
        .Field("ID", &OldRec::ID)
        .Key("KeyID", {"ID"}, rt::Unique | rt::Optional | rt::Primary)
        .Build();
}
// The tests address keys by their position in this list: 0 is KeyID and 1 is ByArtist, so
// reordering them changes what the lookups mean. ByArtist must admit duplicates because two songs
// share an artist.
rt::FileDecl NewDecl() {
    return rt::Declare<NewRec>("Songs", "NEW")
        .NameFrom([] { return gPath; })
        .Version(2)
        .Field("Artist", &NewRec::Artist)
        .Field("Title", &NewRec::Title)
        .Field("ID", &NewRec::ID)
        .Field("Rating", &NewRec::Rating)
        .Memo("Notes", &NewRec::Notes, 50)
        .Key("KeyID", {"ID"}, rt::Unique | rt::Optional | rt::Primary)
        .Key("ByArtist", {"Artist"}, rt::Duplicates)
        .Build();
}

// Each test gets a fresh directory that holds no songs file until the test makes one.
class UpgraderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tdpupg-XXXXXX";
        dir_ = mkdtemp(pattern);
        gPath = dir_ + "/songs.tps";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(UpgraderTest, OlderFileIsConvertedByFieldNameKeepingEveryRecord) {
    OldRec o;
    rt::DataFile oldFile(OldDecl(), &o);
    ASSERT_EQ(oldFile.Create(), 0);
    ASSERT_EQ(oldFile.Open(), 0);
    // The mix of letter cases matters: plain byte order would put "ZZ Top" before "abba", while
    // the case-insensitive key must give abba first. "Émile" stands twice so that one copy can be
    // deleted and the other still found.
    const char* artists[] = {"Émile", "abba", "ZZ Top", "Émile"};
    for (int i = 0; i < 4; ++i) {
        o.Artist = artists[i];
        o.Title = "Title number " + std::to_string(i);
        o.Gone = 7;
        // IDs run from 1 to 4 in the order of adding, so at this stage each ID equals its record
        // pointer.
        o.ID = i + 1;
        ASSERT_EQ(oldFile.Add(), 0);
    }
    // Reading starts in record order ahead of the first record, so Next loads pointer 1 and Delete
    // removes that one.
    oldFile.SetAtPointer(0);
    ASSERT_EQ(oldFile.Next(), 0);
    ASSERT_EQ(oldFile.Delete(), 0); // pointer 1 is gone and must stay unused
    oldFile.Close();

    NewRec n;
    rt::DataFile newFile(NewDecl(), &n);
    // Open does not convert by itself: a version 1 file under a version 2 declaration is refused
    // until the upgrader has run.
    EXPECT_EQ(newFile.Open(), rt::ErrBadLayout);
    EXPECT_EQ(rt::ds_UpGradeFile(newFile), 1); // not registered
    ASSERT_EQ(rt::ds_AddDriver("Tps", nullptr), 0);
    ASSERT_EQ(rt::ds_IgnoreDriver("AllFiles", 1), 0);
    EXPECT_EQ(rt::ds_UsingFile(newFile, "Songs", "NEW", 1), 1); // not the declared version
    ASSERT_EQ(rt::ds_UsingFile(newFile, "Songs", "NEW", 2), 0);
    ASSERT_EQ(rt::ds_UpGradeFile(newFile), 0) << rt::FileErrorText();
    EXPECT_EQ(rt::ds_UpGradeFile(newFile), 0); // already current: nothing to do
    ASSERT_EQ(newFile.Open(), 0) << rt::ErrorText();
    EXPECT_EQ(newFile.Records(), 3);

    std::vector<std::string> seen;
    // Setting to key 1 without a value starts ahead of its first entry, so the loop visits the
    // records in artist order until Next reports an error at the end.
    newFile.Set(rt::Key{&newFile, 1});
    while (newFile.Next() == 0)
        seen.push_back(n.Artist.str() + "|" + n.Title.str() + "|" + std::to_string(n.ID) + "|" +
                       std::to_string(n.Rating));
    // Four records were added and the first "Émile" was deleted, which leaves IDs 2, 3 and 4.
    // Their titles are cut to five characters.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"abba|Title|2|0", "ZZ Top|Title|3|0", "Émile|Title|4|0"}));
    // Record pointers survive, and the deleted one is not given again.
    n.ID = 3;
    // The lookup takes its value from the record buffer, here ID 3. That record is the second
    // survivor, so a conversion that renumbered would give pointer 2 instead of 3.
    ASSERT_EQ(newFile.Get(rt::Key{&newFile, 0}), 0);
    EXPECT_EQ(newFile.Pointer(), 3);
    n.Artist = "new";
    n.ID = 9;
    ASSERT_EQ(newFile.Add(), 0);
    // The highest pointer in use was 4, so the next is 5. The ID of 9 plays no part, and a reused
    // gap would show up as 1.
    EXPECT_EQ(newFile.Pointer(), 5);
    // Case-insensitive keys work on converted text.
    n.Artist = "ÉMILE";
    EXPECT_EQ(newFile.Get(rt::Key{&newFile, 1}), 0);
    EXPECT_EQ(n.ID, 4);
}

// One DataFile object meets a path that is in turn missing, junk, zero bytes long, a foreign
// database and finally a proper file. The order matters, since each step replaces what the
// previous one left.
TEST_F(UpgraderTest, FilesItCannotConvertAreLeftAlone) {
    NewRec n;
    rt::DataFile f(NewDecl(), &n);
    ASSERT_EQ(rt::ds_UsingFile(f, "Songs", "NEW", 2), 0);
    EXPECT_EQ(rt::ds_UpGradeFile(f), rt::ErrNoFile);
    { std::ofstream(gPath) << std::string(200, 'x'); }
    EXPECT_EQ(rt::ds_UpGradeFile(f), rt::ErrInvalidFile);
    EXPECT_EQ(std::filesystem::file_size(gPath), 200u);
    // An empty file is a valid empty database to SQLite, but it is no catalogue: it is
    // never given a layout (that would pass a lost catalogue off as an empty one).
    std::filesystem::resize_file(gPath, 0);
    EXPECT_EQ(rt::ds_UpGradeFile(f), rt::ErrInvalidFile);
    EXPECT_EQ(rt::ErrorFileLabel(), "Songs");
    EXPECT_EQ(std::filesystem::file_size(gPath), 0u);
    EXPECT_EQ(f.Open(), rt::ErrInvalidFile);
    // Nor is a database of another program, even one with a table of the same name.
    for (const char* sql : {"CREATE TABLE notes (id INTEGER, text TEXT)",
                            "CREATE TABLE records (Artist TEXT, Title TEXT, ID INTEGER)"}) {
        SCOPED_TRACE(sql);
        std::filesystem::remove(gPath);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(gPath.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Measured after the other connection has closed, so the foreign database is completely
        // written and a later change in size can only come from the calls on f.
        const auto before = std::filesystem::file_size(gPath);
        EXPECT_EQ(rt::ds_UpGradeFile(f), rt::ErrInvalidFile);
        EXPECT_EQ(std::filesystem::file_size(gPath), before);
        EXPECT_EQ(f.Open(), rt::ErrInvalidFile);
    }
    std::filesystem::remove(gPath);
    ASSERT_EQ(f.Create(), 0);
    EXPECT_EQ(f.Open(), 0);
    // The layout is already current, which would otherwise return 0, so this shows that an open
    // file is refused before that shortcut applies.
    EXPECT_EQ(rt::ds_UpGradeFile(f), rt::ErrAlreadyOpen);
}

TEST_F(UpgraderTest, AFileLockedByAnotherStationIsLeftAloneWith32) {
    OldRec o;
    rt::DataFile oldFile(OldDecl(), &o);
    ASSERT_EQ(oldFile.Create(), 0);
    ASSERT_EQ(oldFile.Open(), 0);
    o.Artist = "Abba";
    o.ID = 1;
    ASSERT_EQ(oldFile.Add(), 0);
    oldFile.Close();

    NewRec n;
    rt::DataFile newFile(NewDecl(), &n);
    ASSERT_EQ(rt::ds_UsingFile(newFile, "Songs", "NEW", 2), 0);
    newFile.Send("Recover=1"); // the upgrade waits as long as the file's other calls
    // Another station holds the file: writing (readers pass, the conversion cannot), or
    // exclusively (nobody even reads).
    for (const char* lock : {"BEGIN IMMEDIATE; UPDATE records SET Gone = 1",
                             "BEGIN EXCLUSIVE; UPDATE records SET Gone = 2"}) {
        SCOPED_TRACE(lock);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(gPath.c_str(), &other), SQLITE_OK);
        // The transaction is left open on purpose: the lock lasts until the ROLLBACK below.
        ASSERT_EQ(sqlite3_exec(other, lock, nullptr, nullptr, nullptr), SQLITE_OK);
        // Both rounds expect the same error, so it is cleared here; otherwise the second round
        // could pass on what the first one left.
        rt::ClearError();
        EXPECT_EQ(rt::ds_UpGradeFile(newFile), rt::ErrLocked);
        EXPECT_EQ(rt::ErrorCode(), rt::ErrLocked);
        EXPECT_EQ(rt::ErrorText(), "File Is Already Locked");
        EXPECT_EQ(rt::ErrorFileLabel(), "Songs");
        // SQLite's extended result codes keep the primary code in the low byte; for example 517 &
        // 0xff is 5, SQLITE_BUSY.
        EXPECT_EQ(rt::FileErrorCode() & 0xff, SQLITE_BUSY);
        // Drops the pending UPDATE as well as the lock, and must come before the old layout is
        // opened again.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_EQ(oldFile.Open(), 0); // untouched: still the old layout
        EXPECT_EQ(oldFile.Records(), 1);
        oldFile.Close();
    }
    // Once the lock is gone the file converts with its record.
    ASSERT_EQ(rt::ds_UpGradeFile(newFile), 0) << rt::FileErrorText();
    ASSERT_EQ(newFile.Open(), 0);
    EXPECT_EQ(newFile.Records(), 1);
}

TEST(Declarations, EveryRegisteredFileOpensEmptyWithItsLayout) {
    char pattern[] = "/tmp/tdpdecl-XXXXXX";
    std::string dir = mkdtemp(pattern);
    auto old = std::filesystem::current_path();
    // The declared paths are relative, so the files are created in whatever directory is current;
    // this keeps them inside the temporary one.
    std::filesystem::current_path(dir);
    ImportSongsName = dir + "/other/tdpdata.tps";
    ImportAlbumsName = dir + "/other/tdpalbum.tps";
    std::filesystem::create_directory(dir + "/other");

    struct Expect {
        rt::DataFile* file;
        const char* path;
        int version;
        std::size_t fields, keys, memos;
    } cases[] = {
        {&Tunedeck, "tdpdata.tps", 8, 30, 12, 3},
        {&Album, "tdpalbum.tps", 4, 15, 7, 3},
        {&Categories, "TDPCAT.tps", 1, 2, 2, 0},
        {&Media, "tdpmedia.tps", 1, 1, 1, 0},
        {&Labels, "tdplabel.tps", 2, 23, 3, 6},
        {&Fonts, "tdpfont.tps", 1, 5, 2, 0},
        {&AddWizard, "TDPAdWiz.tps", 2, 6, 1, 0},
        {&PlaylistMaster, "tdpplist.tps", 1, 3, 2, 1},
        {&PlaylistDetails, "tdppldet.tps", 2, 7, 2, 0},
        {&TDPTips, "TDPTIPS.tps", 0, 2, 2, 0},
        {&Configuration, "TDPConf.tps", 1, 2, 1, 0},
    };
    for (const auto& c : cases) {
        const auto& d = c.file->Decl();
        std::size_t memos = 0;
        for (const auto& f : d.fields)
            memos += f.IsMemo();
        EXPECT_EQ(c.file->Path(), c.path);
        EXPECT_EQ(d.version, c.version) << d.label;
        // Memos sit in the same list as the plain fields and are subtracted: Tunedeck has 33
        // entries, 3 of them memos, which leaves 30.
        EXPECT_EQ(d.fields.size() - memos, c.fields) << d.label;
        EXPECT_EQ(d.keys.size(), c.keys) << d.label;
        EXPECT_EQ(memos, c.memos) << d.label;
        ASSERT_EQ(c.file->Create(), 0) << d.label << rt::FileErrorText();
        ASSERT_EQ(c.file->Open(), 0) << d.label << rt::FileErrorText();
    }
    EXPECT_EQ(ImportSongs.Path(), dir + "/other/tdpdata.tps");
    // Two more than the rows of cases. Registering another file changes this number, and the file
    // also needs its own row to be checked above.
    EXPECT_EQ(tdp::RegisteredFiles().size(), 13u);
    EXPECT_EQ(tdp::ConfigurationOwner(), "w7#qz");

    // Two albums may not share artist and title in any letter case; blank CD ids are fine.
    struct AlbumCase {
        const char* artist;
        const char* album;
        const char* cdid;
        int id;
        int error;
        const char* key;
    } albums[] = {
        {"Mötley Crüe", "Dr. Feelgood", "", 1, 0, ""},
        {"MÖTLEY CRÜE", "dr. feelgood", "", 2, rt::ErrDuplicateKey, "ALB:KEYALBUM"},
        {"Other", "Dr. Feelgood", "", 3, 0, ""},
        {"Third", "X", "ABC", 4, 0, ""},
        {"Fourth", "Y", "abc", 5, rt::ErrDuplicateKey, "ALB:KEYCDIDENTIFIER"},
    };
    // The rows depend on their order: the second clashes with the first, and the fifth with the
    // fourth. The third shares only the album title with the first, so it is accepted.
    for (const auto& a : albums) {
        // Without this, values from the previous row would stay in the buffer for any field not
        // assigned below.
        Album.Clear();
        ALB.Artist = a.artist;
        ALB.Album = a.album;
        ALB.CDIdentifier = a.cdid;
        ALB.AlbumID = a.id;
        EXPECT_EQ(Album.Add(), a.error) << a.artist;
        if (a.error) {
            EXPECT_EQ(rt::DuplicateKeyName(), a.key);
        }
    }
    // A song leaves exactly the optional keys whose fields are all blank or zero.
    Tunedeck.Clear();
    TUN.Artist = "Solo";
    TUN.Title = "Only";
    ASSERT_EQ(Tunedeck.Add(), 0);
    std::vector<std::string> absent;
    for (std::size_t k = 0; k < Tunedeck.Decl().keys.size(); ++k) {
        Tunedeck.Set(rt::Key{&Tunedeck, static_cast<int>(k)});
        // The file holds a single song, so a failing first read means that this key has no entry
        // for it.
        if (Tunedeck.Next() != 0)
            absent.push_back(Tunedeck.Decl().keys[k].name);
    }
    EXPECT_EQ(absent, (std::vector<std::string>{"KEYID", "KeyAlbumID", "KEYFILENUMBER"}));
    Tunedeck.Set(TUN_SongsByMedia);
    EXPECT_EQ(Tunedeck.Next(), 0);
    Tunedeck.Set(TUN_KEYID);
    EXPECT_EQ(Tunedeck.Next(), rt::ErrNoRecord);

    for (const auto& c : cases)
        c.file->Close();
    // The working directory is restored before the temporary one is deleted, so the process is not
    // left in a directory that no longer exists.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

} // namespace
