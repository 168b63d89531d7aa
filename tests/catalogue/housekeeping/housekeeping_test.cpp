// The eight housekeeping processes over small song and album files: each rule, the album
// linking scenarios, failures, Cancel, and the file-number padding's album pass.
#include "catalogue/housekeeping/housekeeping.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/start.h"
#include "engines/progress_process.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/stored_records.h"

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tdp;

// A value up to 3000 counts as a year already and comes back unchanged, 0 included. 3001 is the
// first value read as a date number, so the two rows at 3000 and 3001 pin the border from both
// sides.
TEST(HousekeepingRules, ReleaseDatesBecomeYears) {
    const rt::Long day1998 = rt::DateFromYmd(1998, 6, 15);
    const struct {
        rt::Long date, year;
    } cases[] = {{day1998, 1998}, {3000, 3000}, {3001, rt::YearOf(3001)}, {1975, 1975}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseYear(c.date), c.year) << c.date;
}

// Padding applies to a positive number shorter than six digits once leading blanks are gone: " 42"
// becomes "000042", and "00042" gains just one zero. "0", six digits, an empty text and anything
// with another character in it give no value, which callers read as "leave it alone".
TEST(HousekeepingRules, ShortNumericFileNumbersArePaddedToSixDigits) {
    const struct {
        const char* number;
        const char* padded; // nullptr: stays
    } cases[] = {
        {"42", "000042"},    {"12345", "012345"}, {"00042", "000042"}, {" 42", "000042"},
        {"123456", nullptr}, {"0", nullptr},      {"", nullptr},       {"4A", nullptr},
        {"CD-7", nullptr},   {"4 2", nullptr}, // a blank between digits: no digit is dropped
    };
    for (const auto& c : cases) {
        // value_or turns a missing result into a readable mismatch. The *padded in the other
        // branch is evaluated only when that expectation fails, that is, when there is a value to
        // show.
        const auto padded = PaddedFileNumber(c.number);
        if (c.padded)
            EXPECT_EQ(padded.value_or("(stays)"), c.padded) << c.number;
        else
            EXPECT_FALSE(padded) << c.number << " became " << *padded;
    }
}

// One row of test data, filled by position: {1, "Ann", "Timed", 1, "", 0, 1, 100} is song 1 in
// album 1 with no file number, no release date, side 1 and time 100. Reordering the parameters
// would silently shift the numeric columns, since they convert into each other.
struct Song {
    // Rows of the tables below name only the fields they need.
    Song(rt::Long id, std::string artist, std::string album, rt::Long albumId = 0,
         std::string fileNumber = {}, rt::Long releaseDate = 0, rt::Byte side = 0,
         rt::Long time = 0)
        : id(id), artist(std::move(artist)), album(std::move(album)), albumId(albumId),
          fileNumber(std::move(fileNumber)), releaseDate(releaseDate), side(side), time(time) {}
    rt::Long id = 0;
    std::string artist, album;
    rt::Long albumId = 0;
    std::string fileNumber;
    rt::Long releaseDate = 0;
    rt::Byte side = 0;
    rt::Long time = 0;
};

// Tests write records with AddSongs and AddAlbum, run one process through Call, then read the
// files back with Songs and Albums. The helpers fill the same global record buffers the processes
// work with, so a test should compare the returned copies and not the buffers.
class Housekeeping : public fixture::CatalogueDir {
protected:
    // Both files are opened once before the test body. Some tests never add an album, yet read the
    // album file or put a trigger on its table, so it has to exist by then.
    void SetUp() override {
        CatalogueDir::SetUp();
        FileUse use{&Album, &Tunedeck};
        use.Open();
    }
    // Probes capture locals of the test body by reference. Clearing the probe here covers a body
    // that an ASSERT left early, so no later run calls into variables that are gone.
    void TearDown() override {
        SetProgressProbe({});
        CatalogueDir::TearDown();
    }

