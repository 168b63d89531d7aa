// Read scopes: the read transactions a thread's open scopes hold, and what ends them.
#include "runtime/data/read_scope.h"

#include "runtime/base/message.h"
#include "runtime/data/db.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace rt {

namespace {

struct Held {
    layout::Db* db;
    std::uint64_t generation;
};

struct ScopeState {
    int depth = 0;
    int batchRows = 0;
    std::vector<Held> held;
};

ScopeState& State() {
    thread_local ScopeState s;
    return s;
}

// Numbers every read transaction a scope begins, on any thread, so that rows read in one
// are never taken for rows of a later one.
std::atomic<std::uint64_t> generations{0};

void EndHeld() {
    auto& s = State();
    for (const auto& h : s.held)
        // A read-only transaction commits nothing; it only gives the shared lock back.
        h.db->Exec("COMMIT");
    s.held.clear();
}

} // namespace

ReadScope::ReadScope(int batchRows) {
    // A message box inside a scope waits for a person: the read lock goes back first.
    static const bool hooked = (AddBeforeUserWait([] { EndReads(); }), true);
    (void)hooked;
    auto& s = State();
    savedBatch_ = s.batchRows;
    if (batchRows > 0)
        s.batchRows = batchRows;
    ++s.depth;
}

ReadScope::~ReadScope() {
    auto& s = State();
    s.batchRows = savedBatch_;
    if (--s.depth == 0)
        EndHeld();
}

void ReadScope::EndReads() {
    EndHeld();
}

bool ReadScope::Active() {
    return State().depth > 0;
}

} // namespace rt

namespace rt::detail {

namespace {
// Marks the tokens of write transactions: their number counts the connection's ended ones.
constexpr std::uint64_t kInWrite = std::uint64_t{1} << 63;
} // namespace

ReadToken EnterRead(layout::Db* db) {
    auto& s = State();
    ReadToken t;
    if (!db)
        return t;
    if (!sqlite3_get_autocommit(db->handle()) &&
        std::none_of(s.held.begin(), s.held.end(), [db](const Held& h) { return h.db == db; })) {
        // Inside a write transaction (a batch, say) nobody else writes the file: rows read
        // ahead hold until it ends or this connection writes.
        t.db = db;
        t.inWrite = true;
        t.generation = kInWrite | db->TransactionsEnded();
        t.changes = sqlite3_total_changes64(db->handle());
        return t;
    }
    if (s.depth == 0)
        return t;
    auto it =
        std::find_if(s.held.begin(), s.held.end(), [db](const Held& h) { return h.db == db; });
    if (it == s.held.end()) {
        // Inside a write transaction (a batch, a transaction connection) there is nothing to
        // hold: its own lock already covers the reads, and its writes may come at any time.
        if (!sqlite3_get_autocommit(db->handle()) || db->Exec("BEGIN") != SQLITE_OK)
            return t;
        s.held.push_back({db, ++generations});
        it = s.held.end() - 1;
    }
    t.db = db;
    t.generation = it->generation;
    t.changes = sqlite3_total_changes64(db->handle());
    return t;
}

bool StillValid(const ReadToken& t) {
    if (t.generation == 0)
        return false;
    if (t.generation & kInWrite)
        return !sqlite3_get_autocommit(t.db->handle()) &&
               t.generation == (kInWrite | t.db->TransactionsEnded()) &&
               sqlite3_total_changes64(t.db->handle()) == t.changes;
    for (const auto& h : State().held)
        if (h.db == t.db)
            return h.generation == t.generation &&
                   sqlite3_total_changes64(t.db->handle()) == t.changes;
    return false;
}

namespace {

std::atomic<std::uint64_t> commits{0};

// The change counter in the header of each file of the connection, into `t`. Every commit
// moves it in rollback-journal mode (the data layer keeps no other), whoever commits; read
// without a lock, a commit half written reads as not made yet, as it was for the rows read
// before it, and once the commit is whole the counter differs. False when a file cannot tell.
bool ReadCounters(sqlite3* h, ReadToken& t) {
    t.files = 0;
    const char* name = nullptr;
    for (int i = 0; (name = sqlite3_db_name(h, i)) != nullptr; ++i) {
        if (i == 1)
            continue; // temp: nothing a walk reads
        sqlite3_file* file = nullptr;
        if (t.files == static_cast<int>(t.counters.size()) ||
            sqlite3_file_control(h, name, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
            !file->pMethods)
            return false;
        unsigned char header[10]; // offsets 18 to 27: write and read versions, change counter
        if (file->pMethods->xRead(file, header, sizeof header, 18) != SQLITE_OK || header[0] != 1 ||
            header[1] != 1)
            return false;
        t.counters[static_cast<std::size_t>(t.files++)] =
            (std::uint32_t{header[6]} << 24) | (std::uint32_t{header[7]} << 16) |
            (std::uint32_t{header[8]} << 8) | std::uint32_t{header[9]};
    }
    return true;
}

} // namespace

void NoteCommit() {
    commits.fetch_add(1, std::memory_order_relaxed);
}

ReadToken LooseRead(layout::Db* db) {
    ReadToken t;
    if (!db || State().depth > 0 || !sqlite3_get_autocommit(db->handle()))
        return t;
    // Taken before the rows are read: a commit meanwhile ends them, never the reverse.
    t.commits = commits.load(std::memory_order_relaxed);
    t.changes = sqlite3_total_changes64(db->handle());
    t.looked = std::chrono::steady_clock::now();
    if (!ReadCounters(db->handle(), t))
        return {};
    t.db = db;
    t.loose = true;
    return t;
}

bool LooseStillValid(ReadToken& kept) {
    if (!kept.loose || State().depth > 0 || !sqlite3_get_autocommit(kept.db->handle()) ||
        commits.load(std::memory_order_relaxed) != kept.commits ||
        sqlite3_total_changes64(kept.db->handle()) != kept.changes)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - kept.looked < kLooseLook)
        return true;
    ReadToken again = kept;
    if (!ReadCounters(kept.db->handle(), again) || again.files != kept.files ||
        again.counters != kept.counters)
        return false;
    kept.looked = now;
    return true;
}

int ScopeBatchRows() {
    return State().batchRows;
}

void BeforeWrite() {
    if (!State().held.empty())
        EndHeld();
}

void ForgetConnection(layout::Db* db) {
    auto& held = State().held;
    for (auto it = held.begin(); it != held.end(); ++it)
        if (it->db == db) {
            db->Exec("COMMIT");
            held.erase(it);
            return;
        }
}

} // namespace rt::detail
