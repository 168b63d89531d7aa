// The album range tools over real catalogues in temporary folders: which albums a range
// holds, the transfer both ways (new ids, relinked songs, memos, refused adds, the folder
// checks) and the range delete (the question, playlist entries), checked with the sqlite3
// tool.
#include "core/calling.h"
#include "core/files.h"
#include "core/start.h"
#include "exchange/album_transfer.h"
#include "runtime/base/message.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace tdp;
namespace fs = std::filesystem;

std::string Tool(const std::string& file, const std::string& query) {
    const std::string command =
        "sqlite3 -batch -noheader -separator '|' '" + file + "' \"" + query + "\" 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

struct AlbumRow {
    rt::Long id;
    const char* fileNumber;
    const char* album;
    int songs;
};

class AlbumRange : public fixture::CatalogueDir {
protected:
    // Albums (artist "Artist") with `songs` songs each, titled "<album> <track>", song ids
    // from `firstSong`; each album and song carries a note naming it.
    static void Fill(rt::DataFile& albums, AlbumRecord& a, rt::DataFile& songs, TunedeckRecord& s,
                     const std::vector<AlbumRow>& rows, rt::Long firstSong = 1) {
        FileUse use{&albums, &songs};
        use.Open();
        rt::Long songId = firstSong;
        for (const AlbumRow& r : rows) {
            albums.Clear();
            a.AlbumID = r.id;
            a.FileNumber = r.fileNumber;
            a.Album = r.album;
            a.Artist = "Artist";
            a.Media = "CD";
            a.CategoryID = rt::Decimal<11>(7);
            a.Notes = std::string("note of ") + r.album;
            ASSERT_EQ(albums.Add(), 0) << r.album;
            for (int t = 1; t <= r.songs; ++t) {
                songs.Clear();
                s.ID = songId++;
                s.AlbumID = r.id;
                s.Side = 1;
                s.TrackNumber = static_cast<rt::Byte>(t);
                s.Artist = "Artist";
                s.Title = std::string(r.album) + " " + std::to_string(t);
                s.Notes = "song note";
                ASSERT_EQ(songs.Add(), 0);
            }
        }
    }
    void FillOurs(const std::vector<AlbumRow>& rows, rt::Long firstSong = 1) {
        Fill(Album, ALB, Tunedeck, TUN, rows, firstSong);
    }
    // The other catalogue in `folder`, filled through the import files.
    void FillOther(const std::string& folder, const std::vector<AlbumRow>& rows,
                   rt::Long firstSong = 1) {
        fs::create_directories(folder);
        OtherCatalogue{folder}.Use();
        Fill(ImportAlbums, IA, ImportSongs, IS, rows, firstSong);
    }
    rt::Long Run(rt::Long (*process)(const FileNumberRange&), const FileNumberRange& range) {
        rt::Long r = 0;
        uitest::RunProgram([&] { r = process(range); });
        return r;
    }
    std::string Other() const { return dir_ + "/other"; }

    // The catalogue's fixture: file numbers around the range '0010' to '0020'.
    const std::vector<AlbumRow> kAlbums = {
        {1, "0015", "Fifteen", 2}, {2, "001A", "One A", 1}, {3, "0021", "Twenty-one", 1},
        {4, "15", "Short", 1},     {5, "0010", "Ten", 0},   {6, "0020", "Twenty", 3},
        {7, "a5", "Lower", 1},     {8, "", "Blank", 1},
    };
};

TEST_F(AlbumRange, TheRangeHoldsFileNumbersInTextOrderWithoutLetterCase) {
    FillOurs(kAlbums);
    struct Case {
        FileNumberRange range;
        std::vector<rt::Long> ids;
    };
    const Case cases[] = {
        {{"0010", "0020"}, {5, 1, 2, 6}}, // '001A' lies inside, '0021' and '15' outside
        {{"A1", "a9"}, {7}},
        {{"0010", ""}, {}},     // a blank end holds nothing
        {{"", "0015"}, {5, 1}}, // a blank file number never belongs
        {{"9", "10"}, {}},      // '10' lies before '9'
        {{"1", "2"}, {4}},      // '15' lies between '1' and '2'
    };
    FileUse use{&Album};
    use.Open();
    for (const Case& c : cases) {
        std::vector<rt::Long> ids;
        EXPECT_EQ(AlbumsInRange(Album, ALB, ALB_KEYFILENUMBER, c.range, ids), 0);
        EXPECT_EQ(ids, c.ids) << c.range.start << " to " << c.range.end;
    }
}

TEST_F(AlbumRange, AnExportIntoAnEmptyFolderCreatesACatalogueOfTheRange) {
    FillOurs(kAlbums);
    fs::create_directory(Other());
    OtherCatalogue{Other()}.Use(); // no trailing separator: the files go inside the folder
    EXPECT_EQ(Run(ExportAlbumsProcess, {"0010", "0020"}), ResponseCompleted);
    EXPECT_TRUE(Shown().empty());
    // New ids in file-number order; songs relinked; memos and category travel unchanged.
    EXPECT_EQ(
        Tool(Other() + "/tdpalbum.tps",
             "SELECT AlbumID, FileNumber, Album, CategoryID, Notes FROM records ORDER BY AlbumID"),
        "1|0010|Ten|7|note of Ten\n2|0015|Fifteen|7|note of Fifteen\n"
        "3|001A|One A|7|note of One A\n4|0020|Twenty|7|note of Twenty\n");
    EXPECT_EQ(Tool(Other() + "/tdpdata.tps",
                   "SELECT ID, AlbumID, TrackNumber, Title, Notes FROM records ORDER BY ID"),
              "1|2|1|Fifteen 1|song note\n2|2|2|Fifteen 2|song note\n3|3|1|One A 1|song note\n"
              "4|4|1|Twenty 1|song note\n5|4|2|Twenty 2|song note\n6|4|3|Twenty 3|song note\n");
    EXPECT_FALSE(fs::exists(dir_ + "/othertdpdata.tps"));
    // Our own catalogue is untouched.
    EXPECT_EQ(Tool("tdpalbum.tps", "SELECT count(*) FROM records"), "8\n");
}

TEST_F(AlbumRange, AnExportNumbersAfterWhatTheOtherCatalogueHolds) {
    FillOurs({{1, "X1", "New one", 2}, {2, "X2", "New two", 1}});
    std::vector<AlbumRow> existing;
    for (int i = 1; i <= 40; ++i)
        existing.push_back({i, "", nullptr, 0});
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i)
        names.push_back("Old " + std::to_string(i));
    for (int i = 0; i < 40; ++i)
        existing[static_cast<std::size_t>(i)].album = names[static_cast<std::size_t>(i)].c_str();
    existing[0].songs = 3; // song ids 501-503
    FillOther(Other(), existing, 501);
    EXPECT_EQ(Run(ExportAlbumsProcess, {"X1", "X9"}), ResponseCompleted);
    EXPECT_EQ(
        Tool(Other() + "/tdpalbum.tps", "SELECT AlbumID, Album FROM records WHERE AlbumID > 40"),
        "41|New one\n42|New two\n");
    EXPECT_EQ(Tool(Other() + "/tdpdata.tps", "SELECT ID, AlbumID FROM records WHERE ID > 503"),
              "504|41\n505|41\n506|42\n");
}

