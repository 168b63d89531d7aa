// Keyed data files.
//
// The model, for everyone who builds on this layer:
//
// * A data file is declared once (FileDecl, built with Declare<R>): label, prefix, file
//   name (fixed, or read from a global when the file opens), driver, structure version,
//   owner password source, fields, memos and keys. The record buffer is a plain C++ struct
//   (one global per file, e.g. `TUN`), and the file object (`Tunedeck`) reads into and
//   writes from that buffer, exactly one buffer per file.
// * On disk each file is one SQLite database ("tdpdata.tps") in rollback-journal mode with
//   full syncs (both set at every open; a file another tool left in WAL mode is switched
//   back, or refused with 90 while that tool holds it) with one table `records`: a column per field and per memo, `rowid` as the record pointer
//   (AUTOINCREMENT, so never reused), `_version` bumped by every write (for Watch/89), and a
//   folded shadow column `_f_<field>` for every text field that a case-insensitive key uses.
//   Each key is an index over the shadow columns (unique keys unique, optional keys
//   partial). `_meta` holds the record count, kept by triggers, so Records() is one read.
//   Text is stored without trailing blanks. The sqlite3 tool reads every record and memo.
// * Every open file has its own connection ("main" schema). A transaction over a list of
//   files (BeginTransaction) runs on one process-wide transaction connection that has
//   those files ATTACHed (at most 10, each by the path it was opened under); while it is
//   open every operation on a listed file, from any fiber, goes through that connection,
//   so all of it commits or rolls back together, a crash included: the connection's main
//   database is the empty commit file "tdptrans.db" in the folder of the first listed
//   file, beside which SQLite keeps the super-journal of each commit. Files outside the list keep their own connections. Stream()/Flush() batch the
//   writes of one file into one transaction on its own connection.
// * Sequential reads are keyset queries: Set/SetAt place a cursor, Next/Previous read the
//   record after/before the last one read in key order ((key columns, rowid) compared as a
//   row value), so writing the record being walked, even changing its key, never breaks the
//   walk. Position() gives the key values plus rowid; Reset() restarts exactly there.
//   Inside a read scope (read_scope.h) or a write batch a walk reads a batch of records
//   per statement and serves its next steps from it until anything is written; the
//   records it gives are the same. A filtered walk whose key finds few records in its
//   first few milliseconds takes one pass over the file in stored order instead.
//   A position has no length limit: callers keep it in a std::string, so nothing cuts it
//   to the 512 bytes of a fixed field. Long non-ASCII key values can make one longer
//   (five folded 50-character components of 4-byte letters); cutting it would lose the
//   exact restart, which every caller needs more than a bound on its length.
// * Every call sets the process-wide error state: ErrorCode()/ErrorText() with the file
//   errors below (2, 5, 32, 33, 35, 36, 37, 40, 46, 47, 52, 56, 89, 90, 91) and
//   FileErrorCode()/FileErrorText() with SQLite's own code and message. 40 names the key
//   at fault in DuplicateKeyName(). Every call that reads, writes or places a cursor on a
//   file that is not open (never opened, or closed meanwhile, under a view too) fails with
//   37; Send(), Build() and the buffer calls need no open file.
// * SQLite has no passwords: the owner password of a declaration is accepted and held
//   only so that callers keep presenting it; it protects nothing on disk and is never
//   written to the file, logged or shown.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"
#include "runtime/data/long_work.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// ---- errors ----------------------------------------------------------------------------

enum FileError : int {
    ErrNone = 0,
    ErrNoFile = 2,         // file not found
    ErrAccessDenied = 5,   // write on a read-only open, create over an existing file
    ErrLocked = 32,        // file locked (busy past the timeout)
    ErrNoRecord = 33,      // no (more) record
    ErrNotFound = 35,      // get found no record
    ErrInvalidFile = 36,   // not a data file of this layout family
    ErrNotOpen = 37,       // file not open
    ErrDuplicateKey = 40,  // a unique key refused the record
    ErrBadKeys = 46,       // keys must be rebuilt
    ErrBadLayout = 47,     // stored layout or version differs from the declaration
    ErrAlreadyOpen = 52,   // file already open
    ErrInTransaction = 56, // a transaction is already active
    ErrChanged = 89,       // record changed by another station
    ErrDriver = 90,        // driver (SQLite) error; see FileErrorCode()/FileErrorText()
    ErrNoTransaction = 91, // commit with no transaction active
};

