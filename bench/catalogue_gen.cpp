// What the benchmark sets share: options, working folder, timing and generated songs.
#include "bench/catalogue_gen.h"

#include "core/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace bench {

namespace {

// Generates repeatable song text and supplies the options, timing and folder handling the sets
// share. A set parses its options, then constructs a WorkDir, which changes the current folder;
// SongFileFits, CopyCatalogue and LoadSongs all use relative names and so depend on that order.
// SongText picks from the tables below with one generator per object, so a seed and a sequence of
// calls determine the text. LoadSongs writes through the global Tunedeck and leaves it open for
// the caller to close.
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
// Three of the ten entries are blank, so about 30% of the picks give no mix.
const char* kMixes[] = {"",         "",      "",     "Radio Edit", "Extended Mix",
                        "Club Mix", "Remix", "Live", "Acoustic",   "Dub"};
const char* kMedia[] = {"CD", "LP", "MP3", "Cassette", "Vinyl 12\"", "MiniDisc"};

// The length comes from the array itself, so a table can grow without a count to update, though
// that changes the text every seed gives. With the 21 last names a draw of 50 gives index 8,
// "Kowalski".
template <std::size_t N> const char* Pick(const char* const (&list)[N], std::mt19937& rng) {
    return list[rng() % N];
}

} // namespace

void Report(const std::string& name, double ms) {
    std::printf("%s: %.3f ms\n", name.c_str(), ms);
}

// The clock is read around each call, so the loop's own work stays out of the figure. reps must be
// above zero, as the total is divided by it.
double Mean(int reps, const std::function<void(int)>& op) {
    double total = 0;
    for (int r = 0; r < reps; ++r) {
        const auto s = Clock::now();
        op(r);
        total += Ms(Clock::now() - s);
    }
    return total / reps;
}

// Takes a copy, so sorting leaves the caller's order alone. For 5, 1, 3, 2 the sorted index 4 / 2
// = 2 gives 3.
double Median(std::vector<double> figures) {
    std::sort(figures.begin(), figures.end());
    return figures.empty() ? 0 : figures[figures.size() / 2];
}

void Slowest::Note(const std::string& figure, double figureMs) {
    Report(figure, figureMs);
    // Strictly greater, so on a tie the figure noted first keeps its place.
    if (figureMs > ms) {
        ms = figureMs;
        name = figure;
    }
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    // A set's own options, with or without a value, may stand between these.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        // The loop ends one short of the last argument, so args[++i] always exists; a name
        // standing last without a value is ignored. The ++i also keeps a value from being read as
        // an option.
        if (args[i] == "--rows")
            o.rows = std::atol(args[++i].c_str());
        else if (args[i] == "--dir")
            o.dir = args[++i];
        else if (args[i] == "--catalogue")
            o.catalogue = args[++i];
    }
    return o;
}

int CopyCatalogue(const std::filesystem::path& catalogue, const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    for (const std::string& f : files) {
        std::error_code error;
        if (!fs::is_regular_file(catalogue / f, error)) {
            std::fprintf(stderr,
                         "tdpbench: no catalogue in %s (%s is missing); make one with "
                         "\"tdpbench data --dir %s\" and name it with --catalogue\n",
                         catalogue.c_str(), f.c_str(), catalogue.c_str());
            // Files are handled one by one, so those before the missing one have already been
            // copied.
            return 1;
        }
        // A file an earlier run left (or made read-only) is replaced, never written into.
        fs::remove(f, error);
        if (!fs::copy_file(catalogue / f, f, error)) {
            std::fprintf(stderr, "tdpbench: cannot copy %s from %s: %s\n", f.c_str(),
                         catalogue.c_str(), error.message().c_str());
            return 1;
        }
    }
    return 0;
}

WorkDir::WorkDir(const std::string& dir)
    : old_(std::filesystem::current_path()), own_(dir.empty()) {
    if (own_) {
        char pattern[] = "/tmp/tdpbench-XXXXXX";
        // mkdtemp writes the final name into its argument, which is why the pattern is a local
        // array and not a string literal.
        dir_ = mkdtemp(pattern);
    } else {
        dir_ = dir;
        std::filesystem::create_directories(dir_);  // a new folder named on the command line
    }
    std::filesystem::current_path(dir_);
}

WorkDir::~WorkDir() {
    // Goes back first, so the process is not left standing in a folder that is about to be
    // removed. A folder named by the user is kept, which is what lets a later run reuse its song
    // file.
    std::filesystem::current_path(old_);
    if (own_)
        std::filesystem::remove_all(dir_);
}

bool SongFileFits(const WorkDir& dir, long rows) {
    bool fits = false;
    // The order matters: a private folder or an absent file ends the test before Open is tried. A
    // file that fails to open counts as not fitting.
    if (!dir.Own() && std::filesystem::exists("tdpdata.tps") && Tunedeck.Open() == 0) {
        fits = Tunedeck.Records() == rows;
        Tunedeck.Close();
    }
    return fits;
}

std::string SongText::Artist() {
    // Two statements fix the order of the draws; within one expression the compiler could pick the
    // last name first, and the same seed would give other names.
    std::string first = Pick(kFirst, rng_);
    return first + " " + Pick(kLast, rng_);
}

std::string SongText::Words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + std::string(Pick(kWords, rng_));
    return s;
}

std::string SongText::Title() {
    return Words(1 + static_cast<int>(rng_() % 4));
}

const char* SongText::Mix() {
    return Pick(kMixes, rng_);
}

const char* SongText::Media() {
    return Pick(kMedia, rng_);
}

std::span<const char* const> SongText::AllMedia() {
    return kMedia;
}

int LoadSongs(long rows, const std::function<void(long)>& fill) {
    std::filesystem::remove("tdpdata.tps");
    if (Tunedeck.Create() || Tunedeck.Open()) {
        std::fprintf(stderr, "tdpbench: cannot create tdpdata.tps: %s\n",
                     rt::FileErrorText().c_str());
        return 1;
    }
    const long batch = 50000;
    for (long i = 1; i <= rows; ++i) {
        // Batches open at songs 1, 50001, 100001 and close at each multiple of 50,000 or at the
        // last song. With 120,000 rows the third batch is flushed at 120,000.
        if ((i - 1) % batch == 0)
            Tunedeck.Stream();
        // Keeps fields that fill does not set from carrying over from the previous song.
        Tunedeck.Clear();
        fill(i);
        if (Tunedeck.Add()) {
            std::fprintf(stderr, "tdpbench: add failed: %s\n", rt::FileErrorText().c_str());
            return 1;
        }
        if (i % batch == 0 || i == rows)
            Tunedeck.Flush();
    }
    return 0;
}

} // namespace bench