TEST_F(AlbumRange, AnImportRefusesWhatTheCatalogueHasAndKeepsTheRest) {
    // The third album of the range has the name and artist of one of ours: it and its songs
    // stay out, the others come in; a second run refuses every album.
    FillOurs({{1, "Z", "Gamma", 1}}, 100);
    FillOther(Other(), {{1, "B1", "Alpha", 2},
                        {2, "B2", "Beta", 1},
                        {3, "B3", "Gamma", 2},
                        {4, "B4", "Delta", 1}});
    OtherCatalogue{Other()}.Use();
    EXPECT_EQ(Run(ImportAlbumsProcess, {"B1", "B4"}), ResponseCompleted);
    const std::vector<std::string> first = Shown();
    ASSERT_EQ(first.size(), 1u);
    // The id is the one the album would have had here: the box names the album too.
    EXPECT_EQ(first[0], "Error: Error adding album, database record #4:\rCreates Duplicate Key."
                        "\rArtist: Artist\rAlbum: Gamma\rFile Number: B3");
    EXPECT_EQ(Tool("tdpalbum.tps", "SELECT AlbumID, Album FROM records ORDER BY AlbumID"),
              "1|Gamma\n2|Alpha\n3|Beta\n4|Delta\n");
    EXPECT_EQ(Tool("tdpdata.tps", "SELECT ID, AlbumID, Title, Notes FROM records ORDER BY ID"),
              "100|1|Gamma 1|song note\n101|2|Alpha 1|song note\n102|2|Alpha 2|song note\n"
              "103|3|Beta 1|song note\n104|4|Delta 1|song note\n");

    Run(ImportAlbumsProcess, {"B1", "B4"});
    const std::vector<std::string> second = Shown();
    ASSERT_EQ(second.size(), 4u);
    EXPECT_NE(second[3].find("\rAlbum: Delta\rFile Number: B4"), std::string::npos) << second[3];
    EXPECT_EQ(Tool("tdpalbum.tps", "SELECT count(*) FROM records"), "4\n");
    EXPECT_EQ(Tool("tdpdata.tps", "SELECT count(*) FROM records"), "5\n");
}

