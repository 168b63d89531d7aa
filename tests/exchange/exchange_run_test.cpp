// The exchange runs over catalogues in temporary folders: export lines, the import's mapping
// and rules, our own export imported back, the loaders' writes, and failures.
#include "catalogue/housekeeping/housekeeping.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "engines/progress_process.h"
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
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tuple>

namespace {

using namespace tdp;

// Binary mode keeps the CRLF line ends as they are on disk, which the exact comparisons below
// depend on. A file that cannot be opened reads as an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Splits at CRLF and keeps only finished lines: whatever follows the last CRLF is dropped, so a
// file that ends in CRLF gives no extra empty line. "a\r\nb" gives just "a". A CRLF inside a
// quoted field splits too, so line counts hold only for data without one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
        out.push_back(text.substr(start, p - start));
    return out;
}

// What the sqlite3 tool prints for a query on a file of the folder.
std::string Tool(const std::string& file, const std::string& query) {
    // The query goes through the shell inside double quotes, so it may hold single quotes but no
    // double quotes, dollar signs or backticks. Errors from the tool are folded into the result,
    // so a failed query shows up in the comparison. Columns come back separated by "|".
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

// Shared ground for the run tests: helpers that fill the catalogue in the current folder, and
// wrappers that run a whole export or import as a program and hand back its response. The data
// files are globals opened by relative name, so the working directory decides which catalogue a
// test talks to.
class ExchangeRun : public fixture::CatalogueDir {
protected:
    // Runs once per suite. Loaders inherits it, so one process that runs both suites calls it
    // twice.
    static void SetUpTestSuite() { RegisterHousekeeping(); }

    // Clear comes before the fields are set, because CAT is a shared global buffer and would
    // otherwise carry values over from the last record. A failed assertion here leaves only this
    // helper; the calling test goes on.
    static void AddCategory(rt::Long id, const std::string& name) {
        FileUse use{&Categories};
        use.Open();
        Categories.Clear();
        CAT.CategoryID = rt::Decimal<11>(id);
        CAT.Category = name;
        ASSERT_EQ(Categories.Add(), 0);
    }
    // The callback sets fields of the global TUN buffer between Clear and Add, so a song holds
    // just what the callback names and cleared values elsewhere.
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
        // Ids 3 and 7 are not the ones an empty catalogue would hand out, so an import that makes
        // the categories again has to number them anew (2 and 3), and songs can be matched only by
        // category name.
        AddCategory(3, "Rock");
        AddCategory(7, "Jazz, Cool");
        AddSong([] {
            TUN.ID = 5;
            TUN.Artist = "ABBA";
            TUN.Title = "Say \"Hi\"";
            TUN.ReleaseDate = 1995;
            // Times are stored as hundredths of a second plus one, which leaves 0 free to mean no
            // time: 3:45 is 225 seconds, so 22500 + 1 = 22501.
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
            // Exactly one hour: 3600 seconds, so 360000 + 1.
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
    // An assertion inside the lambda returns from the lambda alone, so a file that will not open
    // leaves the response at 0. The exchange file goes out of scope before the function returns,
    // so callers can read the result from disk at once.
    rt::Long Export(const std::string& name, bool header = true) {
        rt::Long r = 0;
        uitest::RunProgram([&] {
            CsvExchangeFile csv;
            ASSERT_TRUE(csv.OpenExport(name));
            r = RunExport(ExportKind::Songs, SongExportFields(), header, csv);
        });
        return r;
    }
    // The callback runs after Prepare has filled the mapping's fields and targets and before the
    // run uses them; earlier there would be nothing to assign. An assertion that fails inside the
    // callback ends the callback only, and the import still runs. addFailed may be left null when
    // the test has no interest in it.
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
    // Turns a target's name into the index that Assign takes. An unknown name gives -1, which
    // callers pass on unchecked, so the names must match exactly.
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
    // rfind with position 0 can match only at the start, so comparing it with 0 is a "starts with"
    // test. The same form is used throughout these tests.
    EXPECT_EQ(lines[0].rfind(R"("TUN:Artist","TUN:Title","TUN:Mix","TUN:Album",)", 0), 0u);
    EXPECT_TRUE(lines[0].ends_with(R"(,"TUN:AssociatedWAVFile","CAT:Category")"));
    // 30 commas separate 31 columns: the song fields and, last, the category's name. Counting
    // commas works because no column name holds one.
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 30);
    // Text is quoted with inner quotes doubled, numbers are bare, and an empty text is a pair of
    // quotes. After the year 1995 come category id 3, an empty chart number as 0, track 4 and side
    // 1; the time 22501 is written as "00:03:45".
    EXPECT_EQ(lines[1].rfind(R"("ABBA","Say ""Hi""","","","CD","",1995,3,0,4,1,"00:03:45",)", 0), 0u)
        << lines[1];
    EXPECT_NE(lines[1].find(R"("line one, ""two""")"), std::string::npos);
    EXPECT_TRUE(lines[1].ends_with(R"(,"Rock")"));
    // The songs were added as ABBA, Ångström, Cy. In the export Cy precedes Ångström, so the order
    // is the artist's and not that of adding.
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
    // Compares by category name and leaves out song and category ids, since the import hands out
    // new ones. The LEFT JOIN keeps the song that has no category. Both file names are relative,
    // so the same query reads whichever catalogue is in the current folder.
    const std::string query = "ATTACH 'TDPCAT.tps' AS c; SELECT " + columns +
                              ", k.Category FROM main.records AS s LEFT JOIN c.records AS k ON "
                              "k.CategoryID = s.CategoryID ORDER BY Artist, Title;";
    const std::string before = Tool("tdpdata.tps", query);
    ASSERT_NE(before.find("Ångström|Crème, brûlée|Radio"), std::string::npos) << before;

    // Into an empty catalogue.
    for (rt::DataFile* f : RegisteredFiles())
        f->Close();
    // Changing the working directory is what switches catalogues. The data files had to be closed
    // first, or the open ones would still belong to the old folder.
    std::filesystem::create_directory("empty");
    std::filesystem::rename("songs.csv", "empty/songs.csv");
    std::filesystem::current_path("empty");
    EXPECT_EQ(Import("songs.csv", [](ImportMapping& m) { m.Auto(); }), ResponseCompleted);
    EXPECT_EQ(Tool("tdpdata.tps", query), before);
    // Each imported song has an id, and the categories were made once each by name.
    EXPECT_EQ(Tool("tdpdata.tps", "SELECT ID FROM records ORDER BY ID;"), "1\n2\n3\n");
    // Category numbers follow the order in which the exported songs first name them: ABBA brings
    // Rock, then Ångström brings Jazz, Cool.
    EXPECT_EQ(Tool("TDPCAT.tps", "SELECT CategoryID, Category FROM records ORDER BY 1;"),
              "2|Rock\n3|Jazz, Cool\n");
    std::filesystem::current_path("..");
}

TEST_F(ExchangeRun, ImportMapsGuessesAndConverts) {
    AddSong([] { TUN.ID = 41; TUN.Artist = "Old"; });
    AddCategory(4, "Pop");
    {
        std::ofstream f("in.csv", std::ios::binary);
        // Each row has its purpose: unquoted values with a new category and a track too large for
        // its field, an existing category in another case, a row with one field only, and an empty
        // time with the new category in another case.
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
        // Assign takes the target's index and then the file's field index, both counted from 0,
        // while messages count fields from 1: index 5 here is Field_6 in the summary below.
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
    // One song that was there before and four from the file; the header line is not among them.
    ASSERT_EQ(songs.size(), 5u);
    const TunedeckRecord& a = songs[1];
    EXPECT_EQ(a.ID, 42) << "the next id after the highest";
    EXPECT_EQ(a.Artist.str(), "A");
    // "3:45" is text in typed form and becomes 225 * 100 + 1. The next row's 245 is already a
    // number and is stored unchanged.
    EXPECT_EQ(a.Time, 22501);
    // The letters C and D are expanded to full cassette names, while other text such as "Tape" is
    // kept as it is.
    EXPECT_EQ(a.Media.str(), "Cassette (Dolby-C)");
    // The track is one byte, so 300 stored blindly would have become 300 - 256 = 44.
    EXPECT_EQ(a.TrackNumber, 0) << "out of range: left empty, not wrapped";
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
    // Pop and Disco: neither "pop" nor "disco" made a second record.
    EXPECT_EQ(Tool("TDPCAT.tps", "SELECT count(*) FROM records;"), "2\n");
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Line 2, Field_6 to TUN:TrackNumber: \"300\" is out of range"),
              std::string::npos)
        << shown[0];
}

TEST_F(ExchangeRun, AddFailureNamesItsLineAndStopsTheRun) {
    {
        std::ofstream f("in.csv", std::ios::binary);
        f << "\"One\"\r\n\"Two\"\r\n\"Bad\"\r\n\"Four\"\r\n";
    }
    FileUse use{&Tunedeck};
    // Opening the file once creates it with its table, which must exist before a trigger can be
    // put on it; releasing it comes before the tool-side change below.
    use.Open();
    use.Release();
    // The trigger makes the database itself refuse the third song, so the import meets a genuine
    // failure in Add. An empty result from ExecSql means the statement worked.
    ASSERT_EQ(ExecSql("tdpdata.tps", "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN "
                                     "NEW.Artist = 'Bad' BEGIN SELECT RAISE(ABORT, 'no'); END;"),
              "");
    bool failed = false;
    const rt::Long r = Import("in.csv", [&](ImportMapping& m) { m.Assign(Target(m, "TUN:Artist"), 0); },
                              &failed);
    EXPECT_EQ(r, ResponseCancelled);
    EXPECT_TRUE(failed);
    const auto songs = Songs();
    // One and Two stay in the catalogue: songs added before the failure are not taken back, and
    // Four is not reached.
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
    // Answers are used up in the order pushed, so the first box gets Retry and the second gets
    // Abort.
    Messages().Push(rt::ButtonAbort);
    rt::Long r = 0;
    uitest::RunProgram([&] {
        CsvExchangeFile csv;
        // /dev/full opens normally and then fails each write with "no space left", error 28 on
        // Linux, so the failure comes during the writing and not at the opening.
        ASSERT_TRUE(csv.OpenExport("/dev/full"));
        r = RunExport(ExportKind::Songs, SongExportFields(), true, csv);
    });
    EXPECT_EQ(r, ResponseCancelled);
    const auto& asked = Messages().Asked();
    // The first failure, the same failure after Retry, and the closing notice.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].caption, "Cannot ADD to /dev/full");
    EXPECT_EQ(asked[0].buttons, rt::ButtonAbort + rt::ButtonRetry);
    EXPECT_EQ(asked[0].defaultButton, rt::ButtonAbort);
    EXPECT_EQ(asked[0].text.rfind("Error #28 - ", 0), 0u) << asked[0].text;
    EXPECT_EQ(asked[1].caption, "Cannot ADD to /dev/full");
    // A device is written in place, so the notice speaks of an incomplete file. When an ordinary
    // file is being replaced, the notice says that it is unchanged.
    EXPECT_EQ(asked[2].text, "Export stopped; the file is incomplete.");
}

// Our export read back into an empty catalogue and written again gives the same file, memos
// with line ends, quotes, commas, non-ASCII and blanks at both ends included.
TEST_F(ExchangeRun, ExportImportExportGivesTheSameFile) {
    // Category ids as an empty catalogue hands them out, in the order the songs come.
    AddCategory(2, "Rock");
    AddCategory(3, "Jazz, Cool");
    AddSong([] {
        TUN.ID = 4;
        TUN.Artist = "Abba";
        TUN.Title = "  Say \"Hi\", twice";
        TUN.CategoryID = 2;
        TUN.Time = 22501;
        TUN.LastPlayed = 73000;
        TUN.Recording = "Studio \"B\"\r\nsecond line, with a comma";
        TUN.PerformanceNotes = "  lead blanks\r\n\r\nafter an empty line  ";
        // A lone CR, a lone LF and a CRLF at the very end must each survive, so the reader may
        // neither normalise line ends inside quotes nor trim the memo.
        TUN.Notes = "Crème brûlée, \"日本\"\r\n  indented\rCR alone\nLF alone\r\n";
        TUN.Skips = 3;
        TUN.EndType = "Fade";
        TUN.InOut = "0:05";
        TUN.Rating = 10;
        TUN.Live = 1;
        TUN.Side = 2;
        // The highest value a one-byte track can hold.
        TUN.TrackNumber = 255;
        TUN.ReleaseDate = 1995;
    });
    AddSong([] {
        TUN.ID = 8;
        TUN.Artist = "Björk";
        TUN.Title = "Plain";
        TUN.CategoryID = 3;
        // Two quote characters and nothing else: doubled and enclosed they become six in the file,
        // easily confused with an empty text, which is two.
        TUN.Notes = "\"\"";
    });
    AddSong([] {
        TUN.ID = 9;
        TUN.Artist = "Cy";
        TUN.Time = 360001;
    });
    ASSERT_EQ(Export("first.csv"), ResponseCompleted);
    const std::string first = Slurp("first.csv");
    ASSERT_NE(first.find("second line, with a comma"), std::string::npos) << first;

    // Closed before the folder changes, so that the import opens the empty catalogue and not this
    // one.
    for (rt::DataFile* f : RegisteredFiles())
        f->Close();
    std::filesystem::create_directory("empty");
    std::filesystem::rename("first.csv", "empty/first.csv");
    std::filesystem::current_path("empty");
    EXPECT_EQ(Import("first.csv", [](ImportMapping& m) { m.Auto(); }), ResponseCompleted);
    EXPECT_EQ(Songs().size(), 3u);
    ASSERT_EQ(Export("second.csv"), ResponseCompleted);
    // A byte-for-byte comparison, so column order, quoting and number formats are checked along
    // with the values.
    EXPECT_EQ(Slurp("second.csv"), first);
    EXPECT_TRUE(Shown().empty());
    std::filesystem::current_path("..");
}

// Values the song fields cannot take are named, line and field, in one summary at the end;
// the song is added without them.
TEST_F(ExchangeRun, ImportNamesWhatItCouldNotReadInOneSummary) {
    {
        std::ofstream f("in.csv", std::ios::binary);
        // The numbers lie one step outside the signed 32-bit range at either end, and one is too
        // long even for 64 bits. The NUL is streamed as a character of its own because a string
        // literal would end at it. In the last row \xc3\xa9 is a valid é, while \xff can never
        // occur in UTF-8.
        f << "\"Artist\",\"Date\",\"Rating\",\"Played\",\"Time\",\"Notes\"\r\n"
          << "\"Ok\",1999,9,\"2024-01-02\",\"00:03:45\",\"fine\"\r\n"
          << "\"Wide\",2147483648,99999999999999999999,\"someday\",\"later\",\"x\"\r\n"
          << "\"Neg\",-2147483649,-1,\"\",\"\",\"n" << '\0' << "ul\"\r\n"
          << "\"Bytes\",1,2,\"\",\"\",\"caf\xc3\xa9 \xff\"\r\n";
    }
    const rt::Long r = Import("in.csv", [&](ImportMapping& m) {
        m.Assign(Target(m, "TUN:Artist"), 0);
        m.Assign(Target(m, "TUN:ReleaseDate"), 1);
        m.Assign(Target(m, "TUN:Rating"), 2);
        m.Assign(Target(m, "TUN:LastPlayed"), 3);
        // The picture decides how a field's text is read, so it must be set before the run. With a
        // date picture "2024-01-02" converts and "someday" is reported as not a date; the time
        // picture below does the same for "later".
        m.fields[3].picture = "@d10-";
        m.Assign(Target(m, "TUN:Time"), 4);
        m.fields[4].picture = "@T4";
        m.Assign(Target(m, "TUN:Notes"), 5);
        m.stripHeader = true;
    });
    EXPECT_EQ(r, ResponseCompleted);
    const auto songs = Songs();
    ASSERT_EQ(songs.size(), 4u) << "every song is added";
    EXPECT_EQ(songs[0].ReleaseDate, 1999);
    EXPECT_EQ(songs[0].Rating, 9);
    EXPECT_EQ(songs[0].Time, 22501);
    EXPECT_GT(songs[0].LastPlayed, 0);
    // The rejected values leave their fields empty without touching the others: "Wide" keeps its
    // notes and "Bytes" keeps its rating of 2. A memo with a NUL or a bad byte is dropped whole,
    // not cut at that point.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(songs[i].Rating, i == 3 ? 2 : 0) << i;
        EXPECT_EQ(songs[i].LastPlayed, 0) << i;
        EXPECT_EQ(songs[i].Time, 0) << i;
        EXPECT_EQ(songs[i].Notes, i == 1 ? "x" : "") << i;
    }
    EXPECT_EQ(songs[1].ReleaseDate, 0);
    EXPECT_EQ(songs[2].ReleaseDate, 0);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u) << "one summary";
    for (const char* named :
         {"Line 3, Field_2 to TUN:ReleaseDate: \"2147483648\" is out of range",
          "Line 3, Field_3 to TUN:Rating: \"99999999999999999999\" is out of range",
          "Line 3, Field_4 to TUN:LastPlayed: \"someday\" is not a date",
          "Line 3, Field_5 to TUN:Time: \"later\" is not a time",
          "Line 4, Field_2 to TUN:ReleaseDate: \"-2147483649\" is out of range",
          "Line 4, Field_3 to TUN:Rating: \"-1\" is out of range",
          "Line 4, Field_6 to TUN:Notes: holds a NUL character",
          "Line 5, Field_6 to TUN:Notes: holds bytes that are not text"})
        EXPECT_NE(shown[0].find(named), std::string::npos) << named << "\n" << shown[0];
    EXPECT_NE(shown[0].find("8 values in 3 lines"), std::string::npos) << shown[0];
}

