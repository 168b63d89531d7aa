// Runs a piece of a test as a user whom file permissions apply to. Root ignores them, so a
// test of a read-only folder run as root would never see the refusal: there the piece runs
// in a child process as nobody/nogroup and hands its result back through a pipe.
#pragma once

#include <cstdio>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fixture {

// Opens `dir` and every folder above it up to "/" for search by others, so that nobody can
// reach a folder made by mkdtemp (0700).
inline void MakeReachable(std::string dir) {
    while (!dir.empty() && dir != "/") {
        struct stat st;
        if (::stat(dir.c_str(), &st) == 0)
            ::chmod(dir.c_str(), (st.st_mode & 07777) | S_IXOTH | S_IXGRP);
        auto slash = dir.rfind('/');
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
    }
}

// Makes this (child) process nobody/nogroup for good; false when it cannot.
inline bool DropToNobody() {
    const passwd* user = ::getpwnam("nobody");
    const group* grp = ::getgrnam("nogroup");
    const gid_t gid = grp ? grp->gr_gid : (user ? user->pw_gid : 65534);
    return user && ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 &&
           ::setuid(user->pw_uid) == 0;
}

// The result of `body`, run as the current user when that is not root, else as nobody in a
// child process. A child that cannot drop its rights, or dies, gives "child failed: ...".
inline std::string RunUnprivileged(const std::function<std::string()>& body) {
    if (::geteuid() != 0)
        return body();
    int out[2];
    if (::pipe(out) != 0)
        return "child failed: pipe";
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (!DropToNobody())
            ::_exit(3);
        const std::string result = body();
        std::size_t done = 0;
        while (done < result.size()) {
            ssize_t n = ::write(out[1], result.data() + done, result.size() - done);
            if (n <= 0)
                ::_exit(4);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buf[512];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        result.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed: status " + std::to_string(status);
    return result;
}

} // namespace fixture
