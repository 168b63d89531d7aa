// Reading the disc in the drive: the album's CD identifier, its disc id, the disc's query
// text and total time, handed to the lookup program through ".\DISCAIDE.INI", and one
// staged track or one song per track.
#pragma once

#include "runtime/base/value.h"
#include "runtime/cd/disc_id.h"

#include <string>
#include <string_view>

namespace tdp {

// Modes of ReadCDInformation.
enum : rt::Byte { kFullRead = 0, kQuickRead = 1, kSilentQuickRead = 2 };

inline constexpr std::string_view kQueryTooLong =
    "Error.  CDDB command line must be rebuilt from details.";

// The calling thread's track positions of the last disc read.
rt::cd::TrackPositionQueue& TrackPositionQueue();

// Reads the disc into the shared album buffer (ALB.CDIdentifier, XCCD, CDDBSTRING,
// TotalTime); a full read also writes the album's songs (stage off, ALB.AlbumID set) or
// the calling window's staged tracks (stage on). Returns 1 when the disc was read, 0 when
// not (after a message, none in the silent mode); a failed read changes nothing. The
// device is closed at the end only when this read opened it.
rt::Long ReadCDInformation(rt::Byte mode, rt::Byte stage);

// The 24-character identifier: the track count in two characters, then the digits of the
// time values of the disc and its first three tracks.
std::string CDIdentifierText(int tracks, rt::Time disc, rt::Time track1, rt::Time track2,
                             rt::Time track3);

// The query text "<id> <n> <start>... <seconds + 2>", or kQueryTooLong past 255 characters.
std::string CDDBQueryText(const std::string& discId, const rt::cd::TrackPositionQueue& q,
                          rt::Long totalTime);

} // namespace tdp
