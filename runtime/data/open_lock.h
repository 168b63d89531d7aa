// The mark a program leaves on a data file while it has the file open: an
// open-file-description read lock on one byte far past every byte SQLite
// locks (0x40000000..0x400001FF) and past the bulk-load lock. SQLite holds no
// lock between transactions, so without this mark nobody could tell that a
// running program has the file open; the backup program looks at it before
// it replaces a data file.
//
// The lock belongs to its own descriptor, so opening and closing the file
// elsewhere in the program (SQLite's own descriptors) never drops it, and it
// goes when the program ends, however it ends.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace rt {

inline constexpr off_t kOpenLockByte = 0x7fffff00;

// Marks `path` open for `owner` (a data file object) until DropOpenLock.
// Failing to mark (no locks on this file system) never stops an open.
void TakeOpenLock(const void* owner, const std::string& path);
void DropOpenLock(const void* owner);

// True when some program holds the mark on the file.
bool HeldOpen(const std::filesystem::path& file);
// True when a program other than this one holds the mark on the file: what this program
// has open itself does not count.
bool HeldOpenElsewhere(const std::filesystem::path& file);

// Process names of the other programs that hold the mark on the file, as far as this user
// may see them; sorted, each once. This program is never among them, nor is a program that
// has the file open without the mark.
std::vector<std::string> OtherProgramsHolding(const std::filesystem::path& file);

} // namespace rt
