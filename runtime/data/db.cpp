// The data layer's SQL helpers: bound values, key-order walks, positions.
#include "runtime/data/db.h"

#include "runtime/data/commit_carrier.h"
#include "runtime/expr/sql.h"

#include <algorithm>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace rt::layout {

std::unique_ptr<Db> Db::Open(const std::string& path, bool create, bool readOnly, int& rc,
                             std::string& message, int busyMs, bool uri) {
    // SQLite counts its memory under a global lock on every allocation unless told not to
    // before it starts; nothing here reads that count.
    static const bool quiet = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)quiet;
    sqlite3* h = nullptr;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    if (uri)
        flags |= SQLITE_OPEN_URI;
    // Every connection lives on the one thread that runs the program's fibers, so SQLite's
    // per-call locking of a connection only costs time (several per cent of a scan).
    rc = sqlite3_open_v2(path.c_str(), &h, flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                         nullptr);
    if (rc != SQLITE_OK) {
        message = h ? sqlite3_errmsg(h) : "out of memory";
        if (h)
            rc = sqlite3_extended_errcode(h);
        sqlite3_close(h);
        return nullptr;
    }
    sqlite3_extended_result_codes(h, 1);
    std::unique_ptr<Db> db(new Db(h));
    // Rows read ahead inside a write transaction hold only until it ends; rows read ahead
    // outside any transaction, on any connection, until something commits.
    sqlite3_commit_hook(
        h,
        [](void* self) {
            ++static_cast<Db*>(self)->transactionsEnded_;
            rt::detail::NoteCommit();
            return 0;
        },
        db.get());
    sqlite3_rollback_hook(
        h, [](void* self) { ++static_cast<Db*>(self)->transactionsEnded_; }, db.get());
    db->SetBusyTimeout(busyMs);
    detail::RegisterCollation(h);
    // Touch the header now so that a file that is no database fails at open.
    rc = db->Exec("PRAGMA cache_size=-16000");
    // Statement journals of writes inside a batch stay in memory.
    if (rc == SQLITE_OK)
        rc = db->Exec("PRAGMA temp_store=MEMORY");
    if (rc == SQLITE_OK)
        rc = db->Exec("SELECT count(*) FROM sqlite_schema");
    if (rc != SQLITE_OK) {
        message = db->Message();
        return nullptr;
    }
    rc = db->MakeDurable("main", message);
    if (rc != SQLITE_OK)
        return nullptr;
    return db;
}

int Db::MakeDurable(const std::string& schema, std::string& message) {
    // What a crash leaves behind must not depend on how SQLite was built: every commit
    // goes through a rollback journal that is deleted at its end, and is synced in full.
    // Write-ahead mode, which another tool may have switched the file to, is left here
    // (it needs every station to share memory and the transaction super-journal ignores
    // it), or the file is refused while that tool still holds it.
    const char* file = sqlite3_db_filename(db_, schema.c_str());
    if (!file || !*file)
        return SQLITE_OK; // in memory: nothing outlives the process anyway
    const std::string s = Quote(schema);
    auto journalMode = [&](const std::string& sql, std::string& mode) {
        sqlite3_stmt* st = Prepare(sql);
        if (!st)
            return Code();
        StmtGuard g(st);
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW)
            return rc;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        mode = p ? p : "";
        return SQLITE_OK;
    };
    std::string mode;
    int rc = journalMode("PRAGMA " + s + ".journal_mode", mode);
    if (rc != SQLITE_OK) {
        message = Message();
        return rc;
    }
    if (mode != "delete") {
        std::string now;
        rc = journalMode("PRAGMA " + s + ".journal_mode = DELETE", now);
        if (rc != SQLITE_OK || now != "delete") {
            message = "the file is in " + Upper(mode) +
                      " journal mode and cannot be switched back to a rollback journal";
            if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
                message += " while another program has it open";
            if (rc != SQLITE_OK)
                message += " (" + Message() + ")";
            return SQLITE_ERROR;
        }
    }
    rc = Exec("PRAGMA " + s + ".synchronous = FULL");
    if (rc != SQLITE_OK)
        message = Message();
    return rc;
}

