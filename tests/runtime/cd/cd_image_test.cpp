// The libcdio drive over a BIN/CUE image made here, so the real-drive path runs without a
// drive; the simulated drive reads the same cue sheet to the same table of contents.
#include "runtime/cd/disc_id.h"
#include "runtime/cd/mci.h"
#include "runtime/cd/msf.h"
#include "runtime/cd/sim_drive.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace rt::cd {
namespace {

namespace fs = std::filesystem;

// Two audio tracks: 00:00:00 and 01:00:10 into a BIN of 2 minutes 30 seconds 5 frames.
// libcdio takes the BIN of a sheet by the sheet's own name, so the two share it.
struct Image {
    fs::path dir;
    fs::path cue;
    Image() {
        dir = fs::temp_directory_path() / ("tdp_cd_image_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::uint32_t frames = (2 * 60 + 30) * 75 + 5;
        std::ofstream(dir / "disc.bin", std::ios::binary)
            << std::string(static_cast<std::size_t>(frames) * 2352, '\0');
        cue = dir / "disc.cue";
        std::ofstream(cue) << "FILE \"disc.bin\" BINARY\r\n"
                              "  TRACK 01 AUDIO\r\n"
                              "    INDEX 01 00:00:00\r\n"
                              "  TRACK 02 AUDIO\r\n"
                              "    INDEX 00 00:58:00\r\n"
                              "    INDEX 01 01:00:10\r\n";
    }
    ~Image() { fs::remove_all(dir); }
};

TEST(CdImage, CueSheetGivesTheTableOfContents) {
    Image image;
    const auto toc = SimDrive::ReadCueSheet(image.cue.string());
    ASSERT_TRUE(toc);
    EXPECT_EQ(toc->starts, (std::vector<std::uint32_t>{150, 150 + 60 * 75 + 10}));
    EXPECT_EQ(toc->leadOut, 150u + 150 * 75 + 5);
    EXPECT_FALSE(SimDrive::ReadCueSheet((image.dir / "missing.cue").string()));
}

// The command sequence of a disc read, over a device; the replies it gives.
std::vector<std::string> ReadReplies(MciDevice& device) {
    std::vector<std::string> out;
    for (const char* c :
         {"open cdaudio shareable", "status cdaudio ready", "status cdaudio mode",
          "set cdaudio time format tmsf", "status cdaudio number of tracks",
          "status cdaudio length", "status cdaudio length track 1", "set cdaudio time format msf",
          "status cdaudio position track 1", "status cdaudio position track 2",
          "status cdaudio length track 2", "close cdaudio"}) {
        const MciResult r = device.Send(c);
        out.push_back(std::to_string(r.code) + " " + r.reply);
    }
    return out;
}

TEST(CdImage, LibcdioDriveAnswersAsTheSimulatedOne) {
    Image image;
    MciDevice real(MakeCdioDrive(image.cue.string()));
    MciDevice sim(std::make_unique<SimDrive>(*SimDrive::ReadCueSheet(image.cue.string())));
    const std::vector<std::string> got = ReadReplies(real);
    EXPECT_EQ(got, ReadReplies(sim));
    EXPECT_EQ(got[4], "0 2");
    EXPECT_EQ(got[9], "0 01:02:10");  // absolute: two seconds of lead-in
    EXPECT_EQ(got[10], "0 01:29:69"); // last track: one frame short of the lead-out

    // The disc id from those replies is the standard one of the image.
    TrackPositionQueue q = {{static_cast<std::uint32_t>(MSFToFrames("00:02:00")), 0},
                            {static_cast<std::uint32_t>(MSFToFrames("01:02:10")),
                             static_cast<std::uint32_t>(MSFToFrames("01:29:69"))}};
    Long total = 0;
    // checksum 2 + (6+2) = 10, total 152 - 2 = 150 seconds
    EXPECT_EQ(CDDBDiscID(q, total), "0a009602");
    EXPECT_EQ(total, 15000);
}

TEST(CdImage, MissingImageCannotBeOpened) {
    MciDevice device(MakeCdioDrive("/nonexistent/disc.cue"));
    EXPECT_EQ(device.Send("open cdaudio shareable").code, kCannotLoadDriver);
}

} // namespace
} // namespace rt::cd
