// Transactions over several data files: one connection with the files attached to it.
#include "runtime/data/datafile.h"

#include "runtime/data/db.h"
#include "runtime/data/internal.h"

#include <algorithm>

namespace rt {

using detail::Db;
using detail::Err;
using detail::MapSqlite;
using detail::Quote;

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
