// The small album windows of the exchange: loading an album's songs from the clipboard or
// from a folder of audio files, and putting an album's song list on the clipboard. Each picks
// its album by file number.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

#include <string>
#include <vector>

namespace tdp {

// Looks the album up by file number into ALB; when there is none, lets the user select one.
// True with the album in ALB and `fileNumber` set to its number.
bool LookUpAlbum(rt::FixedText<30>& fileNumber);
// Reads the album with this file number into ALB; false when there is none.
bool ReadAlbum(const std::string& fileNumber);
// "Album <n> not found." titled "Error".
void AlbumNotFound(const std::string& fileNumber);

// ---- the folder loader ----

struct FolderSong {
    int track = 0;
    std::string artist;
    std::string title;
};
// The regular files of the folder, sorted by folded name; false when it does not exist.
bool ListFolder(const std::string& folder, std::vector<std::string>& names);
// The songs the listed names give for an album by `albumArtist`, in the order they are
// written (last listed first). Names without a hyphen or an audio extension give none but
// keep their places.
std::vector<FolderSong> FolderSongs(const std::vector<std::string>& names,
                                    const std::string& albumArtist);
// Writes them into the album in ALB in one commit; the number loaded (errors told), or -1
// when a track number would pass 255 (told; nothing written).
int WriteFolderSongs(const std::vector<FolderSong>& songs);

// ---- the song list ----

struct ListedSong {
    int side = 1;
    int track = 0;
    std::string artist;
    std::string title;
    rt::Long time = 0;
};
std::string SongListText(const std::string& albumArtist, const std::string& albumTitle,
                         const std::vector<ListedSong>& songs, bool lineBreaks);

void LoadFromClipboard();
void LoadFromDirectory();
void PutSongsOnClipboard();

} // namespace tdp
