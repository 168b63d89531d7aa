// What the album form does to the songs of the album in the `ALB` buffer: track moves, the
// gap after a delete, drops, re-assigning by file number and media, the cascade of album
// fields, replace and swap, and the songs left by a new album that is cancelled.
//
// Each action that rewrites several songs runs in one transaction over `Tunedeck`: a failed
// write rolls the whole action back and is reported (after the rollback, so no message waits
// with the file locked). The files are open (the album form opened them).
#pragma once

#include "engines/track_sequence.h"
#include "runtime/base/value.h"

#include <string>

namespace tdp {

// The group of a track move: one side of one album in TUN:KeyAlbumID order.
SequenceGroup AlbumSideGroup();

// Moves the song in the `TUN` buffer within its side (directions 1 to 5). True when written.
bool MoveTrack(SequenceMove direction, rt::Long lowerBound = 0);
// After a delete: the songs of this album's `side` numbered `track` and above are numbered
// on from `track`.
bool CloseTrackGap(rt::Long track, rt::Byte side);

// A song dropped on the album's list: a song of another album is copied into this album
// under a new number (highest TUN:ID + 1); the dropped song itself never changes. Returns the
// copy's number, 0 when nothing was added (not found, already in this album, or the add
// failed, which is shown).
rt::Long DropSongOnAlbum(rt::Long songId);

// "Re-assign Songs": asks whether to take every song of the album's file number and media
// (a blank file number goes straight to SelectFileNumber); No picks one song there.
void ReassignSongs();

// "Cascade": asks Single Artist / Compilation and copies the album's fields into every
// song of the album. True when songs were written.
bool CopyAlbumToSongs();

// The fields "Replace Text..." works on.
enum class ReplaceField { Artist, Title, FileNumber };
// Maps the dialog's choice ("Artist", "Title", "File Number"); false for anything else.
bool ReplaceFieldNamed(std::string_view name, ReplaceField& field);

// Replaces every `find` by `replacement` in the field of the album's songs from side
// GLO:Side on. An empty `find` changes nothing. Returns the songs changed, -1 on failure.
int ReplaceInAlbumSongs(ReplaceField field, std::string_view find, std::string_view replacement);
// Exchanges artist and title of the album's songs from side GLO:Side on. Songs changed, -1
// on failure.
int SwapAlbumSongsArtistTitle();

// The songs filed under `albumId`.
int CountAlbumSongs(rt::Long albumId);
// A new album is being cancelled while songs carry its reserved number: asks whether to
// delete them or keep them without an album (`ask` false: keeps them without asking, as
// when the program closes down). False when the user chose to stay in the form (or the
// change failed, shown); true when the album may go.
bool ReleaseSongsOfCancelledAlbum(rt::Long albumId, bool ask = true);
// The same without a question: the songs are deleted (a song some playlist names is kept
// without an album), as a wizard's Cancel does.
bool DeleteSongsOfCancelledAlbum(rt::Long albumId);

// The song form over every song of the album in the `ALB` buffer, in side and track order,
// while the user leaves each form with OK. The songs are listed first and each is read again
// before its form opens (one gone or moved meanwhile is passed over); nothing holds the song
// file for writing while a form waits for its user, and each call is made with the album as
// the form's context, whatever the form before it left. The buffer holds the album again
// afterwards (the album form's unsaved changes are in it).
void EditAllAlbumSongs();
// The same from `firstSide` on (0: every side), each form called in `songFormMode`, as the
// album wizards edit a side and the sides after it.
void EditAllAlbumSongsFrom(rt::Byte firstSide, rt::Byte songFormMode);

} // namespace tdp
