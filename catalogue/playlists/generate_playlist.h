// Generating a playlist: a new `PlaylistMaster` record "Play List #<id>" and up to N entries
// drawn at random from the songs, limited to a release-date range and a category and
// weighted towards recently or long-ago added or released songs.
//
// A draw takes a record number of `Tunedeck` (its own numbering: higher numbers were added
// later) and tests the song stored there; at most 1001 draws are made. A draw that finds no
// song (a number freed by a deleted song), or whose range of numbers is empty (the lower
// half of a file of one song), adds nothing. The files are open (the window opened them).
#pragma once

#include "runtime/base/datetime.h"
#include "runtime/base/value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tdp {

enum class Weighting { None, RecentAddition, RecentRelease, OlderAddition, OlderRelease };

// The weighting a radio text names ("Recent Addition"); blank or unknown text: None.
Weighting WeightingNamed(std::string_view text);

struct GenerateRequest {
    int size = 0;          // songs wanted, 0..99
    rt::Long fromDate = 0; // lowest release date (a day or a bare year), 0 none
    rt::Long toDate = 0;   // highest release date (a day or a bare year), 0 none
    std::string category;  // a CAT:Category, blank for all
    Weighting weighting = Weighting::None;
    rt::Date today = 0; // 0: the clock's
};

// A uniform whole number from `low` to `high`, both included (low <= high).
using RandomNumber = std::function<std::int64_t(std::int64_t low, std::int64_t high)>;
// The program's generator: seeded from the system, or from `seed` for repeatable runs.
RandomNumber UniformRandom();
RandomNumber UniformRandom(std::uint32_t seed);

enum class GenerateOutcome {
    Created,         // the playlist was added (with its entries, maybe fewer than asked)
    NoSongs,         // the song file is empty; nothing written
    UnknownCategory, // the category named is not in `Categories`; nothing written
    MasterFailed,    // the playlist could not be added; no entry written
};

struct GenerateResult {
    GenerateOutcome outcome = GenerateOutcome::NoSongs;
    rt::Long playlistId = 0;
    int entries = 0; // entries added
    int draws = 0;   // draws made
};

// Creates the playlist in `PLD` and its entries. Every failure has shown its message.
GenerateResult GeneratePlaylistEntries(const GenerateRequest& request, const RandomNumber& random);

} // namespace tdp
