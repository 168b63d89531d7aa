// One writer's turn at a file; see locked_file.h.
#include "runtime/ini/locked_file.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rt {
namespace {

// A writer holds its turn for milliseconds; a lock file older than this was
// left by one that crashed.
constexpr std::time_t kStaleLockSeconds = 10;

int OpenForWriting(const fs::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool IsRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Whether path still names the file open as fd, that is no other writer
// replaced it while we waited for our turn.
bool StillNamed(int fd, const fs::path& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The file a write replaces: through a symbolic link, its target, so the
// link stays a link.
std::optional<fs::path> Target(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec))
        return path;
    fs::path target = fs::canonical(path, ec);
    if (ec)
        return std::nullopt;
    return target;
}

fs::path Beside(const fs::path& file, const std::string& suffix) {
    return file.parent_path() / ("." + file.filename().string() + suffix);
}

bool TakeLockFile(const fs::path& lockFile) {
    for (;;) {
        const int fd = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno != EEXIST)
            return false;
        struct stat st {};
        if (::stat(lockFile.c_str(), &st) == 0 &&
            std::time(nullptr) - st.st_mtime > kStaleLockSeconds)
            ::unlink(lockFile.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    return true;
}

// Gives the new file the owner and group of the one it replaces. Only root
// may give a file away; anyone else keeps at least a group they belong to,
// and the permissions copied afterwards keep the file open to the same
// people.
void KeepOwner(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid))
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

} // namespace

std::optional<LockedFile> LockedFile::Open(const fs::path& path) {
    for (;;) {
        const int fd = OpenForWriting(path);
        if (fd < 0)
            return std::nullopt;
        auto target = Target(path);
        if (!target || !IsRegularFile(fd)) {
            ::close(fd);
            return std::nullopt;
        }
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked == 0) {
            if (StillNamed(fd, path))
                return LockedFile(fd, std::move(*target), {});
            ::close(fd); // replaced meanwhile: queue for the new file
            continue;
        }
        // The file system has no locks.
        ::close(fd);
        fs::path lockFile = Beside(*target, ".lock");
        if (!TakeLockFile(lockFile))
            return std::nullopt;
        const int fresh = OpenForWriting(path);
        if (fresh >= 0 && IsRegularFile(fresh))
            return LockedFile(fresh, std::move(*target), std::move(lockFile));
        if (fresh >= 0)
            ::close(fresh);
        ::unlink(lockFile.c_str());
        return std::nullopt;
    }
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(other.fd_), target_(std::move(other.target_)), lockFile_(std::move(other.lockFile_)) {
    other.fd_ = -1;
    other.lockFile_.clear();
}

LockedFile::~LockedFile() {
    if (!lockFile_.empty())
        ::unlink(lockFile_.c_str());
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

std::optional<std::string> LockedFile::Read() const {
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, static_cast<off_t>(out.size()));
        if (n == 0)
            return out;
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            return std::nullopt;
    }
}

bool LockedFile::Replace(const std::string& bytes) {
    struct stat old {};
    if (::fstat(fd_, &old) != 0)
        return false;
    std::string temp = Beside(target_, ".XXXXXX").string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    KeepOwner(fd, old); // before the permissions: a change of owner clears set-id bits
    bool ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target_.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace rt
