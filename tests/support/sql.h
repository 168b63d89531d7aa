// Runs SQL on a data file as another program would, for tests that look into or tamper with
// the stored file behind the data layer's back.
#pragma once

#include <sqlite3.h>
#include <string>

namespace fixture {

// The first column of the first row `query` gives ("" when none); waits up to 10 s for a lock.
inline std::string SqlValue(const std::string& path, const std::string& query) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    std::string out;
    sqlite3_exec(
        db, query.c_str(),
        [](void* o, int, char** v, char**) {
            if (static_cast<std::string*>(o)->empty())
                *static_cast<std::string*>(o) = v[0] ? v[0] : "";
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
}

} // namespace fixture
