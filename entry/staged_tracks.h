// Staged tracks: the rows of AddWizard that a quick-add window collects before they become
// songs, each marked with the window's instance number (core/thread_instance.h), all on
// side 1, numbered uniquely within the window by the key AW:KeyInstance.
#pragma once

#include "engines/track_sequence.h"
#include "runtime/base/value.h"

#include <cstdint>
#include <vector>

namespace tdp {

// Set by the CD player when it opens the compilation window for the disc in the drive: the
// window reads the disc as soon as it is open.
inline rt::Byte StartedFromCDPlayer = 0;

// A staged track's number is one byte once it is a song.
inline constexpr std::int64_t kHighestStagedTrack = 255;

// The staged tracks of one window as a numbered group: instance and side, then the track
// (three digits: 999 at most).
SequenceGroup StagedGroup();

// Moves the staged track in the AddWizard buffer within its window's tracks.
SequenceResult MoveStagedTrack(SequenceMove direction);

// The record pointers of the staged tracks of `instance`, in key order. False (error state
// set) when the file could not be read to the end of them.
bool StagedTrackPointers(rt::Long instance, std::vector<std::int64_t>& pointers);

// The number the next staged track of `instance` gets: its highest track + 1, 1 when it has
// none. -1 (error state set) when the file could not be read.
std::int64_t NextStagedTrack(rt::Long instance);

} // namespace tdp
