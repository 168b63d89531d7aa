// Keys of a data file: building the keys a load put off, rebuilding them all, and packing.
#include "runtime/data/datafile.h"
#include "runtime/data/db.h"
#include "runtime/data/internal.h"
#include "runtime/data/loadmark.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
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

// Lets a LongWork break the running statement off: SQLite asks every kSteps virtual machine
// steps, and `each` (when given) hears each time it asks.
class StopHandler {
public:
    static constexpr int kSteps = 1000;
    StopHandler(Db& db, LongWork& work, std::function<void()> each = {})
        : db_(db), work_(work), each_(std::move(each)) {
        sqlite3_progress_handler(db_.handle(), kSteps, &Asked, this);
    }
    ~StopHandler() { Off(); }
    StopHandler(const StopHandler&) = delete;
    StopHandler& operator=(const StopHandler&) = delete;
    void Off() { sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr); }

private:
    static int Asked(void* self) {
        auto* h = static_cast<StopHandler*>(self);
        if (h->each_)
            h->each_();
        return h->work_.Stopped() ? 1 : 0;
    }
    Db& db_;
    LongWork& work_;
    std::function<void()> each_;
};

} // namespace

DataFile::WorkResult DataFile::DbFailure(int code, Db* db) {
    const int rc = db->Code();
    if (code == ErrDriver && MapSqlite(rc) != ErrDriver)
        code = MapSqlite(rc);
    return {code, rc, db->Message(), {}};
}

DataFile::WorkResult DataFile::Interrupted() {
    return {ErrDriver, SQLITE_INTERRUPT, sqlite3_errstr(SQLITE_INTERRUPT), {}};
}

void DataFile::Carry(LongWork& work, const std::function<void()>& heavy) {
    if (work.carry)
        work.carry(heavy);
    else
        heavy();
}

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
    LongWork work;
    work.onReport = progress;
    return Build(work);
}

int DataFile::Build(LongWork& work) {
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
    db->DropStatements();
    WorkResult result;
    Carry(work, [&] { result = RebuildKeys(*db, work); });
    db->DropStatements();
    if (result.code != 0) {
        SetError(result.code, result.driver, result.text, decl_.label);
        Err().dupKey = result.dupKey;
        return result.code;
    }
    if (db == db_.get())
        ForgetDeferredKeys();
    work.Report("", 100);
    return Ok();
}

// The heavy part of Build: in one transaction, every key dropped, the folded shadow columns
// made right and every key built again. Touches only `db` and `work`.
DataFile::WorkResult DataFile::RebuildKeys(Db& connection, LongWork& work) const {
    Db* db = &connection;
    WorkResult result;
    auto fail = [&](int code = ErrDriver) {
        result = DbFailure(code, db);
        // The rollback itself must not be broken off.
        sqlite3_progress_handler(db->handle(), 0, nullptr, nullptr);
        db->Exec("ROLLBACK");
        return result;
    };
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
        return DbFailure(ErrDriver, db);
    StopHandler stopper(*db, work);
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
            work.Report("records", static_cast<int>(from * 50 / std::max<std::int64_t>(maxRow, 1)));
            if (work.Stopped()) {
                sqlite3_progress_handler(db->handle(), 0, nullptr, nullptr);
                db->Exec("ROLLBACK");
                return Interrupted();
            }
            std::vector<std::pair<std::int64_t, std::vector<std::string>>> rows;
            {
                sqlite3_stmt* st = db->Prepare(sel);
                if (!st)
                    return fail();
                StmtGuard g(st);
                sqlite3_bind_int64(st, 1, from);
                sqlite3_bind_int64(st, 2, from + slice);
                const int n = static_cast<int>(shadowFields.size());
                int rc;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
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
                // A read broken off (stopped, or failed) must not pass for the end.
                if (rc != SQLITE_DONE)
                    return fail();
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
        work.Report(decl_.prefix + ":" + decl_.keys[k].name,
                    50 + static_cast<int>(k * 50 / idx.size()));
        if (db->Exec(idx[k]) != SQLITE_OK) {
            if (db->Code() == SQLITE_CONSTRAINT_UNIQUE) {
                fail(ErrDuplicateKey);
                result.dupKey = decl_.prefix + ":" + decl_.keys[k].name;
                return result;
            }
            return fail();
        }
    }
    for (const auto& s : layout::CreateSupportSql(decl_, "main"))
        if (db->Exec(s) != SQLITE_OK)
            return fail();
    stopper.Off(); // past the last step that may be broken off: the commit runs whole
    if (db->Exec("COMMIT") != SQLITE_OK)
        return fail();
    return {};
}

int DataFile::Pack() {
    LongWork work;
    return Pack(work);
}

int DataFile::Pack(LongWork& work) {
    if (int e = CheckOpen())
        return e;
    if (!attachedAs_.empty() || streaming_)
        return Fail(ErrInTransaction);
    if (int e = SettleKeys())
        return e;
    const std::int64_t records = Records();
    db_->DropStatements();
    WorkResult result;
    Carry(work, [&] { result = Vacuum(*db_, work, records); });
    if (result.code != 0) {
        SetError(result.code, result.driver, result.text, decl_.label);
        return result.code;
    }
    work.Report("", 100);
    return Ok();
}

// The heavy part of Pack: VACUUM, one statement, so the file is either packed or as it was.
// It reports nothing while it writes the packed file back, so its progress comes from two
// measures: the steps SQLite asks the progress handler about while it builds the packed copy
// (about four for each record in the table and in each key), and then the rollback journal,
// which grows to the size of the file as the copy goes back over it (about three quarters of
// the time).
DataFile::WorkResult DataFile::Vacuum(Db& db, LongWork& work, std::int64_t records) const {
    constexpr int kCopyShare = 25;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(openedPath_, ec);
    const double fileBytes = ec || bytes == 0 ? 1.0 : static_cast<double>(bytes);
    const std::string journal = openedPath_ + "-journal";
    work.Measure([journal, fileBytes] {
        std::error_code e;
        const auto written = std::filesystem::file_size(journal, e);
        if (e || written == 0)
            return 0;
        return std::min(99,
                        kCopyShare + static_cast<int>((100 - kCopyShare) *
                                                      static_cast<double>(written) / fileBytes));
    });
    const double expected = 4.0 * static_cast<double>(std::max<std::int64_t>(records, 1)) *
                            static_cast<double>(1 + decl_.keys.size()) / StopHandler::kSteps;
    std::int64_t asked = 0;
    // Temporary files for the packed copy, as the sqlite3 tool has them: a copy in memory
    // is slower and needs the whole file's size in memory besides.
    db.Exec("PRAGMA temp_store=DEFAULT");
    WorkResult result;
    {
        StopHandler stopper(db, work, [&] {
            ++asked;
            work.Report("", std::min(kCopyShare, static_cast<int>(kCopyShare * asked / expected)));
        });
        if (db.Exec("VACUUM") != SQLITE_OK)
            result = DbFailure(ErrDriver, &db);
    }
    work.Measure({});
    db.Exec("PRAGMA temp_store=MEMORY");
    return result;
}

} // namespace rt