TEST_F(AlbumRange, AnExportTellsARefusedAlbumAndLeavesItsSongsOut) {
    FillOurs({{1, "E1", "Kept", 2}, {2, "E2", "Taken", 2}});
    FillOther(Other(), {{7, "", "Taken", 0}}, 50);
    EXPECT_EQ(Run(ExportAlbumsProcess, {"E1", "E2"}), ResponseCompleted);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Error: Error adding album, database record #9:\r", 0), 0u)
        << shown[0];
    EXPECT_EQ(
        Tool(Other() + "/tdpalbum.tps", "SELECT AlbumID, Album FROM records ORDER BY AlbumID"),
        "7|Taken\n8|Kept\n");
    EXPECT_EQ(Tool(Other() + "/tdpdata.tps", "SELECT ID, AlbumID, Title FROM records ORDER BY ID"),
              "1|8|Kept 1\n2|8|Kept 2\n");
}

TEST_F(AlbumRange, TheOtherFolderIsChecked) {
    FillOurs({{1, "A", "Alpha", 1}});
    fs::create_directories(Other() + "/half");
    fs::create_directories(Other() + "/ok");
    { std::ofstream(Other() + "/half/tdpdata.tps"); }
    struct Case {
        std::string folder;
        bool importing;
        std::string refusal; // the start of the message; empty: accepted
    };
    const Case cases[] = {
        {"", false, "Please enter"},
        {Other() + "/missing", false, "The folder " + Other() + "/missing does not exist."},
        {dir_, false, "The folder " + dir_ + " holds this catalogue"},
        {dir_ + "/./", true, "The folder " + dir_ + "/./ holds this catalogue"},
        {Other() + "/half", true, "The folder " + Other() + "/half holds no catalogue"},
        {Other() + "/half", false, ""},
        {Other() + "/ok/", false, ""},
        {Other() + "/" + std::string(250, 'x'), false, "The folder name"},
    };
    for (const Case& c : cases) {
        if (c.folder.find(std::string(250, 'x')) != std::string::npos)
            fs::create_directories(c.folder);
        const std::string got = OtherCatalogue{c.folder}.Check(c.importing);
        EXPECT_EQ(got.substr(0, c.refusal.size()), c.refusal) << c.folder;
        EXPECT_EQ(got.empty(), c.refusal.empty()) << c.folder << ": " << got;
    }
    // The refused import created nothing.
    EXPECT_FALSE(fs::exists(Other() + "/half/tdpalbum.tps"));
}

