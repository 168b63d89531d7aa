// Label text composition: fills a new design's texts from an album, or from a song and the
// songs that share its file number.
//
// The composing functions work on copies: they read the songs (and, for a file number, the
// song's own album for its picture) through the Tunedeck and Album files and give both
// record buffers back as they found them, so another window's album or song is never
// overwritten. Tunedeck and Album must be open.
#pragma once

#include "core/files.h"

#include <string>
#include <vector>

namespace tdp {

struct LabelTextSettings {
    bool artistFirst = false;    // "LabelArtistTitleOrder" starts with "A"
    std::string delimiter = "."; // "GLO:Delimiter": between a track number and its song
    static LabelTextSettings Current();
};

// One song of a label's numbered lists.
struct LabelSongLine {
    char side = '0'; // the first digit of the song's side
    int track = 0;
    std::string text; // at most 80 characters
};

inline constexpr std::size_t kLabelMaxSongLines = 51;

// Both return true when songs were found (the song lists and the picture were written);
// the description, spine, titles and flap are written either way.
bool ComposeFromAlbum(const AlbumRecord& album, LabelsRecord& label,
                      const LabelTextSettings& settings);
bool ComposeFromSong(const TunedeckRecord& song, LabelsRecord& label,
                     const LabelTextSettings& settings);

// The numbered texts of the lines (CD texts, side A, side B) as they are written.
void WriteSongLists(std::vector<LabelSongLine> lines, LabelsRecord& label,
                    const LabelTextSettings& settings);

// The procedures: compose the Labels buffer from the Album buffer / the song in the Tunedeck
// buffer, then tell the user when the song lists were written.
void ComposeLabelFromAlbum();
void ComposeLabelFromFileNumber();
void ShowTextUpdated();

} // namespace tdp