TEST_F(ExchangeRun, ImportOfAFileThatChangesUnderItFails) {
    {
        std::ofstream f("in.csv", std::ios::binary);
        for (int i = 0; i < 30000; ++i)
            f << "\"Song " << i << "\"\r\n";
    }
    const ProgressProbe old = SetProgressProbe([](std::int64_t handled) {
        if (handled == 10)
            std::filesystem::resize_file("in.csv", 200);
    });
    bool failed = false;
    const rt::Long r = Import(
        "in.csv", [&](ImportMapping& m) { m.Assign(Target(m, "TUN:Artist"), 0); }, &failed);
    // The probe outlives the test unless it is put back, and would then cut files under later
    // imports.
    SetProgressProbe(old);
    EXPECT_EQ(r, ResponseCancelled) << "not completed";
    EXPECT_TRUE(failed);
    EXPECT_LT(Songs().size(), 30000u);
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    // The shortened file must be reported as a read error; taken for an ordinary end of file, it
    // would pass as a completed import.
    EXPECT_EQ(shown[0].rfind("Cannot READ in.csv: ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("changed"), std::string::npos) << shown[0];
}

// A full disk while replacing an export: the old file stays as it was, nothing is left beside.
TEST_F(ExchangeRun, ExportOnAFullDiskKeepsTheOldFile) {
    Fixture();
    std::ofstream("songs.csv", std::ios::binary) << "the old export\r\n";
    FileUse use{&Tunedeck, &Categories};
    use.Open(); // opened before the limit: only the export's writes meet it
    Messages().Push(rt::ButtonAbort);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with error 27 instead, which the export can report.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process is allowed to raise the
    // soft one again afterwards.
    small.rlim_cur = 700;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const rt::Long r = Export("songs.csv");
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal apply to the whole process, so both are restored before any check that
    // could leave the test early.
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(r, ResponseCancelled);
    EXPECT_EQ(Slurp("songs.csv"), "the old export\r\n");
    // Looks for neighbours named "songs.csv." plus a suffix, as a half-written copy might be; the
    // dot keeps songs.csv itself from matching.
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find("songs.csv."), std::string::npos) << e.path();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("Cannot ADD to songs.csv: Error #27 - ", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], "Exporting Records: Export stopped; songs.csv is unchanged.");
    // And a whole export replaces it.
    use.Release();
    EXPECT_EQ(Export("songs.csv"), ResponseCompleted);
    EXPECT_EQ(Lines(Slurp("songs.csv")).size(), 4u);
}

