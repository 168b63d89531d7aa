#include "runtime/data/open_lock.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

// Never destroyed: data files that are globals drop their marks after every
// other static is gone.
std::mutex& Guard() {
    static auto* m = new std::mutex;
    return *m;
}

std::map<const void*, int>& Held() {
    static auto* held = new std::map<const void*, int>;
    return *held;
}

struct flock Byte(short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = kOpenLockByte;
    l.l_len = 1;
    return l;
}

} // namespace

void TakeOpenLock(const void* owner, const std::string& path) {
    DropOpenLock(owner);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct flock l = Byte(F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &l) != 0) {
        ::close(fd);
        return;
    }
    std::lock_guard<std::mutex> lock(Guard());
    Held()[owner] = fd;
}

void DropOpenLock(const void* owner) {
    std::lock_guard<std::mutex> lock(Guard());
    auto it = Held().find(owner);
    if (it == Held().end())
        return;
    ::close(it->second);
    Held().erase(it);
}

bool HeldOpen(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock l = Byte(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

std::vector<std::string> ProgramsHolding(const std::filesystem::path& file) {
    std::vector<std::string> names;
    struct stat target {};
    if (::stat(file.c_str(), &target) != 0)
        return names;
    std::error_code ec;
    for (const auto& proc : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit))
            continue;
        std::error_code fdec;
        for (const auto& fd : std::filesystem::directory_iterator(proc.path() / "fd", fdec)) {
            struct stat st {};
            if (::stat(fd.path().c_str(), &st) != 0 || st.st_dev != target.st_dev ||
                st.st_ino != target.st_ino)
                continue;
            std::string comm;
            std::getline(std::ifstream(proc.path() / "comm"), comm);
            if (!comm.empty())
                names.push_back(comm);
            break;
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace rt
