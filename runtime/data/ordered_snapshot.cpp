// The sorted snapshot that walks an order no key covers; see ordered_snapshot.h.
#include "runtime/data/ordered_snapshot.h"

#include "runtime/data/internal.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/slices.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>

namespace rt::detail {

namespace {

constexpr std::string_view kFoldSuffix = " COLLATE FOLD";

// A pause lets the other fibers run, and other programs commit: the read scope's
// transaction is not held across it.
void PauseReading(SliceClock& clock) {
    if (ReadScope::Active())
        ReadScope::EndReads();
    clock.Pause();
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
    // give a descending part with an ascending pointer after it. (A view walks a key wholly
    // backwards, its pointer too, in SQL all the same.)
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

OrderedSnapshot::OrderedSnapshot(std::vector<JoinedOrderPart> joined, std::size_t endRows)
    : joined_(std::move(joined)), endRows_(std::max<std::size_t>(endRows, 1)) {}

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
        return DriverFailure(db, db->Code(), f);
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
    s.query = QueryOf(f, c);
    return s;
}

std::string OrderedSnapshot::QueryOf(const DataFile& f, const Cursor& c) const {
    std::string query = FileInternals::Table(f) + "\x1f" + c.where + "\x1f" + c.filter;
    for (const auto& p : c.parts)
        query += "\x1f" + p.expr + (p.desc ? "-" : "+");
    for (const auto& v : c.whereParams)
        query += "\x1e" + (std::holds_alternative<std::int64_t>(v)
                               ? std::to_string(std::get<std::int64_t>(v))
                               : std::get<std::string>(v));
    for (const auto& v : c.filterParams)
        query += "\x1d" + std::string(v.IsText() ? "s" : "n") + v.ToText();
    return query;
}

int OrderedSnapshot::Sync(DataFile& f, const Cursor& c, const ReadToken& token) {
    // Still inside the read transaction the marks were compared in, with nothing written
    // since: no commit of another connection can show, so only the query may differ.
    if (built_ && joined_.empty() && token.generation != 0 && token.db == syncToken_.db &&
        token.generation == syncToken_.generation && StillValid(syncToken_) &&
        QueryOf(f, c) == stamp_.query)
        return 0;
    int rc = 0;
    Stamp now = Current(f, c, rc);
    if (rc != 0)
        return rc;
    if (!built_ || !(now == stamp_))
        if ((rc = Build(f, c, now)) != 0)
            return rc;
    syncToken_ = token;
    return 0;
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
        return DriverFailure(db, rc, child);
    }
    return 0;
}

int OrderedSnapshot::Build(DataFile& f, const Cursor& c, const Stamp& stamp) {
    built_ = false;
    sorted_ = false;
    scanned_ = false;
    parts_ = c.parts.size();
    desc_.clear();
    for (const auto& p : c.parts)
        desc_.push_back(p.desc);
    Forget();
    std::vector<std::uint32_t>().swap(order_);
    head_.clear();
    tail_.clear();
    keyLed_ = false;
    std::vector<Entry>().swap(entries_);
    lastPos_ = kNowhere;
    select_ = "SELECT " + FileInternals::SelectList(f) + " FROM " + FileInternals::Table(f) +
              " WHERE \"_pointer\" IN (";
    const int key = LeadingKey(f, c);
    const int rc = key >= 0 ? PickEndsByKey(f, c, key) : PickEndsInPass(f, c);
    if (rc != 0)
        return rc;
    stamp_ = stamp;
    built_ = true;
    ++builds_;
    return 0;
}

// One pass over the rows of the walk, by ranges of record pointers (a slice each when
// windows are to be kept live): each row's pointer and order key to `row`, the key in a
// string reused from row to row. `expected` gets the highest pointer, an upper bound of
// the rows to come.
int OrderedSnapshot::Pass(DataFile& f, const Cursor& c, const RowSink& row,
                          std::int64_t* expected) {
    // Each part reads its expression, or a joined part the walked record's link fields.
    std::vector<const JoinedOrderPart*> joinedAt(parts_, nullptr);
    for (const auto& j : joined_)
        if (j.part < parts_)
            joinedAt[j.part] = &j;
    std::vector<Lookup> lookups(parts_);
    std::vector<bool> fold;
    std::string sql = "SELECT \"_pointer\"";
    for (std::size_t i = 0; i < parts_; ++i) {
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
    // With windows to keep live the values are read by ranges of record pointers, a slice
    // at a time.
    const bool sliced = SliceClock::Active();
    if (sliced)
        cond =
            (cond.empty() ? "" : "(" + cond + ") AND ") + "\"_pointer\" > ? AND \"_pointer\" <= ?";
    if (!cond.empty())
        sql += " WHERE " + cond;
    Db* db = FileInternals::Conn(f);
    std::int64_t last = 0;
    if (const int rc = HighestPointer(f, last))
        return rc;
    sqlite3_stmt* st = db->Prepare(sql);
    if (!st)
        return DriverFailure(db, SQLITE_ERROR, f);
    StmtGuard g(st);
    int n = 1;
    for (const auto& p : c.whereParams)
        Bind(st, n++, p);
    for (const auto& v : c.filterParams)
        BindValue(st, n++, v);

    std::vector<SqlValue> link; // a joined part's key values, reused row after row
    std::string orderKey;
    auto readRow = [&] {
        const std::int64_t rowid = sqlite3_column_int64(st, 0);
        int column = 1;
        orderKey.clear();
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
                    AppendOrderValue(found->second, desc_[i], orderKey);
                else if (cd.fields[j->field].IsText())
                    AppendOrderValue(std::string(), desc_[i], orderKey);
                else
                    AppendOrderValue(std::int64_t{0}, desc_[i], orderKey);
                continue;
            }
            SqlValue v = Column(st, column++);
            if (fold[i])
                if (auto* t = std::get_if<std::string>(&v))
                    *t = Fold(*t);
            AppendOrderValue(v, desc_[i], orderKey);
        }
        row(rowid, orderKey);
    };
    if (expected)
        *expected = last;
    std::int64_t from = 0, width = 4096;
    SliceClock clock;
    for (;;) {
        const auto t0 = std::chrono::steady_clock::now();
        if (sliced) {
            sqlite3_reset(st);
            sqlite3_bind_int64(st, n, from);
            sqlite3_bind_int64(st, n + 1, from + width);
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            readRow();
        if (rc != SQLITE_DONE)
            return DriverFailure(db, rc, f);
        if (!sliced || from + width >= last)
            break;
        from += width;
        // Ranges sized to take a fraction of a slice.
        const auto took = std::chrono::steady_clock::now() - t0;
        if (took < kSliceTime / 8 && width < 32768)
            width *= 2;
        else if (took > kSliceTime / 2 && width > 1024)
            width /= 2;
        if (clock.Due()) {
            sqlite3_reset(st);
            PauseReading(clock);
            if (FileInternals::Conn(f) != db) {
                SetError(ErrNotOpen, 0, {}, f.Label());
                return ErrNotOpen;
            }
        }
    }
    return 0;
}

// A row read, kept: its key copied into the store.
std::uint32_t OrderedSnapshot::Keep(std::int64_t rowid, std::string_view key) {
    rowids_.push_back(rowid);
    keys_.push_back(keyStore_.Add(key));
    return static_cast<std::uint32_t>(rowids_.size() - 1);
}

// Drops every row kept.
void OrderedSnapshot::Forget() {
    std::vector<std::string_view>().swap(keys_);
    std::vector<std::int64_t>().swap(rowids_);
    keyStore_.Clear();
    scanned_ = false;
    ++layout_;
}

// Every row's key and pointer, kept for the full sort; the sort's entries made as the rows
// come, so that no step after the pass touches them all at once.
int OrderedSnapshot::ScanAll(DataFile& f, const Cursor& c) {
    Forget();
    std::vector<Entry>().swap(entries_);
    std::int64_t expected = 0;
    const int rc = Pass(
        f, c,
        [&](std::int64_t rowid, const std::string& key) {
            if (rowids_.empty()) {
                // Room for every record at once: growing would move all rows read so far in
                // one go. The highest pointer bounds the rows, unless pointers were skipped.
                const auto room = static_cast<std::size_t>(
                    std::clamp<std::int64_t>(expected, 0, std::int64_t{1} << 26));
                rowids_.reserve(room);
                keys_.reserve(room);
                entries_.reserve(room);
            }
            const std::uint32_t row = Keep(rowid, key);
            entries_.push_back({OrderKeyPrefix(key), row});
        },
        &expected);
    if (rc != 0) {
        Forget();
        std::vector<Entry>().swap(entries_);
        return rc;
    }
    total_ = rowids_.size();
    scanned_ = true;
    return 0;
}

// The key whose order SQLite can read the ends along, or -1: with nothing filtered by a
// column (a translated filter names its columns quoted), either the first field of a key that
// holds every record leads the order, or a key that leaves blank records out (optional) holds
// the order's first parts exactly, each the same way: its index then gives those rows in walk
// order without a sort, and the blank records, whose values are all alike, are found apart.
int OrderedSnapshot::LeadingKey(const DataFile& f, const Cursor& c) const {
    if (!joined_.empty() || c.parts.empty() || !c.where.empty() ||
        c.filter.find('"') != std::string::npos)
        return -1;
    const auto& keys = f.Decl().keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& k = keys[i];
        if (!k.optional() && !k.components.empty() &&
            c.parts[0].expr == FileInternals::SortColumn(f, k.components[0], k.noCase()))
            return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& k = keys[i];
        bool holds = k.optional() && !k.components.empty() && k.components.size() <= parts_;
        for (std::size_t p = 0; holds && p < k.components.size(); ++p)
            holds = c.parts[p].expr == FileInternals::SortColumn(f, k.components[p], k.noCase()) &&
                    c.parts[p].desc == c.parts[0].desc;
        if (holds)
            return static_cast<int>(i);
    }
    return -1;
}

