// Read scopes: a run of reads (a page of a list, a tick of a long pass) inside one read
// transaction per connection, so that SQLite takes the file's shared lock and looks for a
// hot journal once instead of once per statement, and a walk may read a batch of records
// with one statement and serve its next steps from it.
//
// Scopes nest (the outermost one ends the transactions) and belong to the thread that
// made them. On a connection already inside a write transaction (a batch, a transaction
// over several files) a scope changes nothing: walks there read ahead anyway, until the
// transaction writes or ends. Any write through the data layer ends the
// read transactions first, so every write still commits on its own as it did, and the
// reads after it see it. A scope must never stay open while the user is waited for (a
// message box, a modal window): other programs cannot commit while it holds the lock.
// EndReads() gives the lock back inside a scope; the next read takes it again.
//
// Outside every scope a walk reads ahead too, each statement its own short read, and holds
// no lock between steps: it serves those rows only while nothing has been committed to the
// files since they were read. A commit of this process ends them at once, another program's
// within a millisecond (db.h, LooseStillValid).
#pragma once

namespace rt {

class ReadScope {
public:
    // `batchRows`: how many records a walk reads per statement inside the scope (0: the
    // default, which grows while the walk goes on).
    explicit ReadScope(int batchRows = 0);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

    // Ends the read transactions the open scopes hold on this thread; they stay open.
    static void EndReads();
    static bool Active();

private:
    int savedBatch_;
};

} // namespace rt
