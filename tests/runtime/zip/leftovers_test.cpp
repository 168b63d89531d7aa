// What an add killed half-way leaves beside its archive, and which of it a later add or open
// of that archive takes away.
#include "zip_fixture.h"

#include <csignal>
#include <functional>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace zipfix;

namespace {

// Tells the test once the add is writing its archive.
struct Writing : rt::ZipProgress {
    int ready = -1;
    void Item(const std::string&) override {}
    void Percent(int percent) override {
        if (percent > 0 && ready >= 0) {
            const char c = 'w';
            (void)!::write(ready, &c, 1);
            ::close(ready);
            ready = -1;
        }
    }
    bool Abort() override { return false; }
};

// An add of `masks` to `archive` in a process of its own, stopped (SIGSTOP) once it is writing
// the new archive: a program still at work, until the test kills it.
pid_t StoppedAdd(const std::string& archive, const std::string& masks) {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Writing progress;
        progress.ready = fds[1];
        rt::LSZIP_INIT(&progress);
        rt::LSZIP_INCLUDE(masks);
        rt::LSZIP_EXECUTE(archive, 2, 9, 0);
        ::_exit(0);
    }
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    const bool writing = ::poll(&p, 1, 60000) == 1 && ::read(fds[0], &c, 1) == 1;
    ::close(fds[0]);
    if (pid > 0)
        ::kill(pid, writing ? SIGSTOP : SIGKILL);
    return writing ? pid : -1;
}

void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

std::set<std::string> Here() {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator("."))
        out.insert(e.path().filename().string());
    return out;
}

std::set<std::string> NewNames(const std::set<std::string>& before) {
    std::set<std::string> out;
    for (const std::string& n : Here())
        if (!before.count(n))
            out.insert(n);
    return out;
}

std::set<std::string> Present(const std::set<std::string>& names) {
    std::set<std::string> out;
    for (const std::string& n : names)
        if (fs::exists(n))
            out.insert(n);
    return out;
}

} // namespace

TEST_F(ZipDir, ALaterRunRemovesWhatAKilledAddLeftAndNothingElse) {
    rt::LSZIP_INIT(nullptr);
    rt::LSUZ_INIT(nullptr);
    // Incompressible data at the highest level: the write takes its time.
    WriteFile("big.tps", Random(48 << 20, 5));
    WriteFile("small.tps", "small");
    ASSERT_EQ(Pack("a.zip", "small.tps"), 0);
    ASSERT_EQ(Pack("b.zip", "small.tps"), 0);
    // A user's files beside the archive, some named much like a temporary file.
    for (const char* n : {"a.zip.backup", "a.zip.Ab12cd", "a.zip.tdz-old", "a.zipper"})
        WriteFile(n, "the user's");
    const std::set<std::string> users = {"a.zip.backup", "a.zip.Ab12cd", "a.zip.tdz-old",
                                         "a.zipper"};

    // Another archive's leftovers stay when this one is opened or added to.
    std::set<std::string> before = Here();
    const pid_t other = StoppedAdd("b.zip", "big.tps");
    ASSERT_GT(other, 0);
    Kill(other);
    const std::set<std::string> otherLeft = NewNames(before);
    ASSERT_FALSE(otherLeft.empty()) << "the killed add left nothing to look at";

    const struct {
        const char* by;
        std::function<bool()> run;
    } laterRuns[] = {
        {"open", [] { return rt::LSUZ_ZIPNAME("a.zip") == 1; }},
        {"add", [] { return rt::LSZIP_INCLUDE("small.tps") &&
                            rt::LSZIP_EXECUTE("a.zip", 2, 6, 0) == 0; }},
    };
    for (const auto& later : laterRuns) {
        SCOPED_TRACE(later.by);
        before = Here();
        const pid_t add = StoppedAdd("a.zip", "big.tps");
        ASSERT_GT(add, 0);
        const std::set<std::string> left = NewNames(before);
        ASSERT_FALSE(left.empty());
        // While the program that made them lives, they are its own.
        ASSERT_TRUE(later.run());
        rt::LSUZ_RESET();
        EXPECT_EQ(Present(left), left);
        Kill(add);
        ASSERT_TRUE(later.run());
        rt::LSUZ_RESET();
        EXPECT_EQ(Present(left), std::set<std::string>{});
        EXPECT_EQ(Present(users), users);
        EXPECT_EQ(Present(otherLeft), otherLeft);
        EXPECT_EQ(Sh("unzip -tq a.zip").code, 0);
    }
    // The other archive's own next open takes its leftovers.
    ASSERT_EQ(rt::LSUZ_ZIPNAME("b.zip"), 1);
    EXPECT_EQ(Present(otherLeft), std::set<std::string>{});
    EXPECT_EQ(Sh("unzip -tq b.zip").code, 0);
}
