// The album a wizard is entering, apart from its window: the cleared start, the reserving
// record, the context the song form and the disc reading rely on, "&Finish", Cancel and
// close-down, and the disc-lookup wizard's copy of the album fields to its songs.
//
// The window edits the shared album buffer; other windows read other albums into that buffer
// and change SongFormMode and GLO:Side while this wizard waits for its user. So the album is
// kept here (Keep after the user's edits) and put back (Enter) right before every song form,
// lookup, read or move.
#pragma once

#include "core/files.h"
#include "runtime/base/value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tdp {

// How "&Finish" ended.
enum class FinishOutcome { Saved, BlankArtist, BlankAlbum, Duplicate, Failed };

class WizardAlbum {
public:
    // Clears the album buffer to a fresh album (media "CD", release date this year) and keeps
    // it as the start of every album of the run.
    void Start();
    // The same from the album the buffer holds: every field the window does not set starts
    // from it; the disc fields are cleared, and artist, album and file number are blank (the
    // window types them; blank names never collide on the album keys).
    void StartFromBuffer();
    // Reserves the next album number from the start copy: highest + 1, added at once; three
    // tries, then warning 25 (Retry/Cancel); a read error shows warning 35 with "Album".
    // False when nothing is reserved (the wizard closes). The buffer holds the new album.
    bool Reserve();

    rt::Long Id() const { return album_.AlbumID; }
    bool Reserved() const { return reserved_ != 0; }

    // Takes the user's edits from the album buffer (this album's id is kept whatever the
    // buffer holds).
    void Keep();
    // Puts the album, SongFormMode and GLO:Side back for the next song form, read or move.
    void Enter() const;
    const AlbumRecord& Entered() const { return album_; }

    rt::Byte side = 1;
    rt::Byte songFormMode = 1;

    // Leaving the kind-of-album step: Single Artist (mode 2) or Compilation (mode 3, a blank
    // artist becomes "Various").
    void ChooseArtists(bool compilation);

    // Writes the kept album over its reserving record. A blank artist or album is refused
    // (nothing shown: the window puts the focus there); a duplicate shows warning 24 naming
    // the first duplicated key ("Album ID", "Album", "Artist", "CD Serial Number"), any other
    // failure warning 14. On Saved the album is no longer in progress.
    FinishOutcome Finish();
    // The record pointer of the album the last Finish saved (0: none yet).
    std::int64_t LastSaved() const { return lastSaved_; }

    // Cancel: deletes the album's songs (all sides, a song a playlist names is kept without
    // an album) in one transaction, then the reserving record. True when done.
    bool Cancel();
    // Close-down: nothing can be asked, so the songs are kept without an album; the
    // reserving record goes.
    void CloseDown();

    // Reads the disc into the album's songs of the current side, then the disc id. True when
    // the disc was read; an unreadable disc changes nothing.
    bool ReadCd();
    // The disc lookup for the album in progress (reads, looks up, fills album and songs).
    void Lookup();
    // Leaving the disc-lookup wizard's album step: album, file number, category and release
    // date (and the artist, unless the album artist contains "various" in any case) go to
    // every song of the album, in one transaction. The media stays. True when written.
    bool CopyToSongs();

private:
    void DeleteReserving();

    AlbumRecord start_;
    AlbumRecord album_;
    std::int64_t reserved_ = 0;
    std::int64_t lastSaved_ = 0;
};

// "Swap order of artist name": "Surname, Given" <-> "Given Surname". A one-word or blank
// name stays as it is.
std::string SwapArtistNameOrder(std::string_view artist);

// The album the wizards' last "&Finish" wrote (kept at each completion for the whole run of
// the program): the ditto key takes its fields.
const AlbumRecord& WizardDittoStore();

// An empty Categories file gets Rock, Pop, Jazz, Classical and Country (ids 1 to 5).
void AddDefaultCategories();

} // namespace tdp