// The statements that read the walk along a key: the key's own rows, with its condition
// written as the index's so that SQLite reads the index, and for a key that leaves blank
// records out the blank ones, every component tested blank on the columns an order reads as
// well, so that some other key finds them without reading the whole file.
void OrderedSnapshot::PrepareKeyReads(const DataFile& f, const Cursor& c, int keyIndex) {
    keySelect_ = "SELECT \"_pointer\"";
    keyForward_.clear();
    keyBackward_.clear();
    keyFold_.clear();
    extendable_ = true;
    for (const auto& p : c.parts) {
        keySelect_ += ", " + p.expr;
        keyForward_ += p.expr + (p.desc ? " DESC, " : ", ");
        keyBackward_ += p.expr + (p.desc ? ", " : " DESC, ");
        keyFold_.push_back(EndsWith(p.expr, kFoldSuffix));
        extendable_ = extendable_ && !p.desc;
    }
    // Reading on from a row needs the index to give the whole order, pointer last.
    const auto& k = f.Decl().keys[keyIndex];
    extendable_ = extendable_ && k.components.size() == parts_;
    for (std::size_t i = 0; extendable_ && i < parts_; ++i)
        extendable_ = c.parts[i].expr == FileInternals::SortColumn(f, k.components[i], k.noCase());
    keySelect_ += " FROM " + FileInternals::Table(f) + " WHERE ";
    keyForward_ += "\"_pointer\"";
    keyBackward_ += "\"_pointer\" DESC";
    keyRanges_.clear();
    const std::string filter = c.filter.empty() ? "" : "(" + c.filter + ") AND ";
    const std::string held = FileInternals::OptionalCondition(f, keyIndex);
    if (held.empty()) {
        keyRanges_.push_back(c.filter.empty() ? "1" : "(" + c.filter + ")");
        return;
    }
    keyRanges_.push_back(filter + held);
    std::string blank = filter + "NOT " + held;
    for (int comp : k.components)
        blank += " AND " + FileInternals::SortColumn(f, comp, k.noCase()) +
                 (f.Decl().fields[comp].IsText() ? " = ''" : " = 0");
    keyRanges_.push_back(blank);
}