int ErrorCode();
std::string ErrorText();        // text of the current code
int FileErrorCode();            // SQLite's extended result code of the last failure, else 0
std::string FileErrorText();    // SQLite's message of the last failure, else ""
std::string ErrorFileLabel();   // label of the file of the last failure
std::string DuplicateKeyName(); // "TUN:KEYID" after error 40
std::string ErrorTextFor(int code);
// Sets the error state; used by the layers on top (view, ASCII driver, upgrader).
void SetError(int code, int driverCode = 0, std::string driverText = {},
              std::string fileLabel = {});
void ClearError();

// ---- declarations ----------------------------------------------------------------------

enum class FieldType { Text, Byte, Long, Decimal, Memo };

struct FieldDesc {
    std::string name; // without prefix: "Artist"
    FieldType type = FieldType::Text;
    int width = 0; // Text: characters; Decimal: digits; Memo: maximum characters
    std::function<std::string_view(const void*)> getText; // Text and Memo
    std::function<void(void*, std::string_view)> setText;
    std::function<std::int64_t(const void*)> getNumber; // Byte, Long, Decimal
    std::function<void(void*, std::int64_t)> setNumber;
    bool IsText() const { return type == FieldType::Text || type == FieldType::Memo; }
    bool IsMemo() const { return type == FieldType::Memo; }
};

enum KeyFlag : unsigned {
    Duplicates = 0,
    Unique = 1,
    Optional = 2, // leaves out records whose key fields are all blank or zero
    Primary = 4,
    CaseSensitive = 8, // keys compare without letter case unless this is set
};

struct KeyDesc {
    std::string name;            // without prefix: "SongsByArtist"
    std::vector<int> components; // field indexes
    unsigned flags = Duplicates;
    bool unique() const { return flags & Unique; }
    bool optional() const { return flags & Optional; }
    bool primary() const { return flags & Primary; }
    bool noCase() const { return !(flags & CaseSensitive); }
};

struct FileDecl {
    std::string label;  // "Tunedeck"
    std::string prefix; // "TUN"
    std::string driver = "TOPSPEED";
    std::string fileName;                    // fixed name ("tdpdata"), or
    std::function<std::string()> nameSource; // the global that holds it, read at open
    int version = 0;                         // structure version (PRAGMA user_version)
    std::function<std::string()> owner;      // owner password source; never logged or shown
    std::vector<FieldDesc> fields;           // fields in order, then memos
    std::vector<KeyDesc> keys;
    std::function<void(void*)> clear;
    std::function<void(void*, const void*)> copy;
    std::function<bool(const void*, const void*)> equal;
    std::function<std::shared_ptr<void>()> make;

    // "Artist", "TUN:Artist" (prefix checked); -1 when unknown. Case-insensitive.
    int FieldIndex(std::string_view name) const;
    int KeyIndex(std::string_view name) const;
    std::string BoundName(int field) const { return prefix + ":" + fields[field].name; }
    // File name as opened: the fixed or run-time name, ".tps" added when it has no extension.
    std::string Path() const;
};

