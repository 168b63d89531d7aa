#include "backup/data_file_guard.h"

#include "runtime/data/open_lock.h"
#include "runtime/zip/member_name.h"

#include <cstring>
#include <fstream>
#include <sqlite3.h>

namespace tdp {

namespace {

bool IsDatabase(const std::filesystem::path& file) {
    char head[16] = {};
    std::ifstream in(file, std::ios::binary);
    return in.read(head, sizeof head) && std::memcmp(head, "SQLite format 3", 16) == 0;
}

class ReadTransaction : public rt::ZipReadHold {
public:
    explicit ReadTransaction(sqlite3* db) : db_(db) {}
    ~ReadTransaction() override {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_;
};

} // namespace

std::unique_ptr<rt::ZipReadHold> HoldForReading(const std::filesystem::path& file, int& error) {
    error = 0;
    if (!IsDatabase(file))
        return nullptr;
    sqlite3* db = nullptr;
    // Read and write, so that a leftover journal can be rolled back before
    // the file is read; the file itself is never written here.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            error = rt::zerr::OpenFile;
            return nullptr;
        }
    }
    sqlite3_busy_timeout(db, 30000);
    // The read lock is taken by the first read and kept until COMMIT.
    if (sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        error = rt::zerr::OpenFile;
        return nullptr;
    }
    return std::make_unique<ReadTransaction>(db);
}

int GuardReplace(const std::filesystem::path& target, bool replacing) {
    std::error_code ec;
    if (!std::filesystem::exists(target, ec))
        return 0;
    if (rt::HeldOpen(target))
        return rt::zerr::OpenFile;
    if (replacing)
        for (const char* side : {"-journal", "-wal", "-shm"})
            std::filesystem::remove(target.string() + side, ec);
    return 0;
}

std::vector<std::string> HeldDataFiles(const std::filesystem::path& folder,
                                       const std::vector<std::string>& members) {
    std::vector<std::string> held;
    for (const std::string& m : members) {
        const auto path = rt::SafeMemberPath(m);
        if (!path || path->back() == '/')
            continue;
        const std::filesystem::path target = folder / *path;
        if (!rt::HeldOpen(target))
            continue;
        std::string line = *path;
        const std::vector<std::string> programs = rt::ProgramsHolding(target);
        for (size_t i = 0; i < programs.size(); ++i)
            line += (i == 0 ? " (" : ", ") + programs[i];
        if (!programs.empty())
            line += ")";
        held.push_back(line);
    }
    return held;
}

void InstallDataFileGuards() {
    rt::SetZipReadHook(HoldForReading);
    rt::SetZipReplaceHook(GuardReplace);
}

} // namespace tdp
