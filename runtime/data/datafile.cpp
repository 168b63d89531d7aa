// Data files: construction, open, create and close, routing to a connection, the error
// helpers every operation reports through, field access and record copies.
#include "runtime/data/datafile.h"

#include "runtime/data/db.h"
#include "runtime/data/internal.h"
#include "runtime/data/loadmark.h"
#include "runtime/data/open_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

using detail::Err;
using detail::FileExists;
using detail::LeaveTransactionConnection;
using layout::Db;
using layout::MapSqlite;
using layout::Quote;

namespace {

// Never destroyed, for the same reason as the error state: files that are globals detach
// in their destructors, which may run after any other static is gone.
std::vector<DataFile*>& Registry() {
    static auto* files = new std::vector<DataFile*>;
    return *files;
}

} // namespace

bool detail::FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string detail::AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    std::string out = cwd ? std::string(cwd) + "/" + path : path;
    std::free(cwd);
    return out;
}

DataFile::DataFile(FileDecl decl, void* buffer)
    : decl_(std::move(decl)), buffer_(buffer), cursor_(std::make_unique<detail::Cursor>()) {
    shadowed_ = layout::ShadowedFields(decl_);
    Registry().push_back(this);
    // Registered before this file is complete, so it runs after the destructors of every
    // static file and catches the files a program leaves open on the heap or on the stack
    // of a function that called exit().
    static const bool hooked = std::atexit(SettleOpenFiles) == 0;
    (void)hooked;
}

DataFile::~DataFile() {
    SettleBeforeEnd();
    ForgetDeferredKeys();
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    LeaveTransactionConnection(this);
    DropOpenLock(this);
    if (db_)
        detail::ForgetConnection(db_.get());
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
    return attachedAs_.empty() ? db_.get() : detail::TransactionConnection();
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

int DataFile::FailSystem(int error) {
    int code = ErrDriver;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        code = ErrNoFile;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST: // never replaces a file
        code = ErrAccessDenied;
        break;
    default:
        break;
    }
    SetError(code, error, std::strerror(error), decl_.label);
    return code;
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
    // A write commits on its own, never inside a read scope's transaction.
    detail::BeforeWrite();
    return 0;
}

int DataFile::Open(int mode) {
    LongWork work;
    return Open(mode, work);
}

int DataFile::Open(int mode, LongWork& work) {
    if (db_)
        return Fail(ErrAlreadyOpen);
    const std::string path = decl_.Path();
    if (path.empty() || !FileExists(path))
        return Fail(ErrNoFile);
    std::unique_ptr<Db> db;
    WorkResult result;
    Carry(work, [&] { result = Connect(path, mode, db); });
    if (result.code != 0) {
        SetError(result.code, result.driver, result.text, decl_.label);
        return result.code;
    }
    db_ = std::move(db);
    TakeOpenLock(this, path);
    mode_ = mode;
    openedPath_ = detail::AbsolutePath(path);
    current_ = 0;
    currentWatched_ = watchArmed_ = streaming_ = false;
    *cursor_ = detail::KeyCursor(*this, -1);
    return Ok();
}

// The connection of an Open with its layout and record count checked: the part of an open
// that reads the file (the count alone reads every record), touching nothing but `out`.
DataFile::WorkResult DataFile::Connect(const std::string& path, int mode,
                                       std::unique_ptr<Db>& out) const {
    int rc = 0;
    std::string msg;
    // Every read of the open waits the file's lock wait for another station, then reports
    // 32, so a caller can raise the wait (Send("Recover=n")) and open again.
    auto db = Db::Open(path, false, mode == OpenReadOnly, rc, msg, lockWaitMs_);
    if (!db)
        return {MapSqlite(rc), rc, msg, {}};
    int check = layout::CheckLayout(*db, decl_, "main");
    if (check == ErrBadKeys) {
        // Keys a running load put off are not damaged. Looked at again while no load can
        // start, so the keys of a load that ended meanwhile are found built.
        layout::LoadProbe probe(path);
        check = layout::CheckLayout(*db, decl_, "main", probe.LoadRunning());
    }
    // Callers decide on Records() (an empty catalogue, the numbering): it must be right.
    if (check == 0 && mode != OpenReadOnly)
        check = layout::CorrectRecordCount(*db, "main");
    if (check != 0) {
        const bool driver = check == ErrDriver || check == ErrLocked;
        return {check, driver ? db->Code() : 0, driver ? db->Message() : std::string(), {}};
    }
    out = std::move(db);
    return {};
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
    // Made here rather than by SQLite, which reports every refusal as "cannot open": the
    // system's own reason decides between a missing folder (2) and one we may not write (5).
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return FailSystem(errno);
    ::close(fd);
    int rc = 0;
    std::string msg;
    {
        auto db = Db::Open(temp, true, false, rc, msg);
        if (!db) {
            SetError(MapSqlite(rc), rc, msg, decl_.label);
            ::unlink(temp.c_str());
            return Err().code;
        }
        rc = layout::CreateLayout(*db, decl_);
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
        return FailSystem(e);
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
    detail::ForgetConnection(db_.get());
    db_.reset();
    ForgetDeferredKeys();
    DropOpenLock(this);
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

void DataFile::Clear() {
    decl_.clear(buffer_);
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

} // namespace rt