// Builds a declaration from member pointers of the record struct R.
template <class R> class Declare {
public:
    Declare(std::string label, std::string prefix) {
        d_.label = std::move(label);
        d_.prefix = std::move(prefix);
        d_.clear = [](void* r) { *static_cast<R*>(r) = R{}; };
        d_.copy = [](void* dst, const void* src) {
            *static_cast<R*>(dst) = *static_cast<const R*>(src);
        };
        d_.equal = [](const void* a, const void* b) {
            return *static_cast<const R*>(a) == *static_cast<const R*>(b);
        };
        d_.make = [] { return std::static_pointer_cast<void>(std::make_shared<R>()); };
    }
    Declare& Name(std::string fixed) {
        d_.fileName = std::move(fixed);
        return *this;
    }
    Declare& NameFrom(std::function<std::string()> source) {
        d_.nameSource = std::move(source);
        return *this;
    }
    Declare& Driver(std::string driver) {
        d_.driver = std::move(driver);
        return *this;
    }
    Declare& Version(int v) {
        d_.version = v;
        return *this;
    }
    Declare& Owner(std::function<std::string()> source) {
        d_.owner = std::move(source);
        return *this;
    }
    template <std::size_t N> Declare& Field(std::string name, FixedText<N> R::*m) {
        FieldDesc f{std::move(name), FieldType::Text, static_cast<int>(N), {}, {}, {}, {}};
        f.getText = [m](const void* r) -> std::string_view {
            return (static_cast<const R*>(r)->*m).str();
        };
        f.setText = [m](void* r, std::string_view v) { (static_cast<R*>(r)->*m).Assign(v); };
        d_.fields.push_back(std::move(f));
        return *this;
    }
    Declare& Field(std::string name, Byte R::*m) {
        return Number(std::move(name), FieldType::Byte, 3, m);
    }
    Declare& Field(std::string name, Long R::*m) {
        return Number(std::move(name), FieldType::Long, 10, m);
    }
    template <int D> Declare& Field(std::string name, Decimal<D> R::*m) {
        FieldDesc f{std::move(name), FieldType::Decimal, D, {}, {}, {}, {}};
        f.getNumber = [m](const void* r) { return (static_cast<const R*>(r)->*m).Scaled(); };
        f.setNumber = [m](void* r, std::int64_t v) { (static_cast<R*>(r)->*m).SetScaled(v); };
        d_.fields.push_back(std::move(f));
        return *this;
    }
    Declare& Memo(std::string name, std::string R::*m, int maximum) {
        FieldDesc f{std::move(name), FieldType::Memo, maximum, {}, {}, {}, {}};
        f.getText = [m](const void* r) -> std::string_view { return static_cast<const R*>(r)->*m; };
        f.setText = [m, maximum](void* r, std::string_view v) {
            static_cast<R*>(r)->*m = std::string(CutChars(v, static_cast<std::size_t>(maximum)));
        };
        d_.fields.push_back(std::move(f));
        return *this;
    }
    // Components by field name (without prefix), in key order.
    Declare& Key(std::string name, std::vector<std::string> components, unsigned flags) {
        KeyDesc k{std::move(name), {}, flags};
        for (const auto& c : components)
            k.components.push_back(Require(c));
        d_.keys.push_back(std::move(k));
        return *this;
    }
    FileDecl Build() { return std::move(d_); }

private:
    template <class T> Declare& Number(std::string name, FieldType type, int width, T R::*m) {
        FieldDesc f{std::move(name), type, width, {}, {}, {}, {}};
        f.getNumber = [m](const void* r) {
            return static_cast<std::int64_t>(static_cast<const R*>(r)->*m);
        };
        f.setNumber = [m](void* r, std::int64_t v) { static_cast<R*>(r)->*m = static_cast<T>(v); };
        d_.fields.push_back(std::move(f));
        return *this;
    }
    int Require(const std::string& field);
    FileDecl d_;
};

// ---- files -----------------------------------------------------------------------------

class DataFile;
namespace layout {
class Db;
} // namespace layout
namespace detail {
struct Cursor;
struct FileInternals;
} // namespace detail

// A key of a file, as callers name it: `TUN_SongsByArtist`.
struct Key {
    DataFile* file = nullptr;
    int index = -1;
};

// Open modes (access and sharing); shared read/write (0x42) is what every caller passes.
enum OpenMode : int {
    OpenReadOnly = 0x40,  // read only, deny none
    OpenShared = 0x42,    // read/write, deny none
    OpenExclusive = 0x12, // read/write, deny all (kept as shared: see OpenMode() note)
};

