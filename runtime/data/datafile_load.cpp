// Bulk loads: batching writes in one transaction, committing the batch, and its size.
#include "runtime/data/datafile.h"
#include "runtime/data/db.h"
#include "runtime/data/loadmark.h"

#include <utility>

namespace rt {

using layout::Quote;
using layout::StmtGuard;

int DataFile::Stream() {
    if (int e = CheckOpen())
        return e;
    if (streaming_ || !attachedAs_.empty())
        return Ok(); // already batched (or inside a transaction)
    // The batch keeps the connection's page cache. A larger one saves a few spills of
    // written pages, but every page it grows by is fresh memory the system has to hand over,
    // and a walk that reads the whole file grows it to its full size: over a large file that
    // costs more than the spills it saves.
    detail::BeforeWrite();
    if (db_->Exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return Fail(ErrDriver, db_.get());
    streaming_ = true;
    if (mode_ != OpenReadOnly && deferredKeys_.empty()) {
        // Into an empty file, keeping every key up to date row by row costs far more than
        // building it once at the end. The drops commit with the first batch, so until the
        // keys are built other stations see the file without them: the load mark tells
        // them it is a load, not damage. A load killed meanwhile loses its mark with its
        // process and leaves committed rows without those keys: Open then answers 46.
        auto* st = db_->Prepare("SELECT NOT EXISTS (SELECT 1 FROM \"records\")");
        bool empty = false;
        if (st) {
            StmtGuard g(st);
            empty = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        }
        if (empty && detail::TakeLoadMark(openedPath_) == detail::MarkTaken::Yes) {
            holdsLoadMark_ = true;
            for (std::size_t k = 0; k < decl_.keys.size(); ++k) {
                if (decl_.keys[k].unique())
                    continue;
                if (db_->Exec("DROP INDEX \"main\"." +
                              Quote(layout::IndexName(decl_, static_cast<int>(k)))) != SQLITE_OK)
                    break;
                deferredKeys_.push_back(static_cast<int>(k));
            }
            if (deferredKeys_.empty())
                ReleaseLoadMark();
        }
    }
    // A load (into an empty file, its keys put off) writes only new pages.
    if (!deferredKeys_.empty() && db_->Exec("PRAGMA cache_size=-262144") == SQLITE_OK)
        loadCache_ = true;
    return Ok();
}

int DataFile::Flush() {
    if (int e = CheckOpen())
        return e;
    if (!streaming_)
        return Ok();
    // Ended before the commit: a commit carried out elsewhere lets other fibers run, and
    // one that flushes this file meanwhile (closing it) has nothing left to commit.
    streaming_ = false;
    // A load's cache shrinks with the commit.
    const bool shrink = std::exchange(loadCache_, false);
    int rc = db_->Commit(shrink ? "PRAGMA cache_size=-16000" : nullptr);
    // Taken before any other statement, which would replace SQLite's code and message.
    int code = rc != SQLITE_OK ? Fail(ErrDriver, db_.get()) : 0;
    if (rc != SQLITE_OK) {
        if (shrink)
            db_->Exec("PRAGMA cache_size=-16000");
        db_->Exec("ROLLBACK");
        // The rollback may have brought back keys this load had dropped, or dropped again
        // keys built inside the batch.
        deferredKeys_ = MissingKeys();
        if (deferredKeys_.empty())
            ReleaseLoadMark();
        else if (!holdsLoadMark_)
            holdsLoadMark_ = detail::TakeLoadMark(openedPath_) == detail::MarkTaken::Yes;
        return code;
    }
    // Keys built inside the batch are in the file now.
    if (deferredKeys_.empty())
        ReleaseLoadMark();
    return Ok();
}

std::int64_t DataFile::BatchBytes() const {
    if (!streaming_ || !db_)
        return 0;
    // The journal holds the former content of every page the batch changed.
    sqlite3_file* journal = nullptr;
    if (sqlite3_file_control(db_->handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) !=
            SQLITE_OK ||
        !journal || !journal->pMethods)
        return 0;
    sqlite3_int64 size = 0;
    if (journal->pMethods->xFileSize(journal, &size) != SQLITE_OK)
        return 0;
    return size;
}

void DataFile::ReleaseLoadMark() {
    if (!holdsLoadMark_)
        return;
    detail::DropLoadMark(openedPath_);
    holdsLoadMark_ = false;
}

void DataFile::ForgetDeferredKeys() {
    deferredKeys_.clear();
    ReleaseLoadMark();
}

} // namespace rt
