// The "cdplayer" set: one poll of the CD player with the disc's identification among 100,000
// albums on the simulated drive; and, with a drive that takes 2 s over every reply, the
// longest gap between the events the program handles while the player's polls wait for it,
// beside the longest gap of the same wait with no player.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "core/files.h"
#include "core/settings.h"
#include "core/start.h"
#include "entry/cd_player_engine.h"
#include "entry/read_cd_information.h"
#include "runtime/base/message.h"
#include "runtime/cd/mci.h"
#include "runtime/cd/msf.h"
#include "runtime/cd/sim_drive.h"
#include "runtime/ui/thread.h"

#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using bench::Clock;
using bench::Ms;

constexpr long kAlbums = 100000;
constexpr int kTracks = 12;

rt::cd::TableOfContents Disc() {
    rt::cd::TableOfContents toc;
    std::uint32_t at = 150;
    for (int t = 0; t < kTracks; ++t) {
        toc.starts.push_back(at);
        at +=
            static_cast<std::uint32_t>(rt::cd::MSFToFrames("03:" + std::to_string(10 + t) + ":00"));
    }
    toc.leadOut = at + 1;
    return toc;
}

// The albums, each with an identifier of its own; the last one is the disc's.
int FillCatalogue(const std::string& discId) {
    for (const char* f : {"tdpalbum.tps", "tdpdata.tps"})
        std::filesystem::remove(f);
    if (Album.Create() || Album.Open() || Tunedeck.Create() || Tunedeck.Open())
        return 1;
    bench::SongText text(4242);
    for (long i = 1; i <= kAlbums; ++i) {
        if ((i - 1) % 50000 == 0)
            Album.Stream();
        Album.Clear();
        ALB.AlbumID = static_cast<rt::Long>(i);
        ALB.Artist = text.Artist();
        ALB.Album = text.Words(3) + " " + std::to_string(i);
        ALB.CDIdentifier = i == kAlbums ? discId : "12" + std::to_string(1000000000L + i);
        if (Album.Add())
            return 1;
        if (i % 50000 == 0 || i == kAlbums)
            Album.Flush();
    }
    Tunedeck.Stream();
    for (int t = 1; t <= kTracks; ++t) {
        Tunedeck.Clear();
        TUN.ID = t;
        TUN.AlbumID = static_cast<rt::Long>(kAlbums);
        TUN.Side = 1;
        TUN.TrackNumber = static_cast<rt::Byte>(t);
        TUN.Title = text.Title();
        if (Tunedeck.Add())
            return 1;
    }
    return Tunedeck.Flush() || Album.Close() || Tunedeck.Close();
}

} // namespace

int RunCdPlayerBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    bench::OffscreenApp app;
    bench::WorkDir dir(options.dir);
    auto drive = std::make_unique<rt::cd::SimDrive>(Disc());
    rt::cd::SimDrive& sim = *drive;
    rt::cd::SetDrive(std::move(drive));
    rt::ScriptedMessages quiet;
    tdp::CDTimer = 150;

    // The disc's identifier as the player builds it.
    rt::cd::MciSend("open cdaudio");
    rt::cd::MciSend("set cdaudio time format tmsf");
    rt::Time t[4] = {};
    for (int i = 0; i <= 3; ++i)
        t[i] = rt::cd::MSFToTime(
            rt::cd::MciSend(i == 0 ? std::string("status cdaudio length")
                                   : "status cdaudio length track " + std::to_string(i))
                .reply);
    rt::cd::MciSend("close cdaudio");
    const std::string discId = tdp::CDIdentifierText(kTracks, t[0], t[1], t[2], t[3]);
    if (FillCatalogue(discId))
        return 1;
    std::printf("albums: %ld, disc of %d tracks\n", kAlbums, kTracks);

    tdp::FileUse use{&Album, &Tunedeck};
    use.Open();
    tdp::CdPlayerEngine p;
    if (!p.Open())
        return 1;
    p.Tick(); // the first poll: Init and the identification
    if (p.album.AlbumID != kAlbums) {
        std::fprintf(stderr, "tdpbench: the disc was not found (%s)\n", p.identifier.c_str());
        return 1;
    }
    int full = 0;
    bench::Report("poll_with_identification", bench::Mean(200, [&](int) {
                      p.identify = true;
                      p.Tick();
                      full += p.performance == 100 ? 1 : 0;
                  }));
    bench::Report("poll", bench::Mean(200, [&](int) { p.Tick(); }));
    // The clock counts hundredths: a poll that crosses a tick shows 99.
    std::printf("polls_showing_performance_100: %d of 200\n", full);
    p.Close();

    // The same wait with no player: the machine's own gaps, beside the figure.
    bench::GapProbe gaps;
    double idle = 0;
    rt::Run([&] {
        gaps.Start();
        const auto until = Clock::now() + std::chrono::milliseconds(8000);
        QTimer wake;
        QObject::connect(&wake, &QTimer::timeout, [] { rt::detail::Wake(); });
        wake.start(5);
        rt::detail::WaitUntil([&] { return Clock::now() >= until; });
        idle = gaps.StopMs();
    });

    // A drive that answers every command after 2 s: the polls wait on a worker.
    sim.SetReplyDelayMs(2000);
    double longest = 0;
    int polls = 0;
    bool stop = false;
    rt::Run([&] {
        rt::Start([&] {
            tdp::CdPlayerEngine slow;
            slow.noDetection = true;
            if (!slow.Open())
                return;
            while (!stop) {
                slow.Tick();
                ++polls;
            }
            slow.Close();
        });
        gaps.Start();
        const auto until = Clock::now() + std::chrono::milliseconds(8000);
        QTimer wake;
        QObject::connect(&wake, &QTimer::timeout, [] { rt::detail::Wake(); });
        wake.start(5);
        rt::detail::WaitUntil([&] { return Clock::now() >= until; });
        longest = gaps.StopMs();
        stop = true;
    });
    std::printf("slow_drive_polls_in_8s: %d\n", polls);
    std::printf("slow_drive_longest_gap: %.1f ms\n", longest);
    std::printf("idle_longest_gap: %.1f ms\n", idle);
    return 0;
}
