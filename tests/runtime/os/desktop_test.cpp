// Files handed to the desktop: one argument, absolute, never a shell command line.
#include "runtime/os/desktop.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Call {
    std::string program;
    std::vector<std::string> arguments;
};

// Each test runs inside its own new directory, so relative names resolve under dir_, while the
// launcher merely records calls and answers started_.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        char pattern[] = "/tmp/tdpos-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        dir_ = mkdtemp(pattern);
        std::filesystem::current_path(dir_);
        // The lambda captures this, so TearDown must put the old launcher back before the fixture
        // is destroyed.
        previous_ =
            rt::SetProgramLauncher([this](const std::string& p, const std::vector<std::string>& a) {
                calls_.push_back({p, a});
                return started_;
            });
    }
    void TearDown() override {
        rt::SetProgramLauncher(previous_);
        // Leave the directory before it is removed.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static void Touch(const std::string& name) { std::ofstream(name) << "RIFF"; }

    std::filesystem::path old_;
    std::string dir_;
    rt::ProgramLauncher previous_;
    std::vector<Call> calls_;
    bool started_ = true;
};

TEST_F(DesktopTest, OpenPassesTheFileAsOneAbsoluteArgument) {
    // Shell metacharacters and a leading "-" stay inside the one argument.
    const std::vector<std::string> names = {"-rf; echo $(id) `x` & y.wav", "a b/../c d.mp3"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        calls_.clear();
        EXPECT_TRUE(rt::ShellOpenFile(name + "   ", "play", 0));
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].program, "xdg-open");
        // Normalizing works on the text alone, so neither file has to exist: "a b/../c d.mp3"
        // becomes dir_ + "/c d.mp3". The three blanks added in the call must be gone.
        const std::string expected =
            (std::filesystem::path(dir_) / name).lexically_normal().string();
        EXPECT_EQ(calls_[0].arguments, std::vector<std::string>{expected});
    }
}

TEST_F(DesktopTest, NothingStartsForABlankName) {
    EXPECT_FALSE(rt::ShellOpenFile("   ", "open", 1));
    EXPECT_FALSE(rt::PlaySoundFile(""));
    EXPECT_TRUE(calls_.empty());
}

TEST_F(DesktopTest, PlayingNeedsTheFileAndAPlayerThatStarts) {
    EXPECT_FALSE(rt::PlaySoundFile("missing.wav"));
    EXPECT_TRUE(calls_.empty());

    Touch("-x.wav");
    EXPECT_TRUE(rt::PlaySoundFile("-x.wav  "));
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_FALSE(calls_[0].program.empty());
    EXPECT_EQ(calls_[0].arguments, std::vector<std::string>{dir_ + "/-x.wav"});

    // The file still exists, so the false result can come from the launcher alone.
    started_ = false;
    EXPECT_FALSE(rt::PlaySoundFile("-x.wav"));
}

} // namespace