TEST_F(ExchangeRun, EmptySongsFileExportsTheHeaderOnly) {
    EXPECT_EQ(Export("none.csv"), ResponseCompleted);
    EXPECT_EQ(Lines(Slurp("none.csv")).size(), 1u);
    EXPECT_EQ(Export("none.csv", false), ResponseCompleted);
    // The second export replaces the first file, so the header written a moment ago must be gone.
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
    // Unlike a song's time, which is exported as "00:03:45", the total time keeps its stored
    // number, unquoted. With the header off, this one record is the whole file.
    EXPECT_EQ(Slurp("albums.csv"), R"("Ann","Live","","",1999,"","","","","","","",0,"",360001)"
                                   "\r\n");
}

// ---- the loaders' writes -------------------------------------------------------------------

class Loaders : public ExchangeRun {
protected:
    // The file number F7 is what the tests hand to ReadAlbum to bring this record into ALB, whose
    // values the loaders then use.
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
            // Tracks 1 to 3 get ids 11 to 13 on side 2, and only the first has a time, so the test
            // can tell a kept time from a filled one.
            TUN.ID = 10 + t;
            TUN.AlbumID = 7;
            TUN.Side = 2;
            TUN.TrackNumber = static_cast<rt::Byte>(t);
            TUN.Time = t == 1 ? 100 : 0;
        });
    FileUse use{&Tunedeck, &Album};
    use.Open();
    // Must come before the load: LoadSongsFromText gets only the text and takes the album from the
    // record read here.
    ASSERT_TRUE(ReadAlbum("F7"));
    LoadSongsFromText("A-One 3:45\r\nB-Two 4:02\r\nC-Three\r\nD-Four 1:00\r\n");
    use.Release();
    const auto songs = Songs();
    ASSERT_EQ(songs.size(), 4u);
    EXPECT_EQ(songs[0].Artist.str(), "A");
    EXPECT_EQ(songs[0].Title.str(), "One");
    EXPECT_EQ(songs[0].Time, 100) << "a found song keeps its time";
    // The line says 4:02 and the song had no time, so it is filled in: 242 seconds, 24201. Track 1
    // already had 100, and its 3:45 is ignored.
    EXPECT_EQ(songs[1].Time, 24201);
    EXPECT_EQ(songs[1].Side, 2);
    // The fourth line has no matching track, so a song is added with the next id, on side 1
    // although the others are on side 2, and with the album's title and file number.
    const TunedeckRecord& added = songs[3];
    EXPECT_EQ(added.ID, 14);
    EXPECT_EQ(added.Side, 1);
    EXPECT_EQ(added.TrackNumber, 4);
    EXPECT_EQ(added.Time, 6001);
    EXPECT_EQ(added.Album.str(), "Hits");
    EXPECT_EQ(added.FileNumber.str(), "F7");
    // The count covers the three rewritten songs as well as the added one.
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
    // The clipboard text is shown without its trailing blanks.
    EXPECT_EQ(shown[0], "Error: Clipboard does not contain album information in the correct "
                        "format.\rContents of clipboard:\rword");
    EXPECT_EQ(shown[1].rfind("Error: The clipboard holds 300 lines", 0), 0u) << shown[1];
}

