#include "runtime/data/ordered_snapshot.h"

#include "runtime/data/internal.h"

#include <algorithm>
#include <numeric>

namespace rt::detail {

namespace {

constexpr std::string_view kFoldSuffix = " COLLATE FOLD";

int CompareValues(const SqlValue& a, const SqlValue& b) {
    const auto* ai = std::get_if<std::int64_t>(&a);
    const auto* bi = std::get_if<std::int64_t>(&b);
    if (ai && bi)
        return *ai < *bi ? -1 : *ai > *bi ? 1 : 0;
    if (ai || bi) // numbers sort before text, as SQLite sorts them
        return ai ? -1 : 1;
    const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

} // namespace

bool KeyCoversOrder(const DataFile& f, const std::vector<int>& fields,
                    const std::vector<bool>& noCase, const std::vector<bool>& descending) {
    // Rowid follows the order as its last part, ascending: an index read backwards cannot
    // give a descending part with an ascending pointer after it.
    if (std::find(descending.begin(), descending.end(), true) != descending.end())
        return false;
    for (const auto& k : f.Decl().keys) {
        if (k.optional() || k.components != fields)
            continue;
        bool same = true;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (f.Decl().fields[fields[i]].IsText() && k.noCase() != noCase[i])
                same = false;
        if (same)
            return true;
    }
    return false;
}

OrderedSnapshot::Stamp OrderedSnapshot::Current(DataFile& f, const Cursor& c, int& rc) const {
    Stamp s;
    rc = 0;
    Db* db = FileInternals::Conn(f);
    if (!db) {
        rc = ErrNotOpen;
        return s;
    }
    s.conn = db;
    s.changes = sqlite3_total_changes64(db->handle());
    sqlite3_stmt* st = db->Prepare("PRAGMA " + Quote(FileInternals::Schema(f)) + ".data_version");
    if (!st) {
        rc = ErrDriver;
        return s;
    }
    StmtGuard g(st);
    if (sqlite3_step(st) != SQLITE_ROW) {
        rc = (db->Code() & 0xff) == SQLITE_BUSY ? ErrLocked : ErrDriver;
        return s;
    }
    s.dataVersion = sqlite3_column_int64(st, 0);
    s.query = FileInternals::Table(f) + "\x1f" + c.where + "\x1f" + c.filter;
    for (const auto& p : c.parts)
        s.query += "\x1f" + p.expr + (p.desc ? "-" : "+");
    for (const auto& v : c.whereParams)
        s.query += "\x1e" + (std::holds_alternative<std::int64_t>(v)
                                 ? std::to_string(std::get<std::int64_t>(v))
                                 : std::get<std::string>(v));
    for (const auto& v : c.filterParams)
        s.query += "\x1d" + std::string(v.IsText() ? "s" : "n") + v.ToText();
    return s;
}

int OrderedSnapshot::Sync(DataFile& f, const Cursor& c) {
    int rc = 0;
    Stamp now = Current(f, c, rc);
    if (rc != 0) {
        const Db* db = FileInternals::Conn(f);
        SetError(rc, db ? db->Code() : 0, db ? db->Message() : "", f.Label());
        return rc;
    }
    if (built_ && now == stamp_)
        return 0;
    return Build(f, c, now);
}

int OrderedSnapshot::Build(DataFile& f, const Cursor& c, const Stamp& stamp) {
    parts_ = c.parts.size();
    desc_.clear();
    std::vector<bool> fold;
    std::string sql = "SELECT \"_pointer\"";
    for (const auto& p : c.parts) {
        sql += ", " + p.expr;
        desc_.push_back(p.desc);
        fold.push_back(EndsWith(p.expr, kFoldSuffix));
    }
    sql += " FROM " + FileInternals::Table(f);
    std::string cond = c.where;
    if (!c.filter.empty())
        cond = cond.empty() ? "(" + c.filter + ")" : "(" + cond + ") AND (" + c.filter + ")";
    if (!cond.empty())
        sql += " WHERE " + cond;
    Db* db = FileInternals::Conn(f);
    sqlite3_stmt* st = db->Prepare(sql);
    if (!st) {
        SetError(ErrDriver, db->Code(), db->Message(), f.Label());
        return ErrDriver;
    }
    StmtGuard g(st);
    int n = 1;
    for (const auto& p : c.whereParams)
        Bind(st, n++, p);
    for (const auto& v : c.filterParams)
        BindValue(st, n++, v);

    std::vector<SqlValue> values;
    std::vector<std::int64_t> rowids;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        rowids.push_back(sqlite3_column_int64(st, 0));
        for (std::size_t i = 0; i < parts_; ++i) {
            SqlValue v = Column(st, static_cast<int>(i) + 1);
            if (fold[i])
                if (auto* t = std::get_if<std::string>(&v))
                    *t = Fold(*t);
            values.push_back(std::move(v));
        }
    }
    if (rc != SQLITE_DONE) {
        const int code = (rc & 0xff) == SQLITE_BUSY ? ErrLocked : ErrDriver;
        SetError(code, db->Code(), db->Message(), f.Label());
        built_ = false;
        return code;
    }
    values_.clear();
    rowids_.clear();
    // One part of one kind is the common case, sorted without indirection.
    if (parts_ != 1 || !SortSingle(values, rowids))
        SortIndirect(values, rowids);
    stamp_ = stamp;
    built_ = true;
    ++builds_;
    return 0;
}

// One order part of one kind: the pairs sort in place, which is several times faster than
// sorting indexes into the values.
bool OrderedSnapshot::SortSingle(std::vector<SqlValue>& values, std::vector<std::int64_t>& rowids) {
    const bool desc = desc_[0];
    auto fill = [&](auto& pairs) {
        rowids_.reserve(pairs.size());
        values_.reserve(pairs.size());
        for (auto& p : pairs) {
            rowids_.push_back(p.second);
            values_.emplace_back(std::move(p.first));
        }
    };
    const bool numbers = std::all_of(values.begin(), values.end(), [](const SqlValue& v) {
        return std::holds_alternative<std::int64_t>(v);
    });
    const bool texts = !numbers && std::all_of(values.begin(), values.end(), [](const SqlValue& v) {
        return std::holds_alternative<std::string>(v);
    });
    if (numbers) {
        std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
        pairs.reserve(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            pairs.emplace_back(std::get<std::int64_t>(values[i]), rowids[i]);
        std::sort(pairs.begin(), pairs.end(), [desc](const auto& a, const auto& b) {
            if (a.first != b.first)
                return desc ? a.first > b.first : a.first < b.first;
            return a.second < b.second;
        });
        fill(pairs);
        return true;
    }
    if (texts) {
        // The first eight bytes as one number decide most comparisons without touching
        // the strings themselves.
        struct Entry {
            std::uint64_t prefix;
            std::uint32_t index;
        };
        std::vector<Entry> entries(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::string& t = std::get<std::string>(values[i]);
            std::uint64_t prefix = 0;
            for (std::size_t b = 0; b < 8; ++b)
                prefix = (prefix << 8) | (b < t.size() ? static_cast<unsigned char>(t[b]) : 0u);
            entries[i] = {prefix, static_cast<std::uint32_t>(i)};
        }
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            if (a.prefix != b.prefix)
                return desc ? a.prefix > b.prefix : a.prefix < b.prefix;
            const int c = std::get<std::string>(values[a.index])
                              .compare(std::get<std::string>(values[b.index]));
            if (c != 0)
                return desc ? c > 0 : c < 0;
            return rowids[a.index] < rowids[b.index];
        });
        rowids_.reserve(entries.size());
        values_.reserve(entries.size());
        for (const Entry& e : entries) {
            rowids_.push_back(rowids[e.index]);
            values_.emplace_back(std::move(values[e.index]));
        }
        return true;
    }
    return false;
}

