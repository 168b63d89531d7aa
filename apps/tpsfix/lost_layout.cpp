// Finds the record table of a data file whose table list is lost; see lost_layout.h.
#include "apps/tpsfix/lost_layout.h"

#include <fstream>
#include <map>
#include <set>
#include <sqlite3.h>
#include <vector>

namespace tpsfix {

namespace {

// Recovers the record table of an SQLite file by reading its b-tree pages directly, without the
// schema. FindRecordRoot scans the raw bytes, uses Varint to count the columns in the first record
// of each leaf, and returns a root page, or 0. That number is what RewriteTableList needs to enter
// the table in a fresh schema, which it does in two steps: raw bytes first, then SQLite.
// UnreadableLayoutCause stands apart and only compares the header with the file's length.
std::uint64_t Varint(const unsigned char*& p, const unsigned char* end) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9 && p < end; ++i) {
        const unsigned char b = *p++;
        // The ninth byte gives all its 8 bits, which makes 8 * 7 + 8 = 64.
        if (i == 8)
            return (v << 8) | b;
        // Seven bits a byte, high ones first: 0x81 0x00 gives 1, then 1 << 7 = 128. Input that
        // ends early returns the bits read so far.
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80))
            break;
    }
    return v;
}

std::size_t PageSize(const std::string& bytes) {
    if (bytes.size() < 100)
        return 0;
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = static_cast<std::size_t>(h[16] << 8 | h[17]);
    // The size is big-endian: 0x10 0x00 is 4096. Since 65536 does not fit in two bytes, the format
    // stores it as 1.
    return size == 1 ? 65536 : size;
}

} // namespace

std::uint32_t FindRecordRoot(const std::string& bytes, int columns) {
    const std::size_t pageSize = PageSize(bytes);
    // SQLite pages are powers of two from 512 up. This also turns away the 0 that PageSize gives
    // for short input.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return 0;
    // Rounds down, so a partial last page is left out and every page scanned lies wholly inside
    // the bytes.
    const std::size_t pages = bytes.size() / pageSize;
    const auto* file = reinterpret_cast<const unsigned char*>(bytes.data());
    std::map<std::uint32_t, std::vector<std::uint32_t>> children; // table interior pages
    std::set<std::uint32_t> matching;                             // leaves of records
    // Pages count from 1. Page 1 is skipped: it starts with the file header and holds the table
    // list itself.
    for (std::size_t n = 2; n <= pages; ++n) {
        const unsigned char* page = file + (n - 1) * pageSize;
        const unsigned char* end = page + pageSize;
        const int cells = page[3] << 8 | page[4];
        if (page[0] == 0x05) {
            auto& list = children[static_cast<std::uint32_t>(n)];
            // An interior page has a 12-byte header, then two-byte cell offsets. Each cell starts
            // with the four-byte number of a child page.
            for (int c = 0; c < cells && 12 + 2 * c + 1 < static_cast<int>(pageSize); ++c) {
                const std::size_t at =
                    static_cast<std::size_t>(page[12 + 2 * c] << 8 | page[13 + 2 * c]);
                // An offset that leaves no room for the number is passed over; the page's other
                // children still count.
                if (at + 4 <= pageSize)
                    list.push_back(static_cast<std::uint32_t>(page[at] << 24 | page[at + 1] << 16 |
                                                              page[at + 2] << 8 | page[at + 3]));
            }
            // The rightmost child has no cell; its number is in the page header.
            list.push_back(static_cast<std::uint32_t>(page[8] << 24 | page[9] << 16 |
                                                      page[10] << 8 | page[11]));
        } else if (page[0] == 0x0d && cells > 0) {
            // The first cell's record: as many serial types as the table has columns.
            const std::size_t at = static_cast<std::size_t>(page[8] << 8 | page[9]);
            if (at >= pageSize)
                continue;
            const unsigned char* p = page + at;
            // Skips the payload length and the row id, which come before the record.
            Varint(p, end);
            Varint(p, end);
            const unsigned char* header = p;
            // The header size includes its own bytes, so it is measured from before this read. A
            // header of 4 bytes with three one-byte types gives a count of 3.
            const std::uint64_t headerSize = Varint(p, end);
            if (headerSize > pageSize || header + headerSize > end)
                continue;
            int count = 0;
            while (p < header + headerSize) {
                Varint(p, end);
                ++count;
            }
            if (count == columns)
                matching.insert(static_cast<std::uint32_t>(n));
        }
    }
    // A page that another page names as its child cannot be the root.
    std::set<std::uint32_t> below;
    for (const auto& [page, list] : children)
        below.insert(list.begin(), list.end());
    // Counts the matching leaves under a page, each page once.
    std::uint32_t best = 0;
    std::size_t bestCount = 0;
    auto consider = [&](std::uint32_t root) {
        // Damaged pages may point back at an ancestor; without this set the walk would not end.
        std::set<std::uint32_t> seen{root};
        std::vector<std::uint32_t> todo{root};
        std::size_t count = 0;
        while (!todo.empty()) {
            const std::uint32_t page = todo.back();
            todo.pop_back();
            count += matching.count(page);
            const auto it = children.find(page);
            if (it != children.end())
                for (auto child : it->second)
                    if (seen.insert(child).second)
                        todo.push_back(child);
        }
        // A tie keeps the earlier candidate, and a root without matching leaves never wins, so
        // best stays 0 when nothing fits.
        if (count > bestCount) {
            best = root;
            bestCount = count;
        }
    };
    for (const auto& [page, list] : children)
        if (!below.count(page))
            consider(page);
    // A small table is a single leaf with no interior page, so such a leaf is a root itself.
    for (auto page : matching)
        if (!below.count(page))
            consider(page);
    return best;
}

