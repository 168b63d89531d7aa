// SQLite connection with a statement cache, and the SQL text of the stored layout.
// Internal to the data layer and the upgrader.
#pragma once

#include "runtime/data/datafile.h"

#include <map>
#include <sqlite3.h>
#include <string>
#include <variant>

namespace rt::detail {

using SqlValue = std::variant<std::int64_t, std::string>;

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
    int Code() const { return sqlite3_extended_errcode(db_); }
    std::string Message() const { return sqlite3_errmsg(db_); }
    void SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }
    // Rollback journal (DELETE) and full syncs for a schema of this connection; a file left
    // in WAL mode is switched back. SQLite's code, with `message` set on failure.
    int MakeDurable(const std::string& schema, std::string& message);
    void DropStatements();

private:
    explicit Db(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*> cache_;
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

void Bind(sqlite3_stmt* s, int index, const SqlValue& v);
SqlValue Column(sqlite3_stmt* s, int index);
std::string Quote(std::string_view identifier); // "name" with inner quotes doubled

// Layout SQL of a declaration, for the schema "schema" and table "table".
std::string ShadowName(const FileDecl& d, int field);
std::vector<bool> ShadowedFields(const FileDecl& d);
std::string CreateTableSql(const FileDecl& d, const std::string& schema, const std::string& table);
// `ifNotExists`: a key someone else built meanwhile is left as it is.
std::vector<std::string> CreateIndexSql(const FileDecl& d, const std::string& schema,
                                        const std::string& table, bool ifNotExists = false);
std::string IndexName(const FileDecl& d, int key);
std::string OptionalConditionSql(const FileDecl& d, int key);
// Meta table, count triggers and user_version: everything besides table and indexes.
std::vector<std::string> CreateSupportSql(const FileDecl& d, const std::string& schema);
// The declared column list of `records`: (name, declared type) in order.
std::vector<std::pair<std::string, std::string>> DeclaredColumns(const FileDecl& d);
// Creates the whole layout of an empty file on an open connection (schema "main").
int CreateLayout(Db& db, const FileDecl& d);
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
// A walk over one file in some order: the order's SQL expressions (rowid follows as the
// last part), a fixed condition with its parameters, and where the walk stands.
struct OrderPart {
    std::string expr;
    bool desc = false;
};
struct Cursor {
    int key = -1; // the key it walks, -1 for stored order or an order expression
    std::vector<OrderPart> parts;
    std::string where; // "" or a condition with anonymous parameters
    std::vector<SqlValue> whereParams;
    std::string filter; // "" or a view's translated filter, with its parameters
    std::vector<Value> filterParams;
    enum class State { Start, At, After } state = State::Start;
    std::vector<SqlValue> anchor; // values of the first anchor.size() parts
    bool withRowid = false;       // anchor includes the rowid (after a read, a position)
    std::int64_t rowid = 0;
    bool inclusive = false;
};
// Reads the next/previous record of the walk into the file's buffer: 0, 33 or an error.
int Step(DataFile& f, Cursor& c, bool forward);
// The order of a key (-1 = stored order).
Cursor KeyCursor(const DataFile& f, int key);
// Values of the first n components of a key from the file's buffer, as the index holds them.
std::vector<SqlValue> KeyValues(const DataFile& f, int key, int n);
// The value of one field of the buffer as an order over it compares it (folded text when
// `noCase`, text without trailing blanks, or the number).
SqlValue SortValue(const DataFile& f, int field, bool noCase);
std::string EncodePosition(int key, const std::vector<SqlValue>& values, std::int64_t rowid);
bool DecodePosition(const std::string& pos, int& key, std::vector<SqlValue>& values,
                    std::int64_t& rowid);

// Folded text used by shadow columns.
std::string Fold(std::string_view text);
// The same into `out`, reusing its storage (no allocation for ASCII text once it is large
// enough): the per-row path of writes.
void FoldInto(std::string& out, std::string_view text);
// The folding collation used by order expressions over unkeyed text, and the case-mapping
// functions (rt::kSqlUpper, rt::kSqlLower) that translated filters call.
void RegisterCollation(sqlite3* db);
void BindValue(sqlite3_stmt* s, int index, const Value& v);

} // namespace rt::detail