void OrderedSnapshot::SortIndirect(std::vector<SqlValue>& values,
                                   std::vector<std::int64_t>& rowids) {
    std::vector<std::uint32_t> order(rowids.size());
    std::iota(order.begin(), order.end(), 0u);
    const std::size_t parts = parts_;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t i = 0; i < parts; ++i) {
            int cmp = CompareValues(values[a * parts + i], values[b * parts + i]);
            if (cmp != 0)
                return desc_[i] ? cmp > 0 : cmp < 0;
        }
        return rowids[a] < rowids[b];
    });
    values_.reserve(values.size());
    rowids_.reserve(rowids.size());
    for (std::uint32_t i : order) {
        rowids_.push_back(rowids[i]);
        for (std::size_t p = 0; p < parts; ++p)
            values_.push_back(std::move(values[i * parts + p]));
    }
}

int OrderedSnapshot::CompareWithAnchor(std::size_t i, const Cursor& c) const {
    const std::size_t k = std::min(c.anchor.size(), parts_);
    for (std::size_t p = 0; p < k; ++p) {
        int cmp = CompareValues(values_[i * parts_ + p], c.anchor[p]);
        if (cmp != 0)
            return desc_[p] ? -cmp : cmp;
    }
    if (c.withRowid && rowids_[i] != c.rowid)
        return rowids_[i] < c.rowid ? -1 : 1;
    return 0;
}

