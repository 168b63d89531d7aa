// The load mark of a data file: held while a load has put keys off, so that other
// stations tell a load in progress from keys that are damaged. Internal to the data layer.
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

// While alive, no load can take the mark of the file; LoadRunning() tells whether one
// holds it already. A station that finds keys missing looks through this: missing keys
// under a running load are the load's, and checked again after the probe started they
// cannot belong to a load that ended meanwhile.
class LoadProbe {
public:
    explicit LoadProbe(const std::string& path);
    ~LoadProbe();
    LoadProbe(const LoadProbe&) = delete;
    LoadProbe& operator=(const LoadProbe&) = delete;
    bool LoadRunning() const { return running_; }

private:
    bool running_ = false;
    LoadMarkEntry* entry_ = nullptr; // the mark held shared by this probe
};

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
