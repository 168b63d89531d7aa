// The example file of a data file, which the repair program reads: an empty data file with
// the declared layout (table, keys, record count and structure version), written beside the
// data file under the extension ".tpe". The repair program salvages the damaged file's
// records into a copy of it, so the repaired file has the layout the program declares.
#pragma once

#include "runtime/data/datafile.h"

#include <filesystem>
#include <string>

namespace rt {

// The example file of `dataFile`: the extension of its last component replaced by ".tpe"
// (added when it has none); the folders on the way keep every full stop they have.
std::filesystem::path ExampleFileName(const std::filesystem::path& dataFile);

// Writes the example file of `file` (where it is open, else where it would open), replacing
// an older one. Answers "0" when it is written; "1" when there is no data file to make it
// for, "2" when the file is no data file of this store, "3" when writing failed, with the
// error state set (FileErrorText() holds the system's or SQLite's reason).
std::string ds_MakeTPE(DataFile& file);

} // namespace rt
