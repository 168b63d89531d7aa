// Puts the whole test program into a network namespace of its own, with
// only loopback up: the mail servers of the tests can take the "smtp" port
// (25) that the dialog looks up, and nothing leaves the machine. Done once,
// before any test starts and while the program has one thread (a user
// namespace, needed when not root, demands it).
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fixture {

// Empty once the program runs in its private network; else why not.
inline std::string& PrivateNetworkProblem() {
    static std::string problem = "not entered yet";
    return problem;
}

inline bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

inline std::string EnterPrivateNetwork() {
    if (::unshare(CLONE_NEWNET) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return std::string("unshare: ") + std::strerror(errno);
        WriteProcFile("/proc/self/setgroups", "deny");
        if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "cannot map the user into the new namespace";
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return std::string("socket: ") + std::strerror(errno);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    std::string problem;
    if (::ioctl(fd, SIOCGIFFLAGS, &ifr) != 0)
        problem = std::string("loopback flags: ") + std::strerror(errno);
    else {
        ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
        if (::ioctl(fd, SIOCSIFFLAGS, &ifr) != 0)
            problem = std::string("loopback up: ") + std::strerror(errno);
    }
    ::close(fd);
    return problem;
}

class PrivateNetwork : public ::testing::Environment {
public:
    void SetUp() override { PrivateNetworkProblem() = EnterPrivateNetwork(); }
};

} // namespace fixture

// Skips the test when the program could not get a network of its own.
#define REQUIRE_PRIVATE_NETWORK()                                                                  \
    do {                                                                                           \
        if (!fixture::PrivateNetworkProblem().empty())                                             \
            GTEST_SKIP() << "no private network namespace for the smtp port ("                     \
                         << fixture::PrivateNetworkProblem() << ")";                               \
    } while (0)
