// Keys of a data file: building the keys a load put off, rebuilding them all, and packing.
#include "runtime/data/datafile.h"

#include "runtime/data/db.h"
#include "runtime/data/internal.h"
#include "runtime/data/loadmark.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace rt {

using detail::Err;
using detail::FileExists;
using layout::Db;
using layout::MapSqlite;
using layout::Quote;
using layout::StmtGuard;

namespace {

// The load mark held by a rebuild: a running load builds the keys it put off itself, and a
// rebuild under it would only race it. Waits up to `waitMs` for such a load to end.
class RebuildMark {
public:
    RebuildMark(std::string path, int waitMs) : path_(std::move(path)) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        detail::MarkTaken taken;
        while ((taken = detail::TakeLoadMark(path_)) == detail::MarkTaken::Busy) {
            if (std::chrono::steady_clock::now() >= until) {
                busy_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // A file that cannot be marked can have no load that put keys off either.
        held_ = taken == detail::MarkTaken::Yes;
    }
    ~RebuildMark() {
        if (held_)
            detail::DropLoadMark(path_);
    }
    RebuildMark(const RebuildMark&) = delete;
    RebuildMark& operator=(const RebuildMark&) = delete;
    bool Busy() const { return busy_; }

private:
    std::string path_;
    bool held_ = false;
    bool busy_ = false;
};

} // namespace

std::vector<int> DataFile::MissingKeys() {
    std::vector<int> missing;
    auto* st = db_->Prepare("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?");
    if (!st)
        return missing;
    for (std::size_t k = 0; k < decl_.keys.size(); ++k) {
        StmtGuard g(st);
        std::string name = layout::IndexName(decl_, static_cast<int>(k));
        sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_DONE)
            missing.push_back(static_cast<int>(k));
    }
    return missing;
}

void DataFile::SettleFor(int key) {
    if (key >= 0 &&
        std::find(deferredKeys_.begin(), deferredKeys_.end(), key) != deferredKeys_.end())
        SettleKeys();
}

int DataFile::SettleKeys() {
    if (int e = CheckOpen())
        return e;
    if (deferredKeys_.empty())
        return 0;
    if (!attachedAs_.empty())
        return 0; // settled before a transaction attaches the file, so never here
    // Outside a batch the index sorter gets what makes it fast: temporary files (with
    // memory temp storage it sorts in one thread with an allocation per row), helper
    // threads, and a small page cache (a large one makes every index build slower).
    // Temp storage cannot change inside a transaction, so a build inside a batch does
    // without.
    const bool own = !streaming_;
    if (own) {
        db_->Exec("PRAGMA temp_store=DEFAULT");
        db_->Exec("PRAGMA cache_size=-2000");
    }
    db_->Exec("PRAGMA threads=4");
    auto restore = [&] {
        db_->Exec("PRAGMA threads=0");
        if (own) {
            db_->Exec("PRAGMA temp_store=MEMORY");
            db_->Exec("PRAGMA cache_size=-16000");
        }
    };
    if (own && db_->Exec("BEGIN IMMEDIATE") != SQLITE_OK) {
        int code = Fail(ErrDriver, db_.get());
        restore();
        return code;
    }
    // A key someone else built meanwhile is already as it should be.
    auto idx = layout::CreateIndexSql(decl_, "main", "records", true);
    int rc = SQLITE_OK;
    for (int k : deferredKeys_)
        if ((rc = db_->Exec(idx[static_cast<std::size_t>(k)])) != SQLITE_OK)
            break;
    if (rc == SQLITE_OK && own)
        rc = db_->Exec("COMMIT");
    if (rc != SQLITE_OK) {
        int code = Fail(ErrDriver, db_.get());
        if (own)
            db_->Exec("ROLLBACK");
        restore();
        return code;
    }
    restore();
    // Built inside a batch, they are in the file when it commits: the mark stays till then.
    if (own)
        ForgetDeferredKeys();
    else
        deferredKeys_.clear();
    return 0;
}

