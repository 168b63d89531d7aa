// Removing the super-journals no transaction over several files can need any more.
//
// SQLite writes a super-journal beside the transaction connection's main database when a
// transaction over several files commits: it lists the journals of the files, each journal
// then names it, and deleting it is the commit point. A process killed before its journals
// name it (or before a later open rolled them back) leaves it for good; SQLite only removes
// one it met through a hot journal.
#include "runtime/data/super_journal.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <system_error>
#include <vector>

namespace rt::detail {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournalSuffix = "-journal";
constexpr std::array<unsigned char, 8> kJournalMagic = {0xd9, 0xd5, 0x05, 0xf9,
                                                        0x20, 0xa1, 0x63, 0xd7};

bool ReadAll(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::uint32_t BigEndian32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

enum class Answer { No, Yes, Unknown };

// Does the journal at `path` name a super-journal called `name` (by its file name)? A
// journal names its super-journal at its end: the name, its length, a checksum, the magic.
Answer JournalNames(const fs::path& journal, const std::string& name) {
    std::error_code ec;
    if (!fs::exists(journal, ec))
        return ec ? Answer::Unknown : Answer::No;
    std::string data;
    if (!ReadAll(journal, data))
        return Answer::Unknown;
    if (data.size() < 16 ||
        data.compare(data.size() - 8, 8, reinterpret_cast<const char*>(kJournalMagic.data()),
                     kJournalMagic.size()) != 0)
        return Answer::No; // no super-journal named
    const std::uint32_t length = BigEndian32(data, data.size() - 16);
    if (length == 0 || length > data.size() - 16)
        return Answer::No;
    const fs::path named(data.substr(data.size() - 16 - length, length));
    return named.filename() == name ? Answer::Yes : Answer::No;
}

// Does a writer hold the database file (its reserved lock, in any process)? Asked through
// SQLite's own file layer, which this process's other connections to the file share: a
// descriptor of our own opened and closed on the file would drop their locks.
Answer HeldByWriter(const std::string& database) {
    std::error_code ec;
    if (!fs::exists(database, ec))
        return ec ? Answer::Unknown : Answer::No;
    sqlite3* db = nullptr;
    Answer answer = Answer::Unknown;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
            file && file->pMethods && file->pMethods->xCheckReservedLock) {
            int reserved = 0;
            if (file->pMethods->xCheckReservedLock(file, &reserved) == SQLITE_OK)
                answer = reserved ? Answer::Yes : Answer::No;
        }
    }
    sqlite3_close(db);
    return answer;
}

// The journals a super-journal lists, one NUL-ended path each.
std::vector<std::string> ListedJournals(const std::string& data) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t end = data.find('\0', start);
        if (end == std::string::npos)
            break; // a name still being written: the file's writer holds its database
        if (end > start)
            out.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool Needed(const fs::path& superJournal, std::chrono::seconds minAge) {
    std::string data;
    if (!ReadAll(superJournal, data))
        return true;
    const std::vector<std::string> journals = ListedJournals(data);
    if (journals.empty()) {
        std::error_code ec;
        const auto written = fs::last_write_time(superJournal, ec);
        return ec || fs::file_time_type::clock::now() - written < minAge;
    }
    const std::string name = superJournal.filename().string();
    for (const std::string& journal : journals) {
        if (JournalNames(journal, name) != Answer::No)
            return true;
        const std::string_view j(journal);
        if (j.size() <= kJournalSuffix.size() || !j.ends_with(kJournalSuffix))
            return true; // not a journal this layer writes: left alone
        if (HeldByWriter(journal.substr(0, journal.size() - kJournalSuffix.size())) != Answer::No)
            return true;
    }
    return false;
}

} // namespace

int RemoveStaleSuperJournals(const std::string& commitFile, std::chrono::seconds minAge) {
    const fs::path commit(commitFile);
    const std::string prefix = commit.filename().string() + "-mj";
    std::error_code ec;
    fs::directory_iterator it(commit.parent_path(), ec);
    if (ec)
        return 0;
    std::vector<fs::path> candidates;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().starts_with(prefix))
            candidates.push_back(it->path());
    int removed = 0;
    for (const fs::path& p : candidates)
        if (!Needed(p, minAge) && fs::remove(p, ec))
            ++removed;
    return removed;
}

} // namespace rt::detail
