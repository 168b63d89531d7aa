// The kit's temporary files beside an archive: the names it gives them, and the sweep of those
// that a run killed half-way left behind.
//
// A temporary file is named after its archive, this machine and the process that made it
// ("Backup.zip.tdz-<host>-<pid>-XXXXXX", and libzip's own temporary of that one with a further
// ".XXXXXX"), so that a later run can tell it from anything a user keeps there, and tell
// whether the program that made it is still running.
#pragma once

#include <string>

namespace rt::zipkit {

// Makes an empty file of a new temporary name beside `archive` (its mode 0600) and returns the
// name; empty when none could be made.
std::string MakeWorkFile(const std::string& archive);

// Removes the temporaries beside `archive` that this kit made on this machine in a process
// that has ended. Anything else stays: other names, other archives' temporaries, those of a
// running process (this one's included), those made elsewhere, and whatever is not a plain
// file.
void SweepLeftovers(const std::string& archive);

} // namespace rt::zipkit
