// The check of a table of contents before the device describes the disc by it.
#include "runtime/cd/drive.h"

#include "runtime/cd/msf.h"

namespace rt::cd {

namespace {

// The device's replies are "mm:ss:ff" with two digits for the minutes: 100 minutes is past
// any disc and past what a reply can say.
constexpr std::uint32_t kMostFrames = 100 * 60 * kFramesPerSecond;
constexpr std::size_t kMostTracks = 99;

} // namespace

std::string TocFault(const TableOfContents& toc) {
    if (toc.starts.empty())
        return "the disc has no tracks";
    if (toc.starts.size() > kMostTracks)
        return "the disc has more than 99 tracks";
    for (std::size_t i = 1; i < toc.starts.size(); ++i)
        if (toc.starts[i] <= toc.starts[i - 1])
            return "track " + std::to_string(i + 1) + " starts before track " + std::to_string(i) +
                   " ends";
    if (toc.leadOut <= toc.starts.back())
        return "the disc ends before its last track starts";
    if (toc.leadOut > kMostFrames)
        return "the disc is longer than a CD can be";
    return {};
}

} // namespace rt::cd
