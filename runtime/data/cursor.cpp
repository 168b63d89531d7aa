// Walks over one file in key order: the order of a key, the keyset query of each step (a
// filtered walk's bounded statements among them), and the positions a walk leaves and
// restarts from.
#include "runtime/data/db.h"
#include "runtime/data/internal.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/slices.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <variant>

namespace rt::detail {

Cursor KeyCursor(const DataFile& f, int key) {
    Cursor c;
    if (key < 0)
        return c;
    c.key = key;
    const auto& k = f.Decl().keys[key];
    for (int comp : k.components)
        c.parts.push_back({FileInternals::SortColumn(f, comp, k.noCase()), false});
    c.where = FileInternals::OptionalCondition(f, key);
    return c;
}

std::vector<SqlValue> KeyValues(const DataFile& f, int key, int n) {
    const auto& d = f.Decl();
    const auto& k = d.keys[key];
    if (n <= 0 || n > static_cast<int>(k.components.size()))
        n = static_cast<int>(k.components.size());
    std::vector<SqlValue> out;
    for (int i = 0; i < n; ++i)
        out.push_back(SortValue(f, k.components[i], k.noCase()));
    return out;
}

SqlValue SortValue(const DataFile& f, int field, bool noCase) {
    const auto& fd = f.Decl().fields[field];
    if (!fd.IsText())
        return fd.getNumber(f.Buffer());
    std::string_view t = fd.getText(f.Buffer());
    return noCase ? Fold(t) : std::string(RTrim(t));
}

namespace {

// The keyset condition "after (or before) the anchor in walk order".
void KeysetCondition(const Cursor& c, bool forward, std::string& sql,
                     std::vector<SqlValue>& params) {
    std::vector<OrderPart> parts(c.parts.begin(),
                                 c.parts.begin() + static_cast<long>(c.anchor.size()));
    std::vector<SqlValue> values = c.anchor;
    if (c.withRowid) {
        parts.push_back({"\"_pointer\"", c.pointerDesc});
        values.emplace_back(c.rowid);
    }
    if (parts.empty())
        return;
    bool same = true;
    for (const auto& p : parts)
        if (p.desc != parts[0].desc)
            same = false;
    // A shorter anchor (a partial key) covers every record that shares its prefix.
    bool inclusive = c.inclusive || !c.withRowid;
    if (same) {
        bool greater = forward != parts[0].desc;
        std::string op = greater ? ">" : "<";
        if (inclusive)
            op += "=";
        std::string lhs, rhs;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            lhs += (i ? ", " : "") + parts[i].expr;
            rhs += i ? ", ?" : "?";
        }
        sql += parts.size() == 1 ? parts[0].expr + " " + op + " ?"
                                 : "(" + lhs + ") " + op + " (" + rhs + ")";
        params.insert(params.end(), values.begin(), values.end());
        return;
    }
    sql += "(";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            sql += " OR ";
        sql += "(";
        for (std::size_t j = 0; j < i; ++j) {
            sql += parts[j].expr + " = ? AND ";
            params.push_back(values[j]);
        }
        bool greater = forward != parts[i].desc;
        sql += parts[i].expr + (greater ? " > ?" : " < ?") + ")";
        params.push_back(values[i]);
    }
    if (inclusive) {
        sql += " OR (";
        for (std::size_t j = 0; j < parts.size(); ++j) {
            sql += (j ? " AND " : "") + parts[j].expr + " = ?";
            params.push_back(values[j]);
        }
        sql += ")";
    }
    sql += ")";
}

} // namespace

namespace {

void KeepNumber(std::int64_t n, ReadAhead& out) {
    out.values.push_back({n, 0, 0, false});
}

void KeepText(sqlite3_stmt* st, int col, ReadAhead& out) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    const auto n = static_cast<std::uint32_t>(sqlite3_column_bytes(st, col));
    out.values.push_back({0, static_cast<std::uint32_t>(out.texts.size()), n, true});
    if (p)
        out.texts.append(p, n);
}

} // namespace

