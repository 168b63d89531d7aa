// The zip kit's hooks that keep backup and restore from tearing live data files, and who
// holds the files a restore would replace.
#include "backup/data_file_guard.h"

#include "runtime/data/open_lock.h"
#include "runtime/zip/member_name.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sqlite3.h>
#include <unistd.h>

namespace tdp {

namespace {

// Asked of every file an archive takes: a plain read of the first bytes, nothing more.
bool IsDatabase(const std::filesystem::path& file) {
    char head[16] = {};
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, "SQLite format 3", 16) == 0;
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
    if (rt::HeldOpenElsewhere(target))
        return rt::zerr::OpenFile;
    if (replacing)
        for (const char* side : {"-journal", "-wal", "-shm"})
            std::filesystem::remove(target.string() + side, ec);
    return 0;
}

std::string ProgramTitle(const std::string& process) {
    static const std::map<std::string, std::string> titles = {
        {"tdpi", "Tunedeck Pro"}, {"rd4tdp", "RD4TDP"},     {"qorback", "QORBack"},
        {"qorbacka", "QORBackA"}, {"discaide", "DiscAide"}, {"discpost", "DiscPost"},
    };
    std::string key = process;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto it = titles.find(key);
    return it != titles.end() ? it->second : process;
}

std::vector<HeldFile> HeldDataFiles(const std::filesystem::path& folder,
                                    const std::vector<std::string>& members) {
    std::vector<HeldFile> held;
    for (const std::string& m : members) {
        const auto path = rt::SafeMemberPath(m);
        if (!path || path->back() == '/')
            continue;
        const std::filesystem::path target = folder / *path;
        if (!rt::HeldOpenElsewhere(target))
            continue;
        HeldFile file{*path, {}};
        for (const std::string& process : rt::OtherProgramsHolding(target))
            file.programs.push_back(ProgramTitle(process));
        std::sort(file.programs.begin(), file.programs.end());
        file.programs.erase(std::unique(file.programs.begin(), file.programs.end()),
                            file.programs.end());
        held.push_back(std::move(file));
    }
    std::sort(held.begin(), held.end(),
              [](const HeldFile& a, const HeldFile& b) { return a.name < b.name; });
    return held;
}

void InstallDataFileGuards() {
    rt::SetZipReadHook(HoldForReading);
    rt::SetZipReplaceHook(GuardReplace);
}

} // namespace tdp
