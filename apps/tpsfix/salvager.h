// The repair program's salvage of the record table: every record a walk, a seek or a read by
// pointer still gets from the damaged file, written into the fresh file.
#pragma once

#include "apps/tpsfix/salvage.h"
#include "apps/tpsfix/sqlite_access.h"

#include <cstdint>
#include <vector>

namespace tpsfix {

// Copies the records of `source` into `fresh` (in a transaction the caller holds), with the
// `columns` both have; `sequence` is the highest pointer the damaged file ever gave (0 when
// unknown). Counts, unreadable ranges and notes go to `out`. 0, or SQLite's code of a failure
// to write the fresh file.
int Salvage(const Connection& source, const Connection& fresh, std::vector<ColumnInfo> columns,
            std::int64_t sequence, Outcome& out);

} // namespace tpsfix
