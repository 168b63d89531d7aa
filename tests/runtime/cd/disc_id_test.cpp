// Time positions of device replies and the CD-database disc id.
#include "runtime/cd/disc_id.h"
#include "runtime/cd/msf.h"

#include <gtest/gtest.h>

namespace rt::cd {
namespace {

TEST(Msf, ConvertsDeviceReplies) {
    struct Case {
        const char* msf;
        Time time;
        Long frames;
    } cases[] = {
        {"01:59:99", 12001, 9024},    // frames 99 round up to two minutes exactly
        {"65:10:30", 391001, 293280}, // past an hour
        {"52:10:40", 313001, 234790},
        {"05:00:74", 30001, 22574}, // frames below 99 are dropped, never rounded
        {"00:02:00", 201, 150},
        {"Error:263", 1, 26}, // an error text read as a time: garbage, never a failure
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MSFToTime(c.msf), c.time) << c.msf;
        EXPECT_EQ(MSFToFrames(c.msf), c.frames) << c.msf;
    }
    EXPECT_EQ(FramesToMSF(293280), "65:10:30");
    EXPECT_EQ(FramesToMSF(150), "00:02:00");
}

TrackPositionQueue Queue(std::vector<std::uint32_t> seconds, std::uint32_t lastLength) {
    TrackPositionQueue q;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        const std::uint32_t pos = seconds[i] * 75;
        const std::uint32_t len = i + 1 < seconds.size() ? seconds[i + 1] * 75 - pos : lastLength;
        q.push_back({pos, len});
    }
    return q;
}

TEST(CDDBDiscID, EqualsTheStandardIdOfTheSameDisc) {
    const std::vector<std::uint32_t> many = {2,   99,  189, 279, 369, 459,  549,
                                             639, 729, 819, 909, 999, 1099, 1899};
    std::vector<std::uint32_t> wraps = many;
    wraps.back() = 1999;
    struct Case {
        TrackPositionQueue queue;
        const char* id;
        Long total;
    } cases[] = {
        {{{150, 19850}, {20000, 15000}}, "1001d002", 46400},
        // start and length each carry part of a second: the lead-out's whole seconds count
        {{{150, 19920}, {20070, 15050}}, "1101d202", 46600},
        {{{150, 30000}}, "02019001", 40000},
        {Queue(many, 22500), "0008950e", 219700},  // checksum 255 wraps to 0, zeros kept
        {Queue(wraps, 22500), "0108f90e", 229700}, // checksum 256 wraps to 1
    };
    for (const Case& c : cases) {
        Long total = -1;
        EXPECT_EQ(CDDBDiscID(c.queue, total), c.id);
        EXPECT_EQ(total, c.total) << c.id;
    }
}

TEST(CDDBDiscID, EmptyQueueGivesNothingAndKeepsTheTime) {
    Long total = 1234;
    EXPECT_EQ(CDDBDiscID({}, total), "");
    EXPECT_EQ(total, 1234);
}

} // namespace
} // namespace rt::cd