int OrderedSnapshot::Step(DataFile& f, Cursor& c, bool forward) {
    if (int rc = Sync(f, c))
        return rc;
    const std::size_t n = rowids_.size();
    // Rows are sorted in walk order, so "before the anchor" is a prefix of them.
    const bool inclusive = c.inclusive || !c.withRowid;
    std::size_t lo = 0, hi = n;
    std::ptrdiff_t at;
    auto boundary = [&](bool countEqual) {
        std::size_t a = lo, b = hi; // first row that is not before (or at) the anchor
        while (a < b) {
            std::size_t mid = a + (b - a) / 2;
            int cmp = CompareWithAnchor(mid, c);
            if (cmp < 0 || (countEqual && cmp == 0))
                a = mid + 1;
            else
                b = mid;
        }
        return a;
    };
    if (c.state == Cursor::State::Start)
        at = forward ? 0 : static_cast<std::ptrdiff_t>(n) - 1;
    else if (forward)
        at = static_cast<std::ptrdiff_t>(boundary(!inclusive));
    else
        at = static_cast<std::ptrdiff_t>(boundary(inclusive)) - 1;

    Db* db = FileInternals::Conn(f);
    sqlite3_stmt* st = db->Prepare("SELECT " + FileInternals::SelectList(f) + " FROM " +
                                   FileInternals::Table(f) + " WHERE \"_pointer\" = ?");
    if (!st) {
        SetError(ErrDriver, db->Code(), db->Message(), f.Label());
        return ErrDriver;
    }
    for (; at >= 0 && at < static_cast<std::ptrdiff_t>(n); at += forward ? 1 : -1) {
        const auto i = static_cast<std::size_t>(at);
        StmtGuard g(st);
        sqlite3_bind_int64(st, 1, rowids_[i]);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            continue; // gone before the change marks showed it: the next row
        if (rc != SQLITE_ROW) {
            const int code = (rc & 0xff) == SQLITE_BUSY ? ErrLocked : ErrDriver;
            SetError(code, db->Code(), db->Message(), f.Label());
            return code;
        }
        FileInternals::ReadRow(f, st, 0);
        c.anchor.assign(values_.begin() + static_cast<std::ptrdiff_t>(i * parts_),
                        values_.begin() + static_cast<std::ptrdiff_t>((i + 1) * parts_));
        c.rowid = rowids_[i];
        c.withRowid = true;
        c.inclusive = false;
        c.state = Cursor::State::After;
        ClearError();
        return 0;
    }
    SetError(ErrNoRecord, 0, {}, f.Label());
    return ErrNoRecord;
}

} // namespace rt::detail
