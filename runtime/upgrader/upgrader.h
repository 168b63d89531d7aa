// The data-file upgrader: knows the declared layout and structure version of each
// registered file, and converts a stored file whose layout or version differs to the
// declared one, field by field name, keeping every record and its record pointer.
//
// The conversion runs in one SQLite transaction on the file itself (new table, copy,
// drop, rename), so a crash at any point leaves either the old file or the new one.
#pragma once

#include "runtime/data/datafile.h"

#include <string_view>

namespace rt {

// Registers a driver by name; only the keyed driver ("Tps") is known. 0 on success.
int ds_AddDriver(std::string_view driver, DataFile* placeholder);
// Accepted and remembered; changes nothing for this store.
int ds_IgnoreDriver(std::string_view what, int flag);
// Registers a file with its label, prefix and structure version. 0 on success.
int ds_UsingFile(DataFile& file, std::string_view label, std::string_view prefix, int version);
// Converts the file to its declared layout when it differs. 0 when the file now matches
// (or already did); else a file error, with the error state set, and the file unchanged
// (2 missing, 32 another station holds it past the file's lock wait, 36 no data file of
// this store: an empty file or another program's database is never given a layout, 40 a
// unique key refuses the old records, 52 open in this process, 90 driver error), or 1 when
// the file is not registered. Callers open it again either way.
int ds_UpGradeFile(DataFile& file);

// The structure version the file holds, read without changing anything: 0 with `version`
// set, or a file error (2 missing, 32 held past the lock wait, 36 no data file of this
// store, 90 driver error) with the error state set. Tells an older file, which
// ds_UpGradeFile converts, from one a newer program wrote.
int ds_StoredVersion(DataFile& file, int& version);

} // namespace rt