// Up to `most` rows of the walk that way, each range's statement merged with the others, from
// its end or from just past row `from` (extendable_ then: one row-value comparison that the
// index reads as a range), in the order of that way.
int OrderedSnapshot::ReadAlongKey(DataFile& f, const Cursor& c, bool forward, std::size_t most,
                                  std::ptrdiff_t from, std::vector<KeyRow>& out) {
    Db* db = FileInternals::Conn(f);
    std::string past, marks;
    std::vector<SqlValue> values;
    if (from >= 0) {
        values = OrderValues(keys_[static_cast<std::size_t>(from)], desc_);
        std::string cols;
        for (const auto& p : c.parts) {
            cols += p.expr + ", ";
            marks += "?, ";
        }
        past = " AND (" + cols + "\"_pointer\") " + (forward ? ">" : "<") + " (" + marks + "?)";
        values.emplace_back(rowids_[static_cast<std::size_t>(from)]);
    }
    auto before = [forward](const KeyRow& a, const KeyRow& b) {
        const int cmp = CompareOrderKeys(a.key, b.key);
        const bool less = cmp != 0 ? cmp < 0 : a.rowid < b.rowid;
        return forward ? less : !less && (cmp != 0 || a.rowid != b.rowid);
    };
    out.clear();
    for (const auto& where : keyRanges_) {
        sqlite3_stmt* st =
            db->Prepare(keySelect_ + where + past + " ORDER BY " +
                        (forward ? keyForward_ : keyBackward_) + " LIMIT " + std::to_string(most));
        if (!st) {
            SetError(ErrDriver, db->Code(), db->Message(), f.Label());
            return ErrDriver;
        }
        StmtGuard g(st);
        int n = 1;
        for (const auto& v : c.filterParams)
            BindValue(st, n++, v);
        for (const auto& v : values)
            Bind(st, n++, v);
        int rc;
        std::vector<KeyRow> rows;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            KeyRow r{{}, sqlite3_column_int64(st, 0)};
            for (std::size_t i = 0; i < parts_; ++i) {
                SqlValue v = Column(st, static_cast<int>(i + 1));
                if (keyFold_[i])
                    if (auto* t = std::get_if<std::string>(&v))
                        *t = Fold(*t);
                AppendOrderValue(v, desc_[i], r.key);
            }
            rows.push_back(std::move(r));
        }
        if (rc != SQLITE_DONE) {
            return DriverFailure(db, rc, f);
        }
        // Each statement comes in the same order: merged, the first rows of all are the first.
        std::vector<KeyRow> merged;
        merged.reserve(std::min(most, out.size() + rows.size()));
        std::merge(std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()),
                   std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
                   std::back_inserter(merged), before);
        if (merged.size() > most)
            merged.resize(most);
        out.swap(merged);
    }
    return 0;
}

