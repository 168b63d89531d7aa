// Data file writes: add, put, delete and empty, and finding the key a duplicate broke.
#include "runtime/data/datafile.h"
#include "runtime/data/db.h"
#include "runtime/data/internal.h"

#include <algorithm>

namespace rt {

using detail::Err;
using layout::Quote;
using layout::StmtGuard;

// The delete trigger brings the count in "_meta" down with the rows. The pointer column is
// AUTOINCREMENT, so records added later do not reuse the old pointers.
int DataFile::Empty() {
    if (int e = CheckWritable(false))
        return e;
    if (Conn()->Exec("DELETE FROM " + Table()) != SQLITE_OK)
        return Fail(ErrDriver, Conn());
    current_ = 0;
    return Ok();
}

// Binds all fields in declared order, then the folded texts of the shadowed ones, matching the
// column list Add builds. With three fields, the first and third shadowed, and `first` 1, the
// fields take 1 to 3, the shadows 4 and 5, and 6 is returned.
int DataFile::Bound(void* stmtp, int first, bool) const {
    // Texts are bound without a copy: the buffer and the folded scratch stay unchanged
    // until the caller's StmtGuard clears the bindings.
    auto* st = static_cast<sqlite3_stmt*>(stmtp);
    int i = first;
    for (const auto& f : decl_.fields) {
        if (f.IsText()) {
            std::string_view v =
                f.IsMemo() ? CutChars(f.getText(buffer_), static_cast<std::size_t>(f.width))
                           : RTrim(f.getText(buffer_));
            sqlite3_bind_text(st, i++, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(st, i++, f.getNumber(buffer_));
        }
    }
    // Sized before any text is bound: growing the vector later could move strings that SQLite
    // already points into. Each field has its own string because all of them must last until the
    // step.
    folded_.resize(decl_.fields.size());
    for (std::size_t f = 0; f < decl_.fields.size(); ++f)
        if (shadowed_[f]) {
            std::string& folded = folded_[f];
            layout::FoldInto(folded, decl_.fields[f].getText(buffer_));
            sqlite3_bind_text(st, i++, folded.data(), static_cast<int>(folded.size()),
                              SQLITE_STATIC);
        }
    return i;
}

int DataFile::UniqueCulprit() {
    // Which unique key refused the record: each is probed with the buffer's values.
    for (std::size_t k = 0; k < decl_.keys.size(); ++k) {
        const auto& key = decl_.keys[k];
        if (!key.unique())
            continue;
        // A record blank in all the components is outside the key's partial index and cannot clash
        // there. The test mirrors OptionalConditionSql: empty texts and zero numbers.
        if (key.optional()) {
            bool blank = true;
            for (int c : key.components) {
                const auto& f = decl_.fields[c];
                if (f.IsText() ? !RTrim(f.getText(buffer_)).empty() : f.getNumber(buffer_) != 0)
                    blank = false;
            }
            if (blank)
                continue;
        }
        std::string lhs, rhs;
        for (std::size_t i = 0; i < key.components.size(); ++i) {
            lhs += (i ? ", " : "") + SortColumn(key.components[i], key.noCase());
            rhs += i ? ", ?" : "?";
        }
        // The record being put may already hold these values itself, so its own pointer is left
        // out of the probe.
        auto* st = Conn()->Prepare("SELECT 1 FROM " + Table() + " WHERE (" + lhs + ") = (" + rhs +
                                   ") AND \"_pointer\" <> ? LIMIT 1");
        if (!st)
            continue;
        StmtGuard g(st);
        auto values = detail::KeyValues(*this, static_cast<int>(k), 0);
        int i = 1;
        for (const auto& v : values)
            detail::Bind(st, i++, v);
        sqlite3_bind_int64(st, i, current_);
        if (sqlite3_step(st) == SQLITE_ROW)
            return static_cast<int>(k);
    }
    return -1;
}

// The code is read before the probes run, as their statements would replace it. Only a unique
// violation is a duplicate; other failures go out as driver errors. If no probe finds the clashing
// record, the error is still a duplicate, but dupKey is not set here.
int DataFile::WriteFailed(bool adding) {
    if (Conn()->Code() != SQLITE_CONSTRAINT_UNIQUE)
        return Fail(ErrDriver, Conn());
    // A new record has no pointer yet, so the probe must not leave the current one out.
    std::int64_t keep = current_;
    if (adding)
        current_ = 0;
    int k = UniqueCulprit();
    current_ = keep;
    Fail(ErrDuplicateKey, Conn());
    if (k >= 0)
        Err().dupKey = decl_.prefix + ":" + decl_.keys[k].name;
    return ErrDuplicateKey;
}

int DataFile::Add() {
    if (int e = CheckWritable(false))
        return e;
    if (insertSchema_ != Schema()) {
        std::string cols, vals;
        for (const auto& f : decl_.fields) {
            cols += (cols.empty() ? "" : ", ") + Quote(f.name);
            vals += vals.empty() ? "?" : ", ?";
        }
        // Shadow columns follow all the fields, the order in which Bound numbers its values.
        for (std::size_t f = 0; f < decl_.fields.size(); ++f)
            if (shadowed_[f]) {
                cols += ", " + Quote(layout::ShadowName(decl_, static_cast<int>(f)));
                vals += ", ?";
            }
        insertSql_ = "INSERT INTO " + Table() + " (" + cols + ") VALUES (" + vals + ")";
        insertSchema_ = Schema();
    }
    auto* st = Conn()->Prepare(insertSql_);
    if (!st)
        return Fail(ErrDriver, Conn());
    StmtGuard g(st);
    Bound(st, 1, true);
    if (sqlite3_step(st) != SQLITE_DONE)
        return WriteFailed(true);
    // The insert names no version, so the row takes the column's default of 1. The record is not
    // watched: a put that follows does not check the version.
    SetCurrent(sqlite3_last_insert_rowid(Conn()->handle()), 1, false);
    KnowStored();
    return Ok();
}

int DataFile::Put() {
    if (int e = CheckWritable(true))
        return e;
    // Only the fields that differ from the record as stored are written: a key over fields
    // that did not change is not touched, and what another station changed in other fields
    // meanwhile stays.
    auto value = [](const FieldDesc& f, const void* record) {
        // Values are compared in the form they are stored in, so trailing blanks typed after an
        // unchanged text do not count as a change.
        return f.IsMemo() ? CutChars(f.getText(record), static_cast<std::size_t>(f.width))
                          : RTrim(f.getText(record));
    };
    std::vector<std::size_t>& changed = putFields_;
    changed.clear();
    // Totals are never negative, so -1 keeps OnlyPutOf from matching a put that fails further on.
    changesBeforePut_ = changesAfterPut_ = -1;
    for (std::size_t i = 0; i < decl_.fields.size(); ++i) {
        const auto& f = decl_.fields[i];
        const bool same =
            storedKnown_ && (f.IsText() ? value(f, buffer_) == value(f, asStored_.get())
                                        : f.getNumber(buffer_) == f.getNumber(asStored_.get()));
        if (!same)
            changed.push_back(i);
    }
    std::string sets;
    for (std::size_t i : changed) {
        sets += Quote(decl_.fields[i].name) + " = ?, ";
        if (shadowed_[i])
            sets += Quote(layout::ShadowName(decl_, static_cast<int>(i))) + " = ?, ";
    }
    // Closes the list even when no field changed, so such a put still raises the version that
    // watching stations compare.
    sets += "\"_version\" = \"_version\" + 1";
    std::string sql = "UPDATE " + Table() + " SET " + sets + " WHERE \"_pointer\" = ?";
    if (currentWatched_)
        sql += " AND \"_version\" = ?";
    auto* st = Conn()->Prepare(sql);
    if (!st)
        return Fail(ErrDriver, Conn());
    StmtGuard g(st);
    // Texts are bound without a copy: the buffer and the folded scratch stay unchanged until
    // the guard clears the bindings.
    folded_.resize(decl_.fields.size());
    // Unlike in Bound, each shadow follows its field at once. With a shadowed Name and a plain Age
    // changed: 1 is Name, 2 its shadow, 3 Age, 4 the pointer and 5 the version, if watched.
    int n = 1;
    for (std::size_t i : changed) {
        const auto& f = decl_.fields[i];
        if (f.IsText()) {
            const std::string_view v = value(f, buffer_);
            sqlite3_bind_text(st, n++, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(st, n++, f.getNumber(buffer_));
        }
        if (shadowed_[i]) {
            std::string& folded = folded_[i];
            layout::FoldInto(folded, f.getText(buffer_));
            sqlite3_bind_text(st, n++, folded.data(), static_cast<int>(folded.size()),
                              SQLITE_STATIC);
        }
    }
    sqlite3_bind_int64(st, n++, current_);
    if (currentWatched_)
        sqlite3_bind_int64(st, n, currentVersion_);
    sqlite3* h = Conn()->handle();
    const std::int64_t before = sqlite3_total_changes64(h);
    if (sqlite3_step(st) != SQLITE_DONE)
        return WriteFailed(false);
    // No row matched. Under a watch that means the version moved on or the record is gone, and
    // both answer ErrChanged.
    if (sqlite3_changes(h) == 0)
        return Fail(currentWatched_ ? ErrChanged : ErrNoRecord);
    putPointer_ = current_;
    changesBeforePut_ = before;
    changesAfterPut_ = sqlite3_total_changes64(h);
    // Under a watch the stored version was just proved equal to this one, so adding one keeps the
    // two in step and the next put passes.
    ++currentVersion_;
    KnowStored();
    return Ok();
}

namespace detail {

// Tells whether the connection's change total went from `since` to `now` through the last put
// alone, and whether that put left the order by `key` as it was. Any other write in between shifts
// the totals and gives false.
bool FileInternals::OnlyPutOf(const DataFile& f, std::int64_t pointer, std::int64_t since,
                              std::int64_t now, int key, bool storedOrder) {
    if (f.changesBeforePut_ != since || f.changesAfterPut_ != now || f.putPointer_ != pointer)
        return false;
    // A put never changes the pointer, so stored order holds whatever fields it wrote.
    if (key < 0)
        return storedOrder || f.putFields_.empty();
    const auto& components = f.decl_.keys[static_cast<std::size_t>(key)].components;
    // For a key over fields 1 and 3, a put of fields 0 and 2 gives true, and one of 2 and 3 gives
    // false.
    return std::none_of(f.putFields_.begin(), f.putFields_.end(), [&](std::size_t field) {
        return std::find(components.begin(), components.end(), static_cast<int>(field)) !=
               components.end();
    });
}

} // namespace detail

int DataFile::Delete() {
    if (int e = CheckWritable(true))
        return e;
    auto* st = Conn()->Prepare("DELETE FROM " + Table() + " WHERE \"_pointer\" = ?");
    if (!st)
        return Fail(ErrDriver, Conn());
    StmtGuard g(st);
    sqlite3_bind_int64(st, 1, current_);
    if (sqlite3_step(st) != SQLITE_DONE)
        return Fail(ErrDriver, Conn());
    // Counts only rows the statement itself deleted, not the trigger's update of "_meta".
    if (sqlite3_changes(Conn()->handle()) == 0)
        return Fail(ErrNoRecord);
    current_ = 0;
    return Ok();
}

// Deletes all records whose leading components equal the buffer's; a count of 0 or beyond the
// key's length means the whole key. Finding none is a success with *deleted at 0, unlike Delete,
// which answers ErrNoRecord.
int DataFile::DeleteGroup(const Key& key, int components, std::int64_t* deleted) {
    if (deleted)
        *deleted = 0;
    if (int e = CheckWritable(false))
        return e;
    SettleFor(key.index);
    const auto& k = decl_.keys[key.index];
    const int n = static_cast<int>(k.components.size());
    if (components <= 0 || components > n)
        components = n;
    std::string lhs, rhs;
    for (int i = 0; i < components; ++i) {
        lhs += (i ? ", " : "") + SortColumn(k.components[i], k.noCase());
        rhs += i ? ", ?" : "?";
    }
    // The optional key's condition lets the statement find the group through its index.
    std::string sql = "DELETE FROM " + Table() + " WHERE (" + lhs + ") = (" + rhs + ")";
    const std::string cond = OptionalCondition(key.index);
    if (!cond.empty())
        sql += " AND " + cond;
    auto* st = Conn()->Prepare(sql);
    if (!st)
        return Fail(ErrDriver, Conn());
    StmtGuard g(st);
    const auto values = detail::KeyValues(*this, key.index, components);
    for (int i = 0; i < components; ++i)
        detail::Bind(st, i + 1, values[static_cast<std::size_t>(i)]);
    // The current record may be in the group, so it is given up before the step, even if the
    // delete then fails.
    current_ = 0;
    if (sqlite3_step(st) != SQLITE_DONE)
        return Fail(ErrDriver, Conn());
    if (deleted)
        *deleted = sqlite3_changes64(Conn()->handle());
    return Ok();
}

} // namespace rt