    // The records are stored in the order of the list, not by id, and tests index the result of
    // Songs by that order.
    static void AddSongs(const std::vector<Song>& songs) {
        FileUse use{&Tunedeck};
        use.Open();
        for (const Song& s : songs) {
            // The buffer is shared by all songs, so it is cleared first; a field not set below
            // would otherwise carry over from the record before.
            Tunedeck.Clear();
            TUN.ID = s.id;
            TUN.Artist = s.artist;
            TUN.Album = s.album;
            TUN.Title = "Track of " + s.artist;
            TUN.AlbumID = s.albumId;
            TUN.FileNumber = s.fileNumber;
            TUN.ReleaseDate = s.releaseDate;
            TUN.Side = s.side;
            TUN.Time = s.time;
            // In a helper, ASSERT leaves only the helper: the remaining songs are not added, but
            // the calling test goes on with its failure recorded.
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
    }
    // The total time comes before the file number, so a row that needs a number has to pass 0 for
    // the time first.
    static void AddAlbum(rt::Long id, const std::string& artist, const std::string& album,
                         rt::Long totalTime = 0, const std::string& fileNumber = {},
                         rt::Long releaseDate = 0) {
        FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Artist = artist;
        ALB.Album = album;
        ALB.TotalTime = totalTime;
        ALB.FileNumber = fileNumber;
        ALB.ReleaseDate = releaseDate;
        ASSERT_EQ(Album.Add(), 0);
    }
    // Every song in stored order.
    static std::vector<TunedeckRecord> Songs() { return fixture::AllRecords(Tunedeck, TUN); }
    // Albums come in stored order as well, which lets tests index them like the songs.
    static std::vector<AlbumRecord> Albums() { return fixture::AllRecords(Album, ALB); }

    // Calls the named process as Preferences would, on the caller's thread.
    rt::Long Call(const char* name) {
        // The request is set to a nonzero value first, so that finding 0 afterwards proves the
        // process took it. A declined process leaves it standing, which is why that test does not
        // go through here.
        uitest::RunProgram([&] {
            CallRequest = ChangeRequest;
            CallProcedure(name);
            EXPECT_EQ(CallRequest, 0);
        });
        // Whether it completed, failed or was cancelled, a run has to leave both files closed;
        // this is checked after every call.
        EXPECT_FALSE(Album.IsOpen());
        EXPECT_FALSE(Tunedeck.IsOpen());
        return CallResponse;
    }

    // CallProcedure looks processes up by name, so the names are registered once, before the first
    // test of the suite.
    static void SetUpTestSuite() { RegisterHousekeeping(); }
};

TEST_F(Housekeeping, CreateAlbumsJoinsACompilationUnderVarious) {
    AddSongs({{1, "Ann", "Hits", 0, "CD-7", rt::DateFromYmd(1999, 1, 2)},
              {2, "Bob", "Hits"},
              {3, "Cy", "Hits"},
              {4, "Dee", "Solo"}});
    // The answer is queued before the call because the question comes up inside it. Without it the
    // script would take the default button, which is Cancel.
    Messages().Push(1); // &Proceed
    EXPECT_EQ(Call("CreateAlbumsFromSongs"), ResponseCompleted);
    const auto albums = Albums();
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0].AlbumID, 2); // an empty album file starts at 2
    EXPECT_EQ(albums[0].Artist.str(), "Various");
    EXPECT_EQ(albums[0].Album.str(), "Hits");
    // The compilation takes its file number and date from song 1, the only one of the three that
    // has them.
    EXPECT_EQ(albums[0].FileNumber.str(), "CD-7");
    EXPECT_EQ(albums[0].ReleaseDate, rt::DateFromYmd(1999, 1, 2));
    EXPECT_EQ(albums[1].AlbumID, 3);
    EXPECT_EQ(albums[1].Artist.str(), "Dee");
    // A song without a file number gives the new album its id in six digits, and takes it.
    EXPECT_EQ(albums[1].FileNumber.str(), "000003");
    const auto songs = Songs();
    EXPECT_EQ(songs[0].AlbumID, 2);
    EXPECT_EQ(songs[1].AlbumID, 2);
    EXPECT_EQ(songs[2].AlbumID, 2);
    EXPECT_EQ(songs[1].FileNumber.str(), "") << "a found album leaves the song's number";
    EXPECT_EQ(songs[3].AlbumID, 3);
    EXPECT_EQ(songs[3].FileNumber.str(), "000003");
    const auto asked = Messages().Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].custom, "&Proceed|Cancel");
    EXPECT_EQ(asked[0].defaultButton, 2);
}

