// The repair program's work around the salvage: its command line and names, the damaged file
// read through a working copy, the fresh file made from the example and put in its place.
#include "apps/tpsfix/salvage.h"

#include "apps/tpsfix/lost_layout.h"
#include "apps/tpsfix/salvager.h"
#include "apps/tpsfix/sqlite_access.h"
#include "runtime/data/open_lock.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <sstream>
#include <unistd.h>

namespace tpsfix {

namespace fs = std::filesystem;

namespace {

// "name?owner": the name.
std::string WithoutOwner(const std::string& text) {
    const auto mark = text.rfind('?');
    return mark == std::string::npos ? text : text.substr(0, mark);
}

bool StartsWithFolded(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// rename() that never replaces a file.
bool MoveAside(const fs::path& from, const fs::path& to, std::string& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    error = "cannot rename " + from.string() + " to " + to.string() + ": " + std::strerror(errno);
    return false;
}

// Takes this program's open mark on the file for as long as the repair runs, so that every
// program of the suite sees the file held.
class Hold {
public:
    explicit Hold(const fs::path& file) { rt::TakeOpenLock(this, file.string()); }
    ~Hold() { rt::DropOpenLock(this); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

// Whether another process holds one of SQLite's lock bytes of the file.
bool LockedElsewhere(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000; // pending, reserved and shared bytes
    lock.l_len = 512;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// A copy of a data file with its journal or WAL beside it, removed when done with.
class WorkingCopy {
public:
    WorkingCopy(fs::path original, fs::path copy)
        : original_(std::move(original)), copy_(std::move(copy)) {}
    ~WorkingCopy() { Remove(); }
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    const fs::path& path() const { return copy_; }

    bool Make(std::string& error) {
        Remove();
        std::error_code ec;
        for (const char* suffix : {"", "-journal", "-wal"}) {
            const fs::path from = original_.string() + suffix;
            if (*suffix && !fs::is_regular_file(from, ec))
                continue;
            if (!fs::copy_file(from, copy_.string() + suffix, ec)) {
                error = "cannot copy " + from.string() + " to read it: " + ec.message();
                Remove();
                return false;
            }
        }
        return true;
    }

private:
    void Remove() const {
        std::error_code ec;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            fs::remove(copy_.string() + suffix, ec);
    }

    fs::path original_, copy_;
};

} // namespace

std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::string& error) {
    Arguments a;
    int positional = 0;
    for (const std::string& arg : args) {
        if (StartsWithFolded(arg, "/e:")) {
            a.example = WithoutOwner(arg.substr(3));
        } else if (StartsWithFolded(arg, "/k") && arg.size() == 2) {
        } else if (StartsWithFolded(arg, "/h") && arg.size() == 2) {
        } else if (!arg.empty() && arg[0] == '/' && arg.size() == 2) {
            error = "unknown switch " + arg;
            return std::nullopt;
        } else if (positional == 0) {
            a.damaged = WithoutOwner(arg);
            ++positional;
        } else if (positional == 1) {
            // The repaired file always takes the damaged file's place.
            if (!WithoutOwner(arg).empty()) {
                error = "the repaired file takes the damaged file's name; no other name is taken";
                return std::nullopt;
            }
            ++positional;
        } else {
            error = "too many names: " + arg;
            return std::nullopt;
        }
    }
    if (a.damaged.empty()) {
        error = "no file to repair";
        return std::nullopt;
    }
    if (a.example.empty())
        a.example = fs::path(a.damaged).replace_extension(".tpe");
    return a;
}

std::optional<Names> DeriveNames(const fs::path& damaged, std::string& error) {
    const fs::path folder = damaged.parent_path();
    const std::string stem = damaged.stem().string();
    const std::string ext = damaged.extension().string();
    if (damaged.filename().empty() || stem.empty()) {
        error = "no file name in " + damaged.string();
        return std::nullopt;
    }
    auto fits = [&](const std::string& name) {
        if (name.size() <= NAME_MAX && (folder / name).string().size() < PATH_MAX)
            return true;
        error = "the name " + name + " would be longer than the folder allows";
        return false;
    };
    Names n;
    const std::string fresh = stem + ".fixing" + ext, report = stem + ".fix.txt";
    if (!fits(fresh) || !fits(report))
        return std::nullopt;
    n.fresh = folder / fresh;
    n.report = folder / report;
    for (int i = 1;; ++i) {
        const std::string kept = stem + ".damaged" + (i > 1 ? std::to_string(i) : "") + ext;
        if (!fits(kept))
            return std::nullopt;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(folder / kept, ec))) {
            n.kept = folder / kept;
            return n;
        }
    }
}

Outcome Repair(const fs::path& damaged, const fs::path& example) {
    Outcome out;
    auto names = DeriveNames(damaged, out.error);
    if (!names)
        return out;
    out.names = *names;
    std::error_code ec;
    if (!fs::is_regular_file(damaged, ec)) {
        out.error = "there is no file " + damaged.string();
        return out;
    }
    Hold hold(damaged);
    // A program still holding the file would go on writing to the original once it is kept
    // under its new name, and those writes would be lost.
    if (rt::HeldOpenElsewhere(damaged)) {
        out.status = Outcome::Status::InUse;
        out.error = "another program has the file open; close it there and repair again";
        return out;
    }
    if (LockedElsewhere(damaged)) {
        out.status = Outcome::Status::InUse;
        out.error = "another program is writing to the file; close it there and repair again";
        return out;
    }
    // The damaged file is read through a copy of it and its journal or WAL: opening it would
    // roll a hot journal back into it or fold the WAL into it, and it is kept as it was
    // unless the repair completes.
    WorkingCopy copy(damaged, names->fresh.parent_path() / (damaged.stem().string() + ".reading" +
                                                            damaged.extension().string()));
    if (!copy.Make(out.error))
        return out;
    Connection source;
    if (OpenConnection(source, copy.path()) != SQLITE_OK) {
        out.error = "cannot open " + damaged.string() + ": " + source.Message();
        return out;
    }
    // A file cut short is still read as far as it goes.
    source.Exec("PRAGMA writable_schema = ON");
    source.Exec("BEGIN EXCLUSIVE");
    auto columns = RecordColumns(source);
    if (columns.empty() || columns.front().name != "_pointer") {
        // The table list is unreadable: SQLite's word for why, then the record table found
        // by its pages and given the example file's layout.
        const int rc = source.Exec("SELECT count(*) FROM sqlite_schema");
        const std::string cause = UnreadableLayoutCause(
            damaged, rc == SQLITE_OK ? std::string("its table list names no record table")
                                     : source.Message());
        std::string sql;
        int count = 0;
        {
            Connection model;
            if (sqlite3_open_v2(example.c_str(), &model.db, SQLITE_OPEN_READONLY, nullptr) ==
                SQLITE_OK) {
                Statement s(model, "SELECT sql FROM sqlite_schema WHERE name = 'records'");
                if (s && sqlite3_step(s.st) == SQLITE_ROW && sqlite3_column_text(s.st, 0))
                    sql = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0));
                count = static_cast<int>(RecordColumns(model).size());
            }
        }
        sqlite3_close_v2(source.db);
        source.db = nullptr;
        std::string bytes;
        {
            std::ifstream in(copy.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::uint32_t root = sql.empty() ? 0 : FindRecordRoot(bytes, count);
        bytes.clear();
        if (root == 0 || !RewriteTableList(copy.path(), root, sql).empty() ||
            OpenConnection(source, copy.path()) != SQLITE_OK) {
            out.error = "the layout of the file cannot be read (" + cause +
                        ") and no records were found in it";
            return out;
        }
        source.Exec("PRAGMA writable_schema = ON");
        source.Exec("BEGIN EXCLUSIVE");
        columns = RecordColumns(source);
        if (columns.empty() || columns.front().name != "_pointer") {
            out.error = "the layout of the file cannot be read (" + cause + ")";
            return out;
        }
        out.notes.push_back("The layout of the file could not be read (" + cause +
                            "); the example file's was taken");
    }
    out.expected = ReadNumber(source, "SELECT \"records\" FROM \"_meta\"", -1);
    const std::int64_t sequence =
        ReadNumber(source, "SELECT seq FROM sqlite_sequence WHERE name = 'records'", 0);

    fs::remove(names->fresh, ec);
    if (!fs::copy_file(example, names->fresh, ec)) {
        out.error = "cannot copy the example file " + example.string() + ": " + ec.message();
        return out;
    }
    auto discard = [&](std::string why) {
        fs::remove(names->fresh, ec);
        out.error = std::move(why);
        return out;
    };
    {
        Connection fresh;
        if (OpenConnection(fresh, names->fresh) != SQLITE_OK)
            return discard("cannot open the copy of the example file: " + fresh.Message());
        // Each insert keeps the pages it changes aside until it ends, in case a repeated key
        // undoes it: in memory, that is a copy and not two writes to a temporary file a page.
        fresh.Exec("PRAGMA temp_store = MEMORY");
        const auto layout = RecordColumns(fresh);
        if (layout.empty() || layout.front().name != "_pointer")
            return discard("the example file " + example.string() + " has no record layout");
        // The fresh file's layout decides; fields the damaged file does not have start blank.
        std::vector<ColumnInfo> common;
        for (const auto& c : layout)
            if (std::any_of(columns.begin(), columns.end(),
                            [&](const ColumnInfo& s) { return s.name == c.name; }))
                common.push_back(c);
        if (fresh.Exec("BEGIN IMMEDIATE") != SQLITE_OK)
            return discard("cannot write the fresh file: " + fresh.Message());
        if (Salvage(source, fresh, common, sequence, out) != 0)
            return discard("cannot write the fresh file: " + fresh.Message());
        // Record pointers are never given twice: the numbering goes on where it was.
        Statement seq(fresh, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = "
                             "'records'");
        if (seq) {
            sqlite3_bind_int64(seq.st, 1, sequence);
            sqlite3_step(seq.st);
        }
        if (sqlite3_changes(fresh.db) == 0 && sequence > 0)
            fresh.Exec("INSERT INTO sqlite_sequence (name, seq) VALUES ('records', " +
                       std::to_string(sequence) + ")");
        if (fresh.Exec("COMMIT") != SQLITE_OK)
            return discard("cannot write the fresh file: " + fresh.Message());
    }
    // The damaged file goes aside with its journal or WAL, so that neither is left for the
    // repaired file to read, and the kept file still holds what they hold.
    std::vector<std::pair<fs::path, fs::path>> moved;
    auto putBack = [&] {
        std::string back;
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            MoveAside(it->second, it->first, back);
        fs::remove(names->fresh, ec);
        return out;
    };
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const fs::path from = damaged.string() + suffix, to = names->kept.string() + suffix;
        if (*suffix && !fs::exists(fs::symlink_status(from, ec)))
            continue;
        if (!MoveAside(from, to, out.error))
            return putBack();
        moved.emplace_back(from, to);
    }
    if (!MoveAside(names->fresh, damaged, out.error))
        return putBack();
    out.status = Outcome::Status::Repaired;
    return out;
}

std::string Report(const fs::path& damaged, const Outcome& o) {
    std::ostringstream r;
    r << "Repair of " << damaged.string() << "\n";
    if (o.status != Outcome::Status::Repaired) {
        r << "Nothing was repaired: " << o.error << ".\n";
        return r.str();
    }
    r << "Records salvaged: " << o.kept + o.partial;
    if (o.expected >= 0)
        r << " of " << o.expected;
    r << "\n";
    if (o.partial > 0)
        r << "Records salvaged with fields lost: " << o.partial << "\n";
    for (const auto& [from, to] : o.unreadable) {
        r << "Could not read the records ";
        if (to == std::numeric_limits<std::int64_t>::max())
            r << "from record pointer " << from << " on";
        else
            r << "with record pointers " << from << " to " << to;
        r << " (where there were any).\n";
    }
    for (const auto& note : o.notes)
        r << note << "\n";
    // Damage can hide a record from every read: the file's own count tells.
    const std::int64_t missing = o.expected - o.kept - o.partial;
    if (missing > 0)
        r << "Records the file counts but no read found: " << missing << "\n";
    if (o.unreadable.empty() && o.notes.empty() && missing <= 0)
        r << "Every record was read.\n";
    r << "The damaged file is kept as " << o.names.kept.string() << ".\n";
    return r.str();
}

} // namespace tpsfix
