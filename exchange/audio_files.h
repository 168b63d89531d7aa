// The audio-file tools: renaming "FILENO-TRACK.WAV" files after the song they hold
// ("Artist - Title.WAV") and deleting "Artist-Title.WAV" files whose song the catalogue has.
// The name rules are pure functions; the file operations work on absolute paths under the
// chosen folder (the program's current folder never changes) and never replace a file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tdp {

// ".WAV" when the upper-cased name holds it anywhere, else ".MP3" when it holds that, else
// empty (not an audio file).
std::string AudioExtension(const std::string& upperName);

// A name to rename: the file number before the first hyphen (at most 20 characters) and the
// track read from the three characters after it ("07." gives 7, "7.W" gives 7).
struct NumberedFile {
    std::string fileNumber; // upper case
    int track = 0;
    std::string extension;
};
std::optional<NumberedFile> ParseNumberedFile(const std::string& name);

// The new name: artist " - " title and the extension, with the characters a file name cannot
// hold replaced ("\" and "/" by "{Slash}", ":" by ";", "?" by "Q", a double quote by a
// back-quote, "*" by "#").
std::string SongFileName(const std::string& artist, const std::string& title,
                         const std::string& extension);
// A name from catalogue text that must not be used: empty, "." or "..", over 255 bytes, or
// holding a control character or a slash.
bool FileNameRefused(const std::string& name);

// A name to delete: artist up to the first hyphen, title after it cut before its
// extension, both upper case without leading blanks (at most 50 characters each).
struct NamedFile {
    std::string artist;
    std::string title;
};
std::optional<NamedFile> ParseNamedFile(const std::string& name);

// Renames `from` to `to` inside `folder` without ever replacing a file: 0, or the errno
// (EEXIST when `to` exists). Where the file system refuses the no-replace flag it links the
// new name and unlinks the old one; a plain rename is never used.
int RenameNoReplace(const std::string& folder, const std::string& from, const std::string& to);
// Tests: makes the no-replace rename answer EINVAL, as some file systems do. Returns the
// previous setting.
bool RefuseNoReplaceFlag(bool refuse);

void RenameWAVMP3Files();
void DeleteWAVMP3Files();

} // namespace tdp
