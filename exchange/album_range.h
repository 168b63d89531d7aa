// The album range tools' shared parts: the range of file numbers (copied when the user
// presses OK, so that other windows editing the range globals cannot move a running tool),
// the albums it holds, and the other catalogue folder a transfer reads or writes.
#pragma once

#include "core/files.h"
#include "runtime/base/value.h"

#include <chrono>
#include <string>
#include <vector>

namespace tdp {

struct FileNumberRange {
    std::string start;
    std::string end;
};

// The ids of the albums whose file number lies in the range, in file-number order: text
// compared without letter case and trailing blanks; blank file numbers never belong.
// `albums` is Album or ImportAlbums with `buffer` its record (ALB or IA). 0, or the view's
// error (its warning told).
int AlbumsInRange(rt::DataFile& albums, AlbumRecord& buffer, const rt::Key& byFileNumber,
                  const FileNumberRange& range, std::vector<rt::Long>& ids);

// Lets the other windows run about every 10 ms of a long listing done before a progress
// window opens, so the program never looks frozen while a large range is read.
class Pacer {
public:
    void Step();

private:
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + kSlice;
    static constexpr std::chrono::milliseconds kSlice{10};
};

// How many albums one step of a range run takes: as many as fit in about 3 ms by the time
// the last step took per album (one at first, at most 16). A step reads before it writes,
// so its reads share their read transactions; its length stays short whether the files'
// pages are in memory yet or not.
class StepSize {
public:
    std::size_t Next(std::size_t left) const; // 0 when nothing is left
    void Took(std::chrono::steady_clock::duration d, std::size_t albums);

private:
    std::chrono::steady_clock::duration perAlbum_{}; // in the last step; 0 before the first
    static constexpr std::size_t kMost = 16;
    static constexpr std::chrono::microseconds kStepTime{3000};
};

// The other catalogue's folder for a transfer. Check() returns the message that refuses it,
// or empty when it can be used: an existing folder, not this catalogue's own, writable for
// an export, holding both data files for an import (opening would create empty ones), each
// of which this program can read (an import's Check sets the names as Use() does). Use()
// sets ImportSongsName and ImportAlbumsName to its two files.
struct OtherCatalogue {
    std::string folder; // as typed; a trailing separator is optional

    std::string Check(bool importing) const;
    void Use() const;
};

// One transfer at a time: the other catalogue's files are shared by the whole program.
// False when one is running already (then nothing is held).
class TransferLock {
public:
    TransferLock();
    ~TransferLock();
    TransferLock(const TransferLock&) = delete;
    TransferLock& operator=(const TransferLock&) = delete;
    bool held() const { return held_; }

private:
    bool held_ = false;
};

} // namespace tdp
