#include "runtime/zip/extract.h"

#include "runtime/zip/kit_state.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rt::zipkit {

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int release() {
        const int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

int WriteError(int e) {
    return e == ENOSPC || e == EDQUOT ? zerr::DiskFull : zerr::CreateFile;
}

// Opens (making it when missing) each folder of `parts`, from `at`; the
// folders made go to `made`.
int OpenFolders(int at, const std::vector<std::string>& parts, Fd& out,
                std::vector<std::vector<std::string>>* made = nullptr) {
    int cur = ::dup(at);
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& p = parts[k];
        int next = ::openat(cur, p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            const bool madeHere = ::mkdirat(cur, p.c_str(), 0755) == 0;
            if (!madeHere && errno != EEXIST) {
                const int e = errno;
                ::close(cur);
                return WriteError(e);
            }
            if (made && madeHere)
                made->emplace_back(parts.begin(), parts.begin() + static_cast<long>(k) + 1);
            next = ::openat(cur, p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        ::close(cur);
        if (next < 0)
            return zerr::CreateFile; // a file or a link where a folder should be
        cur = next;
    }
    out.reset(cur);
    return 0;
}

std::string TempName(const std::string& leaf) {
    static std::atomic<unsigned> counter{0};
    return "." + leaf + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) +
           ".part";
}

int Copy(zip_file_t* f, int fd, const zip_stat_t& member, ZipProgress* progress) {
    const zip_uint64_t size = (member.valid & ZIP_STAT_SIZE) ? member.size : 0;
    std::vector<char> buf(1 << 18);
    zip_uint64_t done = 0;
    int last = -1;
    for (;;) {
        if (AbortAsked(progress))
            return zerr::Aborted;
        const zip_int64_t n = zip_fread(f, buf.data(), ReadLimit(member, done, buf.size()));
        if (n < 0)
            return MemberReadError(f, member);
        if (n == 0)
            return 0;
        if (MemberOverrun(member, done + static_cast<zip_uint64_t>(n)))
            return zerr::Structure; // inflates past its declared size
        size_t off = 0;
        while (off < static_cast<size_t>(n)) {
            const ssize_t w = ::write(fd, buf.data() + off, static_cast<size_t>(n) - off);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return WriteError(w < 0 ? errno : ENOSPC);
            off += static_cast<size_t>(w);
        }
        done += static_cast<zip_uint64_t>(n);
        if (progress && size) {
            const int p = static_cast<int>(done * 100 / size);
            if (p != last)
                progress->Percent(last = p > 100 ? 100 : p);
        }
    }
}

} // namespace

// The path of a file below a folder descriptor, for the hook to look at.
std::string ShownPath(int dir, const std::string& leaf) {
    char real[4096];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(dir)).c_str(), real, sizeof real - 1);
    return n > 0 ? std::string(real, static_cast<size_t>(n)) + "/" + leaf : leaf;
}

int WriteMember(zip_t* za, zip_uint64_t index, int folderFd, const std::string& path,
                const std::string& shownAs, bool overwrite, ZipProgress* progress,
                PendingFile& pending) {
    pending = PendingFile{};
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            pending.folders.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    pending.leaf = cur;
    if (progress)
        progress->Item(shownAs);
    Fd dir;
    if (const int e = OpenFolders(folderFd, pending.folders, dir, &pending.made))
        return e;
    if (pending.leaf.empty())
        return 0; // a folder member

    struct stat st {};
    const bool exists = ::fstatat(dir.get(), cur.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return zerr::CreateFile;
    if (exists && !overwrite)
        return 0;
    if (ReplaceHook())
        if (const int e = ReplaceHook()(ShownPath(dir.get(), cur), false))
            return e;

    zip_stat_t zs;
    if (zip_stat_index(za, index, 0, &zs) != 0)
        return zerr::ArchiveError;
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f)
        return KitError(zip_error_code_zip(zip_get_error(za)), 0);

    const std::string temp = TempName(cur);
    Fd out(::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0644));
    if (out.get() < 0) {
        const int e = errno;
        zip_fclose(f);
        return WriteError(e);
    }
    pending.temp = temp;
    int e = Copy(f, out.get(), zs, progress);
    zip_fclose(f);
    if (!e && (zs.valid & ZIP_STAT_MTIME)) {
        const struct timespec times[2] = {{zs.mtime, 0}, {zs.mtime, 0}};
        ::futimens(out.get(), times);
    }
    if (!e && ::close(out.release()) != 0)
        e = WriteError(errno);
    return e;
}