TEST_F(AlbumRange, AnImportRefusesAFolderWhoseFilesCannotBeRead) {
    // The program's own upgrader: the files it cannot make readable are refused before the
    // transfer opens them, naming the file and the cause; neither catalogue changes.
    SetDataFileUpgrader(upgrader_);
    UpgraderRegistered = 0;
    RegisterWithUpgrader(RegisteredFiles());
    FillOurs({{1, "A", "Alpha", 1}});
    const std::string folder = Other() + "/";
    struct Case {
        const char* what;
        const char* file; // the file spoiled
        std::function<void(const std::string& path)> spoil;
        std::string cause;
    };
    const Case cases[] = {
        {"not a data file", "tdpalbum.tps",
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary | std::ios::trunc) << std::string(3000, 'x');
         },
         "Invalid Data File (36)"},
        {"empty", "tdpdata.tps",
         [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::trunc); },
         "Invalid Data File (36)"},
        {"of a newer layout", "tdpalbum.tps",
         [](const std::string& p) {
             ExecSql(p, "ALTER TABLE records ADD COLUMN Extra INTEGER; PRAGMA user_version = 9");
         },
         "Invalid Record Declaration (47)"},
        {"missing a column", "tdpdata.tps",
         [](const std::string& p) { ExecSql(p, "ALTER TABLE records DROP COLUMN Notes"); },
         "Invalid Record Declaration (47)"},
        {"with a damaged key", "tdpalbum.tps",
         [](const std::string& p) { ExecSql(p, "DROP INDEX k_KEYFILENUMBER"); },
         "Key Files Must Be Rebuilt (46)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Other());
        FillOther(Other(), {{1, "B1", "Beta", 2}});
        const std::string spoiled = folder + c.file;
        c.spoil(spoiled);
        const auto bytes = [](const std::string& p) {
            std::ifstream in(p, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string otherAlbums = bytes(folder + "tdpalbum.tps");
        const std::string otherSongs = bytes(folder + "tdpdata.tps");
        std::string refused;
        try {
            refused = OtherCatalogue{Other()}.Check(true);
        } catch (const fixture::Stopped& s) {
            refused = "stopped: " + s.text;
        }
        EXPECT_EQ(refused, "Error: (" + c.cause + ") accessing " + spoiled +
                               ".  Nothing can be imported from this folder.");
        EXPECT_EQ(bytes(folder + "tdpalbum.tps"), otherAlbums);
        EXPECT_EQ(bytes(folder + "tdpdata.tps"), otherSongs);
        EXPECT_FALSE(ImportAlbums.IsOpen());
        EXPECT_FALSE(ImportSongs.IsOpen());
    }
    EXPECT_EQ(Tool("tdpalbum.tps", "SELECT AlbumID, Album FROM records"), "1|Alpha\n");
    // An older catalogue is still converted and read, as the program's own files are.
    fs::remove_all(Other());
    FillOther(Other(), {{1, "B1", "Beta", 2}});
    ExecSql(folder + "tdpalbum.tps", "PRAGMA user_version = 1");
    EXPECT_EQ(OtherCatalogue{Other()}.Check(true), "");
    OtherCatalogue{Other()}.Use();
    EXPECT_EQ(Run(ImportAlbumsProcess, {"B1", "B1"}), ResponseCompleted);
    EXPECT_EQ(Tool("tdpalbum.tps", "SELECT AlbumID, Album FROM records"), "1|Alpha\n2|Beta\n");
}

TEST_F(AlbumRange, OneTransferAtATime) {
    // The other catalogue's files are shared by the whole program: a second transfer waits.
    auto first = std::make_unique<TransferLock>();
    EXPECT_TRUE(first->held());
    EXPECT_FALSE(TransferLock().held());
    first.reset();
    EXPECT_TRUE(TransferLock().held());
}

TEST_F(AlbumRange, ADeleteDeletesAtOnceAndKeepsAlbumsAPlaylistNames) {
    FillOurs(kAlbums);
    {
        FileUse use{&PlaylistDetails};
        use.Open();
        PlaylistDetails.Clear();
        PLA.PlaylistID = 1;
        PLA.ID = rt::Decimal<11>(8); // a song of "Twenty" (album 6)
        ASSERT_EQ(PlaylistDetails.Add(), 0);
    }
    // No question first: the one message tells the album a playlist kept.
    EXPECT_EQ(Run(DeleteAlbumsProcess, {"0010", "0020"}), ResponseCompleted);
    const std::vector<std::string> told = Shown();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("in a playlist.|0020  Twenty"), std::string::npos) << told[0];
    EXPECT_EQ(Tool("tdpalbum.tps", "SELECT FileNumber FROM records ORDER BY AlbumID"),
              "0021\n15\n0020\na5\n\n");
    EXPECT_EQ(Tool("tdpdata.tps", "SELECT AlbumID, count(*) FROM records GROUP BY AlbumID"),
              "3|1\n4|1\n6|3\n7|1\n8|1\n");
}

