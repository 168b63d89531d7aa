// The libcdio drive: real drives and disc images alike.
#include "runtime/cd/drive.h"

// cdio.h declares what audio.h and mmc.h use, so it goes first.
// clang-format off
#include <cdio/cdio.h>
#include <cdio/audio.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>
// clang-format on

#include <chrono>

namespace rt::cd {

namespace {

std::string Extension(const std::string& name) {
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

// An image by its own driver (the guessing open takes a cue sheet for its BIN file).
CdIo_t* OpenImage(const std::string& name, const std::string& ext) {
    if (ext == "cue")
        return cdio_open_cue(name.c_str());
    if (ext == "toc")
        return cdio_open_cdrdao(name.c_str());
    return cdio_open_nrg(name.c_str());
}

// libcdio's own handler ends the program on an error message (an unreadable image is
// one); its failures reach us as results, so its messages are dropped.
void QuietLog(cdio_log_level_t, const char*) {}

class CdioDrive : public Drive {
public:
    explicit CdioDrive(std::string name) : name_(std::move(name)) {
        static const bool quiet = (cdio_log_set_handler(QuietLog), true);
        (void)quiet;
    }
    ~CdioDrive() override { Close(); }

    // An image answers from a file at once; a drive may take seconds.
    bool AnswersSlowly() const override {
        const std::string ext = Extension(name_);
        return !(ext == "cue" || ext == "toc" || ext == "nrg");
    }

    bool Open() override {
        Close();
        std::string name = name_;
        if (name.empty()) {
            char* def = cdio_get_default_device(nullptr);
            if (def == nullptr)
                return false;
            name = def;
            cdio_free(def);
        }
        const std::string ext = Extension(name);
        image_ = ext == "cue" || ext == "toc" || ext == "nrg";
        cdio_ = image_ ? OpenImage(name, ext) : cdio_open(name.c_str(), DRIVER_DEVICE);
        return cdio_ != nullptr;
    }
    void Close() override {
        if (cdio_ != nullptr)
            cdio_destroy(cdio_);
        cdio_ = nullptr;
    }
    bool DoorOpen() override {
        // Images have no door; drives that cannot tell count as closed.
        if (cdio_ == nullptr || image_)
            return false;
        return mmc_get_tray_status(cdio_) == 1;
    }
    std::optional<TableOfContents> Toc() override {
        if (cdio_ == nullptr)
            return std::nullopt;
        const track_t first = cdio_get_first_track_num(cdio_);
        const track_t count = cdio_get_num_tracks(cdio_);
        if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
            return std::nullopt;
        TableOfContents toc;
        for (track_t t = first; t < first + count; ++t) {
            const lba_t lba = cdio_get_track_lba(cdio_, t);
            if (lba == CDIO_INVALID_LBA)
                return std::nullopt;
            toc.starts.push_back(static_cast<std::uint32_t>(lba));
        }
        const lba_t leadOut = cdio_get_track_lba(cdio_, CDIO_CDROM_LEADOUT_TRACK);
        if (leadOut == CDIO_INVALID_LBA)
            return std::nullopt;
        toc.leadOut = static_cast<std::uint32_t>(leadOut);
        return toc;
    }
    std::int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void PlayAudio(std::uint32_t from, std::uint32_t to) override {
        if (cdio_ == nullptr || image_)
            return;
        msf_t start, end;
        cdio_lba_to_msf(static_cast<lba_t>(from), &start);
        cdio_lba_to_msf(static_cast<lba_t>(to), &end);
        cdio_audio_play_msf(cdio_, &start, &end);
    }
    void StopAudio() override {
        if (cdio_ != nullptr && !image_)
            cdio_audio_stop(cdio_);
    }

private:
    std::string name_;
    CdIo_t* cdio_ = nullptr;
    bool image_ = false;
};

} // namespace

std::unique_ptr<Drive> MakeCdioDrive(const std::string& name) {
    return std::make_unique<CdioDrive>(name);
}

} // namespace rt::cd
