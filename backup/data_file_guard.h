// What keeps a backup or restore from tearing a live data file.
//
// - Read: each data file (a SQLite database) is read under a read
//   transaction, so no program commits to it while the zip kit reads it and
//   the archive holds one consistent state of it. A leftover journal is
//   rolled back first, by SQLite itself, as any reader would.
// - Restore: a data file that another running program holds open (the
//   open-file mark of the data layer) is never replaced; a leftover journal or WAL
//   file of a file being replaced is removed just before the new file takes
//   its place, so that it is never rolled back into the new file.
#pragma once

#include "runtime/zip/kit.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tdp {

// The zip kit's read hook: a hold for a database, none for any other file.
std::unique_ptr<rt::ZipReadHold> HoldForReading(const std::filesystem::path& file, int& error);

// The zip kit's replace hook.
int GuardReplace(const std::filesystem::path& target, bool replacing);

// A data file that other programs hold open: its member name and the programs, by the
// names the user knows them by ("Tunedeck Pro"), sorted; none when they cannot be seen.
struct HeldFile {
    std::string name;
    std::vector<std::string> programs;
};

// The members (relative names) whose targets in `folder` other programs hold open, sorted
// by name. What this program holds itself does not count.
std::vector<HeldFile> HeldDataFiles(const std::filesystem::path& folder,
                                    const std::vector<std::string>& members);

// The name a user knows a program of the suite by, from its process name ("tdpi": "Tunedeck
// Pro"); any other process keeps its own name.
std::string ProgramTitle(const std::string& process);

// Installs both hooks in the zip kit.
void InstallDataFileGuards();

} // namespace tdp