TEST_F(Loaders, ClipboardCountsTheWholeTextAndNoTrailingBreak) {
    AddAlbum("Solo");
    FileUse use{&Tunedeck, &Album};
    use.Open();
    ASSERT_TRUE(ReadAlbum("F7"));
    std::string full, many;
    for (int i = 1; i <= 255; ++i)
        full += "Song number " + std::to_string(i) + "\r\n";
    for (int i = 1; i <= 3000; ++i)
        many += "Song number " + std::to_string(i) + "\r\n";
    LoadSongsFromText(many);
    LoadSongsFromText(full);
    use.Release();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("Error: The clipboard holds 3000 lines", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], "Status: Process complete.\r255 file(s) loaded.");
    const auto songs = Songs();
    ASSERT_EQ(songs.size(), 255u);
    EXPECT_EQ(songs.back().TrackNumber, 1);
    EXPECT_EQ(songs.front().TrackNumber, 255);
    // The loader capitalises the words of a title: "number" becomes "Number".
    EXPECT_EQ(songs.front().Title.str(), "Song Number 255");
}

TEST_F(Loaders, FolderPastTrack255IsRefusedBeforeAnythingIsWritten) {
    AddAlbum("Artist");
    std::filesystem::create_directory("music");
    std::vector<std::string> names;
    for (int n = 1; n <= 300; ++n) {
        char name[32];
        // The number is padded to three digits so that sorting by name is also sorting by number;
        // unpadded, "Song 10" would come before "Song 2".
        std::snprintf(name, sizeof name, "A - Song %03d.wav", n);
        std::ofstream(std::string("music/") + name).close();
    }
    FileUse use{&Tunedeck, &Album};
    use.Open();
    ASSERT_TRUE(ReadAlbum("F7"));
    ASSERT_TRUE(ListFolder("music", names));
    // -1 means refused, as opposed to a count of songs written. The check covers the whole list
    // first, so not even the tracks that would fit are stored.
    EXPECT_EQ(WriteFolderSongs(FolderSongs(names, ALB.Artist.str())), -1);
    EXPECT_TRUE(Songs().empty());
    // The first 255 names exactly fill the album, the largest load that is accepted.
    names.resize(255);
    EXPECT_EQ(WriteFolderSongs(FolderSongs(names, ALB.Artist.str())), 255);
    use.Release();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Error: The folder's audio files run to track 300; an album takes at "
                        "most 255 tracks.  Nothing was loaded.");
    const auto songs = Songs();
    ASSERT_EQ(songs.size(), 255u);
    EXPECT_EQ(songs.front().TrackNumber, 255);
    EXPECT_EQ(songs.front().Title.str(), "Song 255");
}

