// Internal to runtime/data: its own sources (and their tests) include it, no other library.
// A walk in an order that no key of the file covers (a list ordered by a clicked column).
//
// Asked for "the record after this one" in such an order, SQLite has no index to follow and
// sorts the whole file again for every read, so walking a large file is quadratic. Adding an
// index is no way out: it changes the file's stored layout, which every other station would
// then refuse. Instead the walk takes a snapshot: the order values (as one byte string a
// record, order_key.h) and record pointer of every record the walk may show, sorted once in
// memory. Each step moves through the snapshot and reads just the record it lands on, by its
// pointer, so a page reads only the rows it shows.
//
// The snapshot follows writes: before every step it compares the file's change marks (this
// connection's change count and SQLite's data version, which moves when another connection
// or station commits) and the filter with those it was taken under, and takes it again when
// anything differs. The cursor's anchor (order values and pointer) is all a walk keeps, so a
// walk goes on where it was across a new snapshot, exactly as the keyset walk does.
//
// On a large file the snapshot is ready for the first page long before it is sorted: the
// first and the last rows of the order are picked out as the values are read (a bounded
// heap at each end), or read along a key whose first field leads the order. That is all
// that opening the list, its first page and its end need. The full sort waits until a walk
// leaves those rows (a page further down, a locate); reading the values and sorting them run
// in slices (slices.h), so the windows stay live.
//
// A part of the order may be a field of a file joined one-to-one to the walked one (a song's
// category name): no SQL over the walked file can reach it, so the snapshot reads the joined
// file once into a table by its key and looks each record's value up there. That file's
// change marks count too, so renaming a category sorts the walk again.
// Internal to the data layer.
#pragma once

#include "runtime/data/db.h"
#include "runtime/data/order_key.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt::detail {

// Whether a key of the file walks the order by itself: its components are exactly the
// order's fields, compared the same way, ascending, and it holds every record.
bool KeyCoversOrder(const DataFile& f, const std::vector<int>& fields,
                    const std::vector<bool>& noCase, const std::vector<bool>& descending);

// An order part taken from a joined file, as a view's one-to-one join reads it: the first
// record of `child` in `key` order whose first key components equal the walked record's
// `parentFields`, and its `field` (text folded). Blank text, or 0, when none matches.
struct JoinedOrderPart {
    std::size_t part = 0; // among the cursor's parts; its expression is not used
    DataFile* child = nullptr;
    int key = -1;
    std::vector<int> parentFields;
    int field = -1;
};

class OrderedSnapshot {
public:
    // The rows picked out at each end before the full sort.
    static constexpr std::size_t kEndRows = 1024;

    explicit OrderedSnapshot(std::vector<JoinedOrderPart> joined = {},
                             std::size_t endRows = kEndRows);

    // Like Step(): the next or previous record of the cursor's walk into the file's buffer,
    // 0, 33 at the end, or an error. The cursor's parts give the order.
    int Step(DataFile& f, Cursor& c, bool forward);

