// The "cdaudio" device of the MCI command-string interface, interpreted by us over a Drive.
//
// Commands (case-insensitive, words separated by blanks):
//   open cdaudio [shareable] | close cdaudio
//   set cdaudio time format tmsf|msf|ms|milliseconds
//   status cdaudio ready|mode|number of tracks|current track|length|position
//   status cdaudio length track N | status cdaudio position track N
//   play cdaudio [from X] [to Y] | pause cdaudio | stop cdaudio
// Replies: "mm:ss:ff" in msf (and for lengths in tmsf), "tt:mm:ss:ff" for a tmsf position,
// decimal milliseconds in ms; counts and tracks decimal; "true"/"false"; modes "not ready",
// "open", "paused", "playing", "stopped". A successful open replies "1" (the device id).
// The last track's length is reported one frame short of the lead-out; the disc length is
// the lead-out less the first track's start. A disc whose table of contents describes no
// disc (TocFault) is there ("ready", "stopped"), but every command that would describe or
// play it fails with kHardware; Fault() says why.
//
// The alias is one per process: a second open while it is open fails with
// kDeviceOpen, and a close by anyone closes it.
#pragma once

#include "runtime/cd/drive.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace rt::cd {

enum MciError : int {
    kMciOk = 0,
    kUnrecognizedKeyword = 259,
    kUnrecognizedCommand = 261,
    kHardware = 262,
    kInvalidDeviceName = 263, // also: the alias is not open
    kDeviceOpen = 265,
    kCannotLoadDriver = 266,
    kDeviceNotReady = 276,
    kOutOfRange = 282,
};

struct MciResult {
    int code = kMciOk;
    std::string reply;
};

class MciDevice {
public:
    explicit MciDevice(std::unique_ptr<Drive> drive) : drive_(std::move(drive)) {}
    MciResult Send(std::string_view command);
    bool IsOpen() const { return open_; }
    Drive& drive() { return *drive_; }
    // Why the disc in the drive cannot be described, as of the last command; empty when it
    // can, or when there is no disc.
    std::string Fault() const { return fault_; }

private:
    enum class Format { Tmsf, Msf, Ms };
    enum class Play { Stopped, Playing, Paused };

    // The drive's table of contents (none while the door is open); fault_ follows it.
    std::optional<TableOfContents> Disc(bool doorOpen);
    MciResult Status(const std::vector<std::string>& words);
    MciResult PlayCommand(const std::vector<std::string>& words);
    std::uint32_t Position(); // absolute frame now (a play running up to its end stops)
    std::string FormatLength(std::uint32_t frames) const;
    std::string FormatPosition(const TableOfContents& toc, std::uint32_t frame) const;
    bool ParsePosition(const TableOfContents& toc, const std::string& text,
                       std::uint32_t& frame) const;

    std::unique_ptr<Drive> drive_;
    bool open_ = false;
    Format format_ = Format::Msf;
    Play play_ = Play::Stopped;
    std::uint32_t from_ = 0, to_ = 0; // frames of the running play
    std::int64_t startedMs_ = 0;
    std::uint32_t position_ = 0; // frame while not playing
    std::string fault_;
};

// The process's device. Replacing the drive closes the device. Without a drive set, the
// first command puts the system's CD device under it.
MciResult MciSend(std::string_view command);
// The process's device's Fault(), without waiting for a command in progress.
std::string DiscFault();
void SetDrive(std::unique_ptr<Drive> drive);
// Neither waits for a command in progress on another thread.
bool HasDrive();
bool DriveAnswersSlowly();

} // namespace rt::cd