TEST_F(Housekeeping, CreateAlbumsRelinksSongsOfDeletedAlbumsAndLeavesLinkedOnesAlone) {
    AddAlbum(10, "Ann", "Live");
    AddAlbum(11, "Bob", "Home");
    // Song 1 points to album 99, which does not exist, so it is looked up again by artist and
    // title and gets 10. Song 2 keeps 11 although its title "Other" differs from "Home": a link to
    // an existing album is not questioned.
    AddSongs({{1, "Ann", "Live", 99}, {2, "Bob", "Other", 11}});
    Messages().Push(1);
    EXPECT_EQ(Call("CreateAlbumsFromSongs"), ResponseCompleted);
    const auto songs = Songs();
    EXPECT_EQ(songs[0].AlbumID, 10);
    EXPECT_EQ(songs[1].AlbumID, 11);
    EXPECT_EQ(Albums().size(), 2u);
}

// Each new album takes the number after the highest one, whatever the order the albums were
// added in, also after the albums this run made.
TEST_F(Housekeeping, CreateAlbumsNumbersNewAlbumsAfterTheHighest) {
    // The highest number is added in the middle, so neither the last album (12) nor the count (3)
    // would lead to the expected 41. The three songs then get 41, 42 and 43, making six albums.
    AddAlbum(5, "Ann", "Early");
    AddAlbum(40, "Bob", "Latest");
    AddAlbum(12, "Cy", "Middle");
    AddSongs({{1, "Dee", "One"}, {2, "Eve", "Two"}, {3, "Fay", "Three"}});
    Messages().Push(1);
    EXPECT_EQ(Call("CreateAlbumsFromSongs"), ResponseCompleted);
    const auto songs = Songs();
    EXPECT_EQ(songs[0].AlbumID, 41);
    EXPECT_EQ(songs[1].AlbumID, 42);
    EXPECT_EQ(songs[2].AlbumID, 43);
    EXPECT_EQ(Albums().size(), 6u);
}

TEST_F(Housekeeping, CreateAlbumsNeverLinksASongToAnAlbumThatCouldNotBeAdded) {
    AddSongs({{1, "Broken", "Refused"}, {2, "Fine", "Taken"}});
    // The trigger lives in the database file, so the run's own insert meets it. ABORT undoes just
    // the failing statement and leaves the transaction open, which lets the run go on to the
    // second song.
    EXPECT_EQ(ExecSql("tdpalbum.tps", "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN "
                                      "NEW.Artist = 'Broken' BEGIN SELECT RAISE(ABORT, 'no'); "
                                      "END;"),
              "");
    Messages().Push(1);
    Call("CreateAlbumsFromSongs");
    const auto songs = Songs();
    EXPECT_EQ(songs[0].AlbumID, 0);
    EXPECT_EQ(songs[0].FileNumber.str(), "");
    // The refused album had been given 2, as the error text shows, and the next one gets 2 again:
    // a failed add uses up no number.
    EXPECT_EQ(songs[1].AlbumID, 2);
    const auto albums = Albums();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].Artist.str(), "Fine");
    const auto shown = Shown();
    // The first box is the question answered above, the second the error.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Error: Error adding album Broken - Refused (2).");
}