namespace {

// Keeps what a target holds under a name of its own, so a failed placing can
// put it back: a second link where the file system has them, else the
// target itself moves aside for the moment.
int KeepOld(int dir, PendingFile& p) {
    struct stat st {};
    if (::fstatat(dir, p.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : WriteError(errno);
    if (S_ISDIR(st.st_mode))
        return zerr::CreateFile; // a folder where the file should go
    const std::string backup = TempName(p.leaf) + ".old";
    if (::linkat(dir, p.leaf.c_str(), dir, backup.c_str(), 0) != 0 &&
        ::renameat(dir, p.leaf.c_str(), dir, backup.c_str()) != 0)
        return WriteError(errno);
    p.backup = backup;
    return 0;
}

// Puts back every target placed so far, the last first.
void UndoPlacing(int folderFd, std::vector<PendingFile>& files) {
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        PendingFile& p = *it;
        if (!p.placed && p.backup.empty())
            continue;
        Fd dir;
        if (OpenFolders(folderFd, p.folders, dir) != 0)
            continue;
        if (!p.backup.empty())
            ::renameat(dir.get(), p.backup.c_str(), dir.get(), p.leaf.c_str());
        else
            ::unlinkat(dir.get(), p.leaf.c_str(), 0);
        p.backup.clear();
        p.placed = false;
    }
}

int PlaceOne(int folderFd, PendingFile& p) {
    Fd dir;
    if (const int e = OpenFolders(folderFd, p.folders, dir))
        return e;
    if (ReplaceHook())
        if (const int e = ReplaceHook()(ShownPath(dir.get(), p.leaf), true))
            return e;
    if (const int e = KeepOld(dir.get(), p))
        return e;
    if (::renameat(dir.get(), p.temp.c_str(), dir.get(), p.leaf.c_str()) != 0)
        return WriteError(errno);
    p.temp.clear();
    p.placed = true;
    return 0;
}

} // namespace

int PlaceMembers(int folderFd, std::vector<PendingFile>& files) {
    // One flush for all: every file is on disk before the first one replaces
    // its target.
    if (::syncfs(folderFd) != 0)
        return WriteError(errno);
    for (PendingFile& p : files) {
        if (p.temp.empty())
            continue;
        if (const int e = PlaceOne(folderFd, p)) {
            UndoPlacing(folderFd, files);
            return e;
        }
    }
    for (PendingFile& p : files) {
        if (p.backup.empty())
            continue;
        Fd dir;
        if (OpenFolders(folderFd, p.folders, dir) == 0)
            ::unlinkat(dir.get(), p.backup.c_str(), 0);
        p.backup.clear();
    }
    ::syncfs(folderFd); // the renames themselves
    return 0;
}

void DiscardMembers(int folderFd, std::vector<PendingFile>& files) {
    for (PendingFile& p : files) {
        if (p.temp.empty())
            continue;
        Fd dir;
        if (OpenFolders(folderFd, p.folders, dir) == 0)
            ::unlinkat(dir.get(), p.temp.c_str(), 0);
        p.temp.clear();
    }
}

void RemoveMadeFolders(int folderFd, std::vector<PendingFile>& files) {
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        for (auto m = it->made.rbegin(); m != it->made.rend(); ++m) {
            std::vector<std::string> parent(m->begin(), m->end() - 1);
            Fd dir;
            if (OpenFolders(folderFd, parent, dir) == 0)
                ::unlinkat(dir.get(), m->back().c_str(), AT_REMOVEDIR);
        }
}

} // namespace rt::zipkit