void KeepFile(const DataFile& f, sqlite3_stmt* st, int& col, ReadAhead& out) {
    KeepNumber(sqlite3_column_int64(st, col++), out);
    KeepNumber(sqlite3_column_int64(st, col++), out);
    for (const auto& fd : f.Decl().fields) {
        if (fd.IsText())
            KeepText(st, col, out);
        else
            KeepNumber(sqlite3_column_int64(st, col), out);
        ++col;
    }
}

namespace {

SqlValue CellValue(const AheadCell& cell, const std::string& texts) {
    if (cell.text)
        return texts.substr(cell.offset, cell.length);
    return cell.number;
}

// The next row of the read-ahead becomes the current record and the walk's anchor.
void Serve(DataFile& f, Cursor& c) {
    const auto& texts = c.ahead.texts;
    const AheadCell* row = &c.ahead.values[c.ahead.next * static_cast<std::size_t>(c.ahead.width)];
    ++c.ahead.next;
    FileInternals::ReadValues(f, row, texts);
    const int first = FileInternals::ColumnsPerRow(f);
    c.anchor.clear();
    for (std::size_t i = 0; i < c.parts.size(); ++i)
        c.anchor.push_back(CellValue(row[first + static_cast<long>(i)], texts));
    const AheadCell* joined = row + first + static_cast<long>(c.parts.size());
    for (DataFile* child : c.joinedFiles) {
        // An unmatched join leaves the joined buffer blank, as a lookup that found nothing.
        if (joined[0].number == 0)
            child->Clear();
        else
            FileInternals::ReadValues(*child, joined, texts);
        joined += FileInternals::ColumnsPerRow(*child);
    }
    c.rowid = f.Pointer();
    c.withRowid = true;
    c.inclusive = false;
    c.state = Cursor::State::After;
}

void Keep(const DataFile& f, sqlite3_stmt* st, Cursor& c) {
    auto& out = c.ahead;
    int col = 0;
    KeepFile(f, st, col, out);
    for (std::size_t i = 0; i < c.parts.size(); ++i, ++col) {
        if (sqlite3_column_type(st, col) == SQLITE_TEXT)
            KeepText(st, col, out);
        else
            KeepNumber(sqlite3_column_int64(st, col), out);
    }
    for (const DataFile* child : c.joinedFiles)
        KeepFile(*child, st, col, out);
}

// The token rows read now are kept under: the scope's or the write transaction's, else a
// loose one (db.h).
ReadToken WalkToken(Db* db) {
    ReadToken t = EnterRead(db);
    return t.generation == 0 ? LooseRead(db) : t;
}

// Rows per statement: one when nothing read ahead could be trusted, the scope's size when
// it names one, else a few that double as the walk goes on. Outside a scope they start at
// two, so that a lookup of one record reads little more than it did.
int BatchSize(Cursor& c, const ReadToken& token) {
    if (token.generation == 0 && !token.loose)
        return 1;
    int n = ScopeBatchRows();
    if (n <= 0)
        n = c.batchSize > 0 ? std::min(c.batchSize * 2, 1024) : token.loose ? 2 : 16;
    if (c.batchCap > 0)
        n = std::min(n, c.batchCap);
    return std::max(n, 1);
}

std::chrono::microseconds walkBudget = std::chrono::milliseconds(30);
// How long one statement of a plain walk reads on once it has a row: rows the cache does not
// hold yet (a key order over a cold file) can take many times what the batch was sized for.
std::chrono::microseconds batchTime = kSliceTime / 2;
FilteredWalkLimits filteredLimits;

// A bound parameter: a value of the walk's own (a condition, a key) or of a translated filter.
using Param = std::variant<SqlValue, Value>;

// What a statement of a walk reads.
enum class Shape {
    Rows,     // whole rows that pass the filter, in walk order
    Examine,  // the pointers and order values of rows in walk order, each with whether it passes
    Tested,   // whole rows in walk order, each with whether it passes (a filter most pass)
    Pointers, // the pointers of the first passing rows in walk order within a range of pointers
    FromSet,  // whole rows that pass among a list of pointers, in walk order
    Prune,    // the pointers of the first passing rows in walk order among a list of them
};

struct WalkSql {
    std::string text;
    std::vector<Param> params;
};

// The statement of one read of the walk from where the cursor stands. `scan`: the rows from
// one pass over the table in stored order, sorted on the way, instead of a walk through the
// order's key.
WalkSql Statement(const DataFile& f, const Cursor& c, bool forward, Shape shape, bool scan) {
    WalkSql out;
    auto addFilterParams = [&] {
        for (const auto& v : c.filterParams)
            out.params.emplace_back(v);
    };
    const bool pointers = shape == Shape::Pointers || shape == Shape::Prune;
    // Rows examined are mostly rows that fail: they are read no further than the filter
    // needs, and the joined files only when it tests their fields.
    const bool lean = pointers || shape == Shape::Examine;
    const bool joined =
        !c.joinedFiles.empty() && (!lean || c.filter.find("\".\"j") != std::string::npos);
    std::string& sql = out.text;
    if (pointers) {
        sql = "SELECT \"_pointer\"";
    } else if (shape == Shape::Examine) {
        sql = "SELECT \"_pointer\"";
        for (const auto& p : c.parts)
            sql += ", " + p.expr;
    } else {
        sql = "SELECT " + FileInternals::SelectList(f);
        for (const auto& p : c.parts)
            sql += ", " + p.expr;
        sql += c.joinSelect;
    }
    if (shape == Shape::Examine || shape == Shape::Tested) {
        // As WHERE takes it: NULL and anything false fail. Last, after the joined columns.
        sql += ", CASE WHEN (" + c.filter + ") THEN 1 ELSE 0 END";
        addFilterParams();
    }
    sql += " FROM " + FileInternals::Table(f);
    if (joined)
        sql += " AS \"t0\"";
    const bool walksKey = shape == Shape::Rows || shape == Shape::Examine || shape == Shape::Tested;
    if (scan || !walksKey)
        sql += " NOT INDEXED";
    if (joined)
        sql += c.joinFrom;
    std::string cond;
    auto also = [&cond](const std::string& more) {
        cond = cond.empty() ? more : "(" + cond + ") AND " + more;
    };
    if (!c.where.empty()) {
        cond = c.where;
        for (const auto& v : c.whereParams)
            out.params.emplace_back(v);
    }
    if (!c.filter.empty() && shape != Shape::Examine && shape != Shape::Tested) {
        also("(" + c.filter + ")");
        addFilterParams();
    }
    if (c.state != Cursor::State::Start) {
        std::string ks;
        std::vector<SqlValue> keyset;
        KeysetCondition(c, forward, ks, keyset);
        if (!ks.empty())
            also(ks);
        for (auto& v : keyset)
            out.params.emplace_back(std::move(v));
    }
    if (shape == Shape::Pointers)
        also("\"_pointer\" > ? AND \"_pointer\" <= ?");
    if (shape == Shape::FromSet || shape == Shape::Prune)
        also("\"_pointer\" IN (SELECT value FROM json_each(?))");
    if (!cond.empty())
        sql += " WHERE " + cond;
    sql += " ORDER BY ";
    for (const auto& p : c.parts)
        sql += p.expr + ((p.desc == forward) ? " DESC, " : ", ");
    sql += c.pointerDesc == forward ? "\"_pointer\" DESC LIMIT ?" : "\"_pointer\" LIMIT ?";
    return out;
}

// Binds the statement's parameters from the first; returns the number of the next one.
int BindAll(sqlite3_stmt* st, const std::vector<Param>& params) {
    int n = 1;
    for (const auto& p : params) {
        if (const auto* v = std::get_if<SqlValue>(&p))
            Bind(st, n++, *v);
        else
            BindValue(st, n++, std::get<Value>(p));
    }
    return n;
}

// Where a walk stands, to go back to.
struct Place {
    Cursor::State state;
    std::vector<SqlValue> anchor;
    bool withRowid;
    std::int64_t rowid;
    bool inclusive;
};

Place PlaceOf(const Cursor& c) {
    return {c.state, c.anchor, c.withRowid, c.rowid, c.inclusive};
}

void GoTo(Cursor& c, const Place& p) {
    c.state = p.state;
    c.anchor = p.anchor;
    c.withRowid = p.withRowid;
    c.rowid = p.rowid;
    c.inclusive = p.inclusive;
}

// The walk stands after a row it examined: its order values and pointer.
Place After(std::vector<SqlValue> values, std::int64_t rowid) {
    return {Cursor::State::After, std::move(values), true, rowid, false};
}

// While it lives, a statement on the connection stops (SQLITE_INTERRUPT) once it has run
// for half a slice, provided it has got somewhere (`progress` above 0): a read the cache
// does not hold yet may take far longer a row than the statement was sized for.
class StatementTime {
public:
    StatementTime(sqlite3* db, const int& progress)
        : db_(db), progress_(progress), start_(std::chrono::steady_clock::now()) {
        sqlite3_progress_handler(db_, 1000, &StatementTime::Check, this);
    }
    ~StatementTime() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    StatementTime(const StatementTime&) = delete;
    StatementTime& operator=(const StatementTime&) = delete;
    static bool CutShort(int rc) { return (rc & 0xff) == SQLITE_INTERRUPT; }

private:
    static int Check(void* p) {
        const auto* self = static_cast<StatementTime*>(p);
        return self->progress_ > 0 &&
               std::chrono::steady_clock::now() - self->start_ >= kSliceTime / 2;
    }
    sqlite3* db_;
    const int& progress_;
    std::chrono::steady_clock::time_point start_;
};

// One clock for the filtered reads that follow each other closely (a page of them, each
// finding its rows within a slice): they still pause once their slice is over. A read that
// comes after a while starts a slice of its own.
class WalkClock {
public:
    static SliceClock& Begin() {
        auto& w = Get();
        if (std::chrono::steady_clock::now() - w.lastEnd_ > kSliceTime)
            w.clock_ = SliceClock();
        return w.clock_;
    }
    static void End() { Get().lastEnd_ = std::chrono::steady_clock::now(); }

private:
    static WalkClock& Get() {
        static WalkClock w;
        return w;
    }
    SliceClock clock_;
    std::chrono::steady_clock::time_point lastEnd_;
};

double Elapsed(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// A filtered walk's read: the rows that pass after where the cursor stands, read ahead. It
// never runs one statement over the whole file: each examines a bounded number of rows and
// says which pass, and between them the program's windows get their pause (slices.h). When
// the walk through the order's key finds nothing for a while, a pass over the table in
// stored order, a range of pointers at a time, collects the first passing rows of each range
// instead; the first of those in walk order are the rows.
class FilteredRead {
public:
    FilteredRead(DataFile& f, Cursor& c, bool forward, Db* db, ReadToken& token, int limit)
        : f_(f), c_(c), forward_(forward), db_(db), token_(token), limit_(limit),
          entry_(PlaceOf(c)) {}

    // 0 with the rows in the cursor's read-ahead (none when nothing passes), or an error.
    int Run() {
        // Nothing is read yet: the best moment for a pause that is due.
        if (const int rc = PauseIfDue())
            return Finish(rc);
        const auto start = std::chrono::steady_clock::now();
        // A first statement over few rows: the pages it reads may not be cached yet.
        const int most = std::max(filteredLimits.examineRows, 1);
        int examine = std::min(most, 256);
        // In stored order the walk is the pass.
        const bool walkOnly = c_.parts.empty() || !filteredLimits.pass;
        for (;;) {
            if (!walkOnly && found_.empty() && Elapsed(start) * 1000 >= walkBudget.count()) {
                GoTo(c_, entry_);
                return Finish(Pass());
            }
            const auto t0 = std::chrono::steady_clock::now();
            bool ranOut = false;
            // Rows found by the lean statements are read whole first.
            if (c_.denseFilter && found_.empty()) {
                if (const int rc = Tested(std::min(examine, limit_), ranOut))
                    return Finish(rc);
                c_.ahead.complete = ranOut;
                if (ranOut || c_.ahead.count > 0)
                    return Finish(0);
            } else if (const int rc = Examine(examine, ranOut)) {
                return Finish(rc);
            }
            if (ranOut || found_.size() >= static_cast<std::size_t>(limit_) ||
                (!found_.empty() &&
                 (clock_.Due() || Elapsed(start) * 1000 >= walkBudget.count()))) {
                if (const int rc = Fetch())
                    return Finish(rc);
                c_.ahead.complete = ranOut;
                if (ranOut || c_.ahead.count > 0)
                    return Finish(0);
                // Outside a read scope another program may have written between the
                // statements: none of the rows found passes now, and the walk goes on.
                found_.clear();
            }
            GoTo(c_, resume_);
            // Statements sized to leave room in a slice.
            const double took = Elapsed(t0);
            if (took > static_cast<double>(kSliceTime.count()) / 2 && examine > 64)
                examine /= 2;
            else if (took < static_cast<double>(kSliceTime.count()) / 4 && examine < most)
                examine = std::min(examine * 2, most);
            if (found_.empty())
                if (const int rc = PauseIfDue())
                    return Finish(rc);
        }
    }

private:
    // Whether the next statements read whole rows: on once half the rows examined pass, off
    // again below a quarter, so that a filter near either mark does not switch every time.
    void NoteDensity(int passed, int examined) {
        if (examined > 0)
            c_.denseFilter = c_.denseFilter ? passed * 4 >= examined : passed * 2 >= examined;
    }

    // One statement over the next `rows` rows of the walk, whole, into the read-ahead: those
    // that pass are kept; the walk resumes after the last one examined.
    int Tested(int rows, bool& ranOut) {
        sqlite3_stmt* st = Batch(Shape::Tested, rows);
        if (!st)
            return ErrDriver;
        StmtGuard g(st);
        const int partsColumn = FileInternals::ColumnsPerRow(f_);
        const int passColumn = sqlite3_column_count(st) - 1;
        int examined = 0, passed = 0, rc;
        const StatementTime time(db_->handle(), examined);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++examined;
            if (sqlite3_column_int(st, passColumn) != 0) {
                Keep(f_, st, c_);
                ++c_.ahead.count;
                ++passed;
            }
            ResumeAfter(st, partsColumn);
        }
        NoteDensity(passed, examined);
        return BatchEnded(rc, examined < rows, ranOut);
    }

    // One statement over the next `rows` rows of the walk: those that pass are noted; the
    // walk resumes after the last one examined.
    int Examine(int rows, bool& ranOut) {
        sqlite3_stmt* st = Batch(Shape::Examine, rows);
        if (!st)
            return ErrDriver;
        StmtGuard g(st);
        const int passColumn = 1 + static_cast<int>(c_.parts.size());
        int examined = 0, passed = 0, rc;
        const StatementTime time(db_->handle(), examined);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++examined;
            ResumeAfter(st, 1);
            if (sqlite3_column_int(st, passColumn) != 0) {
                found_.push_back(sqlite3_column_int64(st, 0));
                ++passed;
                if (found_.size() >= static_cast<std::size_t>(limit_)) {
                    NoteDensity(passed, examined);
                    return 0;
                }
            }
        }
        NoteDensity(passed, examined);
        return BatchEnded(rc, examined < rows, ranOut);
    }

