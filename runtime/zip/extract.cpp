// Writing archive members into a folder without ever leaving it.
#include "runtime/zip/extract.h"

#include "runtime/zip/beside.h"
#include "runtime/zip/kit_state.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::zipkit {

namespace {

constexpr size_t kBuffer = 1 << 18;
// Folders kept open at a time; an archive's members mostly come folder by folder.
constexpr size_t kOpenFolders = 64;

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

std::string Joined(const std::vector<std::string>& parts, size_t count) {
    std::string key;
    for (size_t k = 0; k < count; ++k)
        key += (k ? "/" : "") + parts[k];
    return key;
}

std::string TempName(const std::string& leaf) {
    static std::atomic<unsigned> counter{0};
    static const std::string pid = std::to_string(::getpid());
    return "." + leaf + "." + pid + "." + std::to_string(counter++) + ".part";
}

// The whole file system the folder is on, flushed beside the caller: 0 or an error number.
int Flush(int folderFd, ZipProgress* progress, bool* stop) {
    int error = 0;
    const bool asked = Beside(progress, [&] {
        if (::syncfs(folderFd) != 0)
            error = errno;
    });
    if (stop)
        *stop = asked;
    return error ? WriteError(error) : 0;
}

} // namespace

ExtractRun::ExtractRun(int folderFd, bool overwrite, ZipProgress* progress)
    : root_(folderFd), overwrite_(overwrite), progress_(progress), buffer_(new char[kBuffer]) {
    char real[4096];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(folderFd)).c_str(), real, sizeof real - 1);
    if (n > 0)
        rootShown_.assign(real, static_cast<size_t>(n));
}

ExtractRun::~ExtractRun() {
    ForgetFolders();
}

void ExtractRun::ForgetFolders() {
    for (auto& [key, fd] : folders_)
        ::close(fd);
    folders_.clear();
}

int ExtractRun::Folder(const std::vector<std::string>& parts, int& fd,
                       std::vector<std::vector<std::string>>* made) {
    if (parts.empty()) {
        fd = root_;
        return 0;
    }
    const std::string key = Joined(parts, parts.size());
    if (const auto it = folders_.find(key); it != folders_.end()) {
        fd = it->second;
        return 0;
    }
    const std::vector<std::string> above(parts.begin(), parts.end() - 1);
    int parent = -1;
    if (const int e = Folder(above, parent, made))
        return e;
    const char* name = parts.back().c_str();
    int next = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT) {
        const bool madeHere = ::mkdirat(parent, name, 0755) == 0;
        if (!madeHere && errno != EEXIST)
            return WriteError(errno);
        if (made && madeHere)
            made->push_back(parts);
        next = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0)
        return zerr::CreateFile; // a file or a link where a folder should be
    if (folders_.size() >= kOpenFolders)
        ForgetFolders(); // the parent is no longer needed
    folders_[key] = next;
    fd = next;
    return 0;
}

// The path of a file below the extract folder, for the hook to look at.
std::string ExtractRun::ShownPath(const std::vector<std::string>& parts, const std::string& leaf) {
    std::string path = rootShown_;
    for (const std::string& p : parts)
        path += (path.empty() ? "" : "/") + p;
    return path + (path.empty() ? "" : "/") + leaf;
}

namespace {

int WriteAll(int fd, const char* data, size_t length) {
    size_t off = 0;
    while (off < length) {
        const ssize_t w = ::write(fd, data + off, length - off);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return WriteError(w < 0 ? errno : ENOSPC);
        off += static_cast<size_t>(w);
    }
    return 0;
}

void Date(int fd, const zip_stat_t& member) {
    if (member.valid & ZIP_STAT_MTIME) {
        const struct timespec times[2] = {{member.mtime, 0}, {member.mtime, 0}};
        ::futimens(fd, times);
    }
}

} // namespace

