// The data-file upgrader: converting files to their declared layout.
#include "runtime/upgrader/upgrader.h"

#include "runtime/data/stored_layout.h"

#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace rt {

using layout::Db;
using layout::Quote;
using layout::StmtGuard;

namespace {

struct Registration {
    std::string label;
    std::string prefix;
    int version = 0;
};

std::map<DataFile*, Registration>& Registered() {
    static std::map<DataFile*, Registration> r;
    return r;
}

std::set<std::string>& Drivers() {
    static std::set<std::string> d;
    return d;
}

void FoldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string folded =
        layout::Fold(p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(argv[0])))
                       : std::string_view());
    sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// The value of a stored column converted to the declared field.
std::string Converted(const FieldDesc& f, const std::string& column) {
    const std::string c = Quote(column);
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
        return "rtrim(substr(CAST(coalesce(" + c + ", '') AS TEXT), 1, " + std::to_string(f.width) +
               "), ' ')";
    case FieldType::Byte:
        return "((CAST(coalesce(" + c + ", 0) AS INTEGER) % 256) + 256) % 256";
    case FieldType::Long:
        return "CAST(coalesce(" + c + ", 0) AS INTEGER)";
    case FieldType::Decimal: {
        std::string limit = "1" + std::string(static_cast<std::size_t>(f.width), '0');
        return "CAST(coalesce(" + c + ", 0) AS INTEGER) % " + limit;
    }
    }
    return c;
}

// The file error of a SQLite failure: 32 when another station holds the file past the lock
// wait, 36 when it is no database, 40 when a unique key refuses the old records.
int ErrorOf(int rc) {
    return rc == SQLITE_CONSTRAINT_UNIQUE ? ErrDuplicateKey : layout::LayoutReadFailed(rc);
}

// Sets the error state from the connection's last failure and returns its code.
int Failed(Db& db, const FileDecl& d) {
    const int code = ErrorOf(db.Code());
    SetError(code, db.Code(), db.Message(), d.label);
    return code;
}

int Convert(Db& db, const FileDecl& d) {
    db.DropStatements();
    // The stored layout is read under the write lock, so nobody changes it in between.
    if (db.Exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return Failed(db, d);
    auto fail = [&] {
        int code = Failed(db, d);
        db.DropStatements();
        db.Exec("ROLLBACK");
        return code;
    };
    // Stored columns, by folded name.
    std::map<std::string, std::string> stored;
    sqlite3_stmt* columns = db.Prepare("PRAGMA table_info(\"records\")");
    if (!columns)
        return fail();
    int rc;
    {
        StmtGuard g(columns);
        while ((rc = sqlite3_step(columns)) == SQLITE_ROW) {
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(columns, 1));
            stored[FoldCase(name)] = name;
        }
    }
    if (rc != SQLITE_DONE)
        return fail();
    // Only a file of this store is converted; anything else is left as it is.
    if (!stored.count("_pointer")) {
        db.DropStatements();
        db.Exec("ROLLBACK");
        SetError(ErrInvalidFile, 0, {}, d.label);
        return ErrInvalidFile;
    }
    std::int64_t oldSeq = 0;
    {
        sqlite3_stmt* st =
            db.Prepare("SELECT count(*) FROM sqlite_schema WHERE name = 'sqlite_sequence'");
        if (!st)
            return fail();
        bool seqTable = false;
        {
            StmtGuard g(st);
            seqTable = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
        }
        if (seqTable) {
            sqlite3_stmt* q = db.Prepare("SELECT seq FROM sqlite_sequence WHERE name = 'records'");
            if (!q)
                return fail();
            StmtGuard g(q);
            if (sqlite3_step(q) == SQLITE_ROW)
                oldSeq = sqlite3_column_int64(q, 0);
        }
    }
    db.DropStatements();
    std::vector<std::string> steps;
    steps.push_back("DROP TABLE IF EXISTS \"records_new\"");
    steps.push_back(layout::CreateTableSql(d, "main", "records_new"));
    std::string cols = "\"_pointer\", \"_version\"";
    std::string vals = "\"_pointer\"";
    vals += stored.count("_version") ? ", coalesce(\"_version\", 1)" : ", 1";
    auto shadowed = layout::ShadowedFields(d);
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const auto& f = d.fields[i];
        auto it = stored.find(FoldCase(f.name));
        if (it == stored.end())
            continue; // a new field starts blank or zero
        cols += ", " + Quote(f.name);
        vals += ", " + Converted(f, it->second);
        if (shadowed[i]) {
            cols += ", " + Quote(layout::ShadowName(d, static_cast<int>(i)));
            vals += ", tdp_fold(" + Converted(f, it->second) + ")";
        }
    }
    steps.push_back("INSERT INTO \"records_new\" (" + cols + ") SELECT " + vals +
                    " FROM \"records\" ORDER BY 1");
    steps.push_back("DROP TABLE \"records\"");
    steps.push_back("ALTER TABLE \"records_new\" RENAME TO \"records\"");
    if (oldSeq > 0)
        steps.push_back("UPDATE sqlite_sequence SET seq = max(seq, " + std::to_string(oldSeq) +
                        ") WHERE name = 'records'");
    for (auto& s : layout::CreateIndexSql(d, "main", "records"))
        steps.push_back(std::move(s));
    for (auto& s : layout::CreateSupportSql(d, "main"))
        steps.push_back(std::move(s));

    for (const auto& s : steps)
        if (db.Exec(s) != SQLITE_OK)
            return fail();
    if (db.Exec("COMMIT") != SQLITE_OK)
        return fail();
    return 0;
}

