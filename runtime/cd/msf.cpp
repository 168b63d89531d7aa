// Minutes:seconds:frames texts as the CD device replies them.
#include "runtime/cd/msf.h"

#include <cstdio>

namespace rt::cd {

namespace {

// The number in characters [from, from + 2) of the text; missing or non-digit characters
// count as nothing, as in a fixed-width group copied from a short reply.
int Field(std::string_view text, std::size_t from) {
    int value = 0;
    for (std::size_t i = from; i < from + 2 && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            break;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

Time MSFToTime(std::string_view msf) {
    int minutes = Field(msf, 0);
    int seconds = Field(msf, 3);
    const int frames = Field(msf, 6);
    if (frames == 99)
        seconds += 1;
    if (seconds >= 60) {
        seconds -= 60;
        minutes += 1;
    }
    int hours = 0;
    if (minutes > 59) {
        hours = 1;
        minutes -= 60;
    }
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + 1;
}

Long MSFToFrames(std::string_view msf) {
    return Field(msf, 0) * 60 * 75 + Field(msf, 3) * 75 + Field(msf, 6);
}

std::string FramesToMSF(std::uint32_t frames) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", frames / (60 * kFramesPerSecond),
                  frames / kFramesPerSecond % 60, frames % kFramesPerSecond);
    return buf;
}

} // namespace rt::cd