int ExtractRun::ReadWhole(zip_file_t* f, const zip_stat_t& member, size_t& length) {
    length = 0;
    for (;;) {
        if (AbortAsked(progress_))
            return zerr::Aborted;
        const zip_int64_t n =
            zip_fread(f, buffer_.get() + length, ReadLimit(member, length, kBuffer - length));
        if (n < 0)
            return MemberReadError(f, member);
        if (n == 0)
            break;
        length += static_cast<size_t>(n);
        if (MemberOverrun(member, length) || length == kBuffer)
            return zerr::Structure; // inflates past its declared size
    }
    if (progress_)
        progress_->Percent(100);
    return 0;
}

int ExtractRun::CreateWhole(int dir, PendingFile& pending, const zip_stat_t& member,
                            size_t length) {
    if (ReplaceHook())
        if (const int e = ReplaceHook()(ShownPath(pending.folders, pending.leaf), true))
            return e;
    Fd out(::openat(dir, pending.leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0644));
    bool placed = out.get() >= 0;
    if (!placed) {
        if (errno != EEXIST)
            return WriteError(errno);
        // A file came meanwhile: it is replaced with the others, at the end.
        const std::string temp = TempName(pending.leaf);
        out.reset(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0644));
        if (out.get() < 0)
            return WriteError(errno);
        pending.temp = temp;
        pending.replaces = true;
    }
    // Noted before the write: a failed write leaves a file the run takes away again.
    pending.placed = placed;
    int e = WriteAll(out.get(), buffer_.get(), length);
    if (!e)
        Date(out.get(), member);
    if (!e && ::close(out.release()) != 0)
        e = WriteError(errno);
    return e;
}

int ExtractRun::Copy(zip_file_t* f, int fd, const zip_stat_t& member) {
    const zip_uint64_t size = (member.valid & ZIP_STAT_SIZE) ? member.size : 0;
    char* buf = buffer_.get();
    zip_uint64_t done = 0;
    int last = -1;
    for (;;) {
        if (AbortAsked(progress_))
            return zerr::Aborted;
        const zip_int64_t n = zip_fread(f, buf, ReadLimit(member, done, kBuffer));
        if (n < 0)
            return MemberReadError(f, member);
        if (n == 0)
            return 0;
        if (MemberOverrun(member, done + static_cast<zip_uint64_t>(n)))
            return zerr::Structure; // inflates past its declared size
        if (const int e = WriteAll(fd, buf, static_cast<size_t>(n)))
            return e;
        done += static_cast<zip_uint64_t>(n);
        if (progress_ && size) {
            const int p = static_cast<int>(done * 100 / size);
            if (p != last)
                progress_->Percent(last = p > 100 ? 100 : p);
        }
    }
}

int ExtractRun::WriteMember(zip_t* za, zip_uint64_t index, const std::string& path,
                            const std::string& shownAs, PendingFile& pending) {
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
    if (progress_)
        progress_->Item(shownAs);
    int dir = -1;
    if (const int e = Folder(pending.folders, dir, &pending.made))
        return e;
    if (pending.leaf.empty())
        return 0; // a folder member

    struct stat st {};
    const bool exists = ::fstatat(dir, cur.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return zerr::CreateFile;
    if (exists && !overwrite_)
        return 0;
    if (exists && ReplaceHook())
        if (const int e = ReplaceHook()(ShownPath(pending.folders, cur), false))
            return e;

    zip_stat_t zs;
    if (zip_stat_index(za, index, 0, &zs) != 0)
        return zerr::ArchiveError;
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f)
        return KitError(zip_error_code_zip(zip_get_error(za)), 0);

    // A small member for a new file is read whole and checked first, then written under its
    // own name at once: a rename per file would cost as much again.
    if (!exists && (zs.valid & ZIP_STAT_SIZE) && zs.size < kBuffer) {
        size_t length = 0;
        const int e = ReadWhole(f, zs, length);
        zip_fclose(f);
        return e ? e : CreateWhole(dir, pending, zs, length);
    }

    const std::string temp = TempName(cur);
    Fd out(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.get() < 0) {
        const int e = errno;
        zip_fclose(f);
        return WriteError(e);
    }
    pending.temp = temp;
    pending.replaces = exists;
    int e = Copy(f, out.get(), zs);
    zip_fclose(f);
    if (!e)
        Date(out.get(), zs);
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

} // namespace

