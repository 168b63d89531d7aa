// State the data file sources share: the last error, the transaction connection, and the
// small helpers around them. Internal to the data layer.
#pragma once

#include "runtime/data/datafile.h"

#include <string>

namespace rt::detail {

class Db;

struct ErrorState {
    int code = 0;
    int driverCode = 0;
    std::string driverText;
    std::string label;
    std::string dupKey;
};

// The last error of the process.
ErrorState& Err();
// The error code of a SQLite result code.
int MapSqlite(int rc);
bool FileExists(const std::string& path);
// `path` from the root, resolved against the current folder when it is relative.
std::string AbsolutePath(const std::string& path);

// The connection transactions run on (files attached to it route their statements there).
Db* TransactionConnection();
// A file that closes leaves the transaction connection: at once when no transaction runs,
// else when it ends (its entry only forgets the file).
void LeaveTransactionConnection(const DataFile* file);

} // namespace rt::detail