TEST_F(Loaders, FolderSongsJoinSideOneWithTheAlbumsValues) {
    AddAlbum("Artist");
    std::filesystem::create_directory("music");
    for (const char* name : {"b - two.mp3", "A - One.WAV", "notes.txt", "#07 C - Seven.wav"})
        std::ofstream(std::string("music/") + name).close();
    std::vector<std::string> names;
    EXPECT_FALSE(ListFolder("no-such-folder", names));
    ASSERT_TRUE(ListFolder("music", names));
    // The listing is sorted with "#" before capitals and capitals before small letters, and it
    // still holds notes.txt; leaving out files that are not audio happens later, which is why only
    // 3 songs are written.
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
        // The artist is the album's; the "A", "b" and "C" before the dash in the file names are
        // not used for it.
        EXPECT_EQ(s.Artist.str(), "Artist");
    }
    // "#07" in a name fixes the track at 7. The other two files get their places in the listing:
    // "A - One.WAV" is second and "b - two.mp3" third.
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
    // Points the settings at a file in the test's own folder, so the remembered folder is read
    // from and written to there.
    SettingsFileName = (std::filesystem::current_path() / "settings.ini").string();
    rt::PutIni(SettingsFileName.str(), "Global Settings", "LastDirectory", "/nowhere/at/all");
    std::string offered;
    uitest::RunProgram([&] {
        // LoadFromDirectory does not return until its window closes, so the typing and clicking
        // must come from a second thread that is started first and waits for the window.
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Load From Directory");
            if (!w)
                return;
            offered = w->GetText(13);
            uitest::Type(w, 8, "F7");
            uitest::Click(w, 15); // the folder does not exist
            // Gives the window its turn to refuse the missing folder before the path is typed
            // over.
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

// A time column reads as a typed time does everywhere: an exported time comes back whole.
TEST(ImportTimeRule, TextIsATypedTimeAndNumbersStay) {
    // Each case is the number already read, the field's text and the expected time. Text that
    // reads as a time wins over the number (3 with "4:10" gives 250 * 100 + 1 = 25001); a plain
    // number, an empty text or nonsense leaves the number as it was.
    const std::tuple<rt::Long, const char*, rt::Long> cases[] = {
        {0, "3:45", 22501},     {0, "00:03:45", 22501}, {3, "4:10", 25001},
        {0, "1:02:03", 372301}, {245, "245", 245},      {0, "", 0},
        {5, "nonsense", 5},
    };
    for (const auto& [stored, text, time] : cases)
        EXPECT_EQ(tdp::ImportTime(stored, text), time) << text;
}

} // namespace
