// Globals that the song form shares with its callers (one set for all threads: fibers run
// one at a time and a form nests on its caller's fiber).
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

namespace tdp {

// The album context of the next UpdateSong call, set by every caller right before it calls:
// 0 none (song browses, CD player), 1 an album is open, 2 a song of a single-artist album,
// 3 a song of a compilation album.
inline rt::Byte SongFormMode = 0;
// Cleared when the song form opens; "OK" once the user pressed OK, "Cancel" when the form
// ended without writing. Callers that edit an album's songs in turn go on while it is "OK".
inline rt::FixedText<20> FormAnswer;
// The staging instance of the window that ran last (core/thread_instance.h): the quick-add
// windows' staged-track lists filter by it.
inline rt::Long ThreadInstance = 0;
// "GLO:Side": the side or disc the calling album window shows; new album songs take it.
inline rt::Byte GLO_Side = 0;

} // namespace tdp
