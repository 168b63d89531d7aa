// State the data file sources share: the last error, the transaction connection, and the
// small helpers around them. Internal to the data layer.
#pragma once

#include "runtime/data/datafile.h"

#include <cstdint>
#include <string>
#include <variant>

namespace rt::detail {

using SqlValue = std::variant<std::int64_t, std::string>;

struct ErrorState {
    int code = 0;
    int driverCode = 0;
    std::string driverText;
    std::string label;
    std::string dupKey;
};

// The last error of the process.
ErrorState& Err();
bool FileExists(const std::string& path);
// `path` from the root, resolved against the current folder when it is relative.
std::string AbsolutePath(const std::string& path);

// What the data layer's walks, views and snapshots use of a file besides its public face.
struct FileInternals {
    static layout::Db* Conn(const DataFile& f) { return f.Conn(); }
    // "main", or the attachment name while the file is inside a transaction.
    static std::string Schema(const DataFile& f) { return f.Schema(); }
    static std::string Table(const DataFile& f) { return f.Table(); } // "\"schema\".records"
    // Fills the file's buffer from a result row whose columns start at `firstColumn`.
    static bool ReadRow(DataFile& f, void* stmt, int firstColumn) {
        return f.ReadRow(stmt, firstColumn);
    }
    // Fills the file's buffer from values a walk read ahead (SelectList's columns).
    static void ReadValues(DataFile& f, const struct AheadCell* row, const std::string& texts);
    static const std::string& SelectList(const DataFile& f) { return f.SelectList(); }
    static int ColumnsPerRow(const DataFile& f) { return f.columnsPerRow(); }
    static std::string SortColumn(const DataFile& f, int field, bool noCase) {
        return f.SortColumn(field, noCase);
    }
    // True when the only change on the file's connection from change count `since` to
    // `now` was a Put of the record at `pointer` that wrote no field of key `key` (-1 with
    // `storedOrder`: a walk in stored order, which a Put never reorders; -1 without: an
    // order of its own, kept only when the Put wrote no field).
    static bool OnlyPutOf(const DataFile& f, std::int64_t pointer, std::int64_t since,
                          std::int64_t now, int key, bool storedOrder);
    // "" when the key is not optional.
    static std::string OptionalCondition(const DataFile& f, int key) {
        return f.OptionalCondition(key);
    }
};

// The connection transactions run on (files attached to it route their statements there).
layout::Db* TransactionConnection();
// A file that closes leaves the transaction connection: at once when no transaction runs,
// else when it ends (its entry only forgets the file).
void LeaveTransactionConnection(const DataFile* file);

} // namespace rt::detail