    // The batch statement of `shape` over the next `rows` rows of the walk, bound; null once
    // the error is set.
    sqlite3_stmt* Batch(Shape shape, int rows) {
        WalkSql q = Statement(f_, c_, forward_, shape, false);
        sqlite3_stmt* st = db_->Prepare(q.text);
        if (!st) {
            SetError(ErrDriver, db_->Code(), db_->Message(), f_.Label());
            return nullptr;
        }
        sqlite3_bind_int(st, BindAll(st, q.params), rows);
        return st;
    }

    // The walk resumes after the current row: its pointer in column 0, its key parts from
    // column `first` on.
    void ResumeAfter(sqlite3_stmt* st, int first) {
        std::vector<SqlValue> last;
        last.reserve(c_.parts.size());
        for (std::size_t i = 0; i < c_.parts.size(); ++i)
            last.push_back(Column(st, first + static_cast<int>(i)));
        resume_ = After(std::move(last), sqlite3_column_int64(st, 0));
        hasResume_ = true;
    }

    // How a batch statement ended: cut short by its time (the walk goes on after the last
    // row it got to), at its end (ran out when it gave fewer rows than asked), or failed.
    int BatchEnded(int rc, bool gaveFewer, bool& ranOut) {
        if (StatementTime::CutShort(rc))
            return 0;
        if (rc != SQLITE_DONE)
            return DriverFailure(db_, rc, f_);
        ranOut = gaveFewer;
        return 0;
    }

