// The repair program's plain access to SQLite: a connection, a statement, the columns of the
// record table and a number read by a query.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace tpsfix {

// Gives a SQLite handle and its prepared statements owners that release them by scope, and builds
// two reads on them: the columns of `records` and a single number. OpenConnection fills a
// Connection; a Statement is then prepared on it and stepped through its raw `st`. The two reads
// return no error code: a query that fails ends in an empty list or the caller's fallback.
struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    ~Connection() { sqlite3_close_v2(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int Exec(const std::string& sql) const {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

inline int OpenConnection(Connection& c, const std::filesystem::path& path) {
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. A failed
    // open usually still leaves a handle, which Message reads and the destructor closes.
    int rc =
        sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(c.db, 1);
        sqlite3_busy_timeout(c.db, 2000);
    }
    return rc;
}

struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(const Connection& c, const std::string& sql) {
        // The result code is dropped: a failed prepare leaves `st` null, which operator bool
        // reports.
        sqlite3_prepare_v2(c.db, sql.c_str(), -1, &st, nullptr);
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return st != nullptr; }
};

inline std::string Quote(const std::string& name) {
    // Doubles inner quotes, so a"b becomes "a""b".
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct ColumnInfo {
    std::string name;
    bool text = false;
    bool notNull = false; // the layout wants a value in every record
};

// The columns of `records`; empty when the layout cannot be read.
inline std::vector<ColumnInfo> RecordColumns(const Connection& c) {
    std::vector<ColumnInfo> columns;
    Statement s(c, "PRAGMA table_info(\"records\")");
    if (!s)
        return {};
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 2));
        columns.push_back({name ? name : "", type && std::strstr(type, "TEXT") != nullptr,
                           sqlite3_column_int(s.st, 3) != 0});
    }
    // A step that fails midway discards the columns read so far, so no partial layout is returned.
    return rc == SQLITE_DONE ? columns : std::vector<ColumnInfo>{};
}

// A NULL in the first column reads as 0; `fallback` is for a missing row or an error.
inline std::int64_t ReadNumber(const Connection& c, const std::string& sql, std::int64_t fallback) {
    Statement s(c, sql);
    if (s && sqlite3_step(s.st) == SQLITE_ROW)
        return sqlite3_column_int64(s.st, 0);
    return fallback;
}

} // namespace tpsfix
