// Internal to runtime/ini: its own sources (and their tests) include it, no other library.
// One writer's turn at a file: it is read, changed and replaced while no
// other writer (program or thread) holds it, so concurrent writers lose no
// change. Readers need no turn: the replacement is an atomic rename.
//
// The turn is a lock on the file itself, not on its folder, so it holds in
// a folder that cannot be opened and for writers that reach the file
// through a symbolic link. Where the file system has no locks, a lock file
// beside it (".NAME.lock", removed afterwards) takes their place; one left
// behind by a crashed writer is broken after a few seconds.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rt {

class LockedFile {
public:
    // Waits for the turn at path, creating the file empty when it is
    // missing. Nothing when the user may not read and write the file (its
    // own permission counts, not only its folder's) or it is not a regular
    // file.
    static std::optional<LockedFile> Open(const std::filesystem::path& path);

    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&&) = delete;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile(); // ends the turn

    // The file's bytes as they are now.
    std::optional<std::string> Read() const;

    // Replaces the file by a new one holding bytes, written beside it,
    // flushed to disk and renamed over it, so a crash never leaves half a
    // file. The new file keeps the old one's permissions, and its owner and
    // group as far as the system lets this user give them (always as root).
    bool Replace(const std::string& bytes);

private:
    LockedFile(int fd, std::filesystem::path target, std::filesystem::path lockFile)
        : fd_(fd), target_(std::move(target)), lockFile_(std::move(lockFile)) {}

    int fd_ = -1;
    std::filesystem::path target_;   // the file itself, symbolic links resolved
    std::filesystem::path lockFile_; // empty unless the turn is a lock file
};

} // namespace rt