int DataFile::Build(const ProgressFn& progress) {
    if (!attachedAs_.empty() || streaming_)
        return Fail(ErrInTransaction);
    std::unique_ptr<Db> temp;
    Db* db = db_.get();
    if (!db) {
        const std::string path = decl_.Path();
        if (path.empty() || !FileExists(path))
            return Fail(ErrNoFile);
        int rc = 0;
        std::string msg;
        temp = Db::Open(path, false, false, rc, msg);
        if (!temp) {
            SetError(MapSqlite(rc), rc, msg, decl_.label);
            return Err().code;
        }
        db = temp.get();
    }
    // Only the keys can be rebuilt: a different layout is the upgrader's work.
    int check = layout::CheckLayout(*db, decl_, "main");
    if (check != 0 && check != ErrBadKeys)
        return Fail(check, db);
    // This file's own load holds the mark already and rebuilds what it put off.
    std::optional<RebuildMark> mark;
    if (!(db == db_.get() && holdsLoadMark_)) {
        mark.emplace(db == db_.get() ? openedPath_ : decl_.Path(), lockWaitMs_);
        if (mark->Busy()) {
            SetError(ErrLocked, SQLITE_BUSY, "a load in progress is building the keys",
                     decl_.label);
            return ErrLocked;
        }
    }
    auto fail = [&] {
        int code = Fail(ErrDriver, db);
        db->Exec("ROLLBACK");
        return code;
    };
    db->DropStatements();
    // The index sorter's settings of SettleKeys (temporary files, helper threads, a small
    // page cache), set before the transaction since temp storage cannot change inside one.
    db->Exec("PRAGMA temp_store=DEFAULT");
    db->Exec("PRAGMA cache_size=-2000");
    db->Exec("PRAGMA threads=4");
    struct Restore {
        Db* db;
        ~Restore() {
            db->Exec("PRAGMA threads=0");
            db->Exec("PRAGMA temp_store=MEMORY");
            db->Exec("PRAGMA cache_size=-16000");
        }
    } restore{db};
    if (db->Exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return Fail(ErrDriver, db);
    std::vector<std::string> drops;
    {
        sqlite3_stmt* st = db->Prepare("SELECT name FROM sqlite_schema WHERE type IN ('index', "
                                       "'trigger') AND tbl_name = 'records' AND sql IS NOT NULL");
        if (!st)
            return fail();
        StmtGuard g(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            drops.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    db->DropStatements();
    for (const auto& name : drops) {
        std::string kind = name.rfind("_count_", 0) == 0 ? "TRIGGER" : "INDEX";
        if (db->Exec("DROP " + kind + " IF EXISTS " + Quote(name)) != SQLITE_OK)
            return fail();
    }
    // Folded shadow columns, in slices so progress can be shown.
    std::int64_t maxRow = 0;
    {
        sqlite3_stmt* st = db->Prepare("SELECT coalesce(max(\"_pointer\"), 0) FROM \"records\"");
        if (!st)
            return fail();
        StmtGuard g(st);
        if (sqlite3_step(st) == SQLITE_ROW)
            maxRow = sqlite3_column_int64(st, 0);
    }
    std::vector<int> shadowFields;
    for (std::size_t f = 0; f < decl_.fields.size(); ++f)
        if (shadowed_[f])
            shadowFields.push_back(static_cast<int>(f));
    if (!shadowFields.empty()) {
        // Each row's shadows are read beside its texts; only a row whose shadows differ
        // from the folded texts is written, so a sound file is not rewritten at all.
        std::string sel = "SELECT \"_pointer\"";
        std::string upd;
        for (int f : shadowFields) {
            sel += ", " + Quote(decl_.fields[f].name);
            upd += (upd.empty() ? "" : ", ") + Quote(layout::ShadowName(decl_, f)) + " = ?";
        }
        for (int f : shadowFields)
            sel += ", " + Quote(layout::ShadowName(decl_, f));
        sel += " FROM \"records\" WHERE \"_pointer\" > ? AND \"_pointer\" <= ?";
        upd = "UPDATE \"records\" SET " + upd + " WHERE \"_pointer\" = ?";
        const std::int64_t slice = 20000;
        for (std::int64_t from = 0; from < maxRow; from += slice) {
            if (progress)
                progress("records",
                         static_cast<int>(from * 50 / std::max<std::int64_t>(maxRow, 1)));
            std::vector<std::pair<std::int64_t, std::vector<std::string>>> rows;
            {
                sqlite3_stmt* st = db->Prepare(sel);
                if (!st)
                    return fail();
                StmtGuard g(st);
                sqlite3_bind_int64(st, 1, from);
                sqlite3_bind_int64(st, 2, from + slice);
                const int n = static_cast<int>(shadowFields.size());
                while (sqlite3_step(st) == SQLITE_ROW) {
                    std::vector<std::string> folded;
                    bool same = true;
                    for (int i = 0; i < n; ++i) {
                        const auto* p =
                            reinterpret_cast<const char*>(sqlite3_column_text(st, i + 1));
                        folded.push_back(layout::Fold(p ? p : ""));
                        const auto* q =
                            reinterpret_cast<const char*>(sqlite3_column_text(st, n + i + 1));
                        if (sqlite3_column_type(st, n + i + 1) != SQLITE_TEXT ||
                            folded.back() != std::string_view(
                                                 q, static_cast<std::size_t>(
                                                        sqlite3_column_bytes(st, n + i + 1))))
                            same = false;
                    }
                    if (!same)
                        rows.emplace_back(sqlite3_column_int64(st, 0), std::move(folded));
                }
            }
            sqlite3_stmt* up = db->Prepare(upd);
            if (!up)
                return fail();
            for (const auto& [rowid, folded] : rows) {
                StmtGuard g(up);
                int i = 1;
                for (const auto& t : folded)
                    sqlite3_bind_text(up, i++, t.data(), static_cast<int>(t.size()),
                                      SQLITE_TRANSIENT);
                sqlite3_bind_int64(up, i, rowid);
                if (sqlite3_step(up) != SQLITE_DONE)
                    return fail();
            }
        }
    }
    auto idx = layout::CreateIndexSql(decl_, "main", "records");
    for (std::size_t k = 0; k < idx.size(); ++k) {
        if (progress)
            progress(decl_.prefix + ":" + decl_.keys[k].name,
                     50 + static_cast<int>(k * 50 / idx.size()));
        if (db->Exec(idx[k]) != SQLITE_OK) {
            if (db->Code() == SQLITE_CONSTRAINT_UNIQUE) {
                int code = Fail(ErrDuplicateKey, db);
                Err().dupKey = decl_.prefix + ":" + decl_.keys[k].name;
                db->Exec("ROLLBACK");
                return code;
            }
            return fail();
        }
    }
    for (const auto& s : layout::CreateSupportSql(decl_, "main"))
        if (db->Exec(s) != SQLITE_OK)
            return fail();
    if (db->Exec("COMMIT") != SQLITE_OK)
        return fail();
    db->DropStatements();
    if (db == db_.get())
        ForgetDeferredKeys();
    if (progress)
        progress("", 100);
    return Ok();
}

int DataFile::Pack() {
    if (int e = CheckOpen())
        return e;
    if (!attachedAs_.empty() || streaming_)
        return Fail(ErrInTransaction);
    if (int e = SettleKeys())
        return e;
    db_->DropStatements();
    if (db_->Exec("VACUUM") != SQLITE_OK)
        return Fail(ErrDriver, db_.get());
    return Ok();
}

} // namespace rt
