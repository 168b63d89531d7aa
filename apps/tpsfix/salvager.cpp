// The salvage of the record table: walks the damaged file's records in their pages' order,
// seeks past damage, asks for every pointer once more, and writes each record it meets, with
// the records that lost a repeated key or pointer set aside and written last.
#include "apps/tpsfix/salvager.h"

#include "runtime/data/stored_layout.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace tpsfix {

namespace {

// Where a seek into the record pointers lands.
struct Seek {
    enum { Row, End, Damaged } result;
    std::int64_t pointer = 0;
};

class Salvager {
public:
    Salvager(const Connection& source, const Connection& fresh, std::vector<ColumnInfo> columns,
             Outcome& out)
        : source_(source), fresh_(fresh), columns_(std::move(columns)), out_(out) {
        std::string list, marks;
        for (const auto& c : columns_) {
            list += (list.empty() ? "" : ", ") + Quote(c.name);
            marks += marks.empty() ? "?" : ", ?";
        }
        list_ = list;
        insertSql_ = "INSERT INTO \"records\" (" + list + ") VALUES (" + marks + ")";
        // A folded shadow column follows its field: when fields are lost it is made again.
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].name.rfind(rt::layout::kShadowPrefix, 0) == 0)
                for (std::size_t j = 0; j < columns_.size(); ++j)
                    if (columns_[j].name ==
                        columns_[i].name.substr(rt::layout::kShadowPrefix.size()))
                        shadows_.emplace_back(i, j);
    }

    // 0, or SQLite's code of a failure to write the fresh file. `sequence` is the highest
    // pointer the damaged file ever gave (0 when unknown).
    int Run(std::int64_t sequence) {
        Statement insert(fresh_, insertSql_);
        if (!insert)
            return sqlite3_errcode(fresh_.db);
        insert_ = insert.st;
        sequence_ = sequence;
        if (int e = Walk())
            return e;
        if (int e = Sweep())
            return e;
        return WriteSetAside();
    }

private:
    static constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();

    // Reads the table in its pages' order. A damaged page can give pointers out of order, so
    // the walk only ever moves forward: `next` grows on every round or the walk ends.
    int Walk() {
        const std::string walkSql =
            "SELECT " + list_ + " FROM \"records\" WHERE \"_pointer\" >= ? ORDER BY \"_pointer\"";
        std::int64_t next = 1; // every pointer below is dealt with
        for (;;) {
            const std::int64_t from = next;
            Statement walk(source_, walkSql);
            if (!walk) {
                // Even the walk cannot be prepared: nothing of the table is readable.
                out_.unreadable.emplace_back(next, kEnd);
                return 0;
            }
            sqlite3_bind_int64(walk.st, 1, next);
            int rc;
            while ((rc = sqlite3_step(walk.st)) == SQLITE_ROW) {
                std::vector<sqlite3_value*> values;
                for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
                    values.push_back(sqlite3_column_value(walk.st, i));
                const std::int64_t pointer = sqlite3_column_int64(walk.st, 0);
                if (int e = Take(values, pointer))
                    return e;
                if (pointer >= next && InRange(pointer))
                    next = pointer + 1;
            }
            if (rc == SQLITE_DONE)
                return 0;
            // The next record's page (or its fields) did not read.
            const Seek at = SeekFrom(next);
            if (at.result == Seek::End)
                return 0;
            if (at.result == Seek::Row && at.pointer >= next) {
                if (!seen_.count(at.pointer))
                    if (int e = Rescue(at.pointer))
                        return e;
                next = at.pointer + 1;
            } else {
                const Seek past = SeekPast(next);
                if (past.result != Seek::Row) {
                    out_.unreadable.emplace_back(next, kEnd);
                    return 0;
                }
                out_.unreadable.emplace_back(next, past.pointer - 1);
                next = past.pointer;
            }
            if (next <= from || next == kEnd) {
                out_.unreadable.emplace_back(from, kEnd);
                return 0;
            }
        }
    }

    // Asks for every pointer up to the highest given, one by one: the walk can pass records
    // that a damaged page put out of order, and none that a read by pointer gets is left.
    int Sweep() {
        // Within reason of the records met: the file's highest pointer can be damaged too.
        const std::int64_t reach =
            highest_ + 1000000 + 16 * static_cast<std::int64_t>(seen_.size());
        const std::int64_t top = std::min(sequence_ > 0 ? sequence_ : highest_, reach);
        Statement one(source_, "SELECT " + list_ + " FROM \"records\" WHERE \"_pointer\" = ?");
        Statement exists(source_, "SELECT \"_pointer\" FROM \"records\" WHERE \"_pointer\" = ?");
        if (!one || !exists)
            return 0;
        for (std::int64_t p = 1; p <= top; ++p) {
            if (seen_.count(p))
                continue;
            sqlite3_reset(one.st);
            sqlite3_bind_int64(one.st, 1, p);
            const int rc = sqlite3_step(one.st);
            if (rc == SQLITE_ROW && sqlite3_column_int64(one.st, 0) == p) {
                std::vector<sqlite3_value*> values;
                for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
                    values.push_back(sqlite3_column_value(one.st, i));
                if (int e = Take(values, p))
                    return e;
            } else if (rc != SQLITE_DONE) {
                sqlite3_reset(exists.st);
                sqlite3_bind_int64(exists.st, 1, p);
                if (sqlite3_step(exists.st) == SQLITE_ROW &&
                    sqlite3_column_int64(exists.st, 0) == p)
                    if (int e = Rescue(p))
                        return e;
            }
        }
        return 0;
    }

    // A pointer the file could have given: none past its highest.
    bool InRange(std::int64_t pointer) const {
        return pointer > 0 && (sequence_ <= 0 || pointer <= sequence_);
    }

    // A whole record met by the walk or the sweep, once. Met again under a pointer already
    // taken, with other fields, it is a second record that damage put under that pointer.
    int Take(const std::vector<sqlite3_value*>& values, std::int64_t pointer) {
        const auto [at, first] = seen_.try_emplace(pointer, Digest(values));
        if (!first)
            return at->second == Digest(values) ? 0 : TakeTwin(values, pointer);
        if (InRange(pointer))
            highest_ = std::max(highest_, pointer);
        if (!InRange(pointer))
            out_.notes.push_back("Record " + std::to_string(pointer) +
                                 ": its record pointer is past the highest the file gave (" +
                                 std::to_string(sequence_) + ")");
        return Write(values, pointer);
    }

