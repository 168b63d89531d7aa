// Internal to runtime/data: its own sources (and their tests) include it, no other library.
// The load mark of a data file: held while a load has put keys off, so that other
// stations tell a load in progress from keys that are damaged (the probe that looks for it is
// public: stored_layout.h). Internal to the data layer.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace rt::detail {

struct LoadMarkEntry;

enum class MarkTaken {
    Yes,
    Busy,       // another load or rebuild holds it, in this process or another
    Unmarkable, // the file cannot be opened or locked here: loads put nothing off
};
// Takes the mark of the file at `path` for a load or a key rebuild of this process.
MarkTaken TakeLoadMark(const std::string& path);
// Gives back a mark this process took.
void DropLoadMark(const std::string& path);

// The open mark, kept on the same descriptor as the load mark (see open_lock.h): counted
// per file over the data files of this process that have it open.
struct FileKey {
    dev_t dev;
    ino_t ino;
};
std::optional<FileKey> MarkOpen(const std::string& path); // nullopt: not marked
void UnmarkOpen(const FileKey& key);
// Whether any data file, of this process or another, holds the open mark of the file.
bool OpenMarked(const std::string& path);
// Whether a data file of another process holds the open mark of the file; this process's own
// opens do not count.
bool OpenMarkedElsewhere(const std::string& path);

} // namespace rt::detail
