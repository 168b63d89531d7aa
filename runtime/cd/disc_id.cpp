// The CD-database disc id of a table of contents.
#include "runtime/cd/disc_id.h"

#include "runtime/cd/msf.h"

#include <cstdio>

namespace rt::cd {

namespace {

std::uint32_t DigitSum(std::uint32_t x) {
    std::uint32_t sum = 0;
    for (; x > 0; x /= 10)
        sum += x % 10;
    return sum;
}

} // namespace

std::string CDDBDiscID(const TrackPositionQueue& queue, Long& totalTime) {
    if (queue.empty())
        return {};
    std::uint32_t checksum = 0;
    for (const TrackPosition& t : queue)
        checksum += DigitSum(t.TrackPosition / kFramesPerSecond);
    const TrackPosition& last = queue.back();
    // Truncating the lead-out as one sum: truncating start and length apart loses a second
    // on some discs, and then the database does not know the id.
    const std::uint32_t leadOut = last.TrackPosition + last.TrackLength + 1;
    const std::uint32_t total =
        leadOut / kFramesPerSecond - queue.front().TrackPosition / kFramesPerSecond;
    totalTime = static_cast<Long>(total * 100);
    const std::uint32_t id =
        (checksum % 255) << 24 | total << 8 | static_cast<std::uint32_t>(queue.size());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", id);
    return buf;
}

} // namespace rt::cd