TEST_F(Housekeeping, CreateAlbumsWritesSongsAndAlbumsTogetherOrNeither) {
    // A reader (as a backup) holds the album file when the run commits: the commit fails,
    // nothing of the run stays, and the box tells why.
    AddAlbum(10, "Ann", "Live");
    AddSongs({{1, "Ann", "Live"}, {2, "Bob", "New"}, {3, "Cy", "Newer"}});
    sqlite3* reader = nullptr;
    // The third song is the last, so the lock arrives after the run's work on the songs and before
    // its commit.
    SetProgressProbe([&](std::int64_t handled) {
        if (handled != 3)
            return;
        sqlite3_open_v2("tdpalbum.tps", &reader, SQLITE_OPEN_READONLY, nullptr);
        // In SQLite a plain BEGIN takes no lock yet. The SELECT takes the shared lock, and the
        // open transaction holds it until COMMIT.
        EXPECT_EQ(
            sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM records;", nullptr, nullptr, nullptr),
            SQLITE_OK);
    });
    Messages().Push(1);
    EXPECT_EQ(Call("CreateAlbumsFromSongs"), ResponseCancelled);
    ASSERT_NE(reader, nullptr);
    // The read has to end here, or the second run below would meet the same lock.
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    // Song 1 needed no new album, only a link to album 10, and even that link must be gone.
    for (const auto& song : Songs())
        EXPECT_EQ(song.AlbumID, 0) << song.ID;
    EXPECT_EQ(Albums().size(), 1u);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Process PUT Error: An error was experienced when making changes to the "
                        "Process:View file.  Error: File Is Already Locked (32)");

    // Once the reader is gone the same run writes both files.
    SetProgressProbe({});
    Messages().Push(1);
    EXPECT_EQ(Call("CreateAlbumsFromSongs"), ResponseCompleted);
    const auto songs = Songs();
    // The failed run used up no numbers: the new albums get 11 and 12, straight after 10.
    EXPECT_EQ(songs[0].AlbumID, 10);
    EXPECT_EQ(songs[1].AlbumID, 11);
    EXPECT_EQ(songs[2].AlbumID, 12);
    EXPECT_EQ(Albums().size(), 3u);
}

TEST_F(Housekeeping, CreateAlbumsDeclinedDoesNothing) {
    AddSongs({{1, "Ann", "Hits"}});
    // Call expects the request to be used up, so the process is started directly here. A request
    // still standing and no progress window show that it stopped at the question.
    uitest::RunProgram([&] {
        CallRequest = ChangeRequest;
        CallProcedure("CreateAlbumsFromSongs"); // the script answers with the default: Cancel
        EXPECT_EQ(CallRequest, ChangeRequest);
        EXPECT_EQ(uitest::Titled(kProgressTitle), nullptr);
    });
    EXPECT_TRUE(Albums().empty());
    EXPECT_EQ(Songs()[0].AlbumID, 0);
}

TEST_F(Housekeeping, TestLinkIntegrityLinksToExistingAlbumsAndNumbersIdlessSongs) {
    AddAlbum(5, "Various", "Mixed");
    AddAlbum(6, "Ann", "Own");
    AddSongs({{40, "Zed", "Nowhere", 0, "", 0, 0},
              {0, "Bob", "Mixed"},
              {0, "Cy", "Lost"},
              {7, "Ann", "Own"},
              {8, "Ann", "Own", 5}});
    EXPECT_EQ(Call("TestLinkIntegrity"), ResponseCompleted);
    const auto songs = Songs();
    EXPECT_EQ(songs[0].AlbumID, 0) << "an album found nowhere stays unlinked";
    EXPECT_EQ(songs[0].ID, 40);
    EXPECT_EQ(songs[1].AlbumID, 5) << "found under Various";
    EXPECT_EQ(songs[2].AlbumID, 0);
    // Read by album title: "Lost" comes before "Mixed", so it takes the first new id.
    EXPECT_EQ(songs[2].ID, 42);
    EXPECT_EQ(songs[1].ID, 43);
    // This song has no album and is matched under its own artist. The next one has the same artist
    // and title but keeps album 5, since only unlinked songs are looked up.
    EXPECT_EQ(songs[3].AlbumID, 6);
    EXPECT_EQ(songs[4].AlbumID, 5) << "songs with an album are not touched";
    EXPECT_EQ(Albums().size(), 2u) << "it never makes albums";
}