    // Records held, times taken and whether the whole order is sorted, for tests.
    std::size_t Size() const { return total_; }
    int Builds() const { return builds_; }
    bool FullySorted() const { return built_ && sorted_; }

private:
    struct FileMark {
        const void* conn = nullptr;
        std::int64_t dataVersion = -1;
        std::int64_t changes = -1;
        bool operator==(const FileMark&) const = default;
    };
    struct Stamp {
        FileMark file;
        std::vector<FileMark> joined; // per joined part
        std::string query;            // order, fixed condition, filter and their parameters
        bool operator==(const Stamp&) const = default;
    };
    // A row in the sort: its key's leading bytes (deciding most comparisons without
    // touching the key) and its place among the rows read.
    struct Entry {
        std::uint64_t prefix;
        std::uint32_t row;
    };
    // Values of a joined part by the child's key values.
    using Lookup = std::map<std::vector<SqlValue>, SqlValue>;
    int Sync(DataFile& f, const Cursor& c, const ReadToken& token);
    std::string QueryOf(const DataFile& f, const Cursor& c) const;
    int Build(DataFile& f, const Cursor& c, const Stamp& stamp);
    Stamp Current(DataFile& f, const Cursor& c, int& rc) const;
    static int Mark(DataFile& f, FileMark& mark);
    static int Load(const JoinedOrderPart& j, Lookup& out);
    // A row read by a pass: its pointer and its order key.
    using RowSink = std::function<void(std::int64_t rowid, const std::string& key)>;
    int Pass(DataFile& f, const Cursor& c, const RowSink& row, std::int64_t* expected = nullptr);
    std::uint32_t Keep(std::int64_t rowid, std::string_view key);
    void Forget();
    int ScanAll(DataFile& f, const Cursor& c);
    int PickEndsInPass(DataFile& f, const Cursor& c);
    int LeadingKey(const DataFile& f, const Cursor& c) const;
    // A row read along a key: its order key and pointer.
    struct KeyRow {
        std::string key;
        std::int64_t rowid;
    };
    void PrepareKeyReads(const DataFile& f, const Cursor& c, int keyIndex);
    int ReadAlongKey(DataFile& f, const Cursor& c, bool forward, std::size_t most,
                     std::ptrdiff_t from, std::vector<KeyRow>& out);
    int PickEndsByKey(DataFile& f, const Cursor& c, int keyIndex);
    int ExtendAlongKey(DataFile& f, const Cursor& c, bool forward);
    int SortEverything(DataFile& f, const Cursor& c);
    bool Less(const Entry& a, const Entry& b) const;
    void SortAll();
    // The row at `pos` of the walk order; -1 while it is not known (the order unsorted).
    std::ptrdiff_t RowAt(std::size_t pos) const;
    // Where the walk goes from the cursor: a position in walk order (-1 or Size() past an
    // end), or false when the rows picked out at the ends cannot tell.
    bool Target(const Cursor& c, bool forward, std::ptrdiff_t& at) const;
    // Compares row `row` with the cursor's anchor, as `anchor` (its values' key), over the
    // anchor's parts (and the pointer when the anchor has one), in walk order.
    int CompareWithAnchor(std::size_t row, std::string_view anchor, const Cursor& c) const;
    // Whether the batch read last holds position `at` of a walk that way, still true.
    bool BatchHolds(std::ptrdiff_t at, bool forward, const ReadToken& token) const;
    // Reads the records from position `at` on, that way, into the batch.
    int ReadBatch(DataFile& f, Db* db, std::ptrdiff_t at, bool forward, const ReadToken& token);

    std::vector<JoinedOrderPart> joined_;
    std::size_t endRows_;
    std::size_t parts_ = 0;
    std::vector<bool> desc_;
    OrderKeyStore keyStore_;
    std::vector<std::string_view> keys_; // per row, as read: its order key in keyStore_
    std::vector<std::int64_t> rowids_;   // per row, as read
    std::vector<std::uint32_t> order_;   // sorted: every row in walk order
    std::vector<std::uint32_t> head_;    // unsorted: the first rows in walk order
    std::vector<std::uint32_t> tail_;    // and the last ones, the last first (it grows there)
    std::size_t total_ = 0;              // rows in the walk
    bool scanned_ = false;               // keys_ holds every row, else only the ends'
    // Where the last step stopped, so the next one from there needs no search.
    static constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);
    std::size_t lastPos_ = kNowhere;
    std::string select_; // the records by their pointers: "IN (" follows
    // Inside a read scope a step reads the records of the next steps with its own, one
    // statement for many; they serve while the read transaction holds and nothing is written.
    struct Batch {
        ReadAhead records;               // SelectList's columns, in walk order
        std::vector<std::ptrdiff_t> at;  // each record's position
        std::vector<std::uint32_t> rows; // and row
        std::vector<std::size_t> cells;  // and record in `records`
        std::ptrdiff_t from = 0, to = 0; // the positions asked for, [from, to) that way
        bool forward = true;
        int layout = -1; // layout_ when read
    } batch_;
    int batchRows_ = 0;
    int layout_ = 0;      // counts the changes of rows and positions, for the batch
    ReadToken syncToken_; // the read under which the change marks were last compared
    bool sorted_ = false;
    // The ends were read along a key and the walk reads on along it (extendable_: the key's
    // fields are the order's, every one ascending); the statements that do it.
    bool keyLed_ = false;
    bool extendable_ = false;
    std::string keySelect_, keyForward_, keyBackward_;
    std::vector<std::string> keyRanges_;
    std::vector<bool> keyFold_;
    std::vector<Entry> entries_; // unsorted: what the full sort starts from
    Stamp stamp_;
    bool built_ = false;
    int builds_ = 0;
};

} // namespace rt::detail