    // The pass in stored order from the walk's start: each range of pointers gives its first
    // passing rows in walk order, as many as the read wants, so that their union holds the
    // first rows of all.
    int Pass() {
        std::int64_t top = 0;
        if (const int rc = HighestPointer(f_, top))
            return rc;
        std::vector<std::int64_t>& found = found_;
        std::int64_t from = 0, width = 4096;
        while (from < top) {
            const auto t0 = std::chrono::steady_clock::now();
            if (const int rc = Pointers(Shape::Pointers, from, from + width, found))
                return rc;
            // The first rows of those found so far are all that can count.
            if (found.size() > 4 * static_cast<std::size_t>(limit_))
                if (const int rc = Pointers(Shape::Prune, 0, 0, found))
                    return rc;
            from += width;
            const double took = Elapsed(t0);
            const double slice = static_cast<double>(kSliceTime.count());
            if (took < slice / 8 && width < 65536)
                width *= 2;
            else if (took > slice / 3 && width > 1024)
                width /= 2;
            if (const int rc = PauseIfDue())
                return rc;
        }
        hasResume_ = false;
        if (found.empty())
            return 0;
        if (const int rc = Fetch())
            return rc;
        c_.ahead.complete = c_.ahead.count < static_cast<std::size_t>(limit_);
        return 0;
    }

