// The exchange runs over catalogues in temporary folders: export lines, the import's mapping
// and rules, our own export imported back, the loaders' writes, and failures.
#include "catalogue/housekeeping/housekeeping.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "exchange/album_windows.h"
#include "exchange/clipboard_loader.h"
#include "exchange/export_csv.h"
#include "exchange/import_csv.h"
#include "runtime/base/message.h"
#include "runtime/ini/ini.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/stored_records.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace tdp;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
        out.push_back(text.substr(start, p - start));
    return out;
}

// What the sqlite3 tool prints for a query on a file of the folder.
std::string Tool(const std::string& file, const std::string& query) {
    const std::string command = "sqlite3 -batch -noheader " + file + " \"" + query + "\" 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

class ExchangeRun : public fixture::CatalogueDir {
protected:
    static void SetUpTestSuite() { RegisterHousekeeping(); }

    static void AddCategory(rt::Long id, const std::string& name) {
        FileUse use{&Categories};
        use.Open();
        Categories.Clear();
        CAT.CategoryID = rt::Decimal<11>(id);
        CAT.Category = name;
        ASSERT_EQ(Categories.Add(), 0);
    }
    static void AddSong(const std::function<void()>& fill) {
        FileUse use{&Tunedeck};
        use.Open();
        Tunedeck.Clear();
        fill();
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    static std::vector<TunedeckRecord> Songs() { return fixture::AllSongs(); }
    // A small catalogue with the awkward cases: quotes, commas, non-ASCII, memos, a song
    // without a category, dates and times.
    void Fixture() {
        AddCategory(3, "Rock");
        AddCategory(7, "Jazz, Cool");
        AddSong([] {
            TUN.ID = 5;
            TUN.Artist = "ABBA";
            TUN.Title = "Say \"Hi\"";
            TUN.ReleaseDate = 1995;
            TUN.Time = 22501;
            TUN.CategoryID = 3;
            TUN.Media = "CD";
            TUN.TrackNumber = 4;
            TUN.Side = 1;
            TUN.Notes = "line one, \"two\"";
            TUN.LastPlayed = 73000;
            TUN.Rating = 9;
        });
        AddSong([] {
            TUN.ID = 9;
            TUN.Artist = "Ångström";
            TUN.Title = "Crème, brûlée";
            TUN.Mix = "Radio";
            TUN.Time = 360001;
            TUN.CategoryID = 7;
            TUN.BeatsPerMinute = 128;
        });
        AddSong([] {
            TUN.ID = 12;
            TUN.Artist = "Cy";
            TUN.Title = "Plain";
        });
    }
    rt::Long Export(const std::string& name, bool header = true) {
        rt::Long r = 0;
        uitest::RunProgram([&] {
            CsvExchangeFile csv;
            ASSERT_TRUE(csv.OpenExport(name));
            r = RunExport(ExportKind::Songs, SongExportFields(), header, csv);
        });
        return r;
    }
    rt::Long Import(const std::string& name, const std::function<void(ImportMapping&)>& map,
                    bool* addFailed = nullptr) {
        rt::Long r = 0;
        uitest::RunProgram([&] {
            CsvExchangeFile csv;
            ASSERT_GT(csv.OpenImport(name), 0);
            ImportMapping m;
            ASSERT_TRUE(m.Prepare(csv));
            map(m);
            bool failed = false;
            r = RunImport(csv, m, failed);
            if (addFailed)
                *addFailed = failed;
        });
        return r;
    }
    static int Target(const ImportMapping& m, const std::string& name) {
        for (std::size_t i = 0; i < m.targets.size(); ++i)
            if (m.targets[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(ExchangeRun, ExportWritesHeaderAndSongsInArtistOrder) {
    Fixture();
    EXPECT_EQ(Export("songs.csv"), ResponseCompleted);
    const auto lines = Lines(Slurp("songs.csv"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind(R"("TUN:Artist","TUN:Title","TUN:Mix","TUN:Album",)", 0), 0u);
    EXPECT_TRUE(lines[0].ends_with(R"(,"TUN:AssociatedWAVFile","CAT:Category")"));
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 30);
    EXPECT_EQ(lines[1].rfind(R"("ABBA","Say ""Hi""","","","CD","",1995,3,0,4,1,"00:03:45",)", 0), 0u)
        << lines[1];
    EXPECT_NE(lines[1].find(R"("line one, ""two""")"), std::string::npos);
    EXPECT_TRUE(lines[1].ends_with(R"(,"Rock")"));
    EXPECT_EQ(lines[2].rfind(R"("Cy","Plain",)", 0), 0u);
    EXPECT_TRUE(lines[2].ends_with(R"(,"","")")) << "no category: an empty name";
    EXPECT_TRUE(lines[3].ends_with(R"(,"Jazz, Cool")"));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ExchangeRun, OurExportImportedByAutoGivesTheSameSongs) {
    Fixture();
    ASSERT_EQ(Export("songs.csv"), ResponseCompleted);
    const std::string columns =
        "Artist,Title,Mix,Album,Media,FileNumber,ReleaseDate,ChartNumber,TrackNumber,Side,Time,"
        "UserDefinedKeyField,AdditionalInformation1,AdditionalInformation2,"
        "AdditionalInformation3,BeatsPerMinute,Style,Recording,Composer,PerformanceNotes,"
        "LastPlayed,Skips,EndType,InOut,Notes,Rating,Live,DoNotPlay,AssociatedWAVFile";
    const std::string query = "ATTACH 'TDPCAT.tps' AS c; SELECT " + columns +
                              ", k.Category FROM main.records AS s LEFT JOIN c.records AS k ON "
                              "k.CategoryID = s.CategoryID ORDER BY Artist, Title;";
    const std::string before = Tool("tdpdata.tps", query);
    ASSERT_NE(before.find("Ångström|Crème, brûlée|Radio"), std::string::npos) << before;

    // Into an empty catalogue.
    for (rt::DataFile* f : RegisteredFiles())
        f->Close();
    std::filesystem::create_directory("empty");
    std::filesystem::rename("songs.csv", "empty/songs.csv");
    std::filesystem::current_path("empty");
    EXPECT_EQ(Import("songs.csv", [](ImportMapping& m) { m.Auto(); }), ResponseCompleted);
    EXPECT_EQ(Tool("tdpdata.tps", query), before);
    // Each imported song has an id, and the categories were made once each by name.
    EXPECT_EQ(Tool("tdpdata.tps", "SELECT ID FROM records ORDER BY ID;"), "1\n2\n3\n");
    EXPECT_EQ(Tool("TDPCAT.tps", "SELECT CategoryID, Category FROM records ORDER BY 1;"),
              "2|Rock\n3|Jazz, Cool\n");
    std::filesystem::current_path("..");
}

TEST_F(ExchangeRun, ImportMapsGuessesAndConverts) {
    AddSong([] { TUN.ID = 41; TUN.Artist = "Old"; });
    AddCategory(4, "Pop");
    {
        std::ofstream f("in.csv", std::ios::binary);
        f << "\"Artist\",\"Title\",\"Time\",\"Cat\",\"Media\",\"Track\"\r\n"
             "A,B,3:45,Disco,C,300\r\n"
             "\"X\",\"Y\",245,pop,D,2\r\n"
             "\"Short\"\r\n"
             "\"Z\",\"W\",\"\",disco,Tape,1\r\n";
    }
    bool failed = true;
    const rt::Long r = Import("in.csv", [&](ImportMapping& m) {
        ASSERT_EQ(m.fields.size(), 6u);
        // Every field of the second line is plain: numbers.
        for (const ImportField& f : m.fields)
            EXPECT_EQ(f.picture, "@N30.9") << f.name;
        EXPECT_EQ(m.fields[0].value, "Artist");
        m.Assign(Target(m, "TUN:Artist"), 0);
        m.Assign(Target(m, "TUN:Title"), 1);
        m.Assign(Target(m, "TUN:Time"), 2);
        m.Assign(Target(m, "TUN:CategoryID"), 3);
        m.Assign(Target(m, "TUN:Media"), 4);
        m.Assign(Target(m, "TUN:TrackNumber"), 5);
        m.stripHeader = true;
    }, &failed);
    EXPECT_EQ(r, ResponseCompleted);
    EXPECT_FALSE(failed);
    const auto songs = Songs();
    ASSERT_EQ(songs.size(), 5u);
    const TunedeckRecord& a = songs[1];
    EXPECT_EQ(a.ID, 42) << "the next id after the highest";
    EXPECT_EQ(a.Artist.str(), "A");
    EXPECT_EQ(a.Time, 22501);
    EXPECT_EQ(a.Media.str(), "Cassette (Dolby-C)");
    EXPECT_EQ(a.TrackNumber, 300 % 256);
    const TunedeckRecord& x = songs[2];
    EXPECT_EQ(x.Time, 245);
    EXPECT_EQ(x.CategoryID, 4) << "found by name, whatever its case";
    EXPECT_EQ(x.Media.str(), "Cassette (DBX)");
    const TunedeckRecord& s = songs[3];
    EXPECT_EQ(s.Artist.str(), "Short");
    EXPECT_EQ(s.Title.str(), "");
    EXPECT_EQ(s.Time, 0);
    const TunedeckRecord& z = songs[4];
    EXPECT_EQ(z.Time, 0) << "an empty time stays none";
    EXPECT_EQ(z.CategoryID, a.CategoryID) << "a new category is made once";
    EXPECT_EQ(a.CategoryID, 5);
    EXPECT_EQ(z.Media.str(), "Tape");
    EXPECT_EQ(Tool("TDPCAT.tps", "SELECT count(*) FROM records;"), "2\n");
}

TEST_F(ExchangeRun, AddFailureNamesItsLineAndStopsTheRun) {
    {
        std::ofstream f("in.csv", std::ios::binary);
        f << "\"One\"\r\n\"Two\"\r\n\"Bad\"\r\n\"Four\"\r\n";
    }
    FileUse use{&Tunedeck};
    use.Open();
    use.Release();
    ASSERT_EQ(ExecSql("tdpdata.tps", "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN "
                                     "NEW.Artist = 'Bad' BEGIN SELECT RAISE(ABORT, 'no'); END;"),
              "");
    bool failed = false;
    const rt::Long r = Import("in.csv", [&](ImportMapping& m) { m.Assign(Target(m, "TUN:Artist"), 0); },
                              &failed);
    EXPECT_EQ(r, ResponseCancelled);
    EXPECT_TRUE(failed);
    const auto songs = Songs();
    ASSERT_EQ(songs.size(), 2u) << "the run stops at the failed line";
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().rfind("Cannot ADD to Tunedeck!: Error #", 0), 0u) << shown.back();
    EXPECT_NE(shown.back().find("line 3"), std::string::npos) << shown.back();
}

TEST_F(ExchangeRun, ExportAbortedOnAFullDiskSaysTheFileIsIncomplete) {
    Fixture();
    // Retry once, then Abort; the box is "Cannot ADD to" with Abort as its default.
    Messages().Push(rt::ButtonRetry);
    Messages().Push(rt::ButtonAbort);
    rt::Long r = 0;
    uitest::RunProgram([&] {
        CsvExchangeFile csv;
        ASSERT_TRUE(csv.OpenExport("/dev/full"));
        r = RunExport(ExportKind::Songs, SongExportFields(), true, csv);
    });
    EXPECT_EQ(r, ResponseCancelled);
    const auto& asked = Messages().Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].caption, "Cannot ADD to /dev/full");
    EXPECT_EQ(asked[0].buttons, rt::ButtonAbort + rt::ButtonRetry);
    EXPECT_EQ(asked[0].defaultButton, rt::ButtonAbort);
    EXPECT_EQ(asked[0].text.rfind("Error #28 - ", 0), 0u) << asked[0].text;
    EXPECT_EQ(asked[1].caption, "Cannot ADD to /dev/full");
    EXPECT_EQ(asked[2].text, "Export stopped; the file is incomplete.");
}

TEST_F(ExchangeRun, EmptySongsFileExportsTheHeaderOnly) {
    EXPECT_EQ(Export("none.csv"), ResponseCompleted);
    EXPECT_EQ(Lines(Slurp("none.csv")).size(), 1u);
    EXPECT_EQ(Export("none.csv", false), ResponseCompleted);
    EXPECT_EQ(Slurp("none.csv"), "");
}

TEST_F(ExchangeRun, AlbumExportWritesTotalTimeAsANumber) {
    {
        FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.AlbumID = 2;
        ALB.Artist = "Ann";
        ALB.Album = "Live";
        ALB.ReleaseDate = 1999;
        ALB.TotalTime = 360001;
        ASSERT_EQ(Album.Add(), 0);
    }
    rt::Long r = 0;
    uitest::RunProgram([&] {
        CsvExchangeFile csv;
        ASSERT_TRUE(csv.OpenExport("albums.csv"));
        r = RunExport(ExportKind::Albums, AlbumExportFields(), false, csv);
    });
    EXPECT_EQ(r, ResponseCompleted);
    EXPECT_EQ(Slurp("albums.csv"), R"("Ann","Live","","",1999,"","","","","","","",0,"",360001)"
                                   "\r\n");
}

// ---- the loaders' writes -------------------------------------------------------------------

class Loaders : public ExchangeRun {
protected:
    void AddAlbum(const std::string& artist) {
        FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.AlbumID = 7;
        ALB.Artist = artist;
        ALB.Album = "Hits";
        ALB.Media = "CD";
        ALB.FileNumber = "F7";
        ASSERT_EQ(Album.Add(), 0);
    }
};

TEST_F(Loaders, ClipboardRewritesFoundTracksAndAddsTheRestOnSideOne) {
    AddAlbum("Various");
    for (int t = 1; t <= 3; ++t)
        AddSong([t] {
            TUN.ID = 10 + t;
            TUN.AlbumID = 7;
            TUN.Side = 2;
            TUN.TrackNumber = static_cast<rt::Byte>(t);
            TUN.Time = t == 1 ? 100 : 0;
        });
    FileUse use{&Tunedeck, &Album};
    use.Open();
    ASSERT_TRUE(ReadAlbum("F7"));
    LoadSongsFromText("A-One 3:45\r\nB-Two 4:02\r\nC-Three\r\nD-Four 1:00\r\n");
    use.Release();
    const auto songs = Songs();
    ASSERT_EQ(songs.size(), 4u);
    EXPECT_EQ(songs[0].Artist.str(), "A");
    EXPECT_EQ(songs[0].Title.str(), "One");
    EXPECT_EQ(songs[0].Time, 100) << "a found song keeps its time";
    EXPECT_EQ(songs[1].Time, 24201);
    EXPECT_EQ(songs[1].Side, 2);
    const TunedeckRecord& added = songs[3];
    EXPECT_EQ(added.ID, 14);
    EXPECT_EQ(added.Side, 1);
    EXPECT_EQ(added.TrackNumber, 4);
    EXPECT_EQ(added.Time, 6001);
    EXPECT_EQ(added.Album.str(), "Hits");
    EXPECT_EQ(added.FileNumber.str(), "F7");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Status: Process complete.\r4 file(s) loaded."});
}

TEST_F(Loaders, ClipboardWithoutSeparatorsOrTooManyLinesWritesNothing) {
    AddAlbum("Solo");
    FileUse use{&Tunedeck, &Album};
    use.Open();
    ASSERT_TRUE(ReadAlbum("F7"));
    LoadSongsFromText("word   ");
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "Song " + std::to_string(i) + "\r\n";
    LoadSongsFromText(many);
    use.Release();
    EXPECT_TRUE(Songs().empty());
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Error: Clipboard does not contain album information in the correct "
                        "format.\rContents of clipboard:\rword");
    EXPECT_EQ(shown[1].rfind("Error: The clipboard holds 301 lines", 0), 0u) << shown[1];
}

TEST_F(Loaders, FolderSongsJoinSideOneWithTheAlbumsValues) {
    AddAlbum("Artist");
    std::filesystem::create_directory("music");
    for (const char* name : {"b - two.mp3", "A - One.WAV", "notes.txt", "#07 C - Seven.wav"})
        std::ofstream(std::string("music/") + name).close();
    std::vector<std::string> names;
    EXPECT_FALSE(ListFolder("no-such-folder", names));
    ASSERT_TRUE(ListFolder("music", names));
    EXPECT_EQ(names, (std::vector<std::string>{"#07 C - Seven.wav", "A - One.WAV", "b - two.mp3",
                                               "notes.txt"}));
    FileUse use{&Tunedeck, &Album};
    use.Open();
    ASSERT_TRUE(ReadAlbum("F7"));
    EXPECT_EQ(WriteFolderSongs(FolderSongs(names, ALB.Artist.str())), 3);
    use.Release();
    const auto songs = Songs();
    ASSERT_EQ(songs.size(), 3u);
    for (const TunedeckRecord& s : songs) {
        EXPECT_EQ(s.Side, 1);
        EXPECT_EQ(s.Album.str(), "Hits");
        EXPECT_EQ(s.Media.str(), "CD");
        EXPECT_EQ(s.FileNumber.str(), "F7");
        EXPECT_EQ(s.Artist.str(), "Artist");
    }
    EXPECT_EQ(songs[0].TrackNumber, 3);
    EXPECT_EQ(songs[0].Title.str(), "Two");
    EXPECT_EQ(songs[1].TrackNumber, 2);
    EXPECT_EQ(songs[2].TrackNumber, 7);
    EXPECT_EQ(songs[2].Title.str(), "Seven");
}

} // namespace

namespace {

using namespace tdp;

// The folder window: the path it offers, a missing folder refused, then a load that keeps
// its folder for next time. Control numbers of the window: file number 8, path 13, OK 15.
TEST_F(Loaders, FolderWindowOffersTheLastFolderAndRefusesAMissingOne) {
    AddAlbum("Artist");
    std::filesystem::create_directory("music");
    std::ofstream("music/A - One.wav").close();
    const std::string music = std::filesystem::absolute("music").string();
    SettingsFileName = (std::filesystem::current_path() / "settings.ini").string();
    rt::PutIni(SettingsFileName.str(), "Global Settings", "LastDirectory", "/nowhere/at/all");
    std::string offered;
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Load From Directory");
            if (!w)
                return;
            offered = w->GetText(13);
            uitest::Type(w, 8, "F7");
            uitest::Click(w, 15); // the folder does not exist
            rt::Yield();
            uitest::Type(w, 13, music);
            uitest::Click(w, 15);
        });
        LoadFromDirectory();
    });
    EXPECT_EQ(offered, "/nowhere/at/all");
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Error: The folder /nowhere/at/all does not exist.");
    EXPECT_EQ(shown[1], "Status: Process complete.\r1 file(s) loaded.");
    EXPECT_EQ(rt::GetIni(SettingsFileName.str(), "Global Settings", "LastDirectoryLoaded"), music);
    ASSERT_EQ(Songs().size(), 1u);
    EXPECT_EQ(Songs()[0].Title.str(), "One");
}

} // namespace