// The ends read along the key. How many rows lie between them stays unknown: the last rows
// are placed at the end of a walk of unknown length, which a walk that reaches them never
// needs to know.
int OrderedSnapshot::PickEndsByKey(DataFile& f, const Cursor& c, int keyIndex) {
    PrepareKeyReads(f, c, keyIndex);
    std::vector<KeyRow> first, last;
    if (int rc = ReadAlongKey(f, c, true, endRows_, -1, first))
        return rc;
    if (int rc = ReadAlongKey(f, c, false, endRows_, -1, last))
        return rc;
    for (const KeyRow& r : first)
        head_.push_back(Keep(r.rowid, r.key));
    if (head_.size() < endRows_) { // every row is among the first
        order_.swap(head_);
        total_ = order_.size();
        sorted_ = true;
        return 0;
    }
    for (const KeyRow& r : last) // the last row first
        tail_.push_back(Keep(r.rowid, r.key));
    total_ = std::numeric_limits<std::size_t>::max() / 2;
    keyLed_ = true;
    return 0;
}

// A walk that goes on past the rows read along the key reads the next ones the same way, a
// read at a time, rather than every row of the file: a report in such an order never sorts
// the file. Once the two ends meet every row is known, in order.
int OrderedSnapshot::ExtendAlongKey(DataFile& f, const Cursor& c, bool forward) {
    std::vector<std::uint32_t>& end = forward ? head_ : tail_;
    // As few rows a read as the ends took, so that no read holds the windows long.
    const std::size_t most = endRows_;
    if (rowids_.size() <= 2 * endRows_) {
        // Room for every record at once: growing would move all rows read so far in one go.
        std::int64_t top = 0;
        if (const int rc = HighestPointer(f, top))
            return rc;
        // The rows at the ends come again when the walk reaches them.
        const auto room =
            static_cast<std::size_t>(std::clamp<std::int64_t>(top, 0, std::int64_t{1} << 26)) +
            rowids_.size() + endRows_;
        rowids_.reserve(room);
        keys_.reserve(room);
        end.reserve(room);
    }
    std::vector<KeyRow> rows;
    const auto from = static_cast<std::ptrdiff_t>(end.back());
    if (int rc = ReadAlongKey(f, c, forward, most, from, rows))
        return rc;
    const bool ended = rows.size() < most;
    for (const KeyRow& r : rows)
        end.push_back(Keep(r.rowid, r.key));
    // The ends meet: the first rows run into the last ones, or either reached its end.
    auto after = [this](std::uint32_t a, std::uint32_t b) { // a after b in walk order
        const int cmp = CompareOrderKeys(keys_[a], keys_[b]);
        return cmp != 0 ? cmp > 0 : rowids_[a] > rowids_[b];
    };
    std::vector<std::uint32_t> all;
    if (ended) {
        all.swap(end);
        if (!forward)
            std::reverse(all.begin(), all.end());
    } else if (!head_.empty() && !tail_.empty() && !after(tail_.back(), head_.back())) {
        // The rows both ends hold leave the last ones; the rest follow the first, joined in
        // the larger of the two so that no end as long as the file is copied.
        while (!tail_.empty() && !after(tail_.back(), head_.back()))
            tail_.pop_back();
        if (head_.size() >= tail_.size()) {
            all.swap(head_);
            all.insert(all.end(), tail_.rbegin(), tail_.rend());
        } else {
            tail_.insert(tail_.end(), head_.rbegin(), head_.rend());
            all.swap(tail_);
            std::reverse(all.begin(), all.end());
        }
    } else {
        return 0;
    }
    order_.swap(all);
    std::vector<std::uint32_t>().swap(head_);
    std::vector<std::uint32_t>().swap(tail_);
    total_ = order_.size();
    sorted_ = true;
    keyLed_ = false;
    lastPos_ = kNowhere; // the last rows' places are known now
    ++layout_;
    return 0;
}

