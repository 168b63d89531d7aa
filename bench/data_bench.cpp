// The "data" set: a song file of realistic text loaded in batches, then pages, locates,
// counts and gets timed on it.
#include "bench/bench.h"
#include "core/files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

const char* kFirst[] = {"Émile", "Björk", "Zoë",   "José",     "Mary",   "John",  "Sinéad", "Åsa",
                        "Chloé", "Renée", "Paul",  "Ann",      "Jürgen", "Noël",  "Łukasz", "Marta",
                        "David", "Søren", "Iñigo", "Frédéric", "Kate",   "Miles", "Nina",   "Ray"};
const char* kLast[] = {"Müller", "O'Brien",  "García",  "Dupont",    "Smith", "Jones",  "Ødegaard",
                       "Nuñez",  "Kowalski", "Brown",   "Lindqvist", "Rossi", "Davis",  "Costa",
                       "Novák",  "Martin",   "Bernard", "Schäfer",   "Evans", "Moreau", "Young"};
const char* kWords[] = {"Love", "Night", "Dance",   "Heart",    "Rain",     "Summer",
                        "Fire", "Dream", "Blue",    "Road",     "Café",     "Señorita",
                        "Über", "Light", "Time",    "Soul",     "Golden",   "River",
                        "Star", "Wild",  "City",    "Midnight", "Échappée", "Angel",
                        "Home", "Ocean", "Forever", "Electric", "Crazy",    "Lonely"};
const char* kMixes[] = {"",         "",      "",     "Radio Edit", "Extended Mix",
                        "Club Mix", "Remix", "Live", "Acoustic",   "Dub"};
const char* kMedia[] = {"CD", "LP", "MP3", "Cassette", "Vinyl 12\"", "MiniDisc"};

template <std::size_t N> const char* Pick(const char* const (&list)[N], std::mt19937& rng) {
    return list[rng() % N];
}

std::string Words(std::mt19937& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + std::string(Pick(kWords, rng));
    return s;
}

} // namespace

int RunDataBench(const std::vector<std::string>& args) {
    long rows = 1000000;
    std::string dir;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--rows")
            rows = std::atol(args[i + 1].c_str());
        else if (args[i] == "--dir")
            dir = args[i + 1];
    }
    bool own = dir.empty();
    if (own) {
        char pattern[] = "/tmp/tdpbench-XXXXXX";
        dir = mkdtemp(pattern);
    }
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::remove("tdpdata.tps");

    if (Tunedeck.Create() || Tunedeck.Open()) {
        std::fprintf(stderr, "tdpbench: cannot create tdpdata.tps: %s\n",
                     rt::FileErrorText().c_str());
        return 1;
    }
    std::mt19937 rng(1998);
    const long batch = 50000;
    auto t0 = Clock::now();
    for (long i = 1; i <= rows; ++i) {
        if ((i - 1) % batch == 0)
            Tunedeck.Stream();
        Tunedeck.Clear();
        TUN.Artist = std::string(Pick(kFirst, rng)) + " " + Pick(kLast, rng);
        TUN.Title = Words(rng, 1 + static_cast<int>(rng() % 4));
        TUN.Mix = Pick(kMixes, rng);
        TUN.Album = Words(rng, 2);
        TUN.Media = Pick(kMedia, rng);
        char fileNumber[32];
        std::snprintf(fileNumber, sizeof fileNumber, "F%06ld", (i - 1) / 12 + 1);
        TUN.FileNumber = fileNumber;
        TUN.ReleaseDate = static_cast<rt::Long>(1950 + rng() % 75);
        TUN.CategoryID = static_cast<rt::Long>(rng() % 40);
        TUN.TrackNumber = static_cast<rt::Byte>((i - 1) % 12 + 1);
        TUN.Side = 1;
        TUN.Time = static_cast<rt::Long>(12000 + rng() % 48000);
        TUN.Rating = static_cast<rt::Byte>(rng() % 11);
        TUN.ID = static_cast<rt::Long>(i);
        TUN.AlbumID = static_cast<rt::Long>((i - 1) / 12 + 1);
        if (i % 7 == 0)
            TUN.Notes = "Recorded live at " + Words(rng, 3) + ".";
        if (Tunedeck.Add()) {
            std::fprintf(stderr, "tdpbench: add failed: %s\n", rt::FileErrorText().c_str());
            return 1;
        }
        if (i % batch == 0 || i == rows)
            Tunedeck.Flush();
    }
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
    Tunedeck.Close();
    Tunedeck.Open();

    const int reps = 200;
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
                                                    Tunedeck.Clear();
                                                    TUN.Artist = "Mary";
                                                    Tunedeck.SetAt(TUN_SongsByArtist, 1);
                                                },
                                                true));
    std::printf("page20_end: %.3f ms\n", page([] { Tunedeck.Set(TUN_SongsByArtist); }, false));

    const char* partial[] = {"bjö", "SØR", "zo", "iñi", "Fré", "ray y"};
    auto start = Clock::now();
    for (int r = 0; r < reps; ++r) {
        Tunedeck.Clear();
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
    std::mt19937 pick(7);
    for (int r = 0; r < reps; ++r) {
        TUN.ID = static_cast<rt::Long>(1 + pick() % static_cast<unsigned long>(rows));
        Tunedeck.Get(TUN_KEYID);
    }
    std::printf("get_by_keyid: %.3f ms\n", Ms(Clock::now() - start) / reps);

    Tunedeck.Close();
    std::filesystem::current_path(old);
    if (own)
        std::filesystem::remove_all(dir);
    return 0;
}