// Albums named "<prefix>01".. with the file numbers their names give, ids from `firstId`;
// the names live in `names`, which must outlive the rows.
std::vector<AlbumRow> Numbered(std::vector<std::string>& names, const std::string& prefix,
                               int count, rt::Long firstId, int songs) {
    names.clear();
    for (int i = 1; i <= count; ++i)
        names.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
    std::vector<AlbumRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({firstId + i, names[static_cast<std::size_t>(i)].c_str(),
                        names[static_cast<std::size_t>(i)].c_str(), songs});
    return rows;
}

TEST_F(AlbumRange, ADeleteOfManyAlbumsKeepsExactlyThoseAPlaylistNames) {
    // Sixty albums of three songs (song ids 3(n-1)+1 to 3n for album n), taken a few at a
    // time: playlists name a song of albums 5, 17, 18 and 59. An album outside the range
    // and a song of no album stay too.
    std::vector<std::string> inRange, outside;
    FillOurs(Numbered(inRange, "M", 60, 1, 3));
    FillOurs(Numbered(outside, "N", 1, 61, 2), 181);
    {
        FileUse use{&PlaylistDetails, &Tunedeck};
        use.Open();
        for (rt::Long album : {5, 17, 18, 59}) {
            PlaylistDetails.Clear();
            PLA.PlaylistID = 1;
            PLA.PlaylistSeq = rt::Decimal<11>(album);
            PLA.ID = rt::Decimal<11>(3 * (album - 1) + 2);
            ASSERT_EQ(PlaylistDetails.Add(), 0);
        }
        Tunedeck.Clear();
        TUN.ID = 500;
        TUN.Side = 1;
        TUN.TrackNumber = 1;
        TUN.Title = "No album";
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    EXPECT_EQ(Run(DeleteAlbumsProcess, {"m01", "M60"}), ResponseCompleted);
    const std::vector<std::string> told = Shown();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("in a playlist.|M05  M05|M17  M17|M18  M18|M59  M59"), std::string::npos)
        << told[0];
    EXPECT_EQ(Tool("tdpalbum.tps", "SELECT group_concat(AlbumID) FROM records"), "5,17,18,59,61\n");
    EXPECT_EQ(Tool("tdpdata.tps",
                   "SELECT AlbumID, count(*) FROM records GROUP BY AlbumID ORDER BY AlbumID"),
              "0|1\n5|3\n17|3\n18|3\n59|3\n61|2\n");
}

TEST_F(AlbumRange, AnExportOfManyAlbumsNumbersOnPastARefusedOne) {
    // Forty albums of two songs; the other catalogue holds an album of the twentieth's name
    // and artist. The others arrive with ids and song ids in order, each song linked to its
    // own album.
    std::vector<std::string> names;
    FillOurs(Numbered(names, "X", 40, 1, 2));
    FillOther(Other(), {{1, "", "X20", 0}}, 1);
    EXPECT_EQ(Run(ExportAlbumsProcess, {"X01", "X40"}), ResponseCompleted);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Error: Error adding album, database record #21:\r", 0), 0u)
        << shown[0];
    EXPECT_EQ(Tool(Other() + "/tdpalbum.tps",
                   "SELECT count(*), min(AlbumID), max(AlbumID) FROM records WHERE AlbumID > 1"),
              "39|2|40\n");
    EXPECT_EQ(Tool(Other() + "/tdpalbum.tps",
                   "SELECT AlbumID FROM records WHERE Album IN ('X19', 'X21', 'X40')"),
              "20\n21\n40\n");
    // Every song sits in the album its title names; ids 1 to 78 without a gap.
    EXPECT_EQ(Tool(Other() + "/tdpdata.tps",
                   "ATTACH '" + Other() +
                       "/tdpalbum.tps' AS a; SELECT count(*), min(s.ID), max(s.ID) FROM records "
                       "AS s JOIN a.records AS b ON b.AlbumID = s.AlbumID AND s.Title LIKE "
                       "b.Album || ' %'"),
              "78|1|78\n");
}

TEST_F(AlbumRange, ADeleteOfAnEmptyRangeTellsAndDeletesNothing) {
    FillOurs(kAlbums);
    EXPECT_EQ(Run(DeleteAlbumsProcess, {"0010", ""}), ResponseCancelled);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Tool("tdpalbum.tps", "SELECT count(*) FROM records"), "8\n");
}

} // namespace