// The ends of the walk in one pass: a bounded heap at each end keeps the rows that belong
// there, so a row costs two comparisons and is kept only when it enters an end.
int OrderedSnapshot::PickEndsInPass(DataFile& f, const Cursor& c) {
    struct Row {
        std::string key;
        std::int64_t rowid;
    };
    auto less = [](const Row& a, const Row& b) {
        const int cmp = CompareOrderKeys(a.key, b.key);
        return cmp != 0 ? cmp < 0 : a.rowid < b.rowid;
    };
    auto greater = [&less](const Row& a, const Row& b) { return less(b, a); };
    std::vector<Row> first, last; // heaps: the worst kept row on top
    Row probe;
    std::size_t rows = 0;
    const int rc = Pass(f, c, [&](std::int64_t rowid, const std::string& key) {
        ++rows;
        probe.key.assign(key);
        probe.rowid = rowid;
        auto offer = [&](std::vector<Row>& heap, const auto& before) {
            if (heap.size() < endRows_) {
                heap.push_back(probe);
                std::push_heap(heap.begin(), heap.end(), before);
            } else if (before(probe, heap.front())) {
                std::pop_heap(heap.begin(), heap.end(), before);
                heap.back().key.assign(probe.key);
                heap.back().rowid = probe.rowid;
                std::push_heap(heap.begin(), heap.end(), before);
            }
        };
        offer(first, less);
        offer(last, greater);
    });
    if (rc != 0)
        return rc;
    std::sort_heap(first.begin(), first.end(), less);
    std::sort_heap(last.begin(), last.end(), greater);
    std::reverse(last.begin(), last.end()); // walk order
    total_ = rows;
    if (rows <= first.size()) { // every row is among the first
        for (const Row& r : first)
            order_.push_back(Keep(r.rowid, r.key));
        sorted_ = true;
        return 0;
    }
    for (const Row& r : first)
        head_.push_back(Keep(r.rowid, r.key));
    // When the ends overlap the last rows start where the first ones stop.
    const std::size_t shared =
        first.size() + last.size() > rows ? first.size() + last.size() - rows : 0;
    for (std::size_t i = last.size(); i-- > shared;) // the last row first
        tail_.push_back(Keep(last[i].rowid, last[i].key));
    return 0;
}

