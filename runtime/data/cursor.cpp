// Walks over one file in key order: the order of a key, the keyset query of each step, and
// the positions a walk leaves and restarts from.
#include "runtime/data/db.h"
#include "runtime/data/internal.h"

#include <algorithm>
#include <chrono>
#include <cstring>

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
        parts.push_back({"\"_pointer\"", false});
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

// The values of one file's SelectList columns as its buffer takes them: numbers, and
// texts ("" for NULL); a NULL pointer (an unmatched join) reads as 0.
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

// Rows per statement: one outside a read scope (nothing read ahead could be trusted), the
// scope's size when it names one, else a few that double as the walk goes on.
int BatchSize(Cursor& c, const ReadToken& token) {
    if (token.generation == 0)
        return 1;
    int n = ScopeBatchRows();
    if (n <= 0)
        n = c.batchSize > 0 ? std::min(c.batchSize * 2, 1024) : 16;
    if (c.batchCap > 0)
        n = std::min(n, c.batchCap);
    return std::max(n, 1);
}

std::chrono::microseconds walkBudget = std::chrono::milliseconds(30);

// While it lives, a statement on the connection stops (SQLITE_INTERRUPT) once it has run
// for the walk budget, unless the rows it found so far promise the rest sooner than a pass
// over the whole file (`passMs`) would take.
class WalkBudget {
public:
    WalkBudget(sqlite3* db, bool on, const std::size_t& found, int wanted, double passMs)
        : db_(on ? db : nullptr), found_(found), wanted_(wanted), passMs_(passMs) {
        if (!db_)
            return;
        start_ = std::chrono::steady_clock::now();
        sqlite3_progress_handler(db_, walkBudget.count() > 0 ? 2000 : 1, &WalkBudget::Check, this);
    }
    ~WalkBudget() {
        if (db_)
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
    WalkBudget(const WalkBudget&) = delete;
    WalkBudget& operator=(const WalkBudget&) = delete;

private:
    static int Check(void* p) {
        const auto* self = static_cast<WalkBudget*>(p);
        const auto spent = std::chrono::steady_clock::now() - self->start_;
        if (spent < walkBudget)
            return 0;
        if (walkBudget.count() == 0 || self->found_ == 0)
            return 1;
        const double ms = std::chrono::duration<double, std::milli>(spent).count();
        const double rest = ms *
                            static_cast<double>(self->wanted_ - static_cast<int>(self->found_)) /
                            static_cast<double>(self->found_);
        return rest > self->passMs_;
    }
    sqlite3* db_;
    const std::size_t& found_;
    int wanted_;
    double passMs_;
    std::chrono::steady_clock::time_point start_;
};

// What one pass over the file costs, roughly: a microsecond a record.
double PassMs(DataFile& f) {
    return static_cast<double>(f.Records()) / 1000.0;
}

} // namespace

void SetWalkBudget(std::chrono::microseconds budget) {
    walkBudget = budget;
}

int Step(DataFile& f, Cursor& c, bool forward) {
    Db* db = FileInternals::Conn(f);
    if (!db) {
        SetError(ErrNotOpen, 0, {}, f.Label());
        return ErrNotOpen;
    }
    const ReadToken token = EnterRead(db);
    auto& ahead = c.ahead;
    if (ahead.count > 0 && ahead.forward == forward && ahead.token.db == db &&
        ahead.token.generation == token.generation && StillValid(ahead.token)) {
        if (ahead.next < ahead.count) {
            Serve(f, c);
            ClearError();
            return 0;
        }
        if (ahead.complete) {
            SetError(ErrNoRecord, 0, {}, f.Label());
            return ErrNoRecord;
        }
    }
    ahead.Drop();

    // Parameters in the order of their `?`: fixed condition, filter, keyset.
    std::vector<SqlValue> params;
    std::string cond;
    auto also = [&cond](const std::string& more) {
        cond = cond.empty() ? more : "(" + cond + ") AND " + more;
    };
    if (!c.where.empty()) {
        cond = c.where;
        params = c.whereParams;
    }
    if (!c.filter.empty())
        also("(" + c.filter + ")");
    std::vector<SqlValue> keyset;
    if (c.state != Cursor::State::Start) {
        std::string ks;
        KeysetCondition(c, forward, ks, keyset);
        if (!ks.empty())
            also(ks);
    }
    // `scan`: the same rows from one pass over the table in stored order, sorted on the way
    // (what a filter that few records pass needs), instead of a walk through the order's key.
    auto statement = [&](bool scan) {
        std::string sql = "SELECT " + FileInternals::SelectList(f);
        for (const auto& p : c.parts)
            sql += ", " + p.expr;
        sql += c.joinSelect + " FROM " + FileInternals::Table(f);
        if (!c.joinedFiles.empty())
            sql += " AS \"t0\"";
        if (scan)
            sql += " NOT INDEXED";
        sql += c.joinFrom;
        if (!cond.empty())
            sql += " WHERE " + cond;
        sql += " ORDER BY ";
        for (const auto& p : c.parts)
            sql += p.expr + ((p.desc == forward) ? " DESC, " : ", ");
        sql += forward ? "\"_pointer\" LIMIT ?" : "\"_pointer\" DESC LIMIT ?";
        return sql;
    };
    const int limit = BatchSize(c, token);
    c.batchSize = limit;
    ahead.width = FileInternals::ColumnsPerRow(f) + static_cast<int>(c.parts.size());
    for (const DataFile* child : c.joinedFiles)
        ahead.width += FileInternals::ColumnsPerRow(*child);
    ahead.forward = forward;
    // A filtered walk through a key reads every record that fails on the way, each from
    // its own page: with few passing that is far slower than one pass in stored order.
    // The walk gets a short budget and gives way to the pass when it runs out; both give
    // the same rows. Interrupting a read is only safe outside a write transaction.
    const bool budgeted = !c.filter.empty() && !c.parts.empty() && !token.inWrite &&
                          (token.generation != 0 || sqlite3_get_autocommit(db->handle()));
    const double passMs = budgeted ? PassMs(f) : 0;
    int rc = SQLITE_OK;
    for (bool scan : {false, true}) {
        if (scan && !(budgeted && (rc & 0xff) == SQLITE_INTERRUPT))
            break;
        sqlite3_stmt* st = db->Prepare(statement(scan));
        if (!st) {
            SetError(ErrDriver, db->Code(), db->Message(), f.Label());
            return ErrDriver;
        }
        StmtGuard g(st);
        int n = 1;
        for (const auto& p : params)
            Bind(st, n++, p);
        if (!c.filter.empty())
            for (const auto& v : c.filterParams)
                BindValue(st, n++, v);
        for (const auto& p : keyset)
            Bind(st, n++, p);
        sqlite3_bind_int(st, n, limit);
        ahead.values.clear();
        ahead.texts.clear();
        ahead.count = 0;
        WalkBudget budget(db->handle(), budgeted && !scan, ahead.count, limit, passMs);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Keep(f, st, c);
            ++ahead.count;
        }
    }
    if (rc != SQLITE_DONE) {
        ahead.Drop();
        int code = (rc & 0xff) == SQLITE_BUSY ? ErrLocked : ErrDriver;
        SetError(code, db->Code(), db->Message(), f.Label());
        return code;
    }
    if (ahead.count == 0) {
        ahead.Drop();
        SetError(ErrNoRecord, 0, {}, f.Label());
        return ErrNoRecord;
    }
    ahead.complete = ahead.count < static_cast<std::size_t>(limit);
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
