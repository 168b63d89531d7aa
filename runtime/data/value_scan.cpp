// The change marks of a file and the one-pass read of a field's values; see value_scan.h.
#include "runtime/data/value_scan.h"

#include "runtime/data/db.h"
#include "runtime/data/internal.h"
#include "runtime/data/slices.h"
#include "runtime/expr/sql.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <unordered_set>

namespace rt {

using detail::FileInternals;
using detail::StmtGuard;

namespace {

// The values found so far, each once; full when more than `most` (0: no limit) are.
struct Found {
    // The caller's vector, filled in the order values turn up. It is sorted only by Finish, which
    // the error returns skip, so after a failure it may hold some values in no order.
    std::vector<std::int64_t>& out;
    std::size_t most = 0;
    std::unordered_set<std::int64_t> seen;
    void Add(std::int64_t v) {
        if (seen.insert(v).second)
            out.push_back(v);
    }
    // The limit is passed, not met: with `most` 3 the pass stops at the fourth distinct value, so
    // the caller can tell "more than 3" from "exactly 3" by the size.
    bool Full() const { return most != 0 && out.size() > most; }
    void Finish() { std::sort(out.begin(), out.end()); }
};

// Every record read into the buffer and tested; the buffer is the caller's again at each
// pause, since other threads run then and may read it.
int ScanEvaluated(DataFile& f, int field, const Expression& condition, const Bindings& names,
                  Found& found) {
    detail::Db* db = FileInternals::Conn(f);
    const RecordCopy saved(f);
    const std::int64_t pointer = f.Pointer();
    auto giveBack = [&] {
        saved.Restore(f);
        f.SetCurrent(pointer, 0, false);
    };
    // Reading in pointer order from a bound start lets each slice resume where the last one ended.
    // Column 0 is the pointer, so the fields start at column 1, as ReadRow is told below.
    sqlite3_stmt* st =
        db->Prepare("SELECT \"_pointer\", " + FileInternals::SelectList(f) + " FROM " +
                    FileInternals::Table(f) + " WHERE \"_pointer\" > ? ORDER BY \"_pointer\"");
    // Nothing has been read into the buffer yet, so there is nothing to give back.
    if (!st)
        return detail::DriverFailure(db, SQLITE_ERROR, f);
    StmtGuard g(st);
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    SliceClock clock;
    for (;;) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, last);
        int rc;
        bool paused = false;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Noted before the test, so a record that fails the condition moves the scan on too.
            // After a pause at pointer 500 the next slice asks for pointers above 500: that record
            // is neither read twice nor lost.
            last = sqlite3_column_int64(st, 0);
            FileInternals::ReadRow(f, st, 1);
            if (condition.Test(names))
                found.Add(f.GetField(field).ToInt());
            // Enough values is a success, so the early stop takes the same way out as the end of
            // the file.
            if (found.Full()) {
                rc = SQLITE_DONE;
                break;
            }
            if (clock.Due()) {
                paused = true;
                break;
            }
        }
        if (!paused) {
            // Comes before the result is looked at, so a driver error leaves the buffer restored
            // as well.
            giveBack();
            if (rc != SQLITE_DONE)
                return detail::DriverFailure(db, rc, f);
            return 0;
        }
        // The statement ends before the pause: other threads may write the file meanwhile.
        sqlite3_reset(st);
        giveBack();
        clock.Pause();
        // The file may have been closed, or reopened on another connection, during the pause. The
        // statement belongs to `db`, so the scan cannot go on with it.
        if (!f.IsOpen() || FileInternals::Conn(f) != db) {
            SetError(ErrNotOpen, 0, {}, f.Label());
            return ErrNotOpen;
        }
    }
}

} // namespace

