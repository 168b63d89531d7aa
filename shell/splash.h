// The splash: the program's picture and version for a moment after the frame has opened,
// then the start-up sequence on the splash's own thread: the setup wizard on a first run,
// the tip of the day (or the tips maintenance browse), and the browses the user chose to see
// at start, handed to the frame as if chosen from its menu.
#pragma once

#include "runtime/base/value.h"

#include <string_view>

namespace tdp {

// Shows the splash until its timer (1 second), a click or the frame closes it, then runs
// StartupSequence. Started by the frame on a thread of its own.
void SplashWindow();

// What follows the splash, on the caller's thread: the setup wizard while it was never
// finished, the tip of the day when ShowTips is set, then the chosen browses posted to the
// frame's thread in the order songs, albums, play lists, labels.
void StartupSequence();

// The splash window's title (it shows no caption); the frame closes only a window of this
// title on the splash's thread, never a wizard or tip the sequence has gone on to.
inline constexpr std::string_view kSplashTitle = "Splash";

// Posts the close to the splash when its window is still what its thread shows.
void CloseSplash(rt::Long thread);

// Control numbers of the splash window.
enum SplashControl { kSplashPicture = 1, kSplashVersion };

} // namespace tdp