// The file's database as it is stored, waiting for another station's lock as long as every
// other call on the file does; null, with the error set and in `code`, when it is missing or
// cannot be opened.
std::unique_ptr<Db> OpenStored(const DataFile& file, bool readOnly, int& code) {
    const auto& d = file.Decl();
    const std::string path = d.Path();
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        SetError(ErrNoFile, 0, {}, d.label);
        code = ErrNoFile;
        return nullptr;
    }
    int rc = 0;
    std::string msg;
    auto db = Db::Open(path, false, readOnly, rc, msg, file.LockWaitMs());
    if (!db) {
        code = ErrorOf(rc);
        SetError(code, rc, msg, d.label);
    }
    return db;
}

} // namespace

int ds_AddDriver(std::string_view driver, DataFile*) {
    if (!EqualFolded(driver, "Tps") && !EqualFolded(driver, "TOPSPEED"))
        return 1;
    Drivers().insert(FoldCase(driver));
    return 0;
}

int ds_IgnoreDriver(std::string_view, int) {
    return 0;
}

int ds_UsingFile(DataFile& file, std::string_view label, std::string_view prefix, int version) {
    if (version != file.Decl().version)
        return 1; // the registration must describe the declared layout
    Registered()[&file] = {std::string(label), std::string(prefix), version};
    return 0;
}

int ds_UpGradeFile(DataFile& file) {
    const auto& d = file.Decl();
    if (!Registered().count(&file))
        return 1;
    if (file.IsOpen()) {
        SetError(ErrAlreadyOpen, 0, {}, d.label);
        return ErrAlreadyOpen;
    }
    int code = 0;
    auto db = OpenStored(file, false, code);
    if (!db)
        return code;
    int check = layout::CheckLayout(*db, d, "main");
    // Keys a running load put off are its own to build; the probe also keeps a load from
    // starting while this converts.
    std::optional<layout::LoadProbe> probe;
    if (check == ErrBadKeys) {
        probe.emplace(d.Path());
        check = layout::CheckLayout(*db, d, "main", probe->LoadRunning());
    }
    if (check == 0) {
        ClearError();
        return 0;
    }
    // Only a file of this store whose layout or keys differ is converted.
    if (check != ErrBadLayout && check != ErrBadKeys) {
        const bool driver = check != ErrInvalidFile;
        SetError(check, driver ? db->Code() : 0, driver ? db->Message() : std::string(), d.label);
        return check;
    }
    sqlite3_create_function(db->handle(), "tdp_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                            nullptr, FoldFunction, nullptr, nullptr);
    int result = Convert(*db, d);
    if (result == 0)
        ClearError();
    return result;
}

int ds_StoredVersion(DataFile& file, int& version) {
    const auto& d = file.Decl();
    int code = 0;
    auto db = OpenStored(file, true, code);
    if (!db)
        return code;
    // Only a file of this store has a version of ours: one with the record pointer.
    sqlite3_stmt* columns = db->Prepare("SELECT count(*) FROM pragma_table_info('records') "
                                        "WHERE name = '_pointer'");
    if (!columns)
        return Failed(*db, d);
    bool ours = false;
    {
        StmtGuard g(columns);
        if (sqlite3_step(columns) != SQLITE_ROW)
            return Failed(*db, d);
        ours = sqlite3_column_int(columns, 0) > 0;
    }
    if (!ours) {
        SetError(ErrInvalidFile, 0, {}, d.label);
        return ErrInvalidFile;
    }
    sqlite3_stmt* stored = db->Prepare("PRAGMA user_version");
    if (!stored)
        return Failed(*db, d);
    StmtGuard g(stored);
    if (sqlite3_step(stored) != SQLITE_ROW)
        return Failed(*db, d);
    version = sqlite3_column_int(stored, 0);
    ClearError();
    return 0;
}

} // namespace rt
