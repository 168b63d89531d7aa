// The open mark of a data file: taking and dropping it for the data files of this program,
// and asking who else holds it.
#include "runtime/data/open_lock.h"

#include "runtime/data/loadmark.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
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

std::map<const void*, detail::FileKey>& Held() {
    static auto* held = new std::map<const void*, detail::FileKey>;
    return *held;
}

// Whether the description behind a descriptor of a process holds the open mark: the kernel
// lists the OFD locks of a description in /proc/<pid>/fdinfo/<fd>, one "lock:" line each
// ("lock:\t1: OFDLCK ADVISORY  READ -1 fe:00:1234 2147483392 2147483392").
bool CarriesOpenMark(const std::filesystem::path& fdinfo) {
    std::ifstream in(fdinfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("lock:", 0) != 0 || line.find("->") != std::string::npos)
            continue; // not a lock, or a request still waiting for one
        std::istringstream fields(line.substr(5));
        std::string number, kind, mode, type, pid, file, start, end;
        if (!(fields >> number >> kind >> mode >> type >> pid >> file >> start >> end) ||
            kind != "OFDLCK")
            continue;
        const long long first = std::atoll(start.c_str());
        const long long last = end == "EOF" ? LLONG_MAX : std::atoll(end.c_str());
        if (first <= kOpenLockByte && kOpenLockByte <= last)
            return true;
    }
    return false;
}

} // namespace

// The marks live on descriptors that stay open (loadmark.cpp): closing one would drop the
// locks SQLite holds on the file for this program's connections.
void TakeOpenLock(const void* owner, const std::string& path) {
    DropOpenLock(owner);
    auto key = detail::MarkOpen(path);
    if (!key)
        return;
    std::lock_guard<std::mutex> lock(Guard());
    Held()[owner] = *key;
}

void DropOpenLock(const void* owner) {
    std::optional<detail::FileKey> key;
    {
        std::lock_guard<std::mutex> lock(Guard());
        auto it = Held().find(owner);
        if (it == Held().end())
            return;
        key = it->second;
        Held().erase(it);
    }
    detail::UnmarkOpen(*key);
}

bool HeldOpen(const std::filesystem::path& file) {
    return detail::OpenMarked(file.string());
}

bool HeldOpenElsewhere(const std::filesystem::path& file) {
    return detail::OpenMarkedElsewhere(file.string());
}

std::vector<std::string> OtherProgramsHolding(const std::filesystem::path& file) {
    std::vector<std::string> names;
    struct stat target {};
    if (::stat(file.c_str(), &target) != 0)
        return names;
    const std::string self = std::to_string(::getpid());
    std::error_code ec;
    for (const auto& proc : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit) || pid == self)
            continue;
        std::error_code fdec;
        for (const auto& fd : std::filesystem::directory_iterator(proc.path() / "fd", fdec)) {
            struct stat st {};
            if (::stat(fd.path().c_str(), &st) != 0 || st.st_dev != target.st_dev ||
                st.st_ino != target.st_ino ||
                !CarriesOpenMark(proc.path() / "fdinfo" / fd.path().filename()))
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
