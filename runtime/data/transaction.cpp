// Transactions over several data files: one connection with the files attached to it.
#include "runtime/data/datafile.h"

#include "runtime/data/db.h"
#include "runtime/data/internal.h"
#include "runtime/data/super_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace rt {

using detail::Err;
using layout::Db;
using layout::MapSqlite;
using layout::Quote;

// Gives the transaction code its way into a file's routing.
class Transaction {
public:
    static void Enter(DataFile& f, const std::string& alias) { f.attachedAs_ = alias; }
    static void Leave(DataFile& f) { f.attachedAs_.clear(); }
};

namespace {

// Never destroyed, as the error state: files that are globals leave it in their destructors.

struct Attachment {
    DataFile* file;
    std::string alias;
    std::string path;
};

struct TxState {
    std::unique_ptr<Db> conn;
    std::string mainPath; // the commit file the connection has as its main database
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

// The main database of the transaction connection: an empty file that is never written,
// in the folder of a transaction's first file and shared by every program working there.
// SQLite commits a transaction over several files atomically only when its main database
// is a file: it writes a super-journal beside it, names it in every file's journal, and
// deletes it as the commit point; a journal whose super-journal is gone counts as
// committed. So the file must be on the same lasting storage as the data files (never a
// temporary folder a restart empties) and is named by its absolute path, which the
// journals record.
constexpr const char* kCommitFile = "tdptrans.db";

std::string CommitFileFor(const std::string& firstFile) {
    auto slash = firstFile.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : firstFile.substr(0, slash);
    return detail::AbsolutePath(folder) + "/" + kCommitFile;
}

// "file:" URI of an absolute path.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri;
}

// Opens the connection on the commit file of the folder of `firstFile` unless it is open
// there already: 0 or an error.
int Connect(const std::string& firstFile) {
    auto& t = Tx();
    const std::string main = CommitFileFor(firstFile);
    if (t.conn && t.mainPath == main)
        return 0;
    t.conn.reset();
    t.attached.clear();
    t.mainPath.clear();
    if (!detail::FileExists(main)) {
        int fd = ::open(main.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            int e = errno;
            SetError(ErrDriver, SQLITE_CANTOPEN,
                     "cannot create the commit file " + main + ": " + std::strerror(e));
            return ErrDriver;
        }
        ::close(fd);
    }
    // Read-only as the main database, so BEGIN IMMEDIATE takes no write lock on it and
    // programs whose transactions list different files never wait for each other here.
    // The files attached later keep the read-write access the connection was opened with.
    int rc = 0;
    std::string msg;
    t.conn = Db::Open(FileUri(main) + "?mode=ro", false, false, rc, msg, 5000, true);
    if (!t.conn) {
        SetError(ErrDriver, rc, "cannot open the commit file " + main + ": " + msg);
        return ErrDriver;
    }
    t.mainPath = main;
    // Left by transactions whose process was killed; nothing else removes them.
    detail::RemoveStaleSuperJournals(main);
    return 0;
}

} // namespace

namespace detail {

Db* TransactionConnection() {
    return Tx().conn.get();
}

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

} // namespace detail

int BeginTransaction(std::chrono::milliseconds timeout, const std::vector<DataFile*>& files) {
    auto& t = Tx();
    if (t.active) {
        SetError(ErrInTransaction);
        return ErrInTransaction;
    }
    // SQLite attaches at most 10 databases to one connection.
    if (files.empty() || files.size() > 10) {
        SetError(ErrDriver, SQLITE_MISUSE,
                 files.empty()
                     ? std::string("a transaction needs at least one file")
                     : "a transaction takes at most 10 files, not " + std::to_string(files.size()));
        return ErrDriver;
    }
    for (DataFile* f : files)
        if (!f->IsOpen()) {
            SetError(ErrNotOpen, 0, {}, f->Label());
            return ErrNotOpen;
        }
    // The transaction's locks must not wait for this thread's own read scopes.
    detail::BeforeWrite();
    if (int e = Connect(files[0]->OpenedPath()))
        return e;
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
                      a.path == a.file->OpenedPath();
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
        const std::string& path = f->OpenedPath();
        sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            SetError(MapSqlite(t.conn->Code()), t.conn->Code(), t.conn->Message(), f->Label());
            return Err().code;
        }
        t.attached.push_back({f, alias, path});
        std::string msg;
        if (t.conn->MakeDurable(alias, msg) != SQLITE_OK) {
            SetError(ErrDriver, t.conn->Code(), msg, f->Label());
            Detach(t.attached.size() - 1);
            return ErrDriver;
        }
        // As a batch does: a long transaction's pages stay in memory until it commits,
        // instead of spilling to the file (and locking readers out) on the way. Its changed
        // pages stay past the cache's size too: a spill of them writes and syncs the file
        // in the middle of a statement, which holds the program for half a second and more
        // on a large file; the cache gives the extra pages back as the commit ends. A run
        // that changes more than about a gigabyte (a whole-catalogue range) spills after all,
        // rather than holding every changed page of it in memory.
        t.conn->Exec("PRAGMA " + Quote(alias) + ".cache_size=-262144");
        t.conn->Exec("PRAGMA " + Quote(alias) + ".cache_spill=262144");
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
    if (t.conn->Commit() != SQLITE_OK) {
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