class DataFile {
public:
    DataFile(FileDecl decl, void* buffer);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    const FileDecl& Decl() const { return decl_; }
    const std::string& Label() const { return decl_.label; }
    void* Buffer() const { return buffer_; }
    Key KeyNamed(std::string_view name); // "TUN:SongsByArtist" or "SongsByArtist"
    std::string Path() const { return decl_.Path(); }
    // The absolute path the file was last opened under: what a transaction attaches, even
    // when the name or the current folder changed since.
    const std::string& OpenedPath() const { return openedPath_; }

    // ---- opening ----
    // Opens the file (0 or an error). Checks the stored layout (47) and keys (46); what is
    // no file of this store, an empty file or another program's database included, is 36.
    // A writable open sets the kept record count right when it disagrees with the records.
    int Open(int mode = OpenShared);
    // The same, the part that reads the file carried out by `work` (long_work.h).
    int Open(int mode, LongWork& work);
    // Creates the file empty; refuses (5) when it exists, so nothing is ever overwritten.
    // A folder that may not be written gives 5 too, a missing one 2.
    int Create();
    int Close();
    bool IsOpen() const;
    int Mode() const { return mode_; }
    // Driver strings: "Recover=10" (lock wait in seconds), "QUICKSCAN=on", "FULLBUILD=on",
    // "IGNORESTATUS=ON" are accepted; "HELD" answers "ON" while this file is inside a
    // transaction or a stream. Unknown strings are accepted and answer "".
    // Recover sets how long every later call, Open included, waits for another station's
    // lock before it reports 32 (5 seconds until then; at most 600). Nothing more is needed
    // to recover: a lock dies with the process that held it, and the journal a killed
    // writer leaves behind is rolled back by the first open that reads the file after it.
    // A file that is not open takes it too, for the next Open.
    std::string Send(std::string_view instruction);
    // How long calls on this file wait for another station's lock, in milliseconds.
    int LockWaitMs() const { return lockWaitMs_; }
    // Removes every record (keeps layout and numbering).
    int Empty();

    // ---- buffer ----
    void Clear(); // text to blanks, numbers to zero, memos empty

    // ---- reading ----
    void Set();                              // stored order from the start
    void SetAtPointer(std::int64_t pointer); // stored order from a record pointer
    void Set(const Key& key);                // key order: Next reads the first, Previous the last
    // Key order from the key value in the buffer: the first `components` components (all
    // when 0) are taken from the buffer, the others count as lowest (Next) or highest
    // (Previous).
    void SetAt(const Key& key, int components = 0);
    int Next();
    int Previous();
    // Exact get through a key from the buffer's values (first `components`, all when 0).
    int Get(const Key& key, int components = 0);
    int GetPointer(std::int64_t pointer);
    std::int64_t Pointer() const { return current_; } // record pointer of the current record
    // Position of the current record in a key (key values and pointer); key.index -1 =
    // stored order. Reset() restarts the walk exactly at that record (Next reads it when it
    // still exists, else the one after); Reget() reads exactly that record.
    std::string Position(const Key& key) const;
    std::string Position() const; // stored order
    int Reset(const Key& key, const std::string& position);
    int Reget(const std::string& position);
    std::int64_t Records();
    // The records whose pointers lie after `after` and up to `last` (0 after an error), and
    // the highest pointer in use (0 for an empty file): a walk in stored order can go a range
    // of pointers at a time (View::Within) and still count every record it passed.
    std::int64_t RecordsWithin(std::int64_t after, std::int64_t last);
    std::int64_t LastPointer();
    // The next read (get, next, previous) remembers the record's version; a Put of it
    // after another station changed it fails with 89.
    void Watch() { watchArmed_ = true; }

    // ---- writing ----
    int Add();    // adds the buffer as a new record; it becomes the current record
    int Put();    // writes the buffer over the current record (the fields that changed)
    int Delete(); // deletes the current record
    // Deletes every record whose first `components` components of `key` (all when 0) equal
    // the buffer's, in one statement: all of them or none. 0, also when none matched, or an
    // error; `deleted` (when given) receives how many went. The current record is forgotten.
    int DeleteGroup(const Key& key, int components = 0, std::int64_t* deleted = nullptr);

