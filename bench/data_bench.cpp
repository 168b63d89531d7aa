// The "data" set: a catalogue a user could have, its song file of realistic text loaded in
// batches (the albums, media and categories the songs name are written after the timed
// load), then pages, locates, counts and gets timed on the song file.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/user_catalogue.h"
#include "core/files.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

using bench::Clock;
using bench::Ms;

// Builds a catalogue and times first the load, then reads on its song file. The songs are loaded
// and their keys settled before the load's clock stops; the albums follow under a clock of their
// own. The file is then closed and reopened, and each kind of read runs 200 times and is printed
// as a mean. All reads go through the global Tunedeck and its record TUN, so each one sets its own
// position or key value first.
int RunDataBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    const long rows = options.rows;
    bench::WorkDir dir(options.dir);

    bench::UserCatalogue catalogue(1998);
    auto t0 = Clock::now();
    int loaded = catalogue.LoadSongs(rows);
    if (loaded)
        return 1;
    // Splits the load in two: load_time covers rows and keys together, load_keys_time only the
    // part after this point. With 40 s of rows and 5 s of keys they print 45 and 5.
    auto rowsDone = Clock::now();
    // The load is done when every key is usable, so keys put off by the load count too.
    if (Tunedeck.SettleKeys()) {
        std::fprintf(stderr, "tdpbench: building keys failed: %s\n", rt::FileErrorText().c_str());
        return 1;
    }
    auto keysDone = Clock::now();
    double load = std::chrono::duration<double>(keysDone - t0).count();
    std::printf("load_rows: %ld rows\n", rows);
    std::printf("load_time: %.2f s\n", load);
    std::printf("load_keys_time: %.2f s\n",
                std::chrono::duration<double>(keysDone - rowsDone).count());
    std::printf("file_size: %.1f MB\n",
                static_cast<double>(std::filesystem::file_size("tdpdata.tps")) / 1e6);
    const auto albumsStart = Clock::now();
    if (catalogue.WriteAlbums())
        return 1;
    std::printf("albums: %ld albums\n", catalogue.Albums());
    std::printf("albums_write_time: %.2f s\n",
                std::chrono::duration<double>(Clock::now() - albumsStart).count());
    Tunedeck.Close();
    Tunedeck.Open();

    const int reps = 200;
    // Takes the positioning step as a parameter and repeats it for every page, so its cost is part
    // of the figure. A page ends early at the first non-zero result, as when the file runs out of
    // records.
    auto page = [&](auto position, bool forward) {
        auto start = Clock::now();
        for (int r = 0; r < reps; ++r) {
            position();
            for (int n = 0; n < 20; ++n)
                if ((forward ? Tunedeck.Next() : Tunedeck.Previous()) != 0)
                    break;
        }
        return Ms(Clock::now() - start) / reps;
    };
    std::printf("page20_start: %.3f ms\n", page([] { Tunedeck.Set(TUN_SongsByArtist); }, true));
    std::printf("page20_middle: %.3f ms\n", page(
                                                [] {
                                                    // Clearing first leaves the artist as the only value
                                                    // set, so nothing from the last record read
                                                    // influences the position.
                                                    Tunedeck.Clear();
                                                    TUN.Artist = "Mary";
                                                    Tunedeck.SetAt(TUN_SongsByArtist, 1);
                                                },
                                                true));
    // The same Set as for the first page, but read with Previous, which makes it the last page.
    std::printf("page20_end: %.3f ms\n", page([] { Tunedeck.Set(TUN_SongsByArtist); }, false));

    const char* partial[] = {"bjö", "SØR", "zo", "iñi", "Fré", "ray y"};
    auto start = Clock::now();
    for (int r = 0; r < reps; ++r) {
        Tunedeck.Clear();
        // The 6 must match the number of entries in partial. Over 200 rounds the first two are
        // used 34 times and the others 33.
        TUN.Artist = partial[r % 6];
        Tunedeck.SetAt(TUN_SongsByArtist, 1);
        Tunedeck.Next();
    }
    std::printf("locate_partial_artist: %.3f ms\n", Ms(Clock::now() - start) / reps);

    start = Clock::now();
    std::int64_t count = 0;
    for (int r = 0; r < reps; ++r)
        count = Tunedeck.Records();
    std::printf("record_count: %.3f ms (%lld records)\n", Ms(Clock::now() - start) / reps,
                static_cast<long long>(count));

    start = Clock::now();
    // The fixed seed asks for the same sequence of songs in every run with the same number of
    // rows.
    std::mt19937 pick(7);
    for (int r = 0; r < reps; ++r) {
        // Keeps the ID within 1 to rows: with 1,000,000 rows a draw of 2,500,000 gives 500,001.
        // rows must not be zero here, since it is the divisor.
        TUN.ID = static_cast<rt::Long>(1 + pick() % static_cast<unsigned long>(rows));
        Tunedeck.Get(TUN_KEYID);
    }
    std::printf("get_by_keyid: %.3f ms\n", Ms(Clock::now() - start) / reps);

    Tunedeck.Close();
    return 0;
}
