// The "CD Player" window: plays the disc in the drive, shows the album it belongs to and lets
// the user add an unknown disc or edit the current song or album.
#pragma once

namespace tdp {

// Control numbers, for tests that press them.
enum CdPlayerControl : int {
    kCdTrack = 1,
    kCdTrackPosition,
    kCdDiscPosition,
    kCdSongs,
    kCdTracks,
    kCdTrackLength,
    kCdDiscLength,
    kCdPrevious,
    kCdNext,
    kCdBack,
    kCdForward,
    kCdPlay,
    kCdStop,
    kCdPause,
    kCdClose,
    kCdEditSong,
    kCdEditAlbum,
    kCdProgress,
    kCdProgressText,
    kCdRegion,
    kCdMode,
    kCdSet,
    kCdStatus,
    kCdEvent,
    kCdPerformance,
    kCdPicture,
    kCdCurrentGroup,
    kCdTotalGroup,
    kCdStatusGroup,
    kCdPrompt = 40, // prompts count on from here
};

// The player, on a thread of its own.
void IntegratedCDPlayer();

} // namespace tdp
