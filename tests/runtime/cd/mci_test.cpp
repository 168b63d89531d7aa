// The CD device's command strings over a simulated drive.
#include "runtime/cd/mci.h"
#include "runtime/cd/sim_drive.h"

#include <gtest/gtest.h>

namespace rt::cd {
namespace {

// Three tracks: 150-20000, 20000-40000, 40000 to the lead-out at 60000.
TableOfContents ThreeTracks() {
    // Frames run at 75 a second, so these bounds fix the replies expected below: the first track
    // starts at 150 / 75 = 2 seconds, and the lead-out lies at 60000 / 75 = 800 seconds.
    return {{150, 20000, 40000}, 60000};
}

struct Fixture {
    // Borrowed from the device, which takes ownership of the drive, so this pointer must not be
    // used once the device is gone.
    SimDrive* drive;
    MciDevice device;
    Fixture() : Fixture(std::make_unique<SimDrive>(ThreeTracks())) {}
    // Members are initialised in declaration order, so the raw pointer must stay declared before
    // the device. The other way round, d would already be moved from and get() would give null.
    explicit Fixture(std::unique_ptr<SimDrive> d) : drive(d.get()), device(std::move(d)) {}
    MciResult operator()(const char* command) { return device.Send(command); }
};

// The steps run in order against one device, so an open, a time format or a play in one step holds
// for those after it. A mismatch doesn't end the run, and the command in the message tells which
// step failed.
void Expect(Fixture& f, std::initializer_list<std::pair<const char*, MciResult>> steps) {
    for (const auto& [command, want] : steps) {
        const MciResult got = f(command);
        EXPECT_EQ(got.code, want.code) << command;
        EXPECT_EQ(got.reply, want.reply) << command;
    }
}

TEST(Mci, ReadsTheDiscInEveryTimeFormat) {
    Fixture f;
    // The whole disc is 60000 - 150 = 59850 frames, or 798 seconds: 13:18:00. Track 1 has 19850
    // frames, which is 264 seconds and 50 frames; in milliseconds that is 264666, the fraction
    // dropped. Track 2 starts at frame 20000 and is 20000 frames long, hence the same 04:26:50 for
    // both.
    Expect(f, {
                  {"status cdaudio ready", {kInvalidDeviceName, ""}}, // not open yet
                  {"open cdaudio shareable", {0, "1"}},
                  {"OPEN CDAUDIO", {kDeviceOpen, ""}}, // one alias a process
                  {"status cdaudio ready", {0, "true"}},
                  {"status cdaudio mode", {0, "stopped"}},
                  {"status cdaudio number of tracks", {0, "3"}},
                  {"set cdaudio time format tmsf", {0, ""}},
                  {"status cdaudio length", {0, "13:18:00"}},
                  {"status cdaudio length track 1", {0, "04:24:50"}},
                  {"status cdaudio length track 3", {0, "04:26:49"}}, // one frame short
                  {"status cdaudio position track 2", {0, "02:00:00:00"}},
                  {"set cdaudio time format msf", {0, ""}},
                  {"status cdaudio position track 2", {0, "04:26:50"}},
                  {"status cdaudio length track 2", {0, "04:26:50"}},
                  {"status cdaudio length track 4", {kOutOfRange, ""}},
                  {"status cdaudio length track 0", {kOutOfRange, ""}},
                  {"set cdaudio time format ms", {0, ""}},
                  {"status cdaudio length track 1", {0, "264666"}},
                  {"status cdaudio position", {0, "2000"}},
                  {"status cdaudio current track", {0, "1"}},
                  {"set cdaudio time format frames", {kUnrecognizedKeyword, ""}},
                  {"eject cdaudio", {kUnrecognizedCommand, ""}},
                  {"status waveaudio ready", {kInvalidDeviceName, ""}},
                  {"close cdaudio", {0, ""}},
                  {"status cdaudio number of tracks", {kInvalidDeviceName, ""}},
                  {"open cdaudio", {0, "1"}},
              });
}

TEST(Mci, DoorDiscAndDriveStates) {
    Fixture f;
    f("open cdaudio shareable");
    // The device stays open while the drive changes under it, so each state must show in the next
    // reply without a new open.
    f.drive->SetDoorOpen(true);
    Expect(f, {{"status cdaudio mode", {0, "open"}},
               {"status cdaudio ready", {0, "false"}},
               {"status cdaudio number of tracks", {kDeviceNotReady, ""}}});
    f.drive->SetDoorOpen(false);
    // No table at all means no disc, which answers "not ready" even with the door shut.
    f.drive->SetToc(std::nullopt);
    Expect(f, {{"status cdaudio mode", {0, "not ready"}},
               {"status cdaudio ready", {0, "false"}},
               {"play cdaudio", {kDeviceNotReady, ""}}});

    Fixture none;
    none.drive->SetAvailable(false);
    Expect(none, {{"open cdaudio shareable", {kCannotLoadDriver, ""}}});

    // The failure is tied to one command text, so the same question about track 1 still gets its
    // answer. No time format is set here, and 00:02:00 shows that the device starts out in msf.
    Fixture failing;
    failing.drive->FailCommand("status cdaudio position track 2", kHardware);
    Expect(failing, {{"open cdaudio shareable", {0, "1"}},
                     {"status cdaudio position track 2", {kHardware, ""}},
                     {"status cdaudio position track 1", {0, "00:02:00"}}});
}

TEST(Mci, ADamagedTableOfContentsIsNeverDescribed) {
    // A drive or an image can hand over any table: the device opens and says a disc is
    // there, but answers nothing computed from it (no crash, no wrapped lengths).
    const TableOfContents cases[] = {
        {{}, 60000},                   // no tracks
        {{150, 20000}, 10000},         // the lead-out before the last track's start
        {{150, 20000}, 20000},         // the lead-out at the last track's start
        {{150, 20000}, 4294967295u},   // the lead-out of an unset 32-bit frame
        {{150, 40000, 20000}, 60000},  // tracks out of order
    };
    // Track starts are unsigned 32-bit frames, so plain subtraction on the last table would make
    // track 1's successor 20000 - 40000 = 4294947296 frames long.
    for (const TableOfContents& toc : cases) {
        Fixture f(std::make_unique<SimDrive>(toc));
        SCOPED_TRACE(TocFault(toc));
        EXPECT_FALSE(TocFault(toc).empty());
        Expect(f, {{"open cdaudio shareable", {0, "1"}},
                   {"status cdaudio ready", {0, "true"}},
                   {"status cdaudio mode", {0, "stopped"}},
                   {"status cdaudio number of tracks", {kHardware, ""}},
                   {"status cdaudio length", {kHardware, ""}},
                   {"status cdaudio length track 1", {kHardware, ""}},
                   {"status cdaudio position", {kHardware, ""}},
                   {"play cdaudio", {kHardware, ""}},
                   {"close cdaudio", {0, ""}}});
        // Asked after the close, so the reason has to outlast the open device.
        EXPECT_EQ(f.device.Fault(), TocFault(toc));
    }
    // A sound disc in its place is described again.
    Fixture f;
    // A table without tracks still counts as a disc, unlike std::nullopt above: the reply is
    // kHardware, not kDeviceNotReady.
    f.drive->SetToc(TableOfContents{{}, 0});
    Expect(f, {{"open cdaudio shareable", {0, "1"}},
               {"status cdaudio number of tracks", {kHardware, ""}}});
    f.drive->SetToc(ThreeTracks());
    Expect(f, {{"status cdaudio number of tracks", {0, "3"}}});
    // Reading a good table must also clear the fault kept from the bad one.
    EXPECT_EQ(f.device.Fault(), "");
}

TEST(Mci, PlayPositionsFollowTheClock) {
    Fixture f;
    Expect(f, {{"open cdaudio shareable", {0, "1"}},
               {"set cdaudio time format tmsf", {0, ""}},
               {"play cdaudio from 2", {0, ""}},
               {"status cdaudio mode", {0, "playing"}},
               {"status cdaudio current track", {0, "2"}}});
    // The simulated clock moves by these calls, so the test needs no real waiting.
    f.drive->AdvanceMs(10'000);
    Expect(f, {{"status cdaudio position", {0, "02:00:10:00"}}, {"pause cdaudio", {0, ""}}});
    // Time that passes during a pause must not count: the position holds at 10 seconds, and the
    // play without a start resumes there, giving 11 after one more second.
    f.drive->AdvanceMs(5'000);
    Expect(f, {{"status cdaudio mode", {0, "paused"}},
               {"status cdaudio position", {0, "02:00:10:00"}},
               {"play cdaudio", {0, ""}}});
    f.drive->AdvanceMs(1'000);
    Expect(f, {{"status cdaudio position", {0, "02:00:11:00"}},
               {"set cdaudio time format ms", {0, ""}},
               {"play cdaudio from -5000", {kOutOfRange, ""}},
               {"play cdaudio from 900000", {kOutOfRange, ""}},
               {"play cdaudio from 790000", {0, ""}}});
    // 790000 + 20000 would be 810000, so the position is held at the lead-out, and a stop after
    // that still succeeds.
    f.drive->AdvanceMs(20'000); // runs past the lead-out (800000 ms)
    Expect(f, {{"status cdaudio mode", {0, "stopped"}},
               {"status cdaudio position", {0, "800000"}},
               {"stop cdaudio", {0, ""}}});
}

} // namespace
} // namespace rt::cd
