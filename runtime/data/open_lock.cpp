#include "runtime/data/open_lock.h"

#include "runtime/data/loadmark.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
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

std::map<const void*, detail::FileKey>& Held() {
    static auto* held = new std::map<const void*, detail::FileKey>;
    return *held;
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