// Leaves the ends for the whole order: every row read again (when only the ends were) and
// sorted, in slices. A pass that fails leaves no snapshot: the next step takes it again.
int OrderedSnapshot::SortEverything(DataFile& f, const Cursor& c) {
    if (sorted_)
        return 0;
    keyLed_ = false;
    if (!scanned_)
        if (int rc = ScanAll(f, c)) {
            built_ = false;
            return rc;
        }
    SortAll();
    return 0;
}

bool OrderedSnapshot::Less(const Entry& a, const Entry& b) const {
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    const int cmp = CompareOrderKeys(keys_[a.row], keys_[b.row]);
    return cmp != 0 ? cmp < 0 : rowids_[a.row] < rowids_[b.row];
}

// Sorted runs merged pairwise, each run and each merge a unit of work between pauses. The
// merge's buffer fills as it goes, so its memory is first touched a slice at a time too.
void OrderedSnapshot::SortAll() {
    auto less = [this](const Entry& a, const Entry& b) { return Less(a, b); };
    std::vector<Entry>& e = entries_;
    const std::size_t n = e.size();
    constexpr std::size_t kRun = 8192;
    SliceClock clock;
    for (std::size_t i = 0; i < n; i += kRun) {
        std::sort(e.begin() + static_cast<std::ptrdiff_t>(i),
                  e.begin() + static_cast<std::ptrdiff_t>(std::min(n, i + kRun)), less);
        if (clock.Due())
            PauseReading(clock);
    }
    std::vector<Entry> merged;
    if (n > kRun)
        merged.reserve(n);
    for (std::size_t width = kRun; width < n; width *= 2) {
        merged.clear();
        for (std::size_t i = 0; i < n; i += 2 * width) {
            // A merge of two long runs takes longer than a slice: it checks the clock as it
            // goes.
            std::size_t a = i, b = std::min(n, i + width);
            const std::size_t aEnd = b, bEnd = std::min(n, i + 2 * width);
            while (a < aEnd || b < bEnd) {
                const std::size_t stop = std::min(bEnd, merged.size() + kRun);
                while (merged.size() < stop) {
                    if (b >= bEnd || (a < aEnd && !less(e[b], e[a])))
                        merged.push_back(e[a++]);
                    else
                        merged.push_back(e[b++]);
                }
                if (clock.Due())
                    PauseReading(clock);
            }
        }
        e.swap(merged);
    }
    std::vector<Entry>().swap(merged);
    order_.clear();
    order_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 8192 == 0 && clock.Due())
            PauseReading(clock);
        order_.push_back(e[i].row);
    }
    std::vector<Entry>().swap(entries_);
    std::vector<std::uint32_t>().swap(head_);
    std::vector<std::uint32_t>().swap(tail_);
    sorted_ = true;
    lastPos_ = kNowhere; // the last rows' places are known now
    ++layout_;
}

std::ptrdiff_t OrderedSnapshot::RowAt(std::size_t pos) const {
    if (sorted_)
        return order_[pos];
    const std::size_t n = total_;
    if (pos < head_.size())
        return head_[pos];
    if (pos >= n - tail_.size())
        return tail_[n - 1 - pos];
    return -1;
}

int OrderedSnapshot::CompareWithAnchor(std::size_t row, std::string_view anchor,
                                       const Cursor& c) const {
    if (const int cmp = CompareOrderKeys(keys_[row], anchor); cmp != 0)
        return cmp;
    if (c.withRowid && rowids_[row] != c.rowid)
        return rowids_[row] < c.rowid ? -1 : 1;
    return 0;
}

