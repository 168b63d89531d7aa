#include "runtime/data/datafile.h"

#include "runtime/data/db.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

using detail::Db;
using detail::Quote;
using detail::SqlValue;
using detail::StmtGuard;

// ---- error state -------------------------------------------------------------------------

namespace {

struct ErrorState {
    int code = 0;
    int driverCode = 0;
    std::string driverText;
    std::string label;
    std::string dupKey;
};

// The process-wide state below is never destroyed: files that are globals settle and
// detach in their destructors, which may run after any other static is gone.
ErrorState& Err() {
    static auto* e = new ErrorState;
    return *e;
}

std::vector<DataFile*>& Registry() {
    static auto* files = new std::vector<DataFile*>;
    return *files;
}

int MapSqlite(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrLocked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return ErrAccessDenied;
    case SQLITE_NOTADB:
        return ErrInvalidFile;
    case SQLITE_CANTOPEN:
        return ErrNoFile;
    default:
        return ErrDriver;
    }
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

int ErrorCode() {
    return Err().code;
}
int FileErrorCode() {
    return Err().driverCode;
}
std::string FileErrorText() {
    return Err().driverText;
}
std::string ErrorFileLabel() {
    return Err().label;
}
std::string DuplicateKeyName() {
    return Err().dupKey;
}
std::string ErrorText() {
    return ErrorTextFor(Err().code);
}

std::string ErrorTextFor(int code) {
    switch (code) {
    case ErrNone:
        return "";
    case ErrNoFile:
        return "File Not Found";
    case ErrAccessDenied:
        return "Access Denied";
    case ErrLocked:
        return "File Is Already Locked";
    case ErrNoRecord:
        return "Record Not Available";
    case ErrNotFound:
        return "Record Not Found";
    case ErrInvalidFile:
        return "Invalid Data File";
    case ErrNotOpen:
        return "File Not Open";
    case ErrDuplicateKey:
        return "Creates Duplicate Key";
    case ErrBadKeys:
        return "Key Files Must Be Rebuilt";
    case ErrBadLayout:
        return "Invalid Record Declaration";
    case ErrAlreadyOpen:
        return "File Already Open";
    case ErrInTransaction:
        return "Transaction Already Active";
    case 88:
        return "Invalid Key Length";
    case ErrChanged:
        return "Record Changed By Another Station";
    case ErrDriver:
        return "File System Error";
    case ErrNoTransaction:
        return "No Transaction Active";
    default:
        return "Error " + std::to_string(code);
    }
}

void SetError(int code, int driverCode, std::string driverText, std::string fileLabel) {
    auto& e = Err();
    e.code = code;
    e.driverCode = driverCode;
    e.driverText = std::move(driverText);
    e.label = std::move(fileLabel);
    e.dupKey.clear();
}

void ClearError() {
    SetError(0);
}

// ---- declarations ------------------------------------------------------------------------

namespace {

// Index of the item named "Name" or "PRE:Name" (the prefix must be the file's); -1 if none.
template <class Items>
int IndexNamed(const Items& items, std::string_view prefix, std::string_view name) {
    auto colon = name.find(':');
    if (colon != std::string_view::npos) {
        if (!EqualFolded(name.substr(0, colon), prefix))
            return -1;
        name = name.substr(colon + 1);
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (EqualFolded(items[i].name, name))
            return static_cast<int>(i);
    return -1;
}

} // namespace

int FileDecl::FieldIndex(std::string_view name) const {
    return IndexNamed(fields, prefix, name);
}

int FileDecl::KeyIndex(std::string_view name) const {
    return IndexNamed(keys, prefix, name);
}

std::string FileDecl::Path() const {
    std::string name = nameSource ? std::string(Trim(nameSource())) : fileName;
    if (name.empty())
        return name;
    auto slash = name.find_last_of('/');
    auto base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (driver != "ASCII" && base.find('.') == std::string::npos)
        name += ".tps";
    return name;
}

// Gives the transaction code its way into a file's routing.
class Transaction {
public:
    static void Enter(DataFile& f, const std::string& alias) { f.attachedAs_ = alias; }
    static void Leave(DataFile& f) { f.attachedAs_.clear(); }
};

// ---- transactions (state) ----------------------------------------------------------------

namespace {

struct Attachment {
    DataFile* file;
    std::string alias;
    std::string path;
};

struct TxState {
    std::unique_ptr<Db> conn;
    std::vector<Attachment> attached;
    std::vector<DataFile*> files;
    bool active = false;
    int serial = 0;
};

TxState& Tx() {
    static auto* t = new TxState;
    return *t;
}

void Detach(std::size_t i) {
    auto& t = Tx();
    t.conn->Exec("DETACH DATABASE " + Quote(t.attached[i].alias));
    t.attached.erase(t.attached.begin() + static_cast<long>(i));
    // Statements naming the alias are stale now.
    t.conn->DropStatements();
}

// A file that closes leaves the transaction connection: at once when no transaction runs,
// else when it ends (its entry only forgets the file).
void LeaveTransactionConnection(const DataFile* file) {
    auto& t = Tx();
    for (std::size_t i = 0; i < t.attached.size(); ++i)
        if (t.attached[i].file == file) {
            if (!t.active)
                Detach(i);
            else
                t.attached[i].file = nullptr;
            return;
        }
}

} // namespace

// ---- files -------------------------------------------------------------------------------

DataFile::DataFile(FileDecl decl, void* buffer)
    : decl_(std::move(decl)), buffer_(buffer), cursor_(std::make_unique<detail::Cursor>()) {
    shadowed_ = detail::ShadowedFields(decl_);
    Registry().push_back(this);
    // Registered before this file is complete, so it runs after the destructors of every
    // static file and catches the files a program leaves open on the heap or on the stack
    // of a function that called exit().
    static const bool hooked = std::atexit(SettleOpenFiles) == 0;
    (void)hooked;
}

DataFile::~DataFile() {
    SettleBeforeEnd();
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    LeaveTransactionConnection(this);
}

void DataFile::SettleBeforeEnd() {
    // As Close() would: the last batch commits and the keys a load put off are built, so
    // the next start finds the file whole (46 stays the sign of a load that was killed).
    if (!db_ || !attachedAs_.empty())
        return;
    if (streaming_)
        Flush();
    SettleKeys();
}

void DataFile::SettleOpenFiles() {
    for (DataFile* f : Registry())
        f->SettleBeforeEnd();
}

Key DataFile::KeyNamed(std::string_view name) {
    int k = decl_.KeyIndex(name);
    if (k < 0)
        throw std::logic_error("no such key: " + std::string(name));
    return Key{this, k};
}

bool DataFile::IsOpen() const {
    return db_ != nullptr;
}

Db* DataFile::Conn() const {
    return attachedAs_.empty() ? db_.get() : Tx().conn.get();
}

std::string DataFile::Schema() const {
    return attachedAs_.empty() ? "main" : attachedAs_;
}

std::string DataFile::Table() const {
    return Quote(Schema()) + ".\"records\"";
}

int DataFile::Ok() {
    ClearError();
    return 0;
}

int DataFile::Fail(int code, Db* db) {
    if (db && code == ErrDriver) {
        SetError(MapSqlite(db->Code()) == ErrDriver ? ErrDriver : MapSqlite(db->Code()), db->Code(),
                 db->Message(), decl_.label);
    } else if (db) {
        SetError(code, db->Code(), db->Message(), decl_.label);
    } else {
        SetError(code, 0, {}, decl_.label);
    }
    return Err().code;
}

int DataFile::CheckOpen() {
    if (!db_)
        return Fail(ErrNotOpen);
    return 0;
}

int DataFile::CheckWritable(bool needsRecord) {
    if (int e = CheckOpen())
        return e;
    if (mode_ == OpenReadOnly)
        return Fail(ErrAccessDenied);
    if (needsRecord && current_ == 0)
        return Fail(ErrNoRecord);
    return 0;
}

int DataFile::Open(int mode) {
    if (db_)
        return Fail(ErrAlreadyOpen);
    const std::string path = decl_.Path();
    if (path.empty() || !FileExists(path))
        return Fail(ErrNoFile);
    int rc = 0;
    std::string msg;
    // Every read of the open waits the file's lock wait for another station, then reports
    // 32, so a caller can raise the wait (Send("Recover=n")) and open again.
    auto db = Db::Open(path, false, mode == OpenReadOnly, rc, msg, lockWaitMs_);
    if (!db) {
        SetError(MapSqlite(rc), rc, msg, decl_.label);
        return Err().code;
    }
    int check = detail::CheckLayout(*db, decl_, "main");
    if (check != 0) {
        const bool driver = check == ErrDriver || check == ErrLocked;
        SetError(check, driver ? db->Code() : 0, driver ? db->Message() : std::string(),
                 decl_.label);
        return check;
    }
    db_ = std::move(db);
    mode_ = mode;
    openedPath_ = path;
    current_ = 0;
    currentWatched_ = watchArmed_ = streaming_ = false;
    *cursor_ = detail::KeyCursor(*this, -1);
    return Ok();
}

int DataFile::Create() {
    const std::string path = decl_.Path();
    if (path.empty())
        return Fail(ErrNoFile);
    if (FileExists(path)) {
        SetError(ErrAccessDenied, 0, "the file exists", decl_.label);
        return ErrAccessDenied;
    }
    // Built under a private name and linked into place, so no reader ever sees half a
    // layout and an existing file is never replaced.
    const std::string temp = path + ".new-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    int rc = 0;
    std::string msg;
    {
        auto db = Db::Open(temp, true, false, rc, msg);
        if (!db) {
            SetError(MapSqlite(rc), rc, msg, decl_.label);
            return Err().code;
        }
        rc = detail::CreateLayout(*db, decl_);
        if (rc != SQLITE_OK) {
            Fail(ErrDriver, db.get());
            db.reset();
            ::unlink(temp.c_str());
            return Err().code;
        }
    }
    if (::link(temp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(temp.c_str());
        SetError(e == EEXIST ? ErrAccessDenied : ErrDriver, e, std::strerror(e), decl_.label);
        return Err().code;
    }
    ::unlink(temp.c_str());
    return Ok();
}

int DataFile::Close() {
    if (!db_)
        return Fail(ErrNotOpen);
    if (streaming_)
        Flush();
    // A load's keys are built before anyone else can open the file and miss them.
    int settled = attachedAs_.empty() ? SettleKeys() : 0;
    LeaveTransactionConnection(this);
    attachedAs_.clear();
    db_.reset();
    deferredKeys_.clear();
    current_ = 0;
    return settled ? settled : Ok();
}

std::string DataFile::Send(std::string_view instruction) {
    std::string s = Upper(Trim(instruction));
    if (s == "HELD")
        return (streaming_ || !attachedAs_.empty()) ? "ON" : "OFF";
    auto eq = s.find('=');
    if (eq != std::string::npos && Trim(std::string_view(s).substr(0, eq)) == "RECOVER") {
        auto seconds = TextToInt(std::string_view(s).substr(eq + 1));
        if (seconds > 0) {
            lockWaitMs_ = static_cast<int>(std::min<std::int64_t>(seconds, 600) * 1000);
            if (db_)
                db_->SetBusyTimeout(lockWaitMs_);
        }
    }
    // QUICKSCAN, FULLBUILD, IGNORESTATUS: nothing to do for this store.
    return {};
}

int DataFile::Empty() {
    if (int e = CheckWritable(false))
        return e;
    if (Conn()->Exec("DELETE FROM " + Table()) != SQLITE_OK)
        return Fail(ErrDriver, Conn());
    current_ = 0;
    return Ok();
}

void DataFile::Clear() {
    decl_.clear(buffer_);
}

// ---- reading -----------------------------------------------------------------------------

std::string DataFile::SelectList() const {
    std::string s = "\"_pointer\", \"_version\"";
    for (const auto& f : decl_.fields)
        s += ", " + Quote(f.name);
    return s;
}

std::string DataFile::SortColumn(int field, bool noCase) const {
    if (noCase && decl_.fields[field].type == FieldType::Text && shadowed_[field])
        return Quote(detail::ShadowName(decl_, field));
    if (noCase && decl_.fields[field].IsText())
        return Quote(decl_.fields[field].name) + " COLLATE FOLD";
    return Quote(decl_.fields[field].name);
}

std::string DataFile::OptionalCondition(int key) const {
    return detail::OptionalConditionSql(decl_, key);
}

bool DataFile::ReadRow(void* stmtp, int first) {
    auto* st = static_cast<sqlite3_stmt*>(stmtp);
    for (std::size_t i = 0; i < decl_.fields.size(); ++i) {
        const auto& f = decl_.fields[i];
        int col = first + 2 + static_cast<int>(i);
        if (f.IsText()) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            f.setText(buffer_, p ? std::string_view(
                                       p, static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
                                 : std::string_view());
        } else {
            f.setNumber(buffer_, sqlite3_column_int64(st, col));
        }
    }
    SetCurrent(sqlite3_column_int64(st, first), sqlite3_column_int64(st, first + 1), watchArmed_);
    return true;
}

void DataFile::SetCurrent(std::int64_t rowid, std::int64_t version, bool watched) {
    current_ = rowid;
    currentVersion_ = version;
    currentWatched_ = watched;
    watchArmed_ = false;
}

void DataFile::Set() {
    if (CheckOpen())
        return;
    *cursor_ = detail::KeyCursor(*this, -1);
    ClearError();
}

void DataFile::SetAtPointer(std::int64_t pointer) {
    if (CheckOpen())
        return;
    *cursor_ = detail::KeyCursor(*this, -1);
    cursor_->state = detail::Cursor::State::At;
    cursor_->withRowid = true;
    cursor_->rowid = pointer;
    cursor_->inclusive = true;
    ClearError();
}

void DataFile::Set(const Key& key) {
    if (CheckOpen())
        return;
    SettleFor(key.index);
    *cursor_ = detail::KeyCursor(*this, key.index);
    ClearError();
}

void DataFile::SetAt(const Key& key, int components) {
    if (CheckOpen())
        return;
    SettleFor(key.index);
    *cursor_ = detail::KeyCursor(*this, key.index);
    int n = static_cast<int>(decl_.keys[key.index].components.size());
    if (components <= 0 || components > n)
        components = n;
    cursor_->state = detail::Cursor::State::At;
    cursor_->anchor = detail::KeyValues(*this, key.index, components);
    cursor_->inclusive = true;
    ClearError();
}

int DataFile::Next() {
    if (int e = CheckOpen())
        return e;
    SettleFor(cursor_->key);
    return detail::Step(*this, *cursor_, true);
}

int DataFile::Previous() {
    if (int e = CheckOpen())
        return e;
    SettleFor(cursor_->key);
    return detail::Step(*this, *cursor_, false);
}

int DataFile::Get(const Key& key, int components) {
    if (int e = CheckOpen())
        return e;
    SettleFor(key.index);
    const auto& k = decl_.keys[key.index];
    int n = static_cast<int>(k.components.size());
    if (components <= 0 || components > n)
        components = n;
    auto values = detail::KeyValues(*this, key.index, components);
    std::string lhs, rhs, order;
    for (int i = 0; i < n; ++i) {
        std::string col = SortColumn(k.components[i], k.noCase());
        if (i < components) {
            lhs += (i ? ", " : "") + col;
            rhs += i ? ", ?" : "?";
        }
        order += col + ", ";
    }
    std::string sql =
        "SELECT " + SelectList() + " FROM " + Table() + " WHERE (" + lhs + ") = (" + rhs + ")";
    std::string cond = OptionalCondition(key.index);
    if (!cond.empty())
        sql += " AND " + cond;
    sql += " ORDER BY " + order + "\"_pointer\" LIMIT 1";
    auto* st = Conn()->Prepare(sql);
    if (!st)
        return Fail(ErrDriver, Conn());
    StmtGuard g(st);
    for (int i = 0; i < components; ++i)
        detail::Bind(st, i + 1, values[i]);
    return GetRow(st);
}

int DataFile::GetRow(void* stmt) {
    auto* st = static_cast<sqlite3_stmt*>(stmt);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        ReadRow(st, 0);
        return Ok();
    }
    if (rc == SQLITE_DONE)
        return Fail(ErrNotFound);
    return Fail(ErrDriver, Conn());
}

int DataFile::GetPointer(std::int64_t pointer) {
    if (int e = CheckOpen())
        return e;
    auto* st =
        Conn()->Prepare("SELECT " + SelectList() + " FROM " + Table() + " WHERE \"_pointer\" = ?");
    if (!st)
        return Fail(ErrDriver, Conn());
    StmtGuard g(st);
    sqlite3_bind_int64(st, 1, pointer);
    return GetRow(st);
}

std::string DataFile::Position(const Key& key) const {
    if (key.index < 0)
        return Position();
    return detail::EncodePosition(key.index, detail::KeyValues(*this, key.index, 0), current_);
}

std::string DataFile::Position() const {
    return detail::EncodePosition(-1, {}, current_);
}

int DataFile::Reset(const Key& key, const std::string& position) {
    if (int e = CheckOpen())
        return e;
    int k;
    std::vector<SqlValue> values;
    std::int64_t rowid;
    if (!detail::DecodePosition(position, k, values, rowid) || k != key.index)
        return Fail(ErrNoRecord);
    SettleFor(key.index);
    *cursor_ = detail::KeyCursor(*this, key.index);
    cursor_->state = detail::Cursor::State::At;
    cursor_->anchor = std::move(values);
    cursor_->withRowid = true;
    cursor_->rowid = rowid;
    cursor_->inclusive = true;
    return Ok();
}

int DataFile::Reget(const std::string& position) {
    int k;
    std::vector<SqlValue> values;
    std::int64_t rowid;
    if (!detail::DecodePosition(position, k, values, rowid))
        return Fail(ErrNotFound);
    return GetPointer(rowid);
}

std::int64_t DataFile::Records() {
    if (CheckOpen())
        return 0;
    auto* st = Conn()->Prepare("SELECT \"records\" FROM " + Quote(Schema()) + ".\"_meta\"");
    if (!st) {
        Fail(ErrDriver, Conn());
        return 0;
    }
    StmtGuard g(st);
    if (sqlite3_step(st) != SQLITE_ROW) {
        Fail(ErrDriver, Conn());
        return 0;
    }
    Ok();
    return sqlite3_column_int64(st, 0);
}

// ---- writing -----------------------------------------------------------------------------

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
    folded_.resize(decl_.fields.size());
    for (std::size_t f = 0; f < decl_.fields.size(); ++f)
        if (shadowed_[f]) {
            std::string& folded = folded_[f];
            detail::FoldInto(folded, decl_.fields[f].getText(buffer_));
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
        for (std::size_t f = 0; f < decl_.fields.size(); ++f)
            if (shadowed_[f]) {
                cols += ", " + Quote(detail::ShadowName(decl_, static_cast<int>(f)));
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
    SetCurrent(sqlite3_last_insert_rowid(Conn()->handle()), 1, false);
    return Ok();
}

int DataFile::Put() {
    if (int e = CheckWritable(true))
        return e;
    std::string sets;
    for (const auto& f : decl_.fields)
        sets += Quote(f.name) + " = ?, ";
    for (std::size_t f = 0; f < decl_.fields.size(); ++f)
        if (shadowed_[f])
            sets += Quote(detail::ShadowName(decl_, static_cast<int>(f))) + " = ?, ";
    sets += "\"_version\" = \"_version\" + 1";
    std::string sql = "UPDATE " + Table() + " SET " + sets + " WHERE \"_pointer\" = ?";
    if (currentWatched_)
        sql += " AND \"_version\" = ?";
    auto* st = Conn()->Prepare(sql);
    if (!st)
        return Fail(ErrDriver, Conn());
    StmtGuard g(st);
    int i = Bound(st, 1, false);
    sqlite3_bind_int64(st, i++, current_);
    if (currentWatched_)
        sqlite3_bind_int64(st, i, currentVersion_);
    if (sqlite3_step(st) != SQLITE_DONE)
        return WriteFailed(false);
    if (sqlite3_changes(Conn()->handle()) == 0)
        return Fail(currentWatched_ ? ErrChanged : ErrNoRecord);
    ++currentVersion_;
    return Ok();
}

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
    if (sqlite3_changes(Conn()->handle()) == 0)
        return Fail(ErrNoRecord);
    current_ = 0;
    return Ok();
}

// ---- bulk --------------------------------------------------------------------------------

int DataFile::Stream() {
    if (int e = CheckOpen())
        return e;
    if (streaming_ || !attachedAs_.empty())
        return Ok(); // already batched (or inside a transaction)
    // A batch touches pages of every key; a large cache keeps them from spilling to the
    // journal and the file before the commit.
    db_->Exec("PRAGMA cache_size=-262144");
    if (db_->Exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return Fail(ErrDriver, db_.get());
    streaming_ = true;
    if (mode_ != OpenReadOnly && deferredKeys_.empty()) {
        // Into an empty file, keeping every key up to date row by row costs far more than
        // building it once at the end. The drops commit with the first batch, so a load
        // killed later leaves committed rows without those keys: Open then answers 46.
        auto* st = db_->Prepare("SELECT NOT EXISTS (SELECT 1 FROM \"records\")");
        bool empty = false;
        if (st) {
            StmtGuard g(st);
            empty = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        }
        for (std::size_t k = 0; empty && k < decl_.keys.size(); ++k) {
            if (decl_.keys[k].unique())
                continue;
            if (db_->Exec("DROP INDEX \"main\"." +
                          Quote(detail::IndexName(decl_, static_cast<int>(k)))) != SQLITE_OK)
                break;
            deferredKeys_.push_back(static_cast<int>(k));
        }
    }
    return Ok();
}

std::vector<int> DataFile::MissingKeys() {
    std::vector<int> missing;
    auto* st = db_->Prepare("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?");
    if (!st)
        return missing;
    for (std::size_t k = 0; k < decl_.keys.size(); ++k) {
        StmtGuard g(st);
        std::string name = detail::IndexName(decl_, static_cast<int>(k));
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
    auto idx = detail::CreateIndexSql(decl_, "main", "records");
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
    deferredKeys_.clear();
    return 0;
}

int DataFile::Flush() {
    if (int e = CheckOpen())
        return e;
    if (!streaming_)
        return Ok();
    int rc = db_->Exec("COMMIT");
    db_->Exec("PRAGMA cache_size=-16000");
    if (rc != SQLITE_OK) {
        int code = Fail(ErrDriver, db_.get());
        db_->Exec("ROLLBACK");
        streaming_ = false;
        // The rollback may have brought back keys this load had dropped, or dropped again
        // keys built inside the batch.
        deferredKeys_ = MissingKeys();
        return code;
    }
    streaming_ = false;
    return Ok();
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
    int check = detail::CheckLayout(*db, decl_, "main");
    if (check != 0 && check != ErrBadKeys)
        return Fail(check, db);
    auto fail = [&] {
        int code = Fail(ErrDriver, db);
        db->Exec("ROLLBACK");
        return code;
    };
    db->DropStatements();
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
        std::string sel = "SELECT \"_pointer\"";
        std::string upd;
        for (int f : shadowFields) {
            sel += ", " + Quote(decl_.fields[f].name);
            upd += (upd.empty() ? "" : ", ") + Quote(detail::ShadowName(decl_, f)) + " = ?";
        }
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
                while (sqlite3_step(st) == SQLITE_ROW) {
                    std::vector<std::string> folded;
                    for (std::size_t i = 0; i < shadowFields.size(); ++i) {
                        const auto* p = reinterpret_cast<const char*>(
                            sqlite3_column_text(st, static_cast<int>(i) + 1));
                        folded.push_back(detail::Fold(p ? p : ""));
                    }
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
    auto idx = detail::CreateIndexSql(decl_, "main", "records");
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
    for (const auto& s : detail::CreateSupportSql(decl_, "main"))
        if (db->Exec(s) != SQLITE_OK)
            return fail();
    if (db->Exec("COMMIT") != SQLITE_OK)
        return fail();
    db->DropStatements();
    if (db == db_.get())
        deferredKeys_.clear();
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

// ---- field access ------------------------------------------------------------------------

Value DataFile::GetField(int field) const {
    const auto& f = decl_.fields[field];
    if (f.IsText())
        return Value(std::string(f.getText(buffer_)));
    return Value(static_cast<std::int64_t>(f.getNumber(buffer_)));
}

void DataFile::SetField(int field, const Value& v) {
    const auto& f = decl_.fields[field];
    if (f.IsText())
        f.setText(buffer_, v.ToText());
    else
        f.setNumber(buffer_, v.ToInt());
}

// ---- record copies -----------------------------------------------------------------------

void RecordCopy::Take(const DataFile& f) {
    decl_ = &f.Decl();
    data_ = decl_->make();
    decl_->copy(data_.get(), f.Buffer());
}

void RecordCopy::Restore(DataFile& f) const {
    if (data_ && decl_ == &f.Decl())
        decl_->copy(f.Buffer(), data_.get());
}

bool RecordCopy::SameAs(const DataFile& f) const {
    return data_ && decl_ == &f.Decl() && decl_->equal(data_.get(), f.Buffer());
}

// ---- bound names -------------------------------------------------------------------------

BoundField FindBoundField(std::string_view name) {
    auto colon = name.find(':');
    if (colon == std::string_view::npos)
        return {};
    for (DataFile* f : Registry())
        if (EqualFolded(f->Decl().prefix, name.substr(0, colon))) {
            int i = f->Decl().FieldIndex(name);
            if (i >= 0)
                return {f, i};
        }
    return {};
}

// ---- transactions ------------------------------------------------------------------------

int BeginTransaction(std::chrono::milliseconds timeout, const std::vector<DataFile*>& files) {
    auto& t = Tx();
    if (t.active) {
        SetError(ErrInTransaction);
        return ErrInTransaction;
    }
    if (files.empty() || files.size() > 10) {
        SetError(ErrDriver, SQLITE_LIMIT_ATTACHED, "a transaction takes 1 to 10 files");
        return ErrDriver;
    }
    for (DataFile* f : files)
        if (!f->IsOpen()) {
            SetError(ErrNotOpen, 0, {}, f->Label());
            return ErrNotOpen;
        }
    if (!t.conn) {
        int rc = 0;
        std::string msg;
        t.conn = Db::Open(":memory:", true, false, rc, msg);
        if (!t.conn) {
            SetError(ErrDriver, rc, msg);
            return ErrDriver;
        }
    }
    // A batch of a listed file would hold the lock this transaction needs.
    for (DataFile* f : files) {
        f->Flush();
        if (int e = f->SettleKeys())
            return e;
    }
    // Only the listed files stay attached: BEGIN IMMEDIATE locks every attached one.
    for (std::size_t i = t.attached.size(); i-- > 0;) {
        const auto& a = t.attached[i];
        bool wanted = a.file && std::find(files.begin(), files.end(), a.file) != files.end() &&
                      a.path == a.file->Path();
        if (!wanted)
            Detach(i);
    }
    for (DataFile* f : files) {
        auto it = std::find_if(t.attached.begin(), t.attached.end(),
                               [f](const Attachment& a) { return a.file == f; });
        if (it != t.attached.end())
            continue;
        std::string alias = "tx" + std::to_string(++t.serial);
        sqlite3_stmt* st = nullptr;
        std::string sql = "ATTACH DATABASE ? AS " + Quote(alias);
        if (sqlite3_prepare_v2(t.conn->handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            SetError(ErrDriver, t.conn->Code(), t.conn->Message(), f->Label());
            return ErrDriver;
        }
        std::string path = f->Path();
        sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            SetError(MapSqlite(t.conn->Code()), t.conn->Code(), t.conn->Message(), f->Label());
            return Err().code;
        }
        t.attached.push_back({f, alias, path});
    }
    t.conn->SetBusyTimeout(static_cast<int>(timeout.count()));
    if (t.conn->Exec("BEGIN IMMEDIATE") != SQLITE_OK) {
        SetError(MapSqlite(t.conn->Code()), t.conn->Code(), t.conn->Message(), files[0]->Label());
        return Err().code;
    }
    t.active = true;
    t.files = files;
    for (DataFile* f : files)
        for (const auto& a : t.attached)
            if (a.file == f)
                Transaction::Enter(*f, a.alias);
    ClearError();
    return 0;
}

namespace {

void EndTransaction() {
    auto& t = Tx();
    t.active = false;
    t.files.clear();
    for (std::size_t i = t.attached.size(); i-- > 0;)
        if (!t.attached[i].file)
            Detach(i);
}

} // namespace

int CommitTransaction() {
    auto& t = Tx();
    if (!t.active) {
        SetError(ErrNoTransaction);
        return ErrNoTransaction;
    }
    int result = 0;
    if (t.conn->Exec("COMMIT") != SQLITE_OK) {
        SetError(MapSqlite(t.conn->Code()), t.conn->Code(), t.conn->Message());
        result = Err().code;
        t.conn->Exec("ROLLBACK");
    } else {
        ClearError();
    }
    for (DataFile* f : t.files)
        Transaction::Leave(*f);
    EndTransaction();
    return result;
}

void RollbackTransaction() {
    auto& t = Tx();
    if (!t.active)
        return;
    t.conn->Exec("ROLLBACK");
    for (DataFile* f : t.files)
        Transaction::Leave(*f);
    EndTransaction();
}

bool InTransaction() {
    return Tx().active;
}

} // namespace rt