    // ---- bulk ----
    // Start batching writes in one transaction. On a file that holds no record, the keys
    // that allow duplicates are dropped for the load and built in one pass by SettleKeys();
    // unique keys stay, so Add still refuses duplicates at once. While they are down the
    // load holds the file's load mark (a lock that dies with its process): another station
    // opening the file meanwhile finds it whole, not 46, and reads and writes it (through
    // slower scans where a key is missing); its Build() waits for the load and then
    // refuses with 32. A load that cannot take the mark keeps every key as it goes.
    int Stream();
    int Flush(); // commit the batch
    // How much of the file the open batch has changed so far, in bytes of its pages (0
    // outside a batch; pages the batch added at the file's end do not count). A batch keeps
    // its changed pages in memory until they fill nine tenths of the page cache (about
    // 14 MB); past that SQLite writes some out early and syncs the journal on the caller's
    // thread, so a long writer that must not wait on the disk commits before then.
    std::int64_t BatchBytes() const;
    // Builds the keys that a load into an empty file put off (leaving any that someone
    // built meanwhile). Every read through such a key, a view's Open, Close, Pack and a
    // transaction over the file do it first; a file left without them by a killed load
    // opens with 46 and Build() restores them. A program that ends normally (returns from
    // main or calls exit()) without closing a file commits its batch and settles it the
    // same way; only a killed load leaves 46.
    int SettleKeys();
    // Rebuilds every key (shadow columns too). While another load holds the file's load
    // mark it waits up to the lock wait (see Send), then fails with 32.
    int Build(const ProgressFn& progress = {});
    // The same, its heavy part carried out by `work` (long_work.h); stopped, the file keeps
    // its keys as they were.
    int Build(LongWork& work);
    // Gives the space of deleted records back (the file is written afresh).
    int Pack();
    int Pack(LongWork& work);

    // ---- field access by index (for bindings and generic code) ----
    Value GetField(int field) const;
    void SetField(int field, const Value& v);

    // Makes the record at record pointer `rowid` the current one without reading it, so
    // that a Put or Delete acts on it (a list that knows its rows' pointers); `version` and
    // `watched` as a read would leave them (0 and false: no change check).
    void SetCurrent(std::int64_t rowid, std::int64_t version, bool watched);

private:
    friend struct detail::Cursor;
    friend struct detail::FileInternals; // the views, walks and snapshots of the data layer
    friend class Transaction;

    layout::Db* Conn() const;
    std::string Schema() const;                // "main" or the attachment name in a transaction
    std::string Table() const;                 // "\"schema\".records"
    bool ReadRow(void* stmt, int firstColumn); // fills the buffer from a result row
    const std::string& SelectList() const;     // rowid, _version, fields...
    int columnsPerRow() const { return static_cast<int>(decl_.fields.size()) + 2; }
    std::string SortColumn(int field, bool noCase) const;
    std::string OptionalCondition(int key) const; // "" when the key is not optional

