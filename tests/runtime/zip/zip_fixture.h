// A folder of its own for each zip test, and the outside tools the archives
// are checked with (Info-ZIP's zip, unzip and zipinfo, cmp, python3).
#pragma once

#include "runtime/zip/kit.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>

namespace zipfix {

namespace fs = std::filesystem;

struct Shell {
    int code = -1;
    std::string out;
};

// Runs a command line of fixed text and test-made paths (never user input).
inline Shell Sh(const std::string& command) {
    Shell r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Text that compresses somewhat, like catalogue records.
inline std::string SomeBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    static const char* words[] = {"Blue ",     "Moon ", "Allegro ", "Sonata ",  "Live ",
                                  "Remaster ", "1998 ", "Jazz ",    "Quartet ", "\x01\x02\x03"};
    std::string s;
    while (s.size() < n)
        s += words[rng() % 10];
    s.resize(n);
    return s;
}

inline std::string Random(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Counts the kit's progress reports; stops the run after `stopAfter` items.
struct Recorder : rt::ZipProgress {
    std::vector<std::string> items;
    int percents = 0;
    int stopAfter = -1;
    void Item(const std::string& name) override { items.push_back(name); }
    void Percent(int) override { ++percents; }
    bool Abort() override { return stopAfter >= 0 && static_cast<int>(items.size()) > stopAfter; }
};

class ZipDir : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        char pattern[] = "/tmp/tdpzip-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        fs::current_path(dir_);
        rt::LSZIP_INIT(&progress_);
        rt::LSUZ_INIT(&progress_);
    }
    void TearDown() override {
        rt::LSUZ_RESET();
        rt::LSZIP_INIT(nullptr);
        rt::LSUZ_INIT(nullptr);
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    const fs::path& Dir() const { return dir_; }
    Recorder& Progress() { return progress_; }

    // Extracts (or tests) the whole archive into `to` with the kit.
    int Unpack(const std::string& archive, const std::string& to, int op = rt::uzop::Extract,
               const std::string& password = {}) {
        if (!rt::LSUZ_ZIPNAME(archive))
            return -9999;
        rt::LSUZ_INCLUDE("*.*");
        rt::LSUZ_EXTRACTTO(to);
        if (!password.empty())
            rt::LSUZ_PASSWORD(password);
        const int r = rt::LSUZ_EXECUTE(op, rt::uzop::Overwrite);
        rt::LSUZ_RESET();
        return r;
    }

    int Pack(const std::string& archive, const std::string& maskList, int flags = rt::zflag::FullPath,
             int level = 6) {
        if (!rt::LSZIP_INCLUDE(maskList))
            return -9999;
        return rt::LSZIP_EXECUTE(archive, 2, level, flags);
    }

    // Leftover temporary files of a run in the folder (anything not expected).
    static std::vector<std::string> Names(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path old_, dir_;
    Recorder progress_;
};

} // namespace zipfix