int ReadChangeMark(DataFile& f, ChangeMark& mark) {
    detail::Db* db = f.IsOpen() ? FileInternals::Conn(f) : nullptr;
    if (!db) {
        SetError(ErrNotOpen, 0, {}, f.Label());
        return ErrNotOpen;
    }
    // The two counters belong to one connection, so its address is part of the mark: equal numbers
    // from different connections must not compare equal.
    mark.conn = db;
    // Counts rows changed through this connection, in whatever table, so a write elsewhere on it
    // can also change the mark. That costs a needless reread, not a missed one.
    mark.changes = sqlite3_total_changes64(db->handle());
    // data_version moves when another connection commits but not for this one's own commits, which
    // is why the mark needs both counters.
    sqlite3_stmt* st =
        db->Prepare("PRAGMA " + detail::Quote(FileInternals::Schema(f)) + ".data_version");
    if (!st)
        return detail::DriverFailure(db, SQLITE_ERROR, f);
    StmtGuard g(st);
    // By now `conn` and `changes` are already overwritten, so the mark is usable only when 0 is
    // returned.
    if (const int rc = sqlite3_step(st); rc != SQLITE_ROW)
        return detail::DriverFailure(db, rc, f);
    mark.dataVersion = sqlite3_column_int64(st, 0);
    return 0;
}

namespace {

// The condition in SQL over `f`'s own columns; not ok when it does not translate or names
// another file's field (`foreign`).
SqlFragment Translate(const DataFile& f, const Expression& condition, const Bindings& names,
                      bool& foreign) {
    const auto& d = f.Decl();
    foreign = false;
    auto resolve = [&](const BoundName& b) -> std::optional<SqlColumn> {
        if (b.name.find(':') == std::string::npos)
            return std::nullopt; // a variable: its value now
        const int i = d.FieldIndex(b.name);
        if (i < 0) {
            foreign = true;
            return std::nullopt;
        }
        return SqlColumn{detail::Quote(d.fields[i].name), d.fields[i].type == FieldType::Text,
                         false};
    };
    SqlFragment sql = ToSql(condition, resolve, names);
    // Without this a foreign field would pass for a variable: ToSql could bind the value it has at
    // this moment and report success.
    if (foreign)
        sql.ok = false;
    return sql;
}

} // namespace

int AnyRecordWith(DataFile& f, int field, std::int64_t value, const Expression& condition,
                  const Bindings& names, bool& met) {
    met = false;
    detail::Db* db = f.IsOpen() ? FileInternals::Conn(f) : nullptr;
    if (!db) {
        SetError(ErrNotOpen, 0, {}, f.Label());
        return ErrNotOpen;
    }
    bool foreign = false;
    const SqlFragment sql = Translate(f, condition, names, foreign);
    if (!sql.ok) {
        SetError(ErrInvalidFile, 0,
                 foreign ? "the condition names another file's field" : sql.reason, f.Label());
        return ErrInvalidFile;
    }
    const auto& d = f.Decl();
    std::string text = "SELECT 1 FROM " + FileInternals::Table(f) + " WHERE " +
                       detail::Quote(d.fields[field].name) + " = ?";
    // A key that holds only some records serves the statement when it repeats the key's own
    // condition.
    for (std::size_t k = 0; k < d.keys.size(); ++k)
        if (!d.keys[k].components.empty() && d.keys[k].components[0] == field) {
            if (const std::string cond = FileInternals::OptionalCondition(f, static_cast<int>(k));
                !cond.empty())
                text += " AND " + cond;
            // Only the first key that `field` leads is considered, even when it has no condition
            // to add.
            break;
        }
    // The brackets keep an OR inside the condition from escaping the field test before it.
    text += " AND (" + sql.sql + ") LIMIT 1";
    sqlite3_stmt* st = db->Prepare(text);
    if (!st)
        return detail::DriverFailure(db, SQLITE_ERROR, f);
    StmtGuard g(st);
    sqlite3_bind_int64(st, 1, value);
    // Parameter 1 is `value`, so the condition's first one, at index 0, goes to 2. The key
    // condition added above must bring no parameters of its own, or these numbers would shift.
    for (std::size_t i = 0; i < sql.params.size(); ++i)
        detail::BindValue(st, static_cast<int>(i + 2), sql.params[i]);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return detail::DriverFailure(db, rc, f);
    met = rc == SQLITE_ROW;
    ClearError();
    return 0;
}