bool OrderedSnapshot::Target(const Cursor& c, bool forward, std::ptrdiff_t& at) const {
    const std::size_t n = total_;
    if (c.state == Cursor::State::Start) {
        at = forward ? 0 : static_cast<std::ptrdiff_t>(n) - 1;
        return true;
    }
    std::string anchor;
    for (std::size_t p = 0; p < std::min(c.anchor.size(), parts_); ++p)
        AppendOrderValue(c.anchor[p], desc_[p], anchor);
    // Just past the row the last step read: its neighbour, without a search.
    if (c.state == Cursor::State::After && c.withRowid && !c.inclusive &&
        c.anchor.size() == parts_ && lastPos_ != kNowhere && lastPos_ < n) {
        const std::ptrdiff_t row = RowAt(lastPos_);
        if (row >= 0 && CompareWithAnchor(static_cast<std::size_t>(row), anchor, c) == 0) {
            const auto pos = static_cast<std::ptrdiff_t>(lastPos_);
            at = forward ? pos + 1 : pos - 1;
            return true;
        }
    }
    // Rows are in walk order, so "before the anchor" is a prefix of them: the first
    // position in [lo, hi) that is not before (or at) it.
    const bool inclusive = c.inclusive || !c.withRowid;
    const bool countEqual = forward ? !inclusive : inclusive;
    auto boundary = [&](std::size_t lo, std::size_t hi) {
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const int cmp = CompareWithAnchor(static_cast<std::size_t>(RowAt(mid)), anchor, c);
            if (cmp < 0 || (countEqual && cmp == 0))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    std::size_t b;
    if (sorted_) {
        b = boundary(0, n);
    } else {
        // The boundary lies among the first rows, among the last, or between them unknown.
        const std::size_t headEnd = head_.size(), tailStart = n - tail_.size();
        b = boundary(0, headEnd);
        if (b == headEnd) {
            b = boundary(tailStart, n);
            if (b == tailStart)
                return false;
        }
    }
    at = forward ? static_cast<std::ptrdiff_t>(b) : static_cast<std::ptrdiff_t>(b) - 1;
    return true;
}

bool OrderedSnapshot::BatchHolds(std::ptrdiff_t at, bool forward, const ReadToken& token) const {
    const Batch& b = batch_;
    if (b.layout != layout_ || b.forward != forward ||
        (forward ? at < b.from || at >= b.to : at > b.from || at <= b.to))
        return false;
    const ReadToken& read = b.records.token;
    return token.generation != 0 && read.db == token.db && read.generation == token.generation &&
           StillValid(read);
}

int OrderedSnapshot::ReadBatch(DataFile& f, Db* db, std::ptrdiff_t at, bool forward,
                               const ReadToken& token) {
    Batch& b = batch_;
    // Outside a read scope nothing read could be trusted at the next step: one record. Inside,
    // a few that double while the walk goes on the same way.
    constexpr int kFirst = 16, kMost = 256;
    const bool goingOn = b.layout == layout_ && b.forward == forward && at == b.to;
    batchRows_ = goingOn ? std::min(batchRows_ * 2, kMost) : kFirst;
    const int size = token.generation == 0 ? 1 : batchRows_;
    b.records.Drop();
    b.records.width = FileInternals::ColumnsPerRow(f);
    b.at.clear();
    b.rows.clear();
    b.forward = forward;
    b.from = at;
    b.layout = -1;
    const std::ptrdiff_t step = forward ? 1 : -1;
    std::vector<std::pair<std::int64_t, std::size_t>> wanted; // pointer, place in walk order
    std::ptrdiff_t p = at;
    for (; p >= 0 && p < static_cast<std::ptrdiff_t>(total_) &&
           wanted.size() < static_cast<std::size_t>(size);
         p += step) {
        const std::ptrdiff_t row = RowAt(static_cast<std::size_t>(p));
        if (row < 0)
            break;
        wanted.push_back({rowids_[static_cast<std::size_t>(row)], wanted.size()});
        b.at.push_back(p);
        b.rows.push_back(static_cast<std::uint32_t>(row));
    }
    b.to = p;
    std::string sql = select_;
    for (int i = 0; i < size; ++i)
        sql += i ? ",?" : "?";
    sqlite3_stmt* st = db->Prepare(sql + ")");
    if (!st) {
        SetError(ErrDriver, db->Code(), db->Message(), f.Label());
        return ErrDriver;
    }
    StmtGuard g(st);
    for (int i = 0; i < size; ++i)
        if (static_cast<std::size_t>(i) < wanted.size())
            sqlite3_bind_int64(st, i + 1, wanted[static_cast<std::size_t>(i)].first);
        else
            sqlite3_bind_null(st, i + 1);
    // The records come in pointer order: each kept as it comes, then found by its place.
    std::sort(wanted.begin(), wanted.end());
    std::vector<int> record(wanted.size(), -1);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const std::int64_t pointer = sqlite3_column_int64(st, 0);
        const auto w =
            std::lower_bound(wanted.begin(), wanted.end(), std::pair{pointer, std::size_t{0}});
        if (w == wanted.end() || w->first != pointer)
            continue;
        record[w->second] = static_cast<int>(b.records.count++);
        int col = 0;
        KeepFile(f, st, col, b.records);
    }
    if (rc != SQLITE_DONE) {
        b.records.Drop();
        return DriverFailure(db, rc, f);
    }
    // Records gone before the change marks showed it are left out: the walk passes them.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < b.at.size(); ++i)
        if (record[i] >= 0) {
            b.at[kept] = b.at[i];
            b.rows[kept] = b.rows[i];
            wanted[kept].second = static_cast<std::size_t>(record[i]); // reused: its record
            ++kept;
        }
    b.at.resize(kept);
    b.rows.resize(kept);
    b.cells.assign(kept, 0);
    for (std::size_t i = 0; i < kept; ++i)
        b.cells[i] = wanted[i].second;
    b.records.token = token;
    b.layout = layout_;
    return 0;
}

