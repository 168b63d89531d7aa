// What the benchmark sets share: their options, their working folder, and songs of
// realistic text (accented names, multi-word titles) loaded into the catalogue's song file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// "--rows N" and "--dir D", in any order.
struct Options {
    long rows = 1000000;
    std::string dir; // empty: a private temporary folder
};
Options ParseOptions(const std::vector<std::string>& args);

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

// Deterministic text for song records.
class SongText {
public:
    explicit SongText(std::uint32_t seed) : rng_(seed) {}
    std::string Artist();     // "First Last"
    std::string Words(int n); // n words
    std::string Title();      // one to four words
    const char* Mix();        // mostly blank
    const char* Media();
    std::uint32_t Number(std::uint32_t below) { return rng_() % below; }

private:
    std::mt19937 rng_;
};

// Creates tdpdata.tps anew in the current folder, opens it and adds `rows` songs in
// batches of 50,000; fill(i) fills TUN for song i (from 1) after a Clear(). The file stays
// open. 0, or 1 after printing why.
int LoadSongs(long rows, const std::function<void(long)>& fill);

} // namespace bench