// Puts back every target placed so far, the last first.
void ExtractRun::UndoPlacing(std::vector<PendingFile>& files) {
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        PendingFile& p = *it;
        if (!p.placed && p.backup.empty())
            continue;
        int dir = -1;
        if (Folder(p.folders, dir) != 0)
            continue;
        if (!p.backup.empty())
            ::renameat(dir, p.backup.c_str(), dir, p.leaf.c_str());
        else
            ::unlinkat(dir, p.leaf.c_str(), 0);
        p.backup.clear();
        p.placed = false;
    }
}

int ExtractRun::PlaceOne(PendingFile& p) {
    int dir = -1;
    if (const int e = Folder(p.folders, dir))
        return e;
    if (ReplaceHook())
        if (const int e = ReplaceHook()(ShownPath(p.folders, p.leaf), true))
            return e;
    // A target that was not there when the file was written is taken without a look first;
    // should one have come meanwhile, it is kept like any other.
    const bool placed =
        !p.replaces && ::renameat2(dir, p.temp.c_str(), dir, p.leaf.c_str(), RENAME_NOREPLACE) == 0;
    if (!placed) {
        if (const int e = KeepOld(dir, p))
            return e;
        if (::renameat(dir, p.temp.c_str(), dir, p.leaf.c_str()) != 0)
            return WriteError(errno);
    }
    p.temp.clear();
    p.placed = true;
    return 0;
}

int ExtractRun::PlaceMembers(std::vector<PendingFile>& files) {
    // A file about to be replaced keeps its old contents until the new one is
    // on disk: one flush for all before the first rename. New files need none.
    bool replacing = false;
    for (const PendingFile& p : files)
        replacing = replacing || (!p.temp.empty() && p.replaces);
    if (replacing) {
        bool stop = false;
        if (const int e = Flush(root_, progress_, &stop))
            return e;
        if (stop)
            return zerr::Aborted;
    }
    for (PendingFile& p : files) {
        if (p.temp.empty())
            continue;
        int e = AbortAsked(progress_) ? zerr::Aborted : 0;
        if (!e)
            e = PlaceOne(p);
        if (e) {
            UndoPlacing(files);
            return e;
        }
    }
    for (PendingFile& p : files) {
        if (p.backup.empty())
            continue;
        int dir = -1;
        if (Folder(p.folders, dir) == 0)
            ::unlinkat(dir, p.backup.c_str(), 0);
        p.backup.clear();
    }
    if (replacing)
        Flush(root_, progress_, nullptr); // the renames themselves
    return 0;
}

void ExtractRun::DiscardMembers(std::vector<PendingFile>& files) {
    for (PendingFile& p : files) {
        if (p.temp.empty())
            continue;
        int dir = -1;
        if (Folder(p.folders, dir) == 0)
            ::unlinkat(dir, p.temp.c_str(), 0);
        p.temp.clear();
    }
}

void ExtractRun::RemoveMadeFolders(std::vector<PendingFile>& files) {
    ForgetFolders(); // the folders go now: none may be used from the cache again
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        for (auto m = it->made.rbegin(); m != it->made.rend(); ++m) {
            std::vector<std::string> parent(m->begin(), m->end() - 1);
            int dir = -1;
            if (Folder(parent, dir) == 0)
                ::unlinkat(dir, m->back().c_str(), AT_REMOVEDIR);
            ForgetFolders();
        }
}

} // namespace rt::zipkit