Db::~Db() {
    WaitForCommit();
    DropStatements();
    sqlite3_close_v2(db_);
}

void Db::DropStatements() {
    for (auto& [sql, s] : cache_)
        sqlite3_finalize(s);
    cache_.clear();
}

sqlite3_stmt* Db::Prepare(const std::string& sql) {
    WaitForCommit();
    auto it = cache_.find(sql);
    if (it != cache_.end())
        return it->second;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    cache_.emplace(sql, s);
    return s;
}

int Db::Exec(const std::string& sql) {
    WaitForCommit();
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

int Db::Commit(const char* then) {
    WaitForCommit();
    auto commit = [this, then] {
        const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && then)
            sqlite3_exec(db_, then, nullptr, nullptr, nullptr);
        return rc;
    };
    const auto& carry = CommitCarrier::InstalledCarry();
    if (!carry)
        return commit();
    // The connection is opened without SQLite's own locking: from here until the commit has
    // ended, nothing on this side may touch it (Prepare, Exec and closing wait).
    int rc = SQLITE_OK;
    committingElsewhere_ = true;
    struct Back {
        std::atomic<bool>& flag;
        ~Back() { flag = false; }
    } back{committingElsewhere_};
    carry([&] {
        rc = commit();
        committingElsewhere_ = false;
    });
    return rc;
}

void Db::WaitForCommit() const {
    while (committingElsewhere_) {
        if (const auto& wait = CommitCarrier::InstalledWait())
            wait();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string Db::AttachForReads(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    auto it = std::find_if(attached_.begin(), attached_.end(),
                           [&](const Attachment& a) { return a.path == path; });
    if (it != attached_.end()) {
        if (it->device == st.st_dev && it->inode == st.st_ino)
            return it->name;
        // Replaced (packed into a new file, say): the old attachment reads the old file.
        if (!sqlite3_get_autocommit(db_) || Exec("DETACH " + Quote(it->name)) != SQLITE_OK)
            return {};
        attached_.erase(it);
    }
    // ATTACH inside a transaction is refused; a read scope's ends first.
    if (!sqlite3_get_autocommit(db_))
        return {};
    static int counter = 0;
    Attachment a{path, "join" + std::to_string(++counter), st.st_dev, st.st_ino};
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "ATTACH ? AS ?", -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return {};
    }
    sqlite3_bind_text(s, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, a.name.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return {};
    attached_.push_back(a);
    return a.name;
}

} // namespace rt::layout

namespace rt::detail {

void Bind(sqlite3_stmt* s, int index, const SqlValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
        sqlite3_bind_int64(s, index, *i);
    else {
        const auto& t = std::get<std::string>(v);
        sqlite3_bind_text(s, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
}

SqlValue Column(sqlite3_stmt* s, int index) {
    if (sqlite3_column_type(s, index) == SQLITE_TEXT) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
        return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, index)));
    }
    return static_cast<std::int64_t>(sqlite3_column_int64(s, index));
}

} // namespace rt::detail

