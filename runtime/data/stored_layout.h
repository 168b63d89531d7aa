// The stored layout of a data file, for the code that works on a file below DataFile: the
// upgrader converts a file to its declared layout, the repair program copies what it can
// still read into a fresh file. Everyone else uses DataFile.
//
// A data file is one SQLite database with one table `records`: `_pointer` (the record
// pointer), `_version`, a column per field and memo, and a folded shadow column
// (kShadowPrefix + the field's name) for every text field that a case-insensitive key uses;
// each key is an index over the shadow columns. `_meta`, triggers and user_version hold the
// record count and the structure version.
#pragma once

#include "runtime/data/datafile.h"

#include <atomic>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt::detail {
struct LoadMarkEntry;
} // namespace rt::detail

namespace rt::layout {

// ---- the connection --------------------------------------------------------------------

// A SQLite connection with a statement cache.
class Db {
public:
    // Opens an existing file (never creates one unless `create`). rc is SQLite's code.
    // `busyMs` is how long any statement, the first read of the layout included, waits for
    // another station's lock before it fails with SQLITE_BUSY.
    // `uri`: the path is an SQLite URI ("file:...?mode=ro").
    static std::unique_ptr<Db> Open(const std::string& path, bool create, bool readOnly, int& rc,
                                    std::string& message, int busyMs = 5000, bool uri = false);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* handle() const { return db_; }
    // A cached prepared statement, reset and cleared; nullptr on error (see Code()).
    sqlite3_stmt* Prepare(const std::string& sql);
    int Exec(const std::string& sql); // SQLite code
    // COMMIT, carried out by the installed commit carrier when there is one (commit_carrier.h);
    // meanwhile every other use of the connection waits for it. SQLite's code. `then`: a
    // statement carried out with it once it has succeeded (its outcome not told).
    int Commit(const char* then = nullptr);
    int Code() const { return sqlite3_extended_errcode(db_); }
    std::string Message() const { return sqlite3_errmsg(db_); }
    void SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }
    // Rollback journal (DELETE) and full syncs for a schema of this connection; a file left
    // in WAL mode is switched back. SQLite's code, with `message` set on failure.
    int MakeDurable(const std::string& schema, std::string& message);
    void DropStatements();
    // The schema name under which another data file is attached to this connection for
    // joined reads, attaching it (again, when the file at `path` was replaced since) as
    // needed; "" when it cannot be attached.
    std::string AttachForReads(const std::string& path);
    // How many write transactions ended on this connection (committed or rolled back).
    std::uint64_t TransactionsEnded() const { return transactionsEnded_; }

private:
    // Waits while a commit on this connection is carried out elsewhere.
    void WaitForCommit() const;
    explicit Db(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*> cache_;
    struct Attachment {
        std::string path, name;
        unsigned long long device = 0, inode = 0;
    };
    std::vector<Attachment> attached_;
    // Counted by SQLite's hooks, on the thread that carries a commit out.
    std::atomic<std::uint64_t> transactionsEnded_{0};
    std::atomic<bool> committingElsewhere_{false};
};

// Resets a statement when it leaves scope, so no read keeps a lock open.
class StmtGuard {
public:
    explicit StmtGuard(sqlite3_stmt* s) : s_(s) {}
    ~StmtGuard() {
        if (s_) {
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
        }
    }
    StmtGuard(const StmtGuard&) = delete;
    StmtGuard& operator=(const StmtGuard&) = delete;

private:
    sqlite3_stmt* s_;
};

std::string Quote(std::string_view identifier); // "name" with inner quotes doubled
// The file error (FileError) of a SQLite result code.
int MapSqlite(int rc);

// ---- folding and shadow columns --------------------------------------------------------

// Folded text as the shadow columns hold it: without trailing blanks, letter case folded.
std::string Fold(std::string_view text);
// The same into `out`, reusing its storage (no allocation for ASCII text once it is large
// enough): the per-row path of writes.
void FoldInto(std::string& out, std::string_view text);

// A shadow column is named kShadowPrefix followed by the name of the field it folds.
inline constexpr std::string_view kShadowPrefix = "_f_";
std::string ShadowName(const FileDecl& d, int field);
// Per field: whether it has a shadow column.
std::vector<bool> ShadowedFields(const FileDecl& d);

// ---- the layout's SQL --------------------------------------------------------------------

// The declared column list of `records`: (name, declared type) in order.
std::vector<std::pair<std::string, std::string>> DeclaredColumns(const FileDecl& d);
// Layout SQL of a declaration, for the schema "schema" and table "table".
std::string CreateTableSql(const FileDecl& d, const std::string& schema, const std::string& table);
// `ifNotExists`: a key someone else built meanwhile is left as it is.
std::vector<std::string> CreateIndexSql(const FileDecl& d, const std::string& schema,
                                        const std::string& table, bool ifNotExists = false);
std::string IndexName(const FileDecl& d, int key);
std::string OptionalConditionSql(const FileDecl& d, int key);
// Meta table, count triggers and user_version: everything besides table and indexes.
std::vector<std::string> CreateSupportSql(const FileDecl& d, const std::string& schema);
// Creates the whole layout of an empty file on an open connection (schema "main").
int CreateLayout(Db& db, const FileDecl& d);

// ---- checking a stored layout ------------------------------------------------------------

// 0 when the stored layout of schema matches; 47 (layout/version), 46 (keys), 36 (not ours:
// no records table with a record pointer, an empty file included), 32 (another station
// holds a lock past the busy timeout), 90 (any other driver failure).
// `loadRunning`: a load in progress builds the keys that allow duplicates at its end, so
// their absence is no damage.
int CheckLayout(Db& db, const FileDecl& d, const std::string& schema, bool loadRunning = false);
// The file error of a failed read of a file's layout: 32 for another station's lock held
// past the wait, 36 for no database at all, else 90.
int LayoutReadFailed(int rc);
// Sets the record count kept in the file to the records it holds when the two differ (a
// program that wrote the file around the count). One count(*), over the smallest full
// index. 0, 32 or 90 as CheckLayout.
int CorrectRecordCount(Db& db, const std::string& schema);

// While alive, no load can take the load mark of the file; LoadRunning() tells whether one
// holds it already. A station that finds keys missing looks through this: missing keys
// under a running load are the load's, and checked again after the probe started they
// cannot belong to a load that ended meanwhile.
class LoadProbe {
public:
    explicit LoadProbe(const std::string& path);
    ~LoadProbe();
    LoadProbe(const LoadProbe&) = delete;
    LoadProbe& operator=(const LoadProbe&) = delete;
    bool LoadRunning() const { return running_; }

private:
    bool running_ = false;
    detail::LoadMarkEntry* entry_ = nullptr; // the mark held shared by this probe
};

} // namespace rt::layout