    // The whole rows of the first passing pointers found, in walk order from where the read
    // started, into the read-ahead.
    int Fetch() {
        if (found_.empty())
            return 0;
        const Place at = PlaceOf(c_);
        GoTo(c_, entry_);
        WalkSql q = Statement(f_, c_, forward_, Shape::FromSet, false);
        GoTo(c_, at);
        q.params.emplace_back(SqlValue(JsonList(found_)));
        sqlite3_stmt* st = db_->Prepare(q.text);
        if (!st) {
            SetError(ErrDriver, db_->Code(), db_->Message(), f_.Label());
            return ErrDriver;
        }
        StmtGuard g(st);
        sqlite3_bind_int(st, BindAll(st, q.params), limit_);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Keep(f_, st, c_);
            ++c_.ahead.count;
        }
        return rc == SQLITE_DONE ? 0 : DriverFailure(db_, rc, f_);
    }

    static std::string JsonList(const std::vector<std::int64_t>& pointers) {
        std::string out = "[";
        for (std::size_t i = 0; i < pointers.size(); ++i)
            out += (i ? "," : "") + std::to_string(pointers[i]);
        return out + "]";
    }

    // The first passing rows' pointers of a range (added to `found`), or of `found` itself
    // (which they replace). Prepared each time: a pause may close the file.
    int Pointers(Shape shape, std::int64_t from, std::int64_t to,
                 std::vector<std::int64_t>& found) {
        WalkSql q = Statement(f_, c_, forward_, shape, true);
        sqlite3_stmt* st = db_->Prepare(q.text);
        if (!st) {
            SetError(ErrDriver, db_->Code(), db_->Message(), f_.Label());
            return ErrDriver;
        }
        StmtGuard g(st);
        int n = BindAll(st, q.params);
        if (shape == Shape::Prune) {
            const std::string list = JsonList(found);
            sqlite3_bind_text(st, n++, list.c_str(), static_cast<int>(list.size()),
                              SQLITE_TRANSIENT);
            found.clear();
        } else {
            sqlite3_bind_int64(st, n++, from);
            sqlite3_bind_int64(st, n++, to);
        }
        sqlite3_bind_int(st, n, limit_);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            found.push_back(sqlite3_column_int64(st, 0));
        return rc == SQLITE_DONE ? 0 : DriverFailure(db_, rc, f_);
    }

    // Between statements the windows may run: the read lock goes back first, since they may
    // write or wait, and the file may be closed meanwhile.
    int PauseIfDue() {
        if (!clock_.Due() || token_.inWrite)
            return 0;
        if (ReadScope::Active())
            ReadScope::EndReads();
        clock_.Pause();
        if (!f_.IsOpen() || FileInternals::Conn(f_) != db_) {
            SetError(ErrNotOpen, 0, {}, f_.Label());
            return ErrNotOpen;
        }
        token_ = WalkToken(db_);
        return 0;
    }

    int Finish(int rc) {
        WalkClock::End();
        auto& ahead = c_.ahead;
        if (rc != 0 || ahead.count == 0) {
            ahead.Drop();
            GoTo(c_, entry_); // as a walk that found nothing, it stays where it was
            return rc;
        }
        ahead.resume = hasResume_ && !ahead.complete;
        if (ahead.resume)
            ahead.resumeAt = EncodePosition(0, resume_.anchor, resume_.rowid);
        return 0;
    }

    DataFile& f_;
    Cursor& c_;
    bool forward_;
    Db* db_;
    ReadToken& token_;
    int limit_;
    Place entry_;
    Place resume_{};
    bool hasResume_ = false;
    // Pointers of the passing rows found: in walk order from the walk through the key, in
    // no order from the pass until its last statement.
    std::vector<std::int64_t> found_;
    SliceClock& clock_ = WalkClock::Begin();
};

} // namespace