    // The one number a counting statement gives, its parameters bound in turn; 0 on an error.
    // The caller has checked that the file is open (the statement names its table).
    std::int64_t CountQuery(const std::string& sql, std::initializer_list<std::int64_t> binds = {});
    int Fail(int code, layout::Db* db = nullptr);
    int FailSystem(int error); // an errno of the file system: 2, 5 or 90 with its text
    int Ok();
    int CheckOpen();
    int CheckWritable(bool needsRecord); // open, not read-only, and a current record
    int GetRow(void* stmt);              // steps a bound get: the record read, 35 or an error
    int Bound(void* stmt, int first, bool forInsert) const;
    int UniqueCulprit();
    int WriteFailed(bool adding); // 40 with the key at fault, or the driver's error
    int CursorStep(detail::Cursor& c, bool forward);
    void SettleFor(int key);
    void SettleBeforeEnd();        // what Close() commits and builds, keeping the file open
    static void SettleOpenFiles(); // at process end
    std::vector<int> MissingKeys();
    // What the heavy part of a long operation (long_work.h) leaves for the caller to set as
    // the error state, which only the caller's side may touch: all zero when it went well.
    struct WorkResult {
        int code = 0;
        int driver = 0;
        std::string text;
        std::string dupKey;
    };
    static WorkResult DbFailure(int code, layout::Db* db); // mapped as Fail maps it
    static WorkResult Interrupted();
    static void Carry(LongWork& work, const std::function<void()>& heavy);
    WorkResult Connect(const std::string& path, int mode, std::unique_ptr<layout::Db>& out) const;
    WorkResult RebuildKeys(layout::Db& db, LongWork& work) const;
    WorkResult Vacuum(layout::Db& db, LongWork& work, std::int64_t records) const;
    // The keys a load put off are done with (built and committed, or left for the next
    // open to report): forgets them and gives the load mark back.
    void ForgetDeferredKeys();
    void ReleaseLoadMark();

    FileDecl decl_;
    void* buffer_;
    std::unique_ptr<layout::Db> db_;
    int mode_ = 0;
    std::string openedPath_;
    std::int64_t current_ = 0;
    // The current record as the file holds it (read, added or put): a Put writes only the
    // fields that differ from it, so only the keys over those fields are touched.
    std::shared_ptr<void> asStored_;
    bool storedKnown_ = false; // asStored_ holds the current record
    void KnowStored();         // the buffer is the current record as stored
    std::int64_t currentVersion_ = 0;
    bool currentWatched_ = false;
    bool watchArmed_ = false;
    bool streaming_ = false;
    bool loadCache_ = false; // the batch, part of a load, enlarged the page cache
    int lockWaitMs_ = 5000;
    std::unique_ptr<detail::Cursor> cursor_;
    std::vector<bool> shadowed_; // per field: has a folded shadow column
    std::string attachedAs_;     // schema name while inside a transaction
    std::string insertSql_, insertSchema_;
    std::vector<int> deferredKeys_;           // keys dropped for a load into an empty file
    bool holdsLoadMark_ = false;              // while keys it dropped are not committed built
    mutable std::vector<std::string> folded_; // shadow values of the row being written
    mutable std::string selectList_;          // made by the first SelectList()
    // The last Put: the record, the connection's change count before and after it, and the
    // fields it wrote. A walk that stands on that record keeps the rows it read ahead.
    std::int64_t putPointer_ = 0, changesBeforePut_ = -1, changesAfterPut_ = -1;
    std::vector<std::size_t> putFields_;
};

// A copy of one file's record, for compare-and-restore (forms, snapshots).
class RecordCopy {
public:
    RecordCopy() = default;
    explicit RecordCopy(const DataFile& f) { Take(f); }
    void Take(const DataFile& f);
    void Restore(DataFile& f) const;
    bool SameAs(const DataFile& f) const;
    bool empty() const { return !data_; }

private:
    const FileDecl* decl_ = nullptr;
    std::shared_ptr<void> data_;
};

// ---- transactions over several files -----------------------------------------------------

// Begins a transaction over the files (at most 10, each open), waiting at most `timeout`
// for other stations. 0 or an error (32 on timeout, 56 when one is active, 90 with a text
// that says so for an empty list or more than 10 files).
int BeginTransaction(std::chrono::milliseconds timeout, const std::vector<DataFile*>& files);
int CommitTransaction();
// Rolls the active transaction back; with none active it does nothing.
void RollbackTransaction();
bool InTransaction();

// Finds a bound field among the files constructed in this process: "TUN:Artist".
struct BoundField {
    DataFile* file = nullptr;
    int field = -1;
};
BoundField FindBoundField(std::string_view name);

template <class R> int Declare<R>::Require(const std::string& field) {
    for (std::size_t i = 0; i < d_.fields.size(); ++i)
        if (EqualFolded(d_.fields[i].name, field))
            return static_cast<int>(i);
    throw std::logic_error("key component is not a field: " + field);
}

} // namespace rt
