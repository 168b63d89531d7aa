// The load mark: an open-file-description lock on one byte of the data file itself.
//
// Such a lock (F_OFD_SETLK) belongs to our own descriptor, not to the process, so SQLite's
// locks on the same file and its opening and closing of descriptors never touch it, and
// the kernel drops it when the holding process dies: a killed load leaves no mark behind.
// The byte lies past the 512 bytes from 1 GiB on that SQLite locks, and no one reads or
// writes it; a lock needs no data there.
//
// The same descriptor carries the open mark (see open_lock.h), a shared lock on another byte
// held while any data file of this process has the file open.
//
// The descriptors stay open until the process ends: closing any descriptor of a file drops
// every POSIX lock the process holds on it, SQLite's included, and a descriptor cannot know
// whether another connection of this process holds one at that moment. There is one per
// file (device and inode) a load or a key check has marked.
#include "runtime/data/loadmark.h"

#include "runtime/data/open_lock.h"
#include "runtime/data/stored_layout.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <optional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rt::detail {

struct LoadMarkEntry {
    int fd = -1;
    bool held = false; // a load or a rebuild of this process holds it
    int probes = 0;    // probes of this process holding it shared
    int opens = 0;     // data files of this process that have it open (the open mark)
    int probeFd = -1;  // a second description, to see the open marks of everyone else
};

namespace {

using Mark = LoadMarkEntry;

constexpr off_t kMarkByte = 0x40000000 + 0x400;

struct Marks {
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, Mark> byFile;
    pid_t pid = 0;
};

// Never destroyed: files that are globals give their mark back in their destructors.
Marks& All() {
    static auto* m = new Marks;
    return *m;
}

// The marks of this process, taken with the lock held. A child of fork() shares its
// parent's descriptors, and with them the parent's locks: it starts afresh with its own
// (the inherited ones are left open, as any descriptor of a data file is).
std::map<std::pair<dev_t, ino_t>, Mark>& Here() {
    auto& all = All();
    if (all.pid != ::getpid()) {
        all.byFile.clear();
        all.pid = ::getpid();
    }
    return all.byFile;
}

// The mark of the file at `path`, its descriptor opened on first use; nullptr when the
// file cannot be opened.
Mark* Find(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return nullptr;
    Mark& m = Here()[{st.st_dev, st.st_ino}];
    struct stat held;
    if (m.fd >= 0 && (::fstat(m.fd, &held) != 0 || held.st_nlink == 0)) {
        // A deleted file whose inode number the new one reuses: no lock of it matters.
        ::close(m.fd);
        if (m.probeFd >= 0)
            ::close(m.probeFd);
        m = Mark{};
    }
    if (m.fd < 0) {
        m.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (m.fd < 0)
            m.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    return m.fd < 0 ? nullptr : &m;
}

// 0, or errno (EAGAIN when another description holds a conflicting lock).
int Lock(const Mark& m, short type, off_t byte = kMarkByte) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    return ::fcntl(m.fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

} // namespace

MarkTaken TakeLoadMark(const std::string& path) {
    std::lock_guard g(All().lock);
    Mark* m = Find(path);
    if (!m)
        return MarkTaken::Unmarkable;
    if (m->held || m->probes > 0)
        return MarkTaken::Busy;
    const int e = Lock(*m, F_WRLCK);
    if (e == EAGAIN || e == EACCES)
        return MarkTaken::Busy;
    if (e != 0)
        return MarkTaken::Unmarkable;
    m->held = true;
    return MarkTaken::Yes;
}

void DropLoadMark(const std::string& path) {
    std::lock_guard g(All().lock);
    Mark* m = Find(path);
    if (!m || !m->held)
        return;
    m->held = false;
    Lock(*m, F_UNLCK);
}

std::optional<FileKey> MarkOpen(const std::string& path) {
    std::lock_guard g(All().lock);
    Mark* m = Find(path);
    if (!m)
        return std::nullopt;
    if (m->opens == 0 && Lock(*m, F_RDLCK, kOpenLockByte) != 0)
        return std::nullopt;
    ++m->opens;
    struct stat st;
    ::fstat(m->fd, &st);
    return FileKey{st.st_dev, st.st_ino};
}

void UnmarkOpen(const FileKey& key) {
    std::lock_guard g(All().lock);
    auto& here = Here();
    auto it = here.find({key.dev, key.ino});
    if (it == here.end() || it->second.opens == 0)
        return;
    if (--it->second.opens == 0)
        Lock(it->second, F_UNLCK, kOpenLockByte);
}

bool OpenMarked(const std::string& path) {
    std::lock_guard g(All().lock);
    Mark* m = Find(path);
    if (!m)
        return false;
    // Our own description would not see the mark it holds itself: ask through another.
    if (m->probeFd < 0)
        m->probeFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (m->probeFd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kOpenLockByte;
    fl.l_len = 1;
    return ::fcntl(m->probeFd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool OpenMarkedElsewhere(const std::string& path) {
    std::lock_guard g(All().lock);
    Mark* m = Find(path);
    if (!m)
        return false;
    // Asked through the description that holds this process's mark, which never conflicts
    // with itself: what answers is another process's.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kOpenLockByte;
    fl.l_len = 1;
    return ::fcntl(m->fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

} // namespace rt::detail

namespace rt::layout {

using detail::All;
using detail::Find;
using detail::Lock;
using detail::Mark;

LoadProbe::LoadProbe(const std::string& path) {
    std::lock_guard g(All().lock);
    Mark* m = Find(path);
    if (!m)
        return; // nothing to tell: the keys are judged as they are
    if (m->held) {
        running_ = true;
        return;
    }
    // The description holds one shared lock for all probes of this process.
    const int e = m->probes > 0 ? 0 : Lock(*m, F_RDLCK);
    if (e == 0) {
        ++m->probes;
        entry_ = m;
        return;
    }
    running_ = e == EAGAIN || e == EACCES;
}

LoadProbe::~LoadProbe() {
    if (!entry_)
        return;
    std::lock_guard g(All().lock);
    if (--entry_->probes == 0 && entry_->fd >= 0)
        Lock(*entry_, F_UNLCK);
}

} // namespace rt::layout
