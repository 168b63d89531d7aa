// What the CD device layer needs of a drive: its door and disc state, the disc's table of
// contents, a clock for play positions and, where there is audio, playing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt::cd {

// Absolute frames (the 2-second lead-in of 150 frames included), first track first.
struct TableOfContents {
    std::vector<std::uint32_t> starts; // one per track
    std::uint32_t leadOut = 0;         // where the last track ends
};

// Why the table of contents cannot describe an audio disc (no tracks, tracks out of order,
// a lead-out at or before the last track's start or past what a disc holds); empty when it
// can. A drive or an image may hand over any of these.
std::string TocFault(const TableOfContents& toc);

class Drive {
public:
    virtual ~Drive() = default;
    // Takes the drive for the device; false when there is none or it cannot be used.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool DoorOpen() = 0;
    // The disc's contents; nothing when there is no readable audio disc.
    virtual std::optional<TableOfContents> Toc() = 0;
    // Milliseconds of a steady clock; play positions advance with it.
    virtual std::int64_t NowMs() = 0;
    // Starts or stops the audio between two absolute frames, where the drive has audio.
    virtual void PlayAudio(std::uint32_t /*from*/, std::uint32_t /*to*/) {}
    virtual void StopAudio() {}
    // An error code the drive answers to this command instead of doing it (0: none).
    virtual int FailureFor(const std::string& /*command*/) { return 0; }
    // A drive that can take seconds to answer (a real one): a caller that must stay live
    // sends its commands from a worker thread.
    virtual bool AnswersSlowly() const { return false; }
};

// A drive over libcdio: a device path ("/dev/sr0"), or a disc image (".cue", ".toc",
// ".nrg"); an empty name takes the system's default CD device.
std::unique_ptr<Drive> MakeCdioDrive(const std::string& name);

} // namespace rt::cd
