// What the benchmark sets share: their options, their working folder, their timing, and songs
// of realistic text (accented names, multi-word titles) loaded into the catalogue's song file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Prints "name: 1.234 ms".
void Report(const std::string& name, double ms);

// The mean time in ms of `reps` runs of op(r), r counting from 0.
double Mean(int reps, const std::function<void(int)>& op);

// The middle figure (the upper of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> figures);

// The slowest of the figures noted; each is reported as it is noted.
struct Slowest {
    double ms = 0;
    std::string name;
    void Note(const std::string& figure, double figureMs);
};

// "--rows N", "--dir D" and "--catalogue C", in any order.
struct Options {
    long rows = 1000000;
    std::string dir;                   // empty: a private temporary folder
    std::string catalogue = "/tmp/m1"; // the catalogue folder the sets that want one copy from
};
Options ParseOptions(const std::vector<std::string>& args);

// Copies `files` of the options' catalogue folder (an absolute path, taken before the work
// folder is entered) into the current folder, replacing what an earlier run left there.
// 0, or 1 after saying which file is missing and how to make the catalogue.
int CopyCatalogue(const std::filesystem::path& catalogue, const std::vector<std::string>& files);

// Works inside the options' folder, or a private temporary one that is removed at the end.
class WorkDir {
public:
    explicit WorkDir(const std::string& dir);
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    bool Own() const { return own_; }

private:
    std::filesystem::path old_, dir_;
    bool own_;
};

// Whether the song file an earlier run left in the --dir folder holds `rows` songs, so that
// it serves again instead of being built anew. Never in a private folder.
bool SongFileFits(const WorkDir& dir, long rows);

// Deterministic text for song records.
class SongText {
public:
    explicit SongText(std::uint32_t seed) : rng_(seed) {}
    std::string Artist();     // "First Last"
    std::string Words(int n); // n words
    std::string Title();      // one to four words
    const char* Mix();        // mostly blank
    const char* Media();
    // Every name Media() gives.
    static std::span<const char* const> AllMedia();
    std::uint32_t Number(std::uint32_t below) { return rng_() % below; }

private:
    std::mt19937 rng_;
};

// Creates tdpdata.tps anew in the current folder, opens it and adds `rows` songs in
// batches of 50,000; fill(i) fills TUN for song i (from 1) after a Clear(). The file stays
// open. 0, or 1 after printing why.
int LoadSongs(long rows, const std::function<void(long)>& fill);

} // namespace bench
