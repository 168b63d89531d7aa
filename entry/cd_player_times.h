// The CD player's short time texts and its poll interval setting.
#pragma once

#include "runtime/base/value.h"

#include <string>

namespace tdp {

// A time value (hundredths + 1) as "h:mm:ss" without leading zeros beyond "m:ss"
// ("3:05", "12:00", "1:02:03", "0:07"); "" for 0.
std::string ShortTimeText(rt::Time t);

// The player's timer interval in hundredths for a CDTimer value: values up to 10 keep 150.
rt::Long CdPollInterval(rt::Long cdTimer);

// The choices of the poll interval, in the order the settings window shows them (0: none).
inline constexpr rt::Long kCdTimerChoices[] = {100, 250, 1000, 150, 300, 0, 200, 500};

// "CD Player Preferences": chooses CDTimer; OK writes it, Cancel puts the previous one back.
void CDSetup();

} // namespace tdp
