// Reading the disc in the drive into the album, its songs and the lookup's query text.
#include "cd_fixture.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "entry/read_cd_information.h"
#include "entry/send_mci_command.h"
#include "runtime/ini/ini.h"

namespace {

using cdtest::Disc;
using namespace tdp;

// Checks ReadCDInformation and the MCI commands beneath it against a simulated drive. A test sets
// the disc's table of contents or makes one command fail, runs the read inside the program, then
// looks at the album buffer, the songs or staged tracks, the INI file, the messages or the event
// log. The album buffer is both input and output: an album id set beforehand lets a full read
// write songs, and the read stores identifier, query text and total time there. Whether the device
// was left open is told by the reply to a further command.
class ReadCd : public cdtest::CdDir {
protected:
    // One read inside the program, as a window calls it.
    rt::Long Read(rt::Byte mode, rt::Byte stage = 0) {
        // A read answers 1 for success and 0 for failure, so -1 shows that it never returned.
        rt::Long result = -1;
        uitest::RunProgram([&] { result = ReadCDInformation(mode, stage); });
        return result;
    }
    // The default comes back when the key is absent, which lets a test see that a failed read
    // wrote nothing.
    std::string Ini(const char* section, const char* key) {
        return rt::GetIni(".\\DISCAIDE.INI", section, key, "<none>");
    }
    void AddSong(rt::Long id, rt::Byte side, rt::Byte track, const std::string& title) {
        FileUse use{&Tunedeck};
        use.Open();
        Tunedeck.Clear();
        TUN.ID = id;
        // The full-read test puts the same id in ALB so that these songs belong to its album. The
        // time of 5 set below matches no track on the disc, so a renewed time stands out.
        TUN.AlbumID = 7;
        TUN.Side = side;
        TUN.TrackNumber = track;
        TUN.Title = title;
        TUN.Time = 5;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    // Every song as "id side/track title time frame".
    std::vector<std::string> Songs() {
        FileUse use{&Tunedeck};
        use.Open();
        std::vector<std::string> out;
        // Walks in id order, so songs added by a read come last, and overwrites the TUN buffer.
        Tunedeck.Set(TUN_KEYID);
        while (Tunedeck.Next() == 0)
            out.push_back(std::to_string(TUN.ID) + " " + std::to_string(TUN.Side) + "/" +
                          std::to_string(TUN.TrackNumber) + " " + TUN.Title.str() + " " +
                          std::to_string(TUN.Time) + " " + TUN.CDDBSTRING.str());
        return out;
    }
};

// The identifier is the track count in two places, padded with a blank, then the seconds of the
// disc and of up to three tracks, each followed by 01, with frames dropped. For the first disc 12,
// 3130 (52:10), 245 (04:05), 210 (03:30) and 300 (05:00) give 12 3130 01 245 01 210 01 300 01,
// written without the spaces.
TEST_F(ReadCd, IdentifierOfTheDisc) {
    struct Case {
        std::vector<std::string> lengths;
        const char* identifier;
    } cases[] = {
        // disc 52:10:40; tracks 04:05:20, 03:30:00, 05:00:74, then nine more
        {{"04:05:20", "03:30:00", "05:00:74", "04:26:50", "04:26:50", "04:26:50", "04:26:50",
          "04:26:50", "04:26:50", "04:26:50", "04:26:50", "04:01:20"},
         "12313001245012100130001"},
        {{"04:05:20", "03:30:00", "05:00:74", "04:00:00", "04:00:00", "04:00:00", "04:00:00",
          "04:00:00", "04:00:00"},
         " 9"},
        {{"04:05:20"}, " 12450124501"}, // one track: disc and track 1 only
        // long tracks: cut at 24 characters
        {{"20:00:00", "20:00:00", "20:00:00", "01:00:00", "01:00:00", "01:00:00", "01:00:00",
          "01:00:00", "01:00:00", "03:59:74"},
         "104200011200011200011200"},
    };
    // In the last case 10, 4200 and three times 1200, with 01 between the times, already fill 24
    // characters, so the final 01 is cut off.
    for (const Case& c : cases) {
        Drive().SetToc(Disc(c.lengths));
        ASSERT_EQ(Read(kQuickRead), 1);
        EXPECT_TRUE(ALB.CDIdentifier.str().starts_with(c.identifier)) << ALB.CDIdentifier.str();
        // The two-character case checks only the padded track count; the others must match to the
        // end.
        if (std::string(c.identifier).size() > 2) {
            EXPECT_EQ(ALB.CDIdentifier, c.identifier);
        }
    }
}

TEST_F(ReadCd, QuickAndFullReadsFillTheAlbum) {
    // 150 and 18150 (= 02:00 + 04:00:00), the disc ends at 31650 + 1
    CDDBAutomaticMode = 1;
    ASSERT_EQ(Read(kQuickRead), 1);
    // The tracks start at 150 / 75 = 2 s and 18150 / 75 = 242 s; the digit sums 2 and 2 + 4 + 2 =
    // 8 make 10, hex 0a. 420 is 01a4 in hex, and 02 is the track count. The 422 comes from 31651 /
    // 75 with the remainder dropped.
    EXPECT_EQ(ALB.XCCD, "0a01a402"); // checksum 2 + 8, 422 - 2 = 420 seconds, 2 tracks
    EXPECT_EQ(ALB.CDDBSTRING, "0a01a402 2 150 18150 422");
    EXPECT_EQ(ALB.TotalTime, 42000); // a quick read: whole seconds × 100
    EXPECT_EQ(Ini("CDDB", "CDDB"), "0a01a402 2 150 18150 422");
    // Follows CDDBAutomaticMode: 1 is written as Y, and 0 further down as N.
    EXPECT_EQ(Ini("Default", "AutomaticMode"), "Y");
    ASSERT_EQ(TrackPositionQueue().size(), 0u) << "the queue is the reading thread's";

    CDDBAutomaticMode = 0;
    ASSERT_EQ(Read(kFullRead), 1);
    EXPECT_EQ(ALB.TotalTime, 42001); // a full read: the device's disc length as a time
    EXPECT_EQ(Ini("Default", "AutomaticMode"), "N");
    EXPECT_TRUE(Songs().empty()) << "no album, no songs";
    EXPECT_TRUE(Shown().empty());
    // the read closed what it opened
    EXPECT_EQ(SendMCICommand("open cdaudio shareable"), "1");
    // Ends the open made by the check above, which would have replied Error:1 had the read left
    // the device open.
    SendMCICommand("close cdaudio");
}

// A failure has to be noticed before results are stored: the album fields keep their old values
// and no query text reaches the INI file. A full read shows exactly one message, a silent quick
// read none.
TEST_F(ReadCd, FailuresChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(rt::cd::SimDrive&)> arrange;
        const char* message; // nullptr: none expected
    } cases[] = {
        {"no drive", [](auto& d) { d.SetAvailable(false); },
         "Error: CD player not available.  Ensure that no other program is using the CD-ROM "
         "drive."},
        {"no disc", [](auto& d) { d.SetToc(std::nullopt); }, "Error: CD player not ready."},
        {"door open", [](auto& d) { d.SetDoorOpen(true); }, "Error: CD player door open."},
        {"error mid-read",
         [](auto& d) { d.FailCommand("status cdaudio position track 2", rt::cd::kHardware); },
         "Error: The CD could not be read (Error:262).  Try again."},
        {"error in the track loop",
         [](auto& d) { d.FailCommand("status cdaudio length track 2", rt::cd::kHardware); },
         "Error: The CD could not be read (Error:262).  Try again."},
        // A broken drive or image hands over a table of contents that is no disc's.
        {"no tracks", [](auto& d) { d.SetToc(rt::cd::TableOfContents{{}, 20000}); },
         "Error: The CD could not be read (the disc has no tracks).  Try again."},
        {"lead-out before the last track",
         [](auto& d) { d.SetToc(rt::cd::TableOfContents{{150, 18150}, 18000}); },
         "Error: The CD could not be read (the disc ends before its last track starts).  Try "
         "again."},
        {"lead-out of an unset frame",
         [](auto& d) { d.SetToc(rt::cd::TableOfContents{{150, 18150}, 4294967295u}); },
         "Error: The CD could not be read (the disc is longer than a CD can be).  Try again."},
    };
    for (const Case& c : cases) {
        auto d = std::make_unique<rt::cd::SimDrive>(Disc({"04:00:00", "03:00:00"}));
        c.arrange(*d);
        // SetDrive takes ownership and leaves d empty, so the fault has to be arranged before this
        // line. A new drive for each case keeps one fault from reaching the next.
        rt::cd::SetDrive(std::move(d));
        // Markers that a read of this disc would replace; a changed one means that part of a
        // failed read was stored.
        ALB.CDIdentifier = "old";
        ALB.XCCD = "old";
        ALB.TotalTime = 5;
        TrackPositionQueue() = {{1, 2}};
        for (rt::Byte mode : {kFullRead, kSilentQuickRead}) {
            EXPECT_EQ(Read(mode), 0) << c.name;
            EXPECT_EQ(ALB.CDIdentifier, "old") << c.name;
            EXPECT_EQ(ALB.XCCD, "old") << c.name;
            EXPECT_EQ(ALB.TotalTime, 5) << c.name;
            EXPECT_EQ(TrackPositionQueue().size(), 1u) << c.name;
            // Must hold this read's messages alone, as the silent read follows the full one and
            // expects an empty list.
            const auto shown = Shown();
            if (mode == kFullRead) {
                EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.name;
            } else {
                EXPECT_TRUE(shown.empty()) << c.name;
            }
        }
        // nothing left open
        EXPECT_NE(SendMCICommand("open cdaudio shareable"), "Error:1") << c.name;
        // The check above may itself have opened the device, which must not stay open for the next
        // case. It rules out only the already-open reply because some cases have no drive to open.
        SendMCICommand("close cdaudio");
    }
    // Checked after all the cases, so a write by any one of them would show.
    EXPECT_EQ(Ini("CDDB", "CDDB"), "<none>");
}

// An open on a device that is already open replies Error:1. The read carries on in that case and
// leaves the device open at the end, since closing it would cut off whoever opened it.
TEST_F(ReadCd, DeviceHeldElsewhereStaysOpen) {
    ASSERT_EQ(SendMCICommand("open cdaudio shareable"), "1"); // the player's
    ASSERT_EQ(Read(kQuickRead), 1);
    EXPECT_EQ(ALB.XCCD, "0a01a402");
    EXPECT_EQ(SendMCICommand("status cdaudio number of tracks"), "2") << "still open";
    SendMCICommand("close cdaudio");
}

TEST_F(ReadCd, QueryTextThatDoesNotFit) {
    // 40 tracks: the start frames alone pass 255 characters
    Drive().SetToc(Disc(std::vector<std::string>(40, "01:30:00")));
    // Starts run from 150 in steps of 6750 frames up to 263400: 222 digits, and with a space
    // before each 262 characters.
    ASSERT_EQ(Read(kQuickRead), 1);
    EXPECT_EQ(ALB.CDDBSTRING, kQueryTooLong);
    EXPECT_EQ(Ini("CDDB", "CDDB"), kQueryTooLong);
    // The disc id has a fixed length, so it is stored even when the query text is not.
    EXPECT_EQ(ALB.XCCD.str().size(), 8u);
}

// Songs are matched by album, side and track. Song 1 keeps its title and gets the disc's time and
// start frame; song 2 has the right track number but lies on side 2, so it stays untouched and
// track 2 is added as song 3.
TEST_F(ReadCd, FullReadRenewsAndAddsTheAlbumsSongs) {
    AddSong(1, 1, 1, "Kept Title");
    AddSong(2, 2, 2, "Other Side");
    Album.Clear();
    ALB.AlbumID = 7;
    ALB.Artist = "Artist";
    ALB.Album = "Album";
    ALB.Media = "CD";
    GLO_Side = 1;
    ASSERT_EQ(Read(kFullRead), 1);
    EXPECT_EQ(Songs(),
              (std::vector<std::string>{"1 1/1 Kept Title 24002 150", "2 2/2 Other Side 5 ",
                                        "3 1/2 Track 2 18002 18150"}));
    FileUse use{&Tunedeck};
    use.Open();
    // Song 3 was created by the read, so its artist, album and media can only come from the ALB
    // fields set above.
    TUN.ID = 3;
    ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
    EXPECT_EQ(TUN.Artist, "Artist");
    EXPECT_EQ(TUN.Album, "Album");
    EXPECT_EQ(TUN.Media, "CD");
}

// A track already staged gets a new time and keeps its title and artist; one not yet staged is
// added as a whole, here track 1.
TEST_F(ReadCd, StagedTracksKeepTheirTexts) {
    ThreadInstance = 4;
    {
        FileUse use{&AddWizard};
        use.Open();
        AddWizard.Clear();
        AW.Instance = 4;
        AW.Side = 1;
        AW.Track = 2;
        AW.TITLE = "Typed";
        ASSERT_EQ(AddWizard.Add(), 0);
    }
    // With album id 0 the read stages the tracks and writes no songs.
    ALB.AlbumID = 0;
    ALB.Artist = "";
    ASSERT_EQ(Read(kFullRead, 1), 1);
    FileUse use{&AddWizard};
    use.Open();
    std::vector<std::string> rows;
    AddWizard.Set(AW_KeyInstance);
    while (AddWizard.Next() == 0)
        rows.push_back(std::to_string(AW.Track.Scaled()) + " " + AW.ARTIST.str() + "/" +
                       AW.TITLE.str() + " " + std::to_string(AW.TIME));
    EXPECT_EQ(rows, (std::vector<std::string>{"1 Various/Track 1 24002", "2 /Typed 18002"}));
    EXPECT_TRUE(Songs().empty());
}

// The read lets other windows run between tracks; one of them may set ThreadInstance to its
// own number meanwhile. The tracks still belong to the window that asked for the read.
TEST_F(ReadCd, StagedTracksGoToTheInstanceTheReadStartedWith) {
    ALB.AlbumID = 0;
    rt::Long result = -1;
    uitest::RunProgram([&] {
        ThreadInstance = 4;
        // The new thread gets its turn once the read yields, so the number changes from 4 to 9
        // after the read has begun. Looking it up again for each track would put later ones under
        // 9.
        rt::Start([] { ThreadInstance = 9; });
        result = ReadCDInformation(kFullRead, 1);
    });
    ASSERT_EQ(result, 1);
    FileUse use{&AddWizard};
    use.Open();
    std::vector<rt::Long> instances;
    AddWizard.Set(AW_KeyInstance);
    while (AddWizard.Next() == 0)
        instances.push_back(static_cast<rt::Long>(AW.Instance.Scaled()));
    EXPECT_EQ(instances, (std::vector<rt::Long>{4, 4}));
}

TEST_F(ReadCd, FailedCommandsGoToTheEventLog) {
    UseLog = 1;
    Drive().FailCommand("status cdaudio position track 1", rt::cd::kHardware);
    // The silent mode shows no message, which leaves the log as the record of what failed.
    EXPECT_EQ(Read(kSilentQuickRead), 0);
    EventLog.Close();
    const auto lines = cdtest::Lines("TDPEvent.LOG");
    // One failed command makes three lines: the request, the return text and the error number.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(22), "MCI Request                   status cdaudio position track 1");
    EXPECT_EQ(lines[1].substr(22), "MCI Return");
    EXPECT_EQ(lines[2].substr(22), "MCI Error                     262");
}

TEST_F(ReadCd, RepliesAsCallersReadThem) {
    UseLog = 1;
    struct Case {
        const char* command;
        rt::Byte ask;
        const char* reply;
    } cases[] = {
        {"open cdaudio shareable", 0, "1"},
        {"status cdaudio ready", 0, "1"}, // "true"
        {"set cdaudio time format msf", 0, ""},
        {"play cdaudio from 00:02:00", 0, ""},
        {"whatever is passed", 1, "playing"}, // ask mode sends "status cdaudio mode"
        {"open cdaudio", 0, "Error:1"},       // already open: never logged
        {"status cdaudio length track 9", 0, "Error:282"},
        {"close cdaudio", 0, ""},
    };
    // The order of the cases matters: the second open must find the device open, ask mode answers
    // "playing" because of the play before it, and track 9 fails on a disc of two tracks.
    for (const Case& c : cases)
        EXPECT_EQ(SendMCICommand(c.command, c.ask), c.reply) << c.command;
    // Without a disc the drive answers "false", which callers get as an empty text, just as "true"
    // reaches them as 1.
    Drive().SetToc(std::nullopt);
    SendMCICommand("open cdaudio");
    EXPECT_EQ(SendMCICommand("status cdaudio ready"), ""); // "false"
    SendMCICommand("close cdaudio");
    EventLog.Close();
    const auto lines = cdtest::Lines("TDPEvent.LOG");
    ASSERT_EQ(lines.size(), 3u) << "one failure logged, the already-open one not";
    EXPECT_EQ(lines[0].substr(22), "MCI Request                   status cdaudio length track 9");
}

} // namespace
