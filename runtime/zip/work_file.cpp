// The kit's temporary file names beside an archive, and the sweep of those a killed run left.
#include "runtime/zip/work_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::zipkit {

namespace {

constexpr std::string_view kMark = ".tdz-";
constexpr std::size_t kRandom = 6; // the X's of mkstemp, and of libzip's own temporary

// This machine, as eight hex digits: a folder shared with another machine may hold its runs'
// temporaries, whose process numbers mean nothing here.
const std::string& HostTag() {
    static const std::string tag = [] {
        char name[256] = {};
        ::gethostname(name, sizeof name - 1);
        std::uint32_t h = 2166136261u;
        for (const char* p = name; *p; ++p)
            h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", h);
        return std::string(hex);
    }();
    return tag;
}

bool Alphanumeric(std::string_view s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

// The process number a name of ours for `leaf` carries, made on this machine; 0 for any other
// name.
long OwnerOf(std::string_view name, std::string_view leaf) {
    if (name.size() <= leaf.size() || name.substr(0, leaf.size()) != leaf)
        return 0;
    name.remove_prefix(leaf.size());
    if (name.substr(0, kMark.size()) != kMark)
        return 0;
    name.remove_prefix(kMark.size());
    const std::string& host = HostTag();
    if (name.substr(0, host.size()) != host || name.size() <= host.size() ||
        name[host.size()] != '-')
        return 0;
    name.remove_prefix(host.size() + 1);
    long pid = 0;
    std::size_t digits = 0;
    while (digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9')
        pid = pid * 10 + (name[digits++] - '0');
    if (digits == 0 || digits >= name.size() || name[digits] != '-')
        return 0;
    name.remove_prefix(digits + 1);
    // Ours ("XXXXXX"), or libzip's temporary of ours ("XXXXXX.XXXXXX").
    if (name.size() == kRandom && Alphanumeric(name))
        return pid;
    if (name.size() == 2 * kRandom + 1 && name[kRandom] == '.' &&
        Alphanumeric(name.substr(0, kRandom)) && Alphanumeric(name.substr(kRandom + 1)))
        return pid;
    return 0;
}

bool Running(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

std::string MakeWorkFile(const std::string& archive) {
    std::string name = archive + std::string(kMark) + HostTag() + "-" +
                       std::to_string(static_cast<long>(::getpid())) + "-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}

void SweepLeftovers(const std::string& archive) {
    const std::filesystem::path path(archive);
    const std::string leaf = path.filename().string();
    if (leaf.empty())
        return;
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const long self = static_cast<long>(::getpid());
    while (const dirent* e = ::readdir(dir)) {
        const long pid = OwnerOf(e->d_name, leaf);
        if (pid <= 0 || pid == self || Running(pid))
            continue;
        const std::string file = folder + "/" + e->d_name;
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(file.c_str());
    }
    ::closedir(dir);
}

} // namespace rt::zipkit