int DistinctNumbers(DataFile& f, int field, const Expression& condition, const Bindings& names,
                    std::vector<std::int64_t>& out, std::size_t most, ValueScan* how) {
    out.clear();
    Found found{out, most, {}};
    ValueScan local;
    ValueScan& scan = how ? *how : local;
    scan = {};
    detail::Db* db = f.IsOpen() ? FileInternals::Conn(f) : nullptr;
    if (!db) {
        SetError(ErrNotOpen, 0, {}, f.Label());
        return ErrNotOpen;
    }
    const auto& d = f.Decl();
    bool foreign = false;
    const SqlFragment sql = Translate(f, condition, names, foreign);
    // Tested before `ok`, which is false here too: otherwise the condition would go to the
    // record-by-record scan, where the other file's field does not follow along.
    if (foreign) {
        scan.refused = true;
        SetError(ErrInvalidFile, 0, "the condition names another file's field", f.Label());
        return ErrInvalidFile;
    }
    if (!sql.ok) {
        if (const int rc = ScanEvaluated(f, field, condition, names, found))
            return rc;
        found.Finish();
        ClearError();
        return 0;
    }
    scan.inSql = true;
    // DISTINCT lets SQLite drop repeats as it goes; the order is ours to make. With windows
    // to keep live the pass goes by ranges of record pointers, a slice at a time.
    const bool sliced = SliceClock::Active();
    // DISTINCT works within one run of the statement. In a sliced pass a value can come back in a
    // later range, and Found drops it then.
    std::string text = "SELECT DISTINCT " + detail::Quote(d.fields[field].name) + " FROM " +
                       FileInternals::Table(f) + " WHERE (" + sql.sql + ")";
    if (sliced)
        text += " AND \"_pointer\" > ? AND \"_pointer\" <= ?";
    sqlite3_stmt* st = db->Prepare(text);
    if (!st)
        return detail::DriverFailure(db, SQLITE_ERROR, f);
    StmtGuard g(st);
    const int n = static_cast<int>(sql.params.size());
    for (int i = 0; i < n; ++i)
        detail::BindValue(st, i + 1, sql.params[i]);
    std::int64_t from = 0, last = 0, width = 16384;
    // Taken once, before the first slice: records added beyond it during a pause are read only if
    // the final range happens to reach them.
    if (sliced)
        if (const int rc = detail::HighestPointer(f, last))
            return rc;
    SliceClock clock;
    for (;;) {
        const auto t0 = std::chrono::steady_clock::now();
        if (sliced) {
            // SQLite takes new bindings only after a reset, which keeps the condition's values
            // bound; just the two range ends change.
            sqlite3_reset(st);
            sqlite3_bind_int64(st, n + 1, from);
            sqlite3_bind_int64(st, n + 2, from + width);
        }
        int rc;
        while (!found.Full() && (rc = sqlite3_step(st)) == SQLITE_ROW)
            found.Add(sqlite3_column_int64(st, 0));
        // Must come before the check of `rc`, which still holds SQLITE_ROW when the limit ended
        // the loop and would be taken for a failure.
        if (found.Full())
            break;
        if (rc != SQLITE_DONE)
            return detail::DriverFailure(db, rc, f);
        // An unsliced pass is done after one round. With `last` 40000 the first range ends at
        // 16384; if the width then doubles, the second ends at 49152 and is the final one.
        if (!sliced || from + width >= last)
            break;
        // Moves on by the width just read, before that width changes. Doubling first would jump
        // from 0 to 32768 and skip pointers 16385 to 32768.
        from += width;
        // Ranges sized to take about a quarter of a slice.
        const auto took = std::chrono::steady_clock::now() - t0;
        // The width stays between 1024 and 32768. The gap between the two time limits keeps it
        // from swinging: a range under an eighth of a slice should, once doubled, take about a
        // quarter at most, well short of the half that shrinks it.
        if (took < kSliceTime / 8 && width < 32768)
            width *= 2;
        else if (took > kSliceTime / 2 && width > 1024)
            width /= 2;
        if (clock.Due()) {
            // Ends the statement's read so that it is not held open through the pause. The values
            // came straight from the statement, so there is no buffer to give back here.
            sqlite3_reset(st);
            clock.Pause();
            if (!f.IsOpen() || FileInternals::Conn(f) != db) {
                SetError(ErrNotOpen, 0, {}, f.Label());
                return ErrNotOpen;
            }
        }
    }
    // After an early stop these are the first values met, sorted, not the smallest ones in the
    // file.
    found.Finish();
    ClearError();
    return 0;
}

} // namespace rt
