// One pass over a file for the values of one field among the records that meet a condition:
// the albums that have a song meeting a song condition, say, found from the song file at
// once instead of asking it album by album.
//
// The condition runs inside SQLite when it translates (bound values only); otherwise each
// record is read into the file's buffer and tested, in slices (slices.h). A condition that
// names a field of another file is refused: its value would change from record to record of
// that file, which a single pass cannot follow.
//
// A few values can be asked one at a time instead (AnyRecordWith). A caller that keeps such values
// compares change marks to know when to read them again.
#pragma once

#include "runtime/data/datafile.h"
#include "runtime/expr/binding.h"
#include "runtime/expr/expr.h"

#include <cstdint>
#include <vector>

namespace rt {

// What has been written to a file, as far as this process can tell: equal marks mean no
// write of this connection and no commit of another one (another station) came between.
struct ChangeMark {
    const void* conn = nullptr;
    std::int64_t dataVersion = -1;
    std::int64_t changes = -1;
    bool operator==(const ChangeMark&) const = default;
};
// 0 or an error code (the file not open, the driver).
int ReadChangeMark(DataFile& file, ChangeMark& mark);

struct ValueScan {
    bool inSql = false;   // the condition ran inside SQLite
    bool refused = false; // it names a field of another file (the error is ErrInvalidFile)
};

// The distinct values of the number field `field` over the records of `file` that meet
// `condition` (its names resolved by `names`; prefixed names that are not the file's fields
// are refused), ascending, into `out`. With `most` set the pass stops as soon as it has found
// more than `most` values: `out` then holds some of them only. 0 or an error code. The
// file's buffer is left as it was.
int DistinctNumbers(DataFile& file, int field, const Expression& condition, const Bindings& names,
                    std::vector<std::int64_t>& out, std::size_t most = 0, ValueScan* how = nullptr);

// Whether some record of `file` whose number field `field` holds `value` meets `condition`:
// one statement through a key that `field` leads, for a caller that needs the answer for a
// few values before a whole pass pays. 0 with `met` set, ErrInvalidFile when the condition
// does not run inside SQLite (or names another file's field), or another error code.
int AnyRecordWith(DataFile& file, int field, std::int64_t value, const Expression& condition,
                  const Bindings& names, bool& met);

} // namespace rt