TEST_F(Housekeeping, CalculateAlbumTimesFillsOnlyAlbumsAtZero) {
    AddAlbum(1, "Ann", "Timed", 0);
    AddAlbum(2, "Bob", "Set", 777);
    AddAlbum(3, "Cy", "Empty", 0);
    // Album 1 gets 100 + 250 = 350. Album 2 keeps 777 although its song adds up to 500, album 3
    // has no songs and stays at 0, and the last song's album 4 does not exist, so its 900 must
    // show up nowhere.
    AddSongs({{1, "Ann", "Timed", 1, "", 0, 1, 100},
              {2, "Ann", "Timed", 1, "", 0, 2, 250},
              {3, "Bob", "Set", 2, "", 0, 1, 500},
              {4, "Dee", "Other", 4, "", 0, 1, 900}});
    EXPECT_EQ(Call("CalculateAlbumTimes"), ResponseCompleted);
    const auto albums = Albums();
    EXPECT_EQ(albums[0].TotalTime, 350);
    EXPECT_EQ(albums[1].TotalTime, 777);
    EXPECT_EQ(albums[2].TotalTime, 0);
}

TEST_F(Housekeeping, DateSideAndFileNumberProcessesRewriteTheirField) {
    const rt::Long day = rt::DateFromYmd(1998, 3, 4);
    AddAlbum(1, "Ann", "A", 0, "42", day);
    AddAlbum(2, "Bob", "B", 0, "CD-7", 1984);
    // Each field has one value to change and one to keep: a date and the year 3000, side 0 and
    // side 2, five digits and six.
    AddSongs({{1, "Ann", "A", 1, "12345", day, 0}, {2, "Bob", "B", 2, "123456", 3000, 2}});

    EXPECT_EQ(Call("ConvertSongDates"), ResponseCompleted);
    // A transaction left open here would also take in whatever the caller writes next.
    EXPECT_FALSE(rt::InTransaction());
    EXPECT_EQ(Songs()[0].ReleaseDate, 1998);
    EXPECT_EQ(Songs()[1].ReleaseDate, 3000);
    EXPECT_EQ(Albums()[0].ReleaseDate, day) << "the song pass leaves the albums";

    EXPECT_EQ(Call("ConvertAlbumDates"), ResponseCompleted);
    EXPECT_EQ(Albums()[0].ReleaseDate, 1998);
    EXPECT_EQ(Albums()[1].ReleaseDate, 1984);

    EXPECT_EQ(Call("SetSideDiscToOne"), ResponseCompleted);
    EXPECT_EQ(Songs()[0].Side, 1);
    EXPECT_EQ(Songs()[1].Side, 2);

    // One call covers both files, the songs first and then the albums.
    EXPECT_EQ(Call("PadSongFileNumbers"), ResponseCompleted);
    EXPECT_EQ(Songs()[0].FileNumber.str(), "012345");
    EXPECT_EQ(Songs()[1].FileNumber.str(), "123456");
    EXPECT_EQ(Albums()[0].FileNumber.str(), "000042") << "the album pass follows";
    EXPECT_EQ(Albums()[1].FileNumber.str(), "CD-7");
    EXPECT_TRUE(Shown().empty());
}

