// The sorted snapshot that walks an order no key covers; see ordered_snapshot.h.
#include "runtime/data/ordered_snapshot.h"

#include "runtime/data/internal.h"

#include <algorithm>
#include <cstdlib>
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

// A value as a key component of field `f` holds it, as a view's join compares its link.
SqlValue AsKeyValue(const SqlValue& v, const FieldDesc& f, bool noCase) {
    if (!f.IsText()) {
        if (const auto* i = std::get_if<std::int64_t>(&v))
            return *i;
        return static_cast<std::int64_t>(
            std::strtoll(std::get<std::string>(v).c_str(), nullptr, 10));
    }
    const std::string t = std::holds_alternative<std::string>(v)
                              ? std::get<std::string>(v)
                              : std::to_string(std::get<std::int64_t>(v));
    return noCase ? Fold(t) : std::string(RTrim(t));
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

OrderedSnapshot::OrderedSnapshot(std::vector<JoinedOrderPart> joined)
    : joined_(std::move(joined)) {}

int OrderedSnapshot::Mark(DataFile& f, FileMark& mark) {
    Db* db = FileInternals::Conn(f);
    if (!db) {
        SetError(ErrNotOpen, 0, {}, f.Label());
        return ErrNotOpen;
    }
    mark.conn = db;
    mark.changes = sqlite3_total_changes64(db->handle());
    sqlite3_stmt* st = db->Prepare("PRAGMA " + Quote(FileInternals::Schema(f)) + ".data_version");
    if (!st) {
        SetError(ErrDriver, db->Code(), db->Message(), f.Label());
        return ErrDriver;
    }
    StmtGuard g(st);
    if (sqlite3_step(st) != SQLITE_ROW) {
        const int code = (db->Code() & 0xff) == SQLITE_BUSY ? ErrLocked : ErrDriver;
        SetError(code, db->Code(), db->Message(), f.Label());
        return code;
    }
    mark.dataVersion = sqlite3_column_int64(st, 0);
    return 0;
}

OrderedSnapshot::Stamp OrderedSnapshot::Current(DataFile& f, const Cursor& c, int& rc) const {
    Stamp s;
    rc = Mark(f, s.file);
    for (const auto& j : joined_) {
        if (rc != 0)
            return s;
        s.joined.emplace_back();
        rc = Mark(*j.child, s.joined.back());
    }
    if (rc != 0)
        return s;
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
    if (rc != 0)
        return rc;
    if (built_ && now == stamp_)
        return 0;
    return Build(f, c, now);
}

// The joined file in its key order: the first record of each link value is the one a
// one-to-one join reads.
int OrderedSnapshot::Load(const JoinedOrderPart& j, Lookup& out) {
    DataFile& child = *j.child;
    const auto& d = child.Decl();
    const auto& key = d.keys[j.key];
    const std::size_t n = std::min(j.parentFields.size(), key.components.size());
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < n; ++i)
        sql += Quote(d.fields[key.components[i]].name) + ", ";
    sql += Quote(d.fields[j.field].name) + " FROM " + FileInternals::Table(child);
    if (const std::string cond = FileInternals::OptionalCondition(child, j.key); !cond.empty())
        sql += " WHERE " + cond;
    sql += " ORDER BY ";
    for (int component : key.components)
        sql += FileInternals::SortColumn(child, component, key.noCase()) + ", ";
    sql += "\"_pointer\"";
    Db* db = FileInternals::Conn(child);
    sqlite3_stmt* st = db ? db->Prepare(sql) : nullptr;
    if (!st) {
        SetError(db ? ErrDriver : ErrNotOpen, db ? db->Code() : 0, db ? db->Message() : "",
                 child.Label());
        return db ? ErrDriver : ErrNotOpen;
    }
    StmtGuard g(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<SqlValue> link;
        for (std::size_t i = 0; i < n; ++i)
            link.push_back(AsKeyValue(Column(st, static_cast<int>(i)), d.fields[key.components[i]],
                                      key.noCase()));
        SqlValue v = Column(st, static_cast<int>(n));
        if (auto* t = std::get_if<std::string>(&v))
            *t = Fold(*t);
        out.emplace(std::move(link), std::move(v));
    }
    if (rc != SQLITE_DONE) {
        const int code = (rc & 0xff) == SQLITE_BUSY ? ErrLocked : ErrDriver;
        SetError(code, db->Code(), db->Message(), child.Label());
        return code;
    }
    return 0;
}

int OrderedSnapshot::Build(DataFile& f, const Cursor& c, const Stamp& stamp) {
    built_ = false;
    parts_ = c.parts.size();
    desc_.clear();
    // Each part reads its expression, or a joined part the walked record's link fields.
    std::vector<const JoinedOrderPart*> joinedAt(parts_, nullptr);
    for (const auto& j : joined_)
        if (j.part < parts_)
            joinedAt[j.part] = &j;
    std::vector<Lookup> lookups(parts_);
    std::vector<bool> fold;
    std::string sql = "SELECT \"_pointer\"";
    for (std::size_t i = 0; i < parts_; ++i) {
        desc_.push_back(c.parts[i].desc);
        fold.push_back(!joinedAt[i] && EndsWith(c.parts[i].expr, kFoldSuffix));
        if (const JoinedOrderPart* j = joinedAt[i]) {
            if (int rc = Load(*j, lookups[i]))
                return rc;
            for (int parent : j->parentFields)
                sql += ", " + Quote(f.Decl().fields[parent].name);
        } else {
            sql += ", " + c.parts[i].expr;
        }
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
    std::vector<SqlValue> link; // a joined part's key values, reused row after row
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        rowids.push_back(sqlite3_column_int64(st, 0));
        int column = 1;
        for (std::size_t i = 0; i < parts_; ++i) {
            if (const JoinedOrderPart* j = joinedAt[i]) {
                const auto& cd = j->child->Decl();
                const auto& key = cd.keys[j->key];
                link.clear();
                for (std::size_t k = 0; k < j->parentFields.size(); ++k) {
                    SqlValue v = Column(st, column++);
                    if (k < key.components.size())
                        link.push_back(AsKeyValue(v, cd.fields[key.components[k]], key.noCase()));
                }
                auto found = lookups[i].find(link);
                if (found != lookups[i].end())
                    values.push_back(found->second);
                else if (cd.fields[j->field].IsText())
                    values.emplace_back(std::string());
                else
                    values.emplace_back(std::int64_t{0});
                continue;
            }
            SqlValue v = Column(st, column++);
            if (fold[i])
                if (auto* t = std::get_if<std::string>(&v))
                    *t = Fold(*t);
            values.push_back(std::move(v));
        }
    }
    if (rc != SQLITE_DONE) {
        const int code = (rc & 0xff) == SQLITE_BUSY ? ErrLocked : ErrDriver;
        SetError(code, db->Code(), db->Message(), f.Label());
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
    sqlite3_stmt* st =
        db->Prepare("SELECT " + FileInternals::SelectList(f) + " FROM " + FileInternals::Table(f) + " WHERE \"_pointer\" = ?");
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
