// The lookup end to end, with a stand-in lookup program that writes a prepared log.
#include "cd_fixture.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "entry/cddb_lookup.h"
#include "entry/program_launch.h"
#include "entry/read_cd_information.h"
#include "runtime/ini/ini.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace tdp;
namespace fs = std::filesystem;

// Runs CDDBLookup against a small shell script and checks what it leaves in the album record, the
// song file and the messages shown. SetUp supplies two categories and an album held in memory, and
// StandIn writes the script into the program folder. The script answers through CDDB_LOG.TXT and
// DISCAIDE.INI in the current folder, so StandIn has to come before RunLookup. ran.txt gains a
// line with each run of the script, which tells a lookup that was refused early from one that
// reached the program.
class Lookup : public cdtest::CdDir {
protected:
    void SetUp() override {
        CdDir::SetUp();
        bin_ = fs::current_path() / "bin";
        fs::create_directories(bin_);
        SetProgramFolder(bin_);
        GLO_Side = 1;
        FileUse use{&Categories, &Album};
        use.Open();
        // The tests hand over "jazz" and "rock" in small letters and expect ids 2 and 1, so the
        // category is matched without regard to case.
        for (auto [id, name] : {std::pair{1, "ROCK"}, {2, "JAZZ"}}) {
            Categories.Clear();
            CAT.CategoryID = id;
            CAT.Category = name;
            ASSERT_EQ(Categories.Add(), 0);
        }
        Album.Clear();
        ALB.AlbumID = 9;
        ALB.Artist = "Old Artist";
        ALB.Album = "Old Album";
        ALB.CategoryID = 2;
    }
    void TearDown() override {
        // The program folder is set outside the fixture object, so it has to be cleared here or it
        // would carry over into the next test.
        SetProgramFolder({});
        CdDir::TearDown();
    }
    // The stand-in: copies log.txt to the log (when there is one), sets the category and
    // notes that it ran.
    void StandIn(const std::string& log, const std::string& category) {
        if (!log.empty())
            std::ofstream(bin_ / "log.txt") << log;
        else
            fs::remove(bin_ / "log.txt");
        const fs::path p = bin_ / "discaide";
        // The log is copied from an absolute path, but the files written are relative and land in
        // the folder the lookup runs in. sed only replaces a Category= line that is already in
        // DISCAIDE.INI; it adds none. With an empty category the script leaves that file alone.
        std::ofstream(p) << "#!/bin/sh\necho ran >> ran.txt\n"
                         << "[ -f '" << (bin_ / "log.txt").string() << "' ] && cp '"
                         << (bin_ / "log.txt").string() << "' CDDB_LOG.TXT\n"
                         << (category.empty() ? std::string()
                                              : "sed -i 's/^Category=.*/Category=" + category +
                                                    "/' DISCAIDE.INI\n");
        // A shell script can be started only with the execute bit set. The stream above is a
        // temporary, so the file is already written and closed at this point.
        fs::permissions(p, fs::perms::owner_all);
    }
    void RunLookup() {
        uitest::RunProgram([] { CDDBLookup(); });
    }
    std::vector<std::string> Songs() {
        FileUse use{&Tunedeck};
        use.Open();
        std::vector<std::string> out;
        // Reads in order of the ID key until Next returns an error. Each song becomes "ID track
        // title|artist|notes|category".
        Tunedeck.Set(TUN_KEYID);
        while (Tunedeck.Next() == 0) {
            std::string notes = TUN.Notes;
            out.push_back(std::to_string(TUN.ID) + " " + std::to_string(TUN.TrackNumber) + " " +
                          TUN.Title.str() + "|" + TUN.Artist.str() + "|" + notes + "|" +
                          std::to_string(TUN.CategoryID));
        }
        return out;
    }
    fs::path bin_;
};

// Titles are in the wrong case so that the tests see them corrected, while notes keep theirs. The
// line ends are CR LF, and there is one title more than the disc has tracks.
const char* kLog = "# xmcd\r\n"
                   "DISCID=0a01a402\r\n"
                   "DTITLE=JOHN SMITH / test album\r\n"
                   "TTITLE0=first song\r\n"
                   "TTITLE1=second / jane o'neil\r\n"
                   "TTITLE2=bonus\r\n"
                   "EXTD=Recorded live\r\n"
                   "EXTT1=line one\\nline two\r\n";

TEST_F(Lookup, TakesTheEntryOver) {
    StandIn(kLog, "jazz");
    // Starts from a category other than the one the script sets, so the songs show when they were
    // made: those from the disc read carry 1, the one added from the log carries 2.
    ALB.CategoryID = 1;
    RunLookup();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(ALB.Artist, "John Smith");
    EXPECT_EQ(ALB.Album, "Test Album");
    EXPECT_EQ(ALB.Notes, "Recorded live");
    EXPECT_EQ(ALB.XCCD, "0a01a402");
    EXPECT_EQ(ALB.TotalTime, 42000);
    EXPECT_EQ(ALB.CategoryID.Scaled(), 2);
    // tracks 1 and 2 come from the disc read (and keep its category); track 3 is only in
    // the log
    EXPECT_EQ(Songs(), (std::vector<std::string>{"1 1 First Song|John Smith||1",
                                                 "2 2 Second|Jane O'neil|line one\r\nline two|1",
                                                 "3 3 Bonus|John Smith||2"}));
    EXPECT_EQ(cdtest::Lines("ran.txt").size(), 1u);

    // the same lookup again: the notes stay as they were
    RunLookup();
    EXPECT_EQ(Songs()[1], "2 2 Second|Jane O'neil|line one\r\nline two|1");
}

TEST_F(Lookup, NothingFound) {
    StandIn(kLog, "rock");
    RunLookup();
    ASSERT_EQ(ALB.CategoryID.Scaled(), 1);
    // The first lookup left "rock" in DISCAIDE.INI and a log in the current folder. With the album
    // set to 2, taking over the leftover category would show as 1.
    ALB.CategoryID = 2;
    StandIn("", ""); // finds nothing: no log, no category
    RunLookup();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Error: No information retrieved."});
    EXPECT_EQ(ALB.CategoryID.Scaled(), 2) << "the last disc's category is not taken";
    EXPECT_EQ(ALB.XCCD, "0a01a402");
}

TEST_F(Lookup, ProgramMissingOrDiscUnreadable) {
    RunLookup(); // no stand-in at all
    // Two messages are expected: the launch reports the missing program, then the lookup reports
    // that it got nothing.
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Critical Error Message: EXE, Batch File or PIF File Not Found:DiscAide",
                           "Error: No information retrieved."}));
    StandIn(kLog, "jazz");
    Drive().SetToc(std::nullopt);
    RunLookup();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Error: CD player not ready."});
    // An unreadable disc ends the lookup before the program is started.
    EXPECT_FALSE(fs::exists("ran.txt"));
}

TEST_F(Lookup, QueryThatDoesNotFitIsNotLookedUp) {
    StandIn(kLog, "jazz");
    // Forty tracks make the query too long. The lookup then stops before starting the program and
    // leaves the album as it was.
    Drive().SetToc(cdtest::Disc(std::vector<std::string>(40, "01:30:00")));
    RunLookup();
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"Error: This disc has too many tracks to be looked up."});
    EXPECT_FALSE(fs::exists("ran.txt"));
    EXPECT_EQ(ALB.Artist, "Old Artist");
}

} // namespace
