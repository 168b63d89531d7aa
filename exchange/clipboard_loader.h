// The clipboard song loader: the text of a track list (one line per track: artist, hyphen,
// title, perhaps numbered "01-", perhaps ending in a playing time "3:45") turned into the songs
// of the album in the album record buffer.
#pragma once

#include "runtime/base/value.h"

#include <string>
#include <vector>

namespace tdp {

inline constexpr std::size_t kClipboardLineChars = 255;
inline constexpr int kMostTracks = 255; // a track number is one byte

// Splits the whole text into lines (each cut at 255 characters): CR, LF (alone or paired
// with CR either way) end a line; a tab ends one only when no CR is left; an underscore
// stands for a blank. The last piece is a line even when empty.
std::vector<std::string> SplitClipboardLines(std::string text);

// Strips confirmed "NN-" track prefixes, the line's own number prefix, "{SLASH}" and ".wav",
// and protects an in-name hyphen ("Jay-Z - Song") with a back-quote.
void CleanClipboardLines(std::vector<std::string>& lines);

// Upper-cases the first letter and every letter after a blank, "(", ".", "-", "&" or "/";
// the rest lower case; tabs and line ends dropped.
std::string CapitaliseWords(const std::string& text);

struct ClipboardSong {
    std::string artist;
    std::string title;
    rt::Long time = 0; // 0: the line gives none
    bool save = false; // an empty line is skipped (it still takes its track number)
};

// Artist, title and time of a cleaned line for an album by `albumArtist`.
ClipboardSong SongFromLine(const std::string& line, const std::string& albumArtist);

// Fills the album in ALB from the clipboard text (the caller holds Tunedeck open).
void LoadSongsFromClipboard();
// The same over a given text (tests, and callers that hold the text).
void LoadSongsFromText(const std::string& text);

} // namespace tdp
