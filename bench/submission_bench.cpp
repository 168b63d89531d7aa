// The "submission" set: writing the disc submission file for an album of 99 songs, each with
// notes, in a catalogue of 1,000,000 songs (--rows). The figures are the mean and the slowest
// of 20 writes; the mailer is not started.
//
// Without --dir the catalogue is kept in /tmp/tdpbench-submission and reused by the next run.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "core/files.h"
#include "core/start.h"
#include "entry/submission_file.h"
#include "runtime/base/message.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using bench::Clock;
using bench::Ms;
using bench::Report;

constexpr long kAlbums = 100000;
constexpr int kTracks = 99;
constexpr rt::Long kAlbumId = kAlbums + 1;
constexpr const char* kCacheDir = "/tmp/tdpbench-submission";

std::string Notes(bench::SongText& text, int lines) {
    std::string notes;
    for (int i = 0; i < lines; ++i)
        notes += (i ? "\r\n" : "") + text.Words(8);
    return notes;
}

// The catalogue's songs spread over the other albums, then the 99 of the album submitted.
int FillSongs(long rows) {
    bench::SongText text(3105);
    const long others = rows - kTracks;
    return bench::LoadSongs(rows, [&](long i) {
        TUN.ID = static_cast<rt::Long>(i);
        TUN.Artist = text.Artist();
        TUN.Title = text.Title();
        if (i <= others) {
            TUN.AlbumID = static_cast<rt::Long>(1 + (i - 1) % kAlbums);
            TUN.Side = 1;
            TUN.TrackNumber = static_cast<rt::Byte>(1 + (i - 1) / kAlbums);
            return;
        }
        const int track = static_cast<int>(i - others);
        TUN.AlbumID = kAlbumId;
        TUN.Side = 1;
        TUN.TrackNumber = static_cast<rt::Byte>(track);
        TUN.CDDBSTRING = std::to_string(150 + track * 9000);
        TUN.Notes = Notes(text, 4);
    });
}

} // namespace

int RunSubmissionBench(const std::vector<std::string>& args) {
    auto options = bench::ParseOptions(args);
    if (options.dir.empty())
        options.dir = kCacheDir;
    const long rows = std::max<long>(options.rows, kTracks);
    bench::WorkDir dir(options.dir);
    const bool reuse = bench::SongFileFits(dir, rows);
    if (!reuse && (FillSongs(rows) || Tunedeck.Close())) {
        std::fprintf(stderr, "tdpbench: cannot build the catalogue: %s\n",
                     rt::FileErrorText().c_str());
        return 1;
    }
    // The wizard holds the song file open while it runs.
    tdp::FileUse songs{&Tunedeck};
    songs.Open();
    std::printf("submission: %ld songs, %d on the album%s\n", rows, kTracks,
                reuse ? " (reused)" : "");

    bench::SongText text(3106);
    Album.Clear();
    ALB.AlbumID = kAlbumId;
    ALB.Artist = "Lee, Ann";
    ALB.Album = "Ninety-Nine Tracks";
    ALB.XCCD = "c70b1b63";
    // A query text of 99 tracks does not fit: the offsets come from the songs.
    ALB.CDDBSTRING = "Error.  CDDB command line must be rebuilt from details.";
    ALB.TotalTime = 452000;
    ALB.Notes = Notes(text, 20);

    rt::ScriptedMessages quiet; // a warning would wait for a button otherwise
    double total = 0, most = 0;
    constexpr int kReps = 20;
    for (int r = 0; r < kReps; ++r) {
        const auto t0 = Clock::now();
        const bool ok = tdp::WriteSubmissionFile();
        const double ms = Ms(Clock::now() - t0);
        if (!ok || !quiet.Asked().empty()) {
            std::fprintf(stderr, "tdpbench: the submission was not written\n");
            return 1;
        }
        total += ms;
        most = std::max(most, ms);
    }
    Report("submission_write_mean", total / kReps);
    Report("submission_write_max", most);
    std::printf("submission_file_bytes: %ju bytes\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size("CDDBSUBM.TXT")));
    return 0;
}
