// The "cdaudio" command-string device over a drive.
#include "runtime/cd/mci.h"

#include "runtime/cd/msf.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sstream>

namespace rt::cd {

namespace {

// Turns command strings into calls on a Drive and answers each with a code and a reply text. Send
// splits the text, checks the device name, lets the drive refuse, then handles open, close, set,
// pause and stop itself and hands the rest to Status and PlayCommand. The play position is worked
// out from the drive's clock, not asked of the drive, so a play that has run out is noticed only
// when Position is called. The functions at the end keep one MciDevice per process behind a mutex;
// a second mutex guards a copy of its fault, so DiscFault does not wait for a running command.
std::vector<std::string> Words(std::string_view command) {
    std::string lower(command);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    std::istringstream in(lower);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool IsNumber(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Colon-separated fields of digits; false when any field is not a number.
bool Fields(const std::string& text, std::vector<long>& fields) {
    fields.clear();
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ':')) {
        // At most nine digits, so std::stol stays in range even where long has 32 bits. An empty
        // field fails IsNumber, so "1::2" is refused.
        if (!IsNumber(part) || part.size() > 9)
            return false;
        fields.push_back(std::stol(part));
    }
    return !fields.empty();
}

MciResult Ok(std::string reply = {}) {
    return {kMciOk, std::move(reply)};
}
MciResult Fail(int code) {
    return {code, {}};
}

// The track holding frame, 1-based.
std::size_t TrackAt(const TableOfContents& toc, std::uint32_t frame) {
    // The last start at or before frame wins, which relies on ascending starts. A frame before the
    // first start still counts as track 1, so the result can index starts when there is at least
    // one track.
    std::size_t track = 1;
    for (std::size_t i = 0; i < toc.starts.size(); ++i)
        if (frame >= toc.starts[i])
            track = i + 1;
    return track;
}

// Lengths as the device reported them: the last track one frame short.
std::uint32_t TrackLength(const TableOfContents& toc, std::size_t track) {
    if (track < toc.starts.size())
        return toc.starts[track] - toc.starts[track - 1];
    // With a start of 10000 and a lead-out of 20000 this gives 9999; CDDBDiscID adds the missing
    // frame back. Callers check fault_ first.
    return toc.leadOut - toc.starts[track - 1] - 1;
}

} // namespace

MciResult MciDevice::Send(std::string_view command) {
    const std::vector<std::string> w = Words(command);
    if (w.empty())
        return Fail(kUnrecognizedCommand);
    if (w.size() < 2 || w[1] != "cdaudio")
        return Fail(kInvalidDeviceName);
    // Asked before any state changes, so a refused command leaves the device as it was. The drive
    // sees the text as the caller wrote it, not the lower-cased words.
    if (const int code = drive_->FailureFor(std::string(command)))
        return Fail(code);
    if (w[0] == "open") {
        if (w.size() > 3 || (w.size() == 3 && w[2] != "shareable"))
            return Fail(kUnrecognizedKeyword);
        if (open_)
            return Fail(kDeviceOpen);
        if (!drive_->Open())
            return Fail(kCannotLoadDriver);
        open_ = true;
        format_ = Format::Msf;
        play_ = Play::Stopped;
        // Disc also sets fault_, so it has to run before the test below. That test keeps front()
        // away from a table without tracks.
        const auto toc = Disc(false);
        position_ = toc && fault_.empty() ? toc->starts.front() : 0;
        return Ok("1");
    }
    if (!open_)
        return Fail(kInvalidDeviceName);
    if (w[0] == "close") {
        if (play_ == Play::Playing)
            drive_->StopAudio();
        drive_->Close();
        open_ = false;
        play_ = Play::Stopped;
        return Ok();
    }
    if (w[0] == "set") {
        if (w.size() != 5 || w[2] != "time" || w[3] != "format")
            return Fail(kUnrecognizedKeyword);
        if (w[4] == "tmsf")
            format_ = Format::Tmsf;
        else if (w[4] == "msf")
            format_ = Format::Msf;
        else if (w[4] == "ms" || w[4] == "milliseconds")
            format_ = Format::Ms;
        else
            return Fail(kUnrecognizedKeyword);
        return Ok();
    }
    if (w[0] == "status")
        return Status(w);
    if (w[0] == "play")
        return PlayCommand(w);
    if (w[0] == "pause" || w[0] == "stop") {
        if (w.size() != 2)
            return Fail(kUnrecognizedKeyword);
        if (!drive_->Toc())
            return Fail(kDeviceNotReady);
        // Position works from play_, so the frame must be fixed before play_ changes. If the play
        // has already run out, Position sets Stopped, and a pause then leaves the device stopped
        // instead of paused.
        position_ = Position();
        if (play_ == Play::Playing)
            drive_->StopAudio();
        play_ = w[0] == "pause" && play_ != Play::Stopped ? Play::Paused : Play::Stopped;
        return Ok();
    }
    return Fail(kUnrecognizedCommand);
}

std::optional<TableOfContents> MciDevice::Disc(bool doorOpen) {
    auto toc = doorOpen ? std::nullopt : drive_->Toc();
    fault_ = toc ? TocFault(*toc) : std::string();
    return toc;
}

std::uint32_t MciDevice::Position() {
    if (play_ != Play::Playing)
        return position_;
    // Never below zero, so a clock reading before the start cannot put the position ahead of
    // from_. At 75 frames a second, 40 ms move it on by 3 frames.
    const std::int64_t elapsed = std::max<std::int64_t>(0, drive_->NowMs() - startedMs_);
    const std::int64_t frame = from_ + elapsed * kFramesPerSecond / 1000;
    // Reaching the end is a change of state made by the query itself: the play becomes Stopped and
    // the position stays at to_.
    if (frame >= to_) {
        play_ = Play::Stopped;
        position_ = to_;
        return position_;
    }
    return static_cast<std::uint32_t>(frame);
}

std::string MciDevice::FormatLength(std::uint32_t frames) const {
    // Widened to 64 bits because the product passes 32 bits from 4,294,968 frames on. The division
    // rounds down: 100 frames are 1333 ms.
    if (format_ == Format::Ms)
        return std::to_string(static_cast<std::uint64_t>(frames) * 1000 / kFramesPerSecond);
    return FramesToMSF(frames);
}

std::string MciDevice::FormatPosition(const TableOfContents& toc, std::uint32_t frame) const {
    if (format_ == Format::Msf)
        return FramesToMSF(frame);
    if (format_ == Format::Ms)
        return std::to_string(static_cast<std::uint64_t>(frame) * 1000 / kFramesPerSecond);
    const std::size_t track = TrackAt(toc, frame);
    // The min makes a frame before the first track count as 0 frames into it; the plain unsigned
    // difference would wrap to a huge number.
    const std::uint32_t into = frame - std::min(frame, toc.starts[track - 1]);
    return (track < 10 ? "0" : "") + std::to_string(track) + ":" + FramesToMSF(into);
}

MciResult MciDevice::Status(const std::vector<std::string>& w) {
    const std::string what = w.size() > 2 ? w[2] : std::string();
    const bool door = drive_->DoorOpen();
    const auto toc = Disc(door);
    if (w.size() == 3 && what == "ready")
        return Ok(toc ? "true" : "false");
    if (w.size() == 3 && what == "mode") {
        // The door is tested before the contents, since Disc returns nothing while it is open and
        // the reply would otherwise be "not ready".
        if (door)
            return Ok("open");
        if (!toc)
            return Ok("not ready");
        // Called for its side effect: a play that has passed its end becomes Stopped before the
        // mode is told.
        Position();
        return Ok(play_ == Play::Playing  ? "playing"
                  : play_ == Play::Paused ? "paused"
                                          : "stopped");
    }
    if (!toc)
        return Fail(kDeviceNotReady);
    if (!fault_.empty())
        return Fail(kHardware);
    const std::size_t n = toc->starts.size();
    if (w.size() == 5 && w[2] == "number" && w[3] == "of" && w[4] == "tracks")
        return Ok(std::to_string(n));
    if (w.size() == 4 && w[2] == "current" && w[3] == "track")
        return Ok(std::to_string(TrackAt(*toc, Position())));
    if (w.size() == 3 && what == "length")
        return Ok(FormatLength(toc->leadOut - toc->starts.front()));
    if (w.size() == 3 && what == "position")
        return Ok(FormatPosition(*toc, Position()));
    if (w.size() == 5 && w[3] == "track" && (what == "length" || what == "position")) {
        // Three digits at most keep std::stoul from throwing. The range check below also refuses
        // track 0, which would index before the first start.
        if (!IsNumber(w[4]) || w[4].size() > 3)
            return Fail(kOutOfRange);
        const std::size_t track = std::stoul(w[4]);
        if (track < 1 || track > n)
            return Fail(kOutOfRange);
        if (what == "length")
            return Ok(FormatLength(TrackLength(*toc, track)));
        return Ok(FormatPosition(*toc, toc->starts[track - 1]));
    }
    return Fail(kUnrecognizedKeyword);
}

bool MciDevice::ParsePosition(const TableOfContents& toc, const std::string& text,
                              std::uint32_t& frame) const {
    std::vector<long> f;
    if (format_ == Format::Ms) {
        // A negative time is never a place on the disc.
        if (!IsNumber(text) || text.size() > 9)
            return false;
        // Rounds down to a whole frame: 2000 ms give frame 150, and so do 2013 ms.
        frame = static_cast<std::uint32_t>(std::stol(text) * kFramesPerSecond / 1000);
        return true;
    }
    if (!Fields(text, f))
        return false;
    if (format_ == Format::Msf) {
        // Missing fields count as 0 and extra ones are dropped, so "02:00" is 2 * 4500 = frame
        // 9000.
        f.resize(3, 0);
        frame = static_cast<std::uint32_t>(f[0] * 4500 + f[1] * 75 + f[2]);
        return true;
    }
    // The first field is the track and the rest an offset into it. "2" is the start of track 2,
    // and "2:01:02:10" lies 4500 + 150 + 10 = 4660 frames after it.
    f.resize(4, 0);
    if (f[0] < 1 || static_cast<std::size_t>(f[0]) > toc.starts.size())
        return false;
    frame = toc.starts[f[0] - 1] + static_cast<std::uint32_t>(f[1] * 4500 + f[2] * 75 + f[3]);
    return true;
}

MciResult MciDevice::PlayCommand(const std::vector<std::string>& w) {
    const auto toc = Disc(drive_->DoorOpen());
    if (!toc)
        return Fail(kDeviceNotReady);
    if (!fault_.empty())
        return Fail(kHardware);
    // Without "from" the play goes on from the current position, which is how a paused play
    // resumes. After a play that ran to the lead-out this is the lead-out itself, so the range
    // check below refuses it until a "from" is given.
    std::uint32_t from = Position();
    std::uint32_t to = toc->leadOut;
    // Words come in pairs of keyword and value, in either order; a repeated keyword takes the last
    // value.
    for (std::size_t i = 2; i < w.size(); i += 2) {
        if (i + 1 >= w.size() || (w[i] != "from" && w[i] != "to"))
            return Fail(kUnrecognizedKeyword);
        std::uint32_t frame = 0;
        if (!ParsePosition(*toc, w[i + 1], frame))
            return Fail(kOutOfRange);
        (w[i] == "from" ? from : to) = frame;
    }
    // The end is exclusive, so "to" may equal the lead-out but "from" may not. All checks come
    // before StopAudio, so a refused command leaves a running play alone.
    if (from < toc->starts.front() || from >= toc->leadOut || to > toc->leadOut || to <= from)
        return Fail(kOutOfRange);
    if (play_ == Play::Playing)
        drive_->StopAudio();
    from_ = from;
    to_ = to;
    startedMs_ = drive_->NowMs();
    play_ = Play::Playing;
    drive_->PlayAudio(from, to);
    return Ok();
}

namespace {

std::mutex& DeviceMutex() {
    static std::mutex m;
    return m;
}

// Empty until the first MciSend or SetDrive. Callers hold DeviceMutex while they use it.
std::unique_ptr<MciDevice>& Device() {
    static std::unique_ptr<MciDevice> device;
    return device;
}

// The device's fault as of its last command, for callers that must not wait for the device.
std::mutex& FaultMutex() {
    static std::mutex m;
    return m;
}

std::string& LastFault() {
    static std::string fault;
    return fault;
}

// What a caller may ask while a slow command holds the device. The drive is replaced only
// by SetDrive, on the thread that asks; workers never ask.
std::atomic<Drive*> currentDrive{nullptr};

void Noted(const std::unique_ptr<MciDevice>& device) {
    currentDrive = device ? &device->drive() : nullptr;
}

} // namespace

MciResult MciSend(std::string_view command) {
    std::lock_guard lock(DeviceMutex());
    auto& device = Device();
    if (!device) {
        device = std::make_unique<MciDevice>(MakeCdioDrive({}));
        Noted(device);
    }
    MciResult result = device->Send(command);
    // Taken while DeviceMutex is still held, so the copy belongs to this command. SetDrive locks
    // in the same order, device before fault; the reverse order in one place could deadlock.
    std::lock_guard faultLock(FaultMutex());
    LastFault() = device->Fault();
    return result;
}

std::string DiscFault() {
    std::lock_guard lock(FaultMutex());
    return LastFault();
}

bool HasDrive() {
    return currentDrive.load() != nullptr;
}

bool DriveAnswersSlowly() {
    const Drive* d = currentDrive.load();
    return d && d->AnswersSlowly();
}

void SetDrive(std::unique_ptr<Drive> drive) {
    std::lock_guard lock(DeviceMutex());
    // The new MciDevice starts closed and in msf format, so callers must send "open" again. The
    // old device and its drive are destroyed here.
    Device() = std::make_unique<MciDevice>(std::move(drive));
    Noted(Device());
    std::lock_guard faultLock(FaultMutex());
    LastFault().clear();
}

} // namespace rt::cd