int DriverFailure(Db* db, int rc, const DataFile& f) {
    const int code = (rc & 0xff) == SQLITE_BUSY ? ErrLocked : ErrDriver;
    SetError(code, db->Code(), db->Message(), f.Label());
    return code;
}

int HighestPointer(const DataFile& f, std::int64_t& top) {
    Db* db = FileInternals::Conn(f);
    sqlite3_stmt* st = db->Prepare("SELECT max(\"_pointer\") FROM " + FileInternals::Table(f));
    if (!st)
        return DriverFailure(db, SQLITE_ERROR, f);
    StmtGuard g(st);
    if (const int rc = sqlite3_step(st); rc != SQLITE_ROW)
        return DriverFailure(db, rc, f);
    top = sqlite3_column_int64(st, 0);
    return 0;
}

void SetWalkBudget(std::chrono::microseconds budget) {
    walkBudget = budget;
}

std::chrono::microseconds SetBatchTime(std::chrono::microseconds time) {
    return std::exchange(batchTime, time);
}

void SetFilteredWalkLimits(const FilteredWalkLimits& limits) {
    filteredLimits = limits;
}

namespace {

// Inside a write transaction a Put of the record the walk stands on changes none of the rows
// it read ahead, so they stay unless the Put moved that record in the walk's order (a walk
// of single reads might then meet it again).
bool KeptThroughPut(const DataFile& f, Cursor& c) {
    ReadToken& t = c.ahead.token;
    if (!t.inWrite || !c.withRowid || !t.db)
        return false;
    const std::int64_t now = sqlite3_total_changes64(t.db->handle());
    if (!FileInternals::OnlyPutOf(f, c.rowid, t.changes, now, c.key, c.parts.empty()))
        return false;
    t.changes = now;
    return StillValid(t);
}

} // namespace