namespace rt::layout {

std::string Quote(std::string_view id) {
    std::string out = "\"";
    for (char c : id) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string Fold(std::string_view text) {
    return FoldCase(RTrim(text));
}

void FoldInto(std::string& out, std::string_view text) {
    text = RTrim(text);
    for (unsigned char c : text)
        if (c >= 0x80) {
            out = FoldCase(text);
            return;
        }
    out.assign(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

} // namespace rt::layout

namespace rt::detail {

namespace {

int FoldCompare(void*, int n1, const void* p1, int n2, const void* p2) {
    std::string a =
        Fold(std::string_view(static_cast<const char*>(p1), static_cast<std::size_t>(n1)));
    std::string b =
        Fold(std::string_view(static_cast<const char*>(p2), static_cast<std::size_t>(n2)));
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void CaseMap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string_view text(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    const std::string mapped = sqlite3_user_data(ctx) ? Upper(text) : Lower(text);
    sqlite3_result_text(ctx, mapped.data(), static_cast<int>(mapped.size()), SQLITE_TRANSIENT);
}

void FoldText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string folded =
        Fold(std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
    sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

void RegisterCollation(sqlite3* db) {
    // A joined read compares a text with another file's shadow column of the same text.
    sqlite3_create_function_v2(db, kSqlFold, 1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               FoldText, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(db, "FOLD", SQLITE_UTF8, nullptr, FoldCompare, nullptr);
    // SQLite's own upper()/lower() map ASCII letters only.
    for (bool upper : {true, false})
        sqlite3_create_function_v2(db, upper ? kSqlUpper : kSqlLower, 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   reinterpret_cast<void*>(upper ? 1 : 0), CaseMap, nullptr,
                                   nullptr, nullptr);
}

void BindValue(sqlite3_stmt* s, int index, const Value& v) {
    if (v.IsText())
        sqlite3_bind_text(s, index, v.Text().data(), static_cast<int>(v.Text().size()),
                          SQLITE_TRANSIENT);
    else if (v.IsReal())
        sqlite3_bind_double(s, index, v.ToReal());
    else
        sqlite3_bind_int64(s, index, v.ToInt());
}

} // namespace rt::detail

namespace rt::layout {

namespace {

std::string TypeName(const FieldDesc& f) {
    switch (f.type) {
    case FieldType::Text:
        return "TEXT(" + std::to_string(f.width) + ")";
    case FieldType::Memo:
        return "MEMO TEXT(" + std::to_string(f.width) + ")";
    case FieldType::Byte:
        return "BYTE INTEGER";
    case FieldType::Long:
        return "LONG INTEGER";
    case FieldType::Decimal:
        return "DECIMAL INTEGER(" + std::to_string(f.width) + ")";
    }
    return "TEXT";
}

} // namespace

std::vector<bool> ShadowedFields(const FileDecl& d) {
    std::vector<bool> s(d.fields.size(), false);
    for (const auto& k : d.keys)
        if (k.noCase())
            for (int c : k.components)
                if (d.fields[c].type == FieldType::Text)
                    s[c] = true;
    return s;
}

std::string ShadowName(const FileDecl& d, int field) {
    return std::string(kShadowPrefix) + d.fields[field].name;
}

std::vector<std::pair<std::string, std::string>> DeclaredColumns(const FileDecl& d) {
    std::vector<std::pair<std::string, std::string>> cols;
    cols.emplace_back("_pointer", "INTEGER");
    cols.emplace_back("_version", "INTEGER");
    for (const auto& f : d.fields)
        cols.emplace_back(f.name, TypeName(f));
    auto shadowed = ShadowedFields(d);
    for (std::size_t i = 0; i < d.fields.size(); ++i)
        if (shadowed[i])
            cols.emplace_back(ShadowName(d, static_cast<int>(i)), "TEXT");
    return cols;
}

std::string CreateTableSql(const FileDecl& d, const std::string& schema, const std::string& table) {
    std::string sql = "CREATE TABLE " + Quote(schema) + "." + Quote(table) +
                      " (\"_pointer\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                      "\"_version\" INTEGER NOT NULL DEFAULT 1";
    auto cols = DeclaredColumns(d);
    for (std::size_t i = 2; i < cols.size(); ++i) {
        bool text = cols[i].second.find("TEXT") != std::string::npos;
        sql += ", " + Quote(cols[i].first) + " " + cols[i].second + " NOT NULL DEFAULT " +
               (text ? "''" : "0");
    }
    return sql + ")";
}

std::string IndexName(const FileDecl& d, int key) {
    return "k_" + d.keys[key].name;
}

std::string OptionalConditionSql(const FileDecl& d, int key) {
    const auto& k = d.keys[key];
    if (!k.optional())
        return {};
    std::string cond = "(";
    for (std::size_t i = 0; i < k.components.size(); ++i) {
        const auto& f = d.fields[k.components[i]];
        if (i)
            cond += " OR ";
        cond += Quote(f.name) + (f.IsText() ? "<>''" : "<>0");
    }
    return cond + ")";
}

std::vector<std::string> CreateIndexSql(const FileDecl& d, const std::string& schema,
                                        const std::string& table, bool ifNotExists) {
    std::vector<std::string> out;
    auto shadowed = ShadowedFields(d);
    for (std::size_t k = 0; k < d.keys.size(); ++k) {
        const auto& key = d.keys[k];
        std::string sql = std::string("CREATE ") + (key.unique() ? "UNIQUE " : "") + "INDEX " +
                          (ifNotExists ? "IF NOT EXISTS " : "") + Quote(schema) + "." +
                          Quote(IndexName(d, static_cast<int>(k))) + " ON " + Quote(table) + " (";
        for (std::size_t i = 0; i < key.components.size(); ++i) {
            int c = key.components[i];
            if (i)
                sql += ", ";
            bool shadow = key.noCase() && d.fields[c].type == FieldType::Text;
            sql += Quote(shadow ? ShadowName(d, c) : d.fields[c].name);
        }
        sql += ")";
        std::string cond = OptionalConditionSql(d, static_cast<int>(k));
        if (!cond.empty())
            sql += " WHERE " + cond;
        out.push_back(sql);
    }
    return out;
}

std::vector<std::string> CreateSupportSql(const FileDecl& d, const std::string& schema) {
    const std::string s = Quote(schema);
    return {
        "CREATE TABLE IF NOT EXISTS " + s +
            ".\"_meta\" (\"id\" INTEGER PRIMARY KEY CHECK (\"id\" = 1), "
            "\"records\" INTEGER NOT NULL)",
        "DELETE FROM " + s + ".\"_meta\"",
        "INSERT INTO " + s + ".\"_meta\" VALUES (1, (SELECT count(*) FROM " + s + ".\"records\"))",
        "DROP TRIGGER IF EXISTS " + s + ".\"_count_add\"",
        "DROP TRIGGER IF EXISTS " + s + ".\"_count_del\"",
        "CREATE TRIGGER " + s +
            ".\"_count_add\" AFTER INSERT ON \"records\" BEGIN "
            "UPDATE \"_meta\" SET \"records\" = \"records\" + 1; END",
        "CREATE TRIGGER " + s +
            ".\"_count_del\" AFTER DELETE ON \"records\" BEGIN "
            "UPDATE \"_meta\" SET \"records\" = \"records\" - 1; END",
        "PRAGMA " + s + ".user_version = " + std::to_string(d.version),
    };
}

int CreateLayout(Db& db, const FileDecl& d) {
    int rc = db.Exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return rc;
    std::vector<std::string> all{CreateTableSql(d, "main", "records")};
    for (auto& s : CreateIndexSql(d, "main", "records"))
        all.push_back(std::move(s));
    for (auto& s : CreateSupportSql(d, "main"))
        all.push_back(std::move(s));
    for (const auto& s : all) {
        rc = db.Exec(s);
        if (rc != SQLITE_OK) {
            int code = db.Code();
            db.Exec("ROLLBACK");
            return code;
        }
    }
    return db.Exec("COMMIT");
}

// A lock held past the busy timeout is the other station's, not a fault of the file.
int LayoutReadFailed(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrLocked;
    case SQLITE_NOTADB:
        return ErrInvalidFile;
    default:
        return ErrDriver;
    }
}

namespace {

// Steps a statement to its end, handing each row to `row`: 0 or the failure's code.
int ReadRows(Db& db, const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* st = db.Prepare(sql);
    if (!st)
        return LayoutReadFailed(db.Code());
    StmtGuard g(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(st);
    return rc == SQLITE_DONE ? 0 : LayoutReadFailed(rc);
}

std::string TextColumn(sqlite3_stmt* st, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return p ? p : "";
}

} // namespace

int CheckLayout(Db& db, const FileDecl& d, const std::string& schema, bool loadRunning) {
    const std::string s = Quote(schema);
    // Columns and version.
    std::vector<std::pair<std::string, std::string>> stored;
    if (int e = ReadRows(db, "PRAGMA " + s + ".table_info(\"records\")", [&](sqlite3_stmt* st) {
            stored.emplace_back(TextColumn(st, 1), TextColumn(st, 2));
        }))
        return e;
    // Every file this store ever wrote has its records table with the record pointer. An
    // empty file (SQLite takes it for an empty database) or another program's database is
    // no data file: 36, so nobody converts it or takes it for an empty catalogue.
    if (std::none_of(stored.begin(), stored.end(),
                     [](const auto& column) { return column.first == "_pointer"; }))
        return ErrInvalidFile;
    if (stored != DeclaredColumns(d))
        return ErrBadLayout;
    int version = -1;
    if (int e = ReadRows(db, "PRAGMA " + s + ".user_version",
                         [&](sqlite3_stmt* st) { version = sqlite3_column_int(st, 0); }))
        return e;
    if (version != d.version)
        return ErrBadLayout;
    // Keys and the count triggers as this declaration makes them.
    std::set<std::pair<std::string, std::string>> want, have;
    auto idx = CreateIndexSql(d, "main", "records");
    for (std::size_t k = 0; k < idx.size(); ++k) {
        // Stored text drops the schema qualifier.
        std::string text = idx[k];
        const std::string q = "\"main\".";
        auto p = text.find(q);
        if (p != std::string::npos)
            text.erase(p, q.size());
        want.emplace(IndexName(d, static_cast<int>(k)), text);
    }
    if (int e =
            ReadRows(db,
                     "SELECT name, sql FROM " + s +
                         ".sqlite_schema WHERE type = 'index' AND tbl_name = 'records' AND "
                         "sql IS NOT NULL",
                     [&](sqlite3_stmt* st) { have.emplace(TextColumn(st, 0), TextColumn(st, 1)); }))
        return e;
    if (loadRunning)
        for (std::size_t k = 0; k < d.keys.size(); ++k) {
            const std::string name = IndexName(d, static_cast<int>(k));
            auto held = std::find_if(have.begin(), have.end(),
                                     [&](const auto& h) { return h.first == name; });
            if (!d.keys[k].unique() && held == have.end())
                std::erase_if(want, [&](const auto& w) { return w.first == name; });
        }
    if (want != have)
        return ErrBadKeys;
    int support = 0;
    if (int e = ReadRows(db,
                         "SELECT count(*) FROM " + s +
                             ".sqlite_schema WHERE (type = 'trigger' AND name IN ('_count_add', "
                             "'_count_del')) OR (type = 'table' AND name = '_meta')",
                         [&](sqlite3_stmt* st) { support = sqlite3_column_int(st, 0); }))
        return e;
    return support == 3 ? ErrNone : ErrBadKeys;
}

int CorrectRecordCount(Db& db, const std::string& schema) {
    const std::string s = Quote(schema);
    // The count reads every page of the smallest full key once: through the connection's
    // large cache each page costs a fresh allocation, several times the read itself (most
    // of an open over a million songs). A few pages of cache serve it; the size comes back.
    std::int64_t cache = 0;
    if (int e = ReadRows(db, "PRAGMA " + s + ".cache_size",
                         [&](sqlite3_stmt* st) { cache = sqlite3_column_int64(st, 0); }))
        return e;
    db.Exec("PRAGMA " + s + ".cache_size = 16");
    struct Restore {
        Db& db;
        std::string pragma;
        ~Restore() { db.Exec(pragma); }
    } restore{db, "PRAGMA " + s + ".cache_size = " + std::to_string(cache)};
    std::int64_t stored = 0, actual = 0;
    if (int e = ReadRows(db,
                         "SELECT (SELECT \"records\" FROM " + s +
                             ".\"_meta\"), (SELECT count(*) FROM " + s + ".\"records\")",
                         [&](sqlite3_stmt* st) {
                             stored = sqlite3_column_int64(st, 0);
                             actual = sqlite3_column_int64(st, 1);
                         }))
        return e;
    if (stored == actual)
        return 0;
    // One statement, so a station that adds meanwhile is counted either way.
    const int rc = db.Exec("UPDATE " + s + ".\"_meta\" SET \"records\" = (SELECT count(*) FROM " +
                           s + ".\"records\")");
    if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_READONLY)
        return 0; // a file nobody may write keeps its count; writes to it fail anyway
    return LayoutReadFailed(rc);
}

} // namespace rt::layout
