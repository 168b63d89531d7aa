// The CD-database disc id of a table of contents.
#pragma once

#include "runtime/base/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rt::cd {

// One track as the device reports it: absolute start frame and length in frames. The
// device reports the last track one frame short of the lead-out.
struct TrackPosition {
    std::uint32_t TrackPosition = 0;
    std::uint32_t TrackLength = 0;
};
using TrackPositionQueue = std::vector<TrackPosition>;

// Eight lower-case hex digits, or "" for an empty queue (totalTime then untouched).
// totalTime receives the playing seconds × 100. The seconds are those of the standard id:
// lead-out (last start + length + 1) in whole seconds less the first start in whole
// seconds, so the id is the one the database knows for the disc.
std::string CDDBDiscID(const TrackPositionQueue& queue, Long& totalTime);

} // namespace rt::cd