private:
    // A record written under `pointer`: whole, or with its unreadable fields blank.
    int Write(const std::vector<sqlite3_value*>& values, std::int64_t pointer) {
        if (const auto blank = Blank(values); !blank.empty())
            return TakePartial(values, blank, pointer);
        bool written = false;
        const int e = Insert(values, pointer, written);
        if (written)
            ++out_.kept;
        return e;
    }

    // The first record at or after `pointer`, as the table's pages lead to it.
    Seek SeekFrom(std::int64_t pointer) const {
        Statement s(source_, "SELECT \"_pointer\" FROM \"records\" WHERE \"_pointer\" >= ? "
                             "ORDER BY \"_pointer\" LIMIT 1");
        if (!s)
            return {Seek::Damaged};
        sqlite3_bind_int64(s.st, 1, pointer);
        switch (sqlite3_step(s.st)) {
        case SQLITE_ROW:
            // A damaged page can land the seek on a pointer before the one asked for.
            if (sqlite3_column_int64(s.st, 0) < pointer)
                return {Seek::Damaged};
            return {Seek::Row, sqlite3_column_int64(s.st, 0)};
        case SQLITE_DONE:
            return {Seek::End};
        default:
            return {Seek::Damaged};
        }
    }

    // The first readable record past the damage at `next`: seeks ever further until one
    // lands on a readable page, then back to the first pointer that still does.
    Seek SeekPast(std::int64_t next) const {
        const std::int64_t last = next - 1;
        const std::int64_t top = std::numeric_limits<std::int64_t>::max() / 2;
        std::int64_t bad = last + 1, step = 1, at = 0;
        Seek found{Seek::End};
        for (;;) {
            step = std::min(step * 2, top);
            at = last + step;
            found = SeekFrom(at);
            if (found.result != Seek::Damaged)
                break;
            bad = at;
            if (step >= top)
                return {Seek::Damaged};
        }
        if (found.result == Seek::End)
            return found;
        std::int64_t lo = bad + 1, hi = at;
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            const Seek s = SeekFrom(mid);
            if (s.result == Seek::Row) {
                hi = mid;
                found = s;
            } else {
                lo = mid + 1;
            }
        }
        return found;
    }

    // A record whose page reads but whose whole row did not: the fields one by one.
    int Rescue(std::int64_t pointer) {
        seen_.try_emplace(pointer, 0);
        Statement whole(source_, "SELECT " + list_ + " FROM \"records\" WHERE \"_pointer\" = ?");
        if (whole) {
            sqlite3_bind_int64(whole.st, 1, pointer);
            if (sqlite3_step(whole.st) == SQLITE_ROW) {
                std::vector<sqlite3_value*> values;
                for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
                    values.push_back(sqlite3_column_value(whole.st, i));
                seen_[pointer] = Digest(values);
                return Write(values, pointer);
            }
        }
        std::vector<std::unique_ptr<Statement>> reads;
        std::vector<sqlite3_value*> values;
        std::vector<bool> lost(columns_.size(), false);
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            reads.push_back(std::make_unique<Statement>(
                source_,
                "SELECT " + Quote(columns_[i].name) + " FROM \"records\" WHERE \"_pointer\" = ?"));
            sqlite3_stmt* st = reads.back()->st;
            if (st) {
                sqlite3_bind_int64(st, 1, pointer);
                if (sqlite3_step(st) == SQLITE_ROW) {
                    values.push_back(sqlite3_column_value(st, 0));
                    continue;
                }
            }
            values.push_back(nullptr);
            lost[i] = true;
        }
        const auto blank = Blank(values);
        for (std::size_t i = 0; i < blank.size(); ++i)
            lost[i] = lost[i] || blank[i];
        return TakePartial(values, lost, pointer);
    }

    // The fields of a record that read as nothing where the layout wants a value (a damaged
    // type byte gives that): empty when there are none.
    std::vector<bool> Blank(const std::vector<sqlite3_value*>& values) const {
        std::vector<bool> blank;
        for (std::size_t i = 1; i < values.size(); ++i)
            if (columns_[i].notNull && values[i] && sqlite3_value_type(values[i]) == SQLITE_NULL) {
                blank.resize(values.size(), false);
                blank[i] = true;
            }
        return blank;
    }

    // A record kept without the fields in `lost`, which start blank, and reported.
    int TakePartial(const std::vector<sqlite3_value*>& values, const std::vector<bool>& lost,
                    std::int64_t pointer) {
        std::string lostNames;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (lost[i] && columns_[i].name.rfind("_", 0) != 0)
                lostNames += (lostNames.empty() ? "" : ", ") + columns_[i].name;
        // The shadows are made again from the fields as they are kept.
        std::vector<std::string> folded(columns_.size());
        for (auto [shadow, field] : shadows_) {
            const unsigned char* text = values[field] ? sqlite3_value_text(values[field]) : nullptr;
            folded[shadow] = rt::layout::Fold(text ? reinterpret_cast<const char*>(text) : "");
        }
        bool written = false;
        const int e = Insert(values, pointer, written, &folded, &lost);
        if (written) {
            ++out_.partial;
            out_.notes.push_back("Record " + std::to_string(pointer) + ": " +
                                 (lostNames.empty() ? std::string("its version could not be read")
                                                    : "could not read " + lostNames));
        }
        return e;
    }

    int Insert(const std::vector<sqlite3_value*>& values, std::int64_t pointer, bool& written,
               const std::vector<std::string>* folded = nullptr,
               const std::vector<bool>* lost = nullptr) {
        sqlite3_reset(insert_);
        sqlite3_clear_bindings(insert_);
        for (std::size_t i = 0; i < values.size(); ++i)
            Bind(insert_, static_cast<int>(i) + 1, i, values, pointer, folded, lost);
        int rc = sqlite3_step(insert_);
        sqlite3_reset(insert_);
        if (rc == SQLITE_CONSTRAINT_UNIQUE)
            rc = MakeRoom(values, pointer, folded, lost);
        written = rc == SQLITE_DONE;
        if (written)
            return 0;
        if ((rc & 0xff) == SQLITE_CONSTRAINT) {
            out_.notes.push_back("Record " + std::to_string(pointer) +
                                 ": left out, it repeats a unique key of another record");
            return 0;
        }
        return rc;
    }

    // Column `i` of a record as it is written.
    void Bind(sqlite3_stmt* st, int at, std::size_t i, const std::vector<sqlite3_value*>& values,
              std::int64_t pointer, const std::vector<std::string>* folded,
              const std::vector<bool>* lost) const {
        const bool shadow = folded && std::any_of(shadows_.begin(), shadows_.end(),
                                                  [&](const auto& p) { return p.first == i; });
        if (shadow)
            sqlite3_bind_text(st, at, (*folded)[i].data(), static_cast<int>((*folded)[i].size()),
                              SQLITE_TRANSIENT);
        else if (i == 0)
            sqlite3_bind_int64(st, at, pointer);
        else if (lost && (*lost)[i])
            columns_[i].text ? sqlite3_bind_text(st, at, "", 0, SQLITE_STATIC)
                             : sqlite3_bind_int64(st, at, columns_[i].name == "_version");
        else
            sqlite3_bind_value(st, at, values[i]);
    }

    struct UniqueKey {
        std::string index;
        std::vector<std::size_t> columns; // into columns_
        std::string where;                // the damaged file's condition of a partial key
    };

    // The unique keys of the fresh file (the record pointer aside).
    const std::vector<UniqueKey>& UniqueKeys() {
        if (keysRead_)
            return keys_;
        keysRead_ = true;
        Statement list(fresh_, "PRAGMA index_list(\"records\")");
        Statement sql(source_, "SELECT sql FROM sqlite_schema WHERE type = 'index' AND name = ?");
        while (list && sqlite3_step(list.st) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(list.st, 1));
            if (!name || sqlite3_column_int(list.st, 2) == 0)
                continue;
            UniqueKey key{name, {}, {}};
            Statement info(fresh_, "PRAGMA index_info(" + Quote(name) + ")");
            bool known = true;
            while (info && sqlite3_step(info.st) == SQLITE_ROW) {
                const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(info.st, 2));
                const auto at = std::find_if(columns_.begin(), columns_.end(), [&](const auto& c) {
                    return column && c.name == column;
                });
                if (at == columns_.end())
                    known = false;
                else
                    key.columns.push_back(static_cast<std::size_t>(at - columns_.begin()));
            }
            // A key that leaves blank values out is read only under its own condition.
            if (sql) {
                sqlite3_reset(sql.st);
                sqlite3_bind_text(sql.st, 1, name, -1, SQLITE_TRANSIENT);
                if (sqlite3_step(sql.st) == SQLITE_ROW && sqlite3_column_text(sql.st, 0)) {
                    const std::string text =
                        reinterpret_cast<const char*>(sqlite3_column_text(sql.st, 0));
                    const auto where = text.find(") WHERE ");
                    if (where != std::string::npos)
                        key.where = "(" + text.substr(where + 8) + ")";
                }
            }
            if (known && !key.columns.empty())
                keys_.push_back(std::move(key));
        }
        return keys_;
    }

    // A record's fields, copied out of the statement that read them, to be written last.
    struct SetAside {
        std::int64_t pointer = 0;           // as the damaged file gives it
        std::vector<sqlite3_value*> values; // owned
        std::vector<std::string> folded;    // empty: the shadows as read
        std::vector<bool> lost;             // empty: every field read
        bool newPointer = false;            // another record keeps its pointer
        SetAside() = default;
        ~SetAside() {
            for (auto* v : values)
                sqlite3_value_free(v);
        }
        SetAside(const SetAside&) = delete;
        SetAside& operator=(const SetAside&) = delete;
    };

    void Keep(const std::vector<sqlite3_value*>& values, std::int64_t pointer,
              const std::vector<std::string>* folded, const std::vector<bool>* lost,
              bool newPointer) {
        auto r = std::make_unique<SetAside>();
        r->pointer = pointer;
        for (auto* v : values)
            r->values.push_back(v ? sqlite3_value_dup(v) : nullptr);
        if (folded)
            r->folded = *folded;
        if (lost)
            r->lost = *lost;
        r->newPointer = newPointer;
        setAside_.push_back(std::move(r));
    }

    // Takes record `at` out of the fresh file and sets it aside. 0, or SQLite's code.
    int TakeOut(std::int64_t at, bool newPointer) {
        Statement row(fresh_, "SELECT " + list_ + " FROM \"records\" WHERE \"_pointer\" = ?");
        Statement remove(fresh_, "DELETE FROM \"records\" WHERE \"_pointer\" = ?");
        if (!row || !remove)
            return sqlite3_errcode(fresh_.db);
        sqlite3_bind_int64(row.st, 1, at);
        if (sqlite3_step(row.st) != SQLITE_ROW)
            return sqlite3_errcode(fresh_.db);
        std::vector<sqlite3_value*> values;
        for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
            values.push_back(sqlite3_column_value(row.st, i));
        Keep(values, at, nullptr, nullptr, newPointer);
        sqlite3_bind_int64(remove.st, 1, at);
        const int rc = sqlite3_step(remove.st);
        return rc == SQLITE_DONE ? 0 : rc;
    }

    // The kept record that already holds a unique key these values make, and that key
    // (none: `key` stays null); keys in `skip` are passed over.
    std::int64_t Holder(const std::vector<sqlite3_value*>& values, std::int64_t pointer,
                        const std::vector<std::string>* folded, const std::vector<bool>* lost,
                        const std::vector<const UniqueKey*>& skip, const UniqueKey*& key) {
        key = nullptr;
        for (const UniqueKey& k : UniqueKeys()) {
            if (std::find(skip.begin(), skip.end(), &k) != skip.end())
                continue;
            std::string where;
            for (std::size_t c : k.columns)
                where += (where.empty() ? "" : " AND ") + Quote(columns_[c].name) + " IS ?";
            Statement other(fresh_, "SELECT \"_pointer\" FROM \"records\" WHERE " + where);
            if (!other)
                continue;
            for (std::size_t i = 0; i < k.columns.size(); ++i)
                Bind(other.st, static_cast<int>(i) + 1, k.columns[i], values, pointer, folded,
                     lost);
            if (sqlite3_step(other.st) == SQLITE_ROW) {
                key = &k;
                return sqlite3_column_int64(other.st, 0);
            }
        }
        return 0;
    }

    // The pointers the damaged file's own key lists under the key these values make; none
    // when the key cannot be read.
    std::vector<std::int64_t> KeyLists(const UniqueKey& key,
                                       const std::vector<sqlite3_value*>& values,
                                       std::int64_t pointer, const std::vector<std::string>* folded,
                                       const std::vector<bool>* lost) const {
        std::string where;
        for (std::size_t c : key.columns)
            where += (where.empty() ? "" : " AND ") + Quote(columns_[c].name) + " = ?";
        if (!key.where.empty())
            where += " AND " + key.where;
        Statement s(source_, "SELECT \"_pointer\" FROM \"records\" INDEXED BY " + Quote(key.index) +
                                 " WHERE " + where);
        if (!s)
            return {};
        for (std::size_t i = 0; i < key.columns.size(); ++i)
            Bind(s.st, static_cast<int>(i) + 1, key.columns[i], values, pointer, folded, lost);
        std::vector<std::int64_t> listed;
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW)
            listed.push_back(sqlite3_column_int64(s.st, 0));
        return rc == SQLITE_DONE ? listed : std::vector<std::int64_t>{};
    }

    static bool Lists(const std::vector<std::int64_t>& listed, std::int64_t pointer) {
        return std::find(listed.begin(), listed.end(), pointer) != listed.end();
    }

    // A record that repeats the unique key of one already kept. The damaged file's own key
    // says which of the two holds the key; the other is set aside, to be written last with a
    // free value, so that the value lies past every record's. SQLITE_DONE when the newcomer is
    // written or set aside.
    int MakeRoom(const std::vector<sqlite3_value*>& values, std::int64_t pointer,
                 const std::vector<std::string>* folded, const std::vector<bool>* lost) {
        for (std::size_t round = 0; round <= UniqueKeys().size(); ++round) {
            const UniqueKey* key = nullptr;
            const std::int64_t holder = Holder(values, pointer, folded, lost, {}, key);
            if (!key)
                return SQLITE_CONSTRAINT_UNIQUE;
            const auto listed = KeyLists(*key, values, pointer, folded, lost);
            if (!Lists(listed, pointer) || Lists(listed, holder)) {
                Keep(values, pointer, folded, lost, false);
                return SQLITE_DONE;
            }
            if (int e = TakeOut(holder, false))
                return e;
            const int rc = sqlite3_step(insert_);
            sqlite3_reset(insert_);
            if (rc != SQLITE_CONSTRAINT_UNIQUE)
                return rc;
        }
        return SQLITE_CONSTRAINT_UNIQUE;
    }

    // A second record under a pointer already taken. The one the damaged file's unique keys
    // list under the pointer keeps it; the other is set aside for a free pointer.
    int TakeTwin(const std::vector<sqlite3_value*>& values, std::int64_t pointer) {
        bool newcomerHolds = false;
        for (const UniqueKey& key : UniqueKeys()) {
            if (!Lists(KeyLists(key, values, pointer, nullptr, nullptr), pointer))
                continue;
            Statement kept(fresh_, "SELECT " + list_ + " FROM \"records\" WHERE \"_pointer\" = ?");
            if (!kept)
                break;
            sqlite3_bind_int64(kept.st, 1, pointer);
            if (sqlite3_step(kept.st) != SQLITE_ROW)
                break;
            std::vector<sqlite3_value*> old;
            for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
                old.push_back(sqlite3_column_value(kept.st, i));
            newcomerHolds = !Lists(KeyLists(key, old, pointer, nullptr, nullptr), pointer);
            break;
        }
        if (!newcomerHolds) {
            Keep(values, pointer, nullptr, nullptr, true);
            ++out_.kept;
            return 0;
        }
        if (int e = TakeOut(pointer, true))
            return e;
        bool written = false;
        const int e = Insert(values, pointer, written);
        if (written)
            ++out_.kept;
        return e;
    }

    // A pointer past every one the damaged file gave and every one written.
    std::int64_t FreePointer() {
        if (nextPointer_ == 0)
            nextPointer_ =
                std::max({sequence_, highest_,
                          ReadNumber(fresh_, "SELECT max(\"_pointer\") FROM \"records\"", 0)});
        return ++nextPointer_;
    }

    // The records set aside, under their own pointer or a free one, with a free value in each
    // unique key they repeat. Written when every other record is in, so that no record met
    // later can repeat a value given here. 0, or SQLite's code of a failure to write.
    int WriteSetAside() {
        for (const auto& r : setAside_) {
            const auto* folded = r->folded.empty() ? nullptr : &r->folded;
            const auto* lost = r->lost.empty() ? nullptr : &r->lost;
            const std::int64_t at = r->newPointer ? FreePointer() : r->pointer;
            if (r->newPointer)
                out_.notes.push_back("Record " + std::to_string(r->pointer) +
                                     ": another record had the same record pointer, so that one "
                                     "is now record " +
                                     std::to_string(at));
            sqlite3_reset(insert_);
            sqlite3_clear_bindings(insert_);
            for (std::size_t i = 0; i < r->values.size(); ++i)
                Bind(insert_, static_cast<int>(i) + 1, i, r->values, at, folded, lost);
            std::vector<const UniqueKey*> given;
            for (;;) {
                const int rc = sqlite3_step(insert_);
                sqlite3_reset(insert_);
                if (rc == SQLITE_DONE)
                    break;
                const UniqueKey* key = nullptr;
                const std::int64_t holder = rc == SQLITE_CONSTRAINT_UNIQUE
                                                ? Holder(r->values, at, folded, lost, given, key)
                                                : 0;
                if (!key) {
                    if ((rc & 0xff) != SQLITE_CONSTRAINT)
                        return rc;
                    --(lost ? out_.partial : out_.kept);
                    out_.notes.push_back("Record " + std::to_string(at) +
                                         ": left out, it repeats a unique key of another record");
                    break;
                }
                given.push_back(key);
                // The field that is changed: the key's last, or the field a shadow folds.
                std::size_t field = key->columns.back();
                for (auto [shadow, source] : shadows_)
                    if (shadow == field)
                        field = source;
                std::string text, value;
                if (columns_[field].text && r->values[field] && !(lost && (*lost)[field]))
                    if (const auto* t = sqlite3_value_text(r->values[field]))
                        text = reinterpret_cast<const char*>(t);
                BindFree(insert_, field, at, text, value);
                out_.notes.push_back("Record " + std::to_string(at) + ": it repeated the " +
                                     key->index + " key of record " + std::to_string(holder) +
                                     ", so " + columns_[field].name + " is now " + value);
            }
        }
        setAside_.clear();
        return 0;
    }

    // The highest value of a number field the damaged file still shows, by its table or by
    // any of its unique keys (which can outlast lost records); 0 when none reads.
    std::int64_t HighestInDamaged(std::size_t field) {
        const std::string name = Quote(columns_[field].name);
        std::int64_t top = ReadNumber(source_, "SELECT max(" + name + ") FROM \"records\"", 0);
        for (const UniqueKey& key : UniqueKeys())
            if (std::find(key.columns.begin(), key.columns.end(), field) != key.columns.end())
                top = std::max(top,
                               ReadNumber(source_,
                                          "SELECT max(" + name + ") FROM \"records\" INDEXED BY " +
                                              Quote(key.index) +
                                              (key.where.empty() ? "" : " WHERE " + key.where),
                                          0));
        return top;
    }

    // Binds a free value for `field` of record `at` (and its shadow) at their places in `st`:
    // a text gets the record's pointer after it, a number goes past the highest either file
    // holds.
    void BindFree(sqlite3_stmt* st, std::size_t field, std::int64_t at, std::string text,
                  std::string& given) {
        const std::string name = Quote(columns_[field].name);
        if (columns_[field].text) {
            text += (text.empty() ? "(" : " (") + std::to_string(at) + ")";
            given = "\"" + text + "\"";
            sqlite3_bind_text(st, static_cast<int>(field) + 1, text.data(),
                              static_cast<int>(text.size()), SQLITE_TRANSIENT);
            const std::string fold = rt::layout::Fold(text);
            for (auto [shadow, source] : shadows_)
                if (source == field)
                    sqlite3_bind_text(st, static_cast<int>(shadow) + 1, fold.data(),
                                      static_cast<int>(fold.size()), SQLITE_TRANSIENT);
        } else {
            auto [next, first] = nextFree_.try_emplace(field, 0);
            if (first)
                next->second =
                    std::max(ReadNumber(fresh_, "SELECT max(" + name + ") FROM \"records\"", 0),
                             HighestInDamaged(field));
            ++next->second;
            given = std::to_string(next->second);
            sqlite3_bind_int64(st, static_cast<int>(field) + 1, next->second);
        }
    }

    // A digest of a record's fields, to tell a record met again from another one under the
    // same pointer.
    static std::uint64_t Digest(const std::vector<sqlite3_value*>& values) {
        std::uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](const void* data, std::size_t size) {
            const auto* b = static_cast<const unsigned char*>(data);
            for (std::size_t i = 0; i < size; ++i)
                h = (h ^ b[i]) * 1099511628211ull;
        };
        for (auto* v : values) {
            const int type = v ? sqlite3_value_type(v) : SQLITE_NULL;
            mix(&type, sizeof type);
            if (type == SQLITE_INTEGER) {
                const std::int64_t n = sqlite3_value_int64(v);
                mix(&n, sizeof n);
            } else if (type == SQLITE_FLOAT) {
                const double d = sqlite3_value_double(v);
                mix(&d, sizeof d);
            } else if (type == SQLITE_TEXT) {
                mix(sqlite3_value_text(v), static_cast<std::size_t>(sqlite3_value_bytes(v)));
            } else if (type == SQLITE_BLOB) {
                mix(sqlite3_value_blob(v), static_cast<std::size_t>(sqlite3_value_bytes(v)));
            }
        }
        return h;
    }

    const Connection& source_;
    const Connection& fresh_;
    std::vector<ColumnInfo> columns_;
    std::vector<std::pair<std::size_t, std::size_t>> shadows_;
    std::string list_, insertSql_;
    sqlite3_stmt* insert_ = nullptr;
    Outcome& out_;
    std::int64_t sequence_ = 0;
    std::int64_t highest_ = 0; // the highest pointer met that the file could have given
    // Pointers dealt with, each with its record's digest, so none is taken twice.
    std::unordered_map<std::int64_t, std::uint64_t> seen_;
    std::vector<UniqueKey> keys_;
    bool keysRead_ = false;
    std::vector<std::unique_ptr<SetAside>> setAside_;
    std::map<std::size_t, std::int64_t> nextFree_; // the last free value given, by field
    std::int64_t nextPointer_ = 0;                 // the last free pointer given
};

} // namespace

int Salvage(const Connection& source, const Connection& fresh, std::vector<ColumnInfo> columns,
            std::int64_t sequence, Outcome& out) {
    Salvager salvager(source, fresh, std::move(columns), out);
    return salvager.Run(sequence);
}

} // namespace tpsfix
