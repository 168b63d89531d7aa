// A simulated drive: a table of contents from a test table or a cue sheet, a door and a
// disc that tests move, a virtual clock, and commands made to fail on purpose.
#pragma once

#include "runtime/cd/drive.h"

#include <atomic>
#include <map>

namespace rt::cd {

class SimDrive : public Drive {
public:
    SimDrive() = default;
    explicit SimDrive(TableOfContents toc) : toc_(std::move(toc)) {}

    // A cue sheet's tracks ("INDEX 01 mm:ss:ff" of each "TRACK"); the lead-out comes from
    // the size of the sheet's BINARY file (2352 bytes a frame) or, when it is missing,
    // from leadOutIfNoFile. Nothing when the sheet has no track.
    static std::optional<TableOfContents> ReadCueSheet(const std::string& path,
                                                       std::uint32_t leadOutIfNoFile = 0);

    void SetToc(std::optional<TableOfContents> toc) { toc_ = std::move(toc); }
    void SetDoorOpen(bool open) { door_ = open; }
    void SetAvailable(bool available) { available_ = available; }
    void AdvanceMs(std::int64_t ms) { now_ += ms; }
    // Makes one exact command string fail with code (0 removes it).
    void FailCommand(const std::string& command, int code) { failures_[command] = code; }
    // Every command waits this long (real time) before it is answered, as a slow drive does.
    void SetReplyDelayMs(int ms) { delayMs_ = ms; }

    bool Open() override { return available_; }
    void Close() override {}
    bool DoorOpen() override { return door_; }
    std::optional<TableOfContents> Toc() override;
    std::int64_t NowMs() override { return now_; }
    int FailureFor(const std::string& command) override;
    bool AnswersSlowly() const override { return delayMs_ > 0; }

private:
    std::optional<TableOfContents> toc_;
    bool door_ = false;
    bool available_ = true;
    std::int64_t now_ = 0;
    std::map<std::string, int> failures_;
    std::atomic<int> delayMs_{0};
};

} // namespace rt::cd