int OrderedSnapshot::Step(DataFile& f, Cursor& c, bool forward) {
    Db* db = FileInternals::Conn(f);
    if (!db) {
        SetError(ErrNotOpen, 0, {}, f.Label());
        return ErrNotOpen;
    }
    const ReadToken token = EnterRead(db);
    if (int rc = Sync(f, c, token))
        return rc;
    std::ptrdiff_t at = 0;
    if (!Target(c, forward, at)) {
        if (int rc = SortEverything(f, c))
            return rc;
        Target(c, forward, at);
    }
    while (at >= 0 && at < static_cast<std::ptrdiff_t>(total_)) {
        if (RowAt(static_cast<std::size_t>(at)) < 0) {
            // Just past the rows read along a key, the walk reads on along it.
            const auto u = static_cast<std::size_t>(at);
            if (keyLed_ && extendable_ &&
                (forward ? u == head_.size() : u + 1 == total_ - tail_.size())) {
                if (int rc = ExtendAlongKey(f, c, forward)) {
                    built_ = false;
                    return rc;
                }
                if (!Target(c, forward, at))
                    if (int rc = SortEverything(f, c))
                        return rc;
                continue;
            }
            // A record gone walked off the rows picked out at the ends. Positions of the last
            // rows change once every row is counted: from the cursor again.
            if (int rc = SortEverything(f, c))
                return rc;
            Target(c, forward, at);
            continue;
        }
        if (!BatchHolds(at, forward, token))
            if (int rc = ReadBatch(f, db, at, forward, token))
                return rc;
        const Batch& b = batch_;
        // The first record kept at or past `at` that way.
        const auto next = std::lower_bound(
            b.at.begin(), b.at.end(), at,
            [forward](std::ptrdiff_t x, std::ptrdiff_t y) { return forward ? x < y : x > y; });
        if (next == b.at.end()) {
            at = b.to; // the batch's records from here on are gone: on past them
            continue;
        }
        const auto k = static_cast<std::size_t>(next - b.at.begin());
        const std::size_t i = b.rows[k];
        FileInternals::ReadValues(
            f, &b.records.values[b.cells[k] * static_cast<std::size_t>(b.records.width)],
            b.records.texts);
        c.anchor = OrderValues(keys_[i], desc_);
        c.rowid = rowids_[i];
        c.withRowid = true;
        c.inclusive = false;
        c.state = Cursor::State::After;
        lastPos_ = static_cast<std::size_t>(b.at[k]);
        ClearError();
        return 0;
    }
    SetError(ErrNoRecord, 0, {}, f.Label());
    return ErrNoRecord;
}

} // namespace rt::detail