std::string RewriteTableList(const std::filesystem::path& file, std::uint32_t root,
                             const std::string& sql) {
    {
        // Page 1 becomes an empty table leaf: its header and the rest of the file stay.
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        std::string head(100, '\0');
        f.read(head.data(), 100);
        const std::size_t pageSize = PageSize(head);
        if (!f || pageSize == 0)
            return "the first page cannot be read";
        // The zero bytes also give a cell count of 0. The leaf starts after the 100-byte file
        // header, hence the shorter length.
        std::string leaf(pageSize - 100, '\0');
        leaf[0] = 0x0d;
        // The cell content of an empty page starts at its end: 4096 is stored as 0x10 0x00. For
        // 65536 both bytes become 0, which the format reads as 65536.
        leaf[5] = static_cast<char>((pageSize >> 8) & 0xff);
        leaf[6] = static_cast<char>(pageSize & 0xff);
        f.seekp(100);
        f.write(leaf.data(), static_cast<std::streamsize>(leaf.size()));
        if (!f)
            return "cannot write the working copy";
    }
    // The stream above is closed by its block first, so SQLite opens the file with the new page
    // written.
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // SQLite refuses direct inserts into its schema table unless this is on.
        sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO sqlite_schema (type, name, tbl_name, rootpage, sql) "
                           "VALUES ('table', 'records', 'records', ?, ?)",
                           -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, root);
        sqlite3_bind_text(st, 2, sql.c_str(), -1, SQLITE_TRANSIENT);
        // A failed prepare leaves st null, so that is tested before stepping.
        if (!st || sqlite3_step(st) != SQLITE_DONE)
            error = sqlite3_errmsg(db);
        sqlite3_finalize(st);
    } else {
        error = db ? sqlite3_errmsg(db) : "out of memory";
    }
    // The handle is closed after a failed open too, since SQLite usually allocates one even then;
    // closing null does nothing.
    sqlite3_close(db);
    return error;
}

std::string UnreadableLayoutCause(const std::filesystem::path& file, const std::string& sqlite) {
    std::ifstream in(file, std::ios::binary);
    std::string head(100, '\0');
    in.read(head.data(), 100);
    const std::size_t pageSize = PageSize(head);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (in && pageSize > 0 && !ec) {
        const auto* h = reinterpret_cast<const unsigned char*>(head.data());
        const std::uint64_t pages =
            static_cast<std::uint64_t>(h[28]) << 24 | h[29] << 16 | h[30] << 8 | h[31];
        // With 4096-byte pages, a header that says 10 needs 40960 bytes; a file of 30000 is
        // reported as holding 7 of its 10 pages.
        if (pages * pageSize > size)
            return "the file is cut short: it holds " + std::to_string(size / pageSize) +
                   " of its " + std::to_string(pages) + " pages";
    }
    return sqlite;
}

} // namespace tpsfix
