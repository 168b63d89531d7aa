// Minutes:seconds:frames texts as the CD device replies them (75 frames a second).
#pragma once

#include "runtime/base/value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::cd {

inline constexpr std::uint32_t kFramesPerSecond = 75;

// "mm:ss:ff" (minutes in characters 1-2, seconds 4-5, frames 7-8) as a time value
// (hundredths + 1). Frames "99" count as one more second; seconds of 60 or more carry into
// the minutes and minutes above 59 into one hour. Other frames are dropped.
Time MSFToTime(std::string_view msf);

// "mm:ss:ff" as a frame count; the fields are not validated ("01:59:99" is 9024).
Long MSFToFrames(std::string_view msf);

// A frame count as "mm:ss:ff", two digits a field (more for the minutes when needed).
std::string FramesToMSF(std::uint32_t frames);

} // namespace rt::cd
