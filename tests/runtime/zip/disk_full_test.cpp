// A full disk while an archive is written or extracted: the old archive and
// the old files stay as they were and no temporary file is left. The disk is
// a small tmpfs mounted in a private mount namespace (root only).
#include "zip_fixture.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace zipfix;

namespace {

// Runs body in a child with a 1 MiB tmpfs at "small"; its failures come back
// as text.
std::string InSmallDisk(const std::function<std::string()>& body) {
    std::fflush(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return "pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string r;
        fs::create_directory("small");
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "small", "tmpfs", 0, "size=1m") != 0)
            r = "cannot mount";
        else
            r = body();
        if (::write(out[1], r.data(), r.size()) < 0)
            ::_exit(2);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string r;
    char buf[512];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        r.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return r;
}

} // namespace

TEST_F(ZipDir, DiskFullKeepsTheOldArchiveAndFiles) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a private tmpfs";
    WriteFile("small.tps", SomeBytes(20000, 1));
    WriteFile("big.tps", Random(3 << 20, 2)); // does not compress, does not fit
    const std::string r = InSmallDisk([this] {
        std::string fails;
        if (Pack("small/Backup.zip", "small.tps") != 0)
            return std::string("old archive not written");
        const std::string before = ReadFile("small/Backup.zip");
        int e = Pack("small/Backup.zip", "*.tps");
        if (e != rt::zerr::DiskFull)
            fails += "backup gave " + std::to_string(e) + "; ";
        if (ReadFile("small/Backup.zip") != before)
            fails += "old archive changed; ";
        rt::LSZIP_PASSWORD("pw");
        e = Pack("small/Backup.zip", "*.tps", rt::zflag::Encrypt);
        if (e != rt::zerr::DiskFull && e != rt::zerr::TempFile)
            fails += "encrypted backup gave " + std::to_string(e) + "; ";
        if (ReadFile("small/Backup.zip") != before)
            fails += "old archive changed by the encrypted run; ";
        if (Names("small") != std::vector<std::string>{"Backup.zip"})
            fails += "leftovers in the folder; ";
        // Extract onto the full disk: the present file stays whole.
        if (Pack("big.zip", "*.tps") != 0)
            return fails + "big archive not written";
        WriteFile("small/big.tps", "present");
        e = Unpack("big.zip", "small");
        if (e != rt::zerr::DiskFull)
            fails += "extract gave " + std::to_string(e) + "; ";
        if (ReadFile("small/big.tps") != "present" || ReadFile("small/small.tps") != "")
            fails += "present file changed; ";
        if (Names("small") != std::vector<std::string>{"Backup.zip", "big.tps"})
            fails += "extract leftovers; ";
        return fails;
    });
    // A root without mount rights (a chroot whose "/" is no mount point, a
    // container) cannot give the test its small disk: that is no fault.
    if (r == "cannot mount")
        GTEST_SKIP() << "no private tmpfs can be mounted here";
    EXPECT_EQ(r, "");
}