int Step(DataFile& f, Cursor& c, bool forward) {
    Db* db = FileInternals::Conn(f);
    if (!db) {
        SetError(ErrNotOpen, 0, {}, f.Label());
        return ErrNotOpen;
    }
    ReadToken token = EnterRead(db);
    auto& ahead = c.ahead;
    if (ahead.count > 0 && ahead.forward == forward && ahead.token.db == db &&
        (ahead.token.loose ? token.generation == 0 && LooseStillValid(ahead.token)
                           : ahead.token.generation == token.generation &&
                                 (StillValid(ahead.token) || KeptThroughPut(f, c)))) {
        if (ahead.next < ahead.count) {
            Serve(f, c);
            ClearError();
            return 0;
        }
        if (ahead.complete) {
            SetError(ErrNoRecord, 0, {}, f.Label());
            return ErrNoRecord;
        }
        // Nothing between the last row served and the last one examined passes.
        int key;
        std::vector<SqlValue> values;
        std::int64_t rowid;
        if (ahead.resume && DecodePosition(ahead.resumeAt, key, values, rowid))
            GoTo(c, After(std::move(values), rowid));
    }
    // Rows read ahead and dropped unserved (a write between steps) were read for nothing:
    // the batches grow again from the rows the walk used, not on to their largest size.
    if (ahead.count > 0 && ahead.next < ahead.count)
        c.batchSize = std::max(static_cast<int>(ahead.next), 1);
    ahead.Drop();

    if (token.generation == 0)
        token = LooseRead(db);
    const int limit = BatchSize(c, token);
    c.batchSize = limit;
    ahead.width = FileInternals::ColumnsPerRow(f) + static_cast<int>(c.parts.size());
    for (const DataFile* child : c.joinedFiles)
        ahead.width += FileInternals::ColumnsPerRow(*child);
    ahead.forward = forward;
    // A filter few records pass would make one statement run over much of the file; inside
    // a write transaction nothing may pause, so the statement runs whole there.
    if (!c.filter.empty() && !token.inWrite) {
        FilteredRead read(f, c, forward, db, token, limit);
        if (const int rc = read.Run())
            return rc;
    } else {
        WalkSql q = Statement(f, c, forward, Shape::Rows, false);
        sqlite3_stmt* st = db->Prepare(q.text);
        if (!st) {
            SetError(ErrDriver, db->Code(), db->Message(), f.Label());
            return ErrDriver;
        }
        StmtGuard g(st);
        sqlite3_bind_int(st, BindAll(st, q.params), limit);
        const auto start = std::chrono::steady_clock::now();
        int rc;
        bool cut = false;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Keep(f, st, c);
            ++ahead.count;
            if (std::chrono::steady_clock::now() - start >= batchTime) {
                cut = true; // the next statement goes on after the last row kept
                break;
            }
        }
        if (!cut && rc != SQLITE_DONE) {
            ahead.Drop();
            return DriverFailure(db, rc, f);
        }
        ahead.complete = !cut && ahead.count < static_cast<std::size_t>(limit);
    }
    if (ahead.count == 0) {
        ahead.Drop();
        SetError(ErrNoRecord, 0, {}, f.Label());
        return ErrNoRecord;
    }
    ahead.token = token;
    Serve(f, c);
    ClearError();
    return 0;
}