// "/1" and ":1" begin with the characters directly before '0' and after '9', so they test both
// ends of the range the walk reads. The tabs and the non-ASCII digits check that the walk and the
// rule agree on what a blank and a digit are.
TEST_F(Housekeeping, PaddingGivesEveryStoredNumberWhatTheRuleGivesIt) {
    // The walk reads only numbers that begin with a digit or a blank; whatever it skips, the
    // rule would have left as it was.
    const char* numbers[] = {
        "42",  "12345", "00042",   " 42",       "  7",  "99999", "123456", "1234567", "0",
        "000", "",      "   ",     "4A",        "A4",   "CD-7",  "4 2",    "-5",      "+5",
        "/1",  ":1",    "	7", "7	", "１２", "٣",     "é1",     "1é",      "0001",
    };
    // First a file whose numbers none can change: the run still completes.
    AddSongs({{1, "Ann", "A", 0, "CD-1"}, {2, "Bob", "B", 0, ""}, {3, "Cy", "C", 0, "A7"}});
    EXPECT_EQ(Call("PadSongFileNumbers"), ResponseCompleted);
    // Ids 1 to 3 are taken by the songs above, so the first number goes to song and album 4.
    rt::Long id = 3;
    for (const char* n : numbers) {
        ++id;
        AddSongs({{id, "Ann", "A", 0, n}});
        AddAlbum(id, "Ann", "A" + std::to_string(id), 0, n);
    }
    EXPECT_EQ(Call("PadSongFileNumbers"), ResponseCompleted);
    const auto songs = Songs();
    const auto albums = Albums();
    ASSERT_EQ(songs.size(), std::size(numbers) + 3);
    ASSERT_EQ(albums.size(), std::size(numbers));
    EXPECT_EQ(songs[0].FileNumber.str(), "CD-1");
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        // The rule is applied to the text as a fixed field of 20 gives it back, not to the
        // literal, because that is what the process reads from the file.
        const rt::FixedText<20> stored(numbers[i]);
        const std::string want = PaddedFileNumber(stored.str()).value_or(stored.str());
        // The three songs added first shift the index: "42" is albums[0] but songs[3], and both
        // must read "000042".
        EXPECT_EQ(songs[i + 3].FileNumber.str(), want) << "song '" << numbers[i] << "'";
        EXPECT_EQ(albums[i].FileNumber.str(), want) << "album '" << numbers[i] << "'";
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Housekeeping, CancelledSongPaddingKeepsItsFirstSongsAndStillPadsTheAlbums) {
    AddAlbum(1, "Ann", "A", 0, "7");
    AddAlbum(2, "Bob", "B", 0, "8");
    AddSongs({{1, "Ann", "A", 1, "1"}, {2, "Ann", "A", 1, "2"}, {3, "Bob", "B", 2, "3"}});
    // The setting outlives this test, so the previous slice is kept and put back after the call.
    const auto slice = SetProgressSlice(std::chrono::seconds(1));
    // The album pass has two records as well. The flag makes sure Cancel is clicked once, for the
    // songs, even if the count reaches 2 again there.
    bool cancelled = false;
    SetProgressProbe([&](std::int64_t handled) {
        if (handled == 2 && !cancelled) {
            cancelled = true;
            uitest::Click(rt::TopWindow(), kProgressCancel);
        }
    });
    // The response reports the cancelled song pass although the album pass ran to its end.
    EXPECT_EQ(Call("PadSongFileNumbers"), ResponseCancelled);
    SetProgressSlice(slice);
    const auto songs = Songs();
    EXPECT_EQ(songs[0].FileNumber.str(), "000001");
    EXPECT_EQ(songs[1].FileNumber.str(), "000002");
    EXPECT_EQ(songs[2].FileNumber.str(), "3") << "untouched after Cancel";
    EXPECT_EQ(Albums()[0].FileNumber.str(), "000007");
    EXPECT_EQ(Albums()[1].FileNumber.str(), "000008");
}

TEST_F(Housekeeping, AReadErrorEndsTheRunWithWarning35) {
    AddSongs({{1, "Ann", "A", 0, "", 0, 0}, {2, "Bob", "B", 0, "", 0, 0}});
    // The file is closed under the run after its first song: the next read fails.
    SetProgressProbe([](std::int64_t handled) {
        if (handled == 1)
            Tunedeck.Close();
    });
    // A failed read gives the same response as Cancel; the box is what tells the two apart.
    EXPECT_EQ(Call("SetSideDiscToOne"), ResponseCancelled);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("attempting to access a record from the Tunedeck file"),
              std::string::npos)
        << shown[0];
}

} // namespace
