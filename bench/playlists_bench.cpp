// The "playlists" set: generating a playlist from a large song file. A 99-entry playlist
// (the largest the window takes) under each weighting, and the worst case: 1001 draws under
// a release-date range that lets almost no song through. Each figure is the mean of a few
// runs; a run writes its playlist like the window does.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "catalogue/playlists/generate_playlist.h"
#include "core/files.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using bench::Clock;
using bench::Ms;

// One song in ten thousand is released in this year: the narrow range of the worst case.
constexpr int kRareYear = 1901;

int FillSongs(long rows) {
    bench::SongText text(2131);
    return bench::LoadSongs(rows, [&](long i) {
        TUN.ID = static_cast<rt::Long>(i);
        TUN.Artist = text.Artist();
        TUN.Title = text.Title();
        TUN.CategoryID = static_cast<rt::Long>(1 + text.Number(20));
        TUN.ReleaseDate = i % 10000 == 0
                              ? rt::DateFromYmd(kRareYear, 6, 1)
                              : rt::DateFromYmd(1950 + static_cast<int>(text.Number(76)),
                                                1 + static_cast<int>(text.Number(12)), 1);
        TUN.Time = static_cast<rt::Long>(12000 + text.Number(30000));
    });
}

// Fresh playlist files, so every run numbers from 1.
int FreshPlaylists() {
    PlaylistMaster.Close();
    PlaylistDetails.Close();
    for (rt::DataFile* f : {&PlaylistMaster, &PlaylistDetails}) {
        std::filesystem::remove(f->Path());
        if (f->Create() || f->Open())
            return 1;
    }
    return 0;
}

} // namespace

int RunPlaylistsBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    const long rows = options.rows;
    bench::WorkDir dir(options.dir);
    const bool reuse = bench::SongFileFits(dir, rows);
    if (!reuse && (FillSongs(rows) || Tunedeck.Close())) {
        std::fprintf(stderr, "tdpbench: cannot build the catalogue: %s\n",
                     rt::FileErrorText().c_str());
        return 1;
    }
    std::printf("songs: %ld rows%s\n", rows, reuse ? " (reused)" : "");
    if (!std::filesystem::exists(Categories.Path()) && Categories.Create() != 0)
        return 1;
    if (Tunedeck.Open() || Categories.Open() || FreshPlaylists())
        return 1;
    rt::ScriptedMessages quiet; // a message would wait for a button otherwise

    auto run = [&](const std::string& name, const tdp::GenerateRequest& q) {
        const int reps = 5;
        double total = 0;
        tdp::GenerateResult last;
        for (int r = 0; r < reps; ++r) {
            const auto start = Clock::now();
            last = tdp::GeneratePlaylistEntries(q, tdp::UniformRandom(static_cast<unsigned>(r)));
            total += Ms(Clock::now() - start);
        }
        std::printf("%s: %.1f ms\n", name.c_str(), total / reps);
        std::printf("%s_entries: %d entries\n", name.c_str(), last.entries);
        std::printf("%s_draws: %d draws\n", name.c_str(), last.draws);
    };
    tdp::GenerateRequest q;
    q.size = 99;
    const std::pair<const char*, tdp::Weighting> weightings[] = {
        {"generate_99_no_weighting", tdp::Weighting::None},
        {"generate_99_recent_addition", tdp::Weighting::RecentAddition},
        {"generate_99_older_addition", tdp::Weighting::OlderAddition},
        {"generate_99_recent_release", tdp::Weighting::RecentRelease},
        {"generate_99_older_release", tdp::Weighting::OlderRelease},
    };
    for (const auto& [name, weighting] : weightings) {
        q.weighting = weighting;
        run(name, q);
    }
    // A range that lets one song in ten thousand through (none in a reused file without
    // release dates): all 1001 draws are made.
    q.weighting = tdp::Weighting::RecentAddition;
    q.fromDate = rt::DateFromYmd(kRareYear, 1, 1);
    q.toDate = rt::DateFromYmd(kRareYear, 12, 31);
    run("generate_1001_draws_narrow_range", q);
    Tunedeck.Close();
    Categories.Close();
    PlaylistMaster.Close();
    PlaylistDetails.Close();
    return 0;
}