// Position: "K<key>;" then per value "i<number>;" or "s<bytes>:<text>", then "r<rowid>".
std::string EncodePosition(int key, const std::vector<SqlValue>& values, std::int64_t rowid) {
    std::string out = "K" + std::to_string(key) + ";";
    for (const auto& v : values) {
        if (const auto* i = std::get_if<std::int64_t>(&v))
            out += "i" + std::to_string(*i) + ";";
        else {
            const auto& t = std::get<std::string>(v);
            out += "s" + std::to_string(t.size()) + ":" + t;
        }
    }
    return out + "r" + std::to_string(rowid);
}

bool DecodePosition(const std::string& pos, int& key, std::vector<SqlValue>& values,
                    std::int64_t& rowid) {
    values.clear();
    std::size_t p = 0;
    auto number = [&](char end, std::int64_t& out) {
        std::size_t q = pos.find(end, p);
        if (q == std::string::npos && end != '\0')
            return false;
        if (end == '\0')
            q = pos.size();
        try {
            out = std::stoll(pos.substr(p, q - p));
        } catch (...) {
            return false;
        }
        p = q + (end == '\0' ? 0 : 1);
        return true;
    };
    if (pos.empty() || pos[0] != 'K')
        return false;
    p = 1;
    std::int64_t k;
    if (!number(';', k))
        return false;
    key = static_cast<int>(k);
    while (p < pos.size()) {
        char tag = pos[p++];
        if (tag == 'i') {
            std::int64_t v;
            if (!number(';', v))
                return false;
            values.emplace_back(v);
        } else if (tag == 's') {
            std::int64_t n;
            if (!number(':', n) || n < 0 || p + static_cast<std::size_t>(n) > pos.size())
                return false;
            values.emplace_back(pos.substr(p, static_cast<std::size_t>(n)));
            p += static_cast<std::size_t>(n);
        } else if (tag == 'r') {
            return number('\0', rowid);
        } else {
            return false;
        }
    }
    return false;
}

} // namespace rt::detail

namespace rt::detail {

void FileInternals::ReadValues(DataFile& f, const AheadCell* row, const std::string& texts) {
    const auto& fields = f.decl_.fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& v = row[2 + i];
        if (fields[i].IsText())
            fields[i].setText(f.buffer_, std::string_view(texts).substr(v.offset, v.length));
        else
            fields[i].setNumber(f.buffer_, v.number);
    }
    f.SetCurrent(row[0].number, row[1].number, f.watchArmed_);
    f.KnowStored();
}

} // namespace rt::detail
