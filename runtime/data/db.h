// Internal to runtime/data: its own sources (and their tests) include it, no other library.
// The data layer's own SQL helpers: values bound and read, key-order walks, positions and
// the folding collation. Internal to the data layer; the stored layout they work on is
// public (stored_layout.h).
#pragma once

#include "runtime/data/datafile.h"
#include "runtime/data/stored_layout.h"

#include <array>
#include <chrono>
#include <sqlite3.h>
#include <string>
#include <variant>

namespace rt::detail {

// The data layer names the stored layout's parts as its own.
using layout::CheckLayout;
using layout::CorrectRecordCount;
using layout::CreateIndexSql;
using layout::CreateLayout;
using layout::CreateSupportSql;
using layout::CreateTableSql;
using layout::Db;
using layout::DeclaredColumns;
using layout::Fold;
using layout::FoldInto;
using layout::IndexName;
using layout::LayoutReadFailed;
using layout::LoadProbe;
using layout::MapSqlite;
using layout::OptionalConditionSql;
using layout::Quote;
using layout::ShadowedFields;
using layout::ShadowName;
using layout::StmtGuard;

using SqlValue = std::variant<std::int64_t, std::string>;

void Bind(sqlite3_stmt* s, int index, const SqlValue& v);
SqlValue Column(sqlite3_stmt* s, int index);

// The read transaction of a connection inside a read scope (read_scope.h), or the write
// transaction it is in. Rows read under a token stay true while it is StillValid: the same
// transaction, and no write on the connection since. generation 0: neither, nothing may be
// kept.
struct ReadToken {
    Db* db = nullptr;
    std::uint64_t generation = 0;
    std::int64_t changes = 0;
    bool inWrite = false; // the connection is in a write transaction
    // Outside every scope and transaction (generation 0): rows read without holding a lock,
    // kept while the files are as they were (LooseRead): this connection's change count,
    // the process's commit count and the files' change counters, looked at last at `looked`.
    bool loose = false;
    std::uint64_t commits = 0;
    int files = 0;
    std::array<std::uint32_t, 4> counters{};
    std::chrono::steady_clock::time_point looked{};
};
ReadToken EnterRead(Db* db);
bool StillValid(const ReadToken& t);
// Outside every read scope and transaction: a token for rows read ahead now without holding
// the files' lock. Not loose when the files cannot tell their commits (a file in WAL mode,
// more files than a token holds).
ReadToken LooseRead(Db* db);
// Whether rows read under loose token `kept` still hold. A commit through any connection of
// this process, or a write of this one, ends them at once. Another program's commit is found
// by the files' change counters, which cost a read of each file's header: they are looked at
// again once kLooseLook has passed since the last look, and so such a commit is seen by the
// steps that begin that long after it, as though it had waited for a read scope's lock.
bool LooseStillValid(ReadToken& kept);
inline constexpr std::chrono::microseconds kLooseLook{1000};
// Counts the commits of the process's connections (their commit hook).
void NoteCommit();
int ScopeBatchRows(); // the innermost scope's batch size, 0 for the default
// Every write ends the read transactions of the thread's scopes first.
void BeforeWrite();
// A connection that closes leaves the scopes.
void ForgetConnection(Db* db);

// One value read ahead: a number, or a text kept in the read-ahead's text store.
struct AheadCell {
    std::int64_t number = 0;
    std::uint32_t offset = 0, length = 0;
    bool text = false;
};

// Rows a walk read ahead in one statement: `width` values each (the file's columns, the
// order's parts, then the joined files' columns), served to the next steps in the same
// direction while still valid. Texts share one store, so a row costs no allocation.
struct ReadAhead {
    std::vector<AheadCell> values;
    std::string texts;
    int width = 0;
    std::size_t count = 0, next = 0;
    bool forward = true;
    bool complete = false; // the statement ran out: nothing lies beyond its last row
    // A filtered read examined rows past its last passing one: the walk goes on after the
    // last examined (a position) once the rows are served.
    bool resume = false;
    std::string resumeAt;
    ReadToken token;
    void Drop() {
        values.clear();
        texts.clear();
        count = next = 0;
        resume = false;
        token = {};
    }
};

// Appends the values of one file's SelectList columns, from `col` on, as its buffer takes
// them: numbers, and texts ("" for NULL); a NULL pointer (an unmatched join) reads as 0.
void KeepFile(const DataFile& f, sqlite3_stmt* st, int& col, ReadAhead& out);

// A walk over one file in some order: the order's SQL expressions (rowid follows as the
// last part), a fixed condition with its parameters, and where the walk stands.
struct OrderPart {
    std::string expr;
    bool desc = false;
};
struct Cursor {
    int key = -1; // the key it walks, -1 for stored order or an order expression
    std::vector<OrderPart> parts;
    std::string where; // "" or a condition with anonymous parameters
    std::vector<SqlValue> whereParams;
    std::string filter; // "" or a view's translated filter, with its parameters
    std::vector<Value> filterParams;
    enum class State { Start, At, After } state = State::Start;
    std::vector<SqlValue> anchor; // values of the first anchor.size() parts
    bool withRowid = false;       // anchor includes the rowid (after a read, a position)
    std::int64_t rowid = 0;
    bool inclusive = false;
    bool pointerDesc = false; // the rowid part runs backwards too (a key read backwards)
    // Files joined one-to-one and read with each row by the same statement: the FROM
    // clause's tail (the file's table is "t0" then) and their columns, each file's
    // SelectList in order; a file without a match reads as a NULL pointer.
    // joinFrom follows the file's table named "t0".
    std::string joinFrom, joinSelect;
    std::vector<DataFile*> joinedFiles;
    ReadAhead ahead;
    int batchCap = 0;  // at most this many rows per statement (0: no cap; a lookup takes 1)
    int batchSize = 0; // what the last statement asked for: the default grows with the walk
    // Most rows the filter examined last passed it: a filtered read takes whole rows with
    // the test beside them in one statement, rather than pointers first and rows after.
    bool denseFilter = false;
};
// Reads the next/previous record of the walk into the file's buffer: 0, 33 or an error.
int Step(DataFile& f, Cursor& c, bool forward);
// A statement on the file failed with `rc`: a busy file is ErrLocked, anything else
// ErrDriver; set as the file's error and returned.
int DriverFailure(Db* db, int rc, const DataFile& f);
// The highest pointer in use (0 for an empty file) into `top`: 0, or the failure as above.
int HighestPointer(const DataFile& f, std::int64_t& top);
// How long a filtered walk through a key may go without a passing row before one pass in
// stored order takes over (30 ms; 0 makes every filtered walk take the pass, as the tests need).
void SetWalkBudget(std::chrono::microseconds budget);
// How long one statement of an unfiltered walk reads on once it has a row (half a slice; 0
// gives a statement a row, as the tests need). Returns the time it had.
std::chrono::microseconds SetBatchTime(std::chrono::microseconds time);
// A filtered walk's statements: how many rows each examines through the order's key (tests
// make it small), and whether a pass in stored order may take over (tests look at the walk
// alone without it).
struct FilteredWalkLimits {
    int examineRows = 1024;
    bool pass = true;
};
void SetFilteredWalkLimits(const FilteredWalkLimits& limits);
// The order of a key (-1 = stored order).
Cursor KeyCursor(const DataFile& f, int key);
// Values of the first n components of a key from the file's buffer, as the index holds them.
std::vector<SqlValue> KeyValues(const DataFile& f, int key, int n);
// The value of one field of the buffer as an order over it compares it (folded text when
// `noCase`, text without trailing blanks, or the number).
SqlValue SortValue(const DataFile& f, int field, bool noCase);
std::string EncodePosition(int key, const std::vector<SqlValue>& values, std::int64_t rowid);
bool DecodePosition(const std::string& pos, int& key, std::vector<SqlValue>& values,
                    std::int64_t& rowid);

// The folding collation used by order expressions over unkeyed text, and the case-mapping
// functions (rt::kSqlUpper, rt::kSqlLower) that translated filters call.
void RegisterCollation(sqlite3* db);
inline constexpr const char* kSqlFold = "tdp_fold"; // what the shadow columns hold
void BindValue(sqlite3_stmt* s, int index, const Value& v);

} // namespace rt::detail
