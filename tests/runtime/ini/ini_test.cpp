// INI files: reads, writes, line ends and section and key rules.
#include "runtime/ini/ini.h"
#include "tests/support/unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// While set (and in writers forked meanwhile), every flock() fails as it
// does on a file system without lock support.
bool gLocksUnsupported = false;
} // namespace

// Calls to flock in this program reach this definition instead of the C library's, which lets a
// test make locking fail by setting the flag. Otherwise it makes the system call directly, because
// calling flock by name here would only call itself.
extern "C" int flock(int fd, int operation) noexcept {
    if (gLocksUnsupported) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

namespace {

// Root ignores file permissions, so what a user may not do is tried as
// "nobody" when the tests run as root, and as ourselves otherwise.
const passwd& Nobody() {
    // Copied once, because getpwnam returns storage that a later call may overwrite. The copy's
    // text members still point into that storage, so only the numeric ids are used.
    static const passwd pw = [] {
        const passwd* p = getpwnam("nobody");
        return p ? *p : passwd{};
    }();
    return pw;
}

// The effective user is the one the system checks file access against.
bool IsRoot() {
    return geteuid() == 0;
}

// Hands a file or folder to the user that runs the writers.
void GiveToWriter(const fs::path& p) {
    if (IsRoot()) {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_EQ(::chown(p.c_str(), Nobody().pw_uid, Nobody().pw_gid), 0) << p;
    }
}

// Runs body in a child process as the writer; ExitCode gives 0 when it
// returned true, 1 when false, anything else when it could not run.
pid_t SpawnAsWriter(const std::function<bool()>& body) {
    // The parent returns at once, so several writers can run side by side. The child starts with a
    // copy of the parent's memory and current directory, including the lock flag as it stands at
    // this moment. A failed fork returns -1, which ExitCode accepts.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Code 3 keeps a failed change of user apart from a body that returned false.
    if (IsRoot() && !fixture::DropToNobody())
        _exit(3);
    // Ending with _exit stops the child here. If it returned, it would carry on with the parent's
    // test and remove the folder in TearDown.
    _exit(body() ? 0 : 1);
}

int ExitCode(pid_t pid) {
    int status = 0;
    // A child killed by a signal counts as -1 too, so 0 can only mean that the body ran and
    // returned true.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Waits for the child, so its writes are finished when this returns.
int AsWriter(const std::function<bool()>& body) {
    return ExitCode(SpawnAsWriter(body));
}

// The temporary folder, or /tmp when the writer could not reach into it
// (a private $TMPDIR of root's).
fs::path ReachableTempDir() {
    const fs::path tmp = fs::temp_directory_path();
    if (!IsRoot())
        return tmp;
    // To reach a file, a user needs search permission on every folder above it, so the whole path
    // is checked. With a temporary folder inside one that only root may enter, the answer is /tmp.
    // The loop stops at the root folder, which is its own parent.
    for (fs::path p = tmp; p != p.parent_path(); p = p.parent_path())
        if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none)
            return "/tmp";
    return tmp;
}

// A private current directory and settings folder for each test.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so it needs a string it can change.
        std::string tmpl = (ReachableTempDir() / "tdp-ini-XXXXXX").string();
        // The new folder is open to its owner alone, which is why its permissions are widened
        // below.
        root_ = mkdtemp(tmpl.data());
        cwd_ = root_ / "catalogue";
        config_ = root_ / "config";
        // Only the current directory is made. The settings folder stays missing, so that a test
        // can see the first write create it.
        fs::create_directories(cwd_);
        // Reachable by the unprivileged writer of the permission tests.
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
        // Remembered before the change, since TearDown has to go back there.
        oldCwd_ = fs::current_path();
        fs::current_path(cwd_);
        if (const char* x = std::getenv("XDG_CONFIG_HOME"))
            oldXdg_ = x;
        // Names without a directory are looked up under this folder, so the tests leave the user's
        // own settings alone.
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    void TearDown() override {
        // The process must leave the folder before it is removed, or it would be left with a
        // current directory that no longer exists.
        fs::current_path(oldCwd_);
        if (oldXdg_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
        fs::remove_all(root_);
    }
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the next line runs.
    static void WriteFile(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Returns the bytes unchanged, so tests can compare line ends exactly.
    static std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Sorted because a directory lists its entries in no fixed order. Names starting with a dot
    // are included, so a lock or temporary file left behind shows up.
    static std::vector<std::string> Names(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path root_, cwd_, config_, oldCwd_;
    std::string oldXdg_;
};

// Writes everything before reading anything, so a write that damages an earlier entry is found.
// Keys and sections are then looked up in another case than they were written in.
TEST_F(IniTest, AwkwardKeysAndValuesRoundTripWhateverTheCaseOfTheLookup) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* sectionAsRead;
        const char* keyAsRead;
    };
    // The values hold characters that mean something in an INI file, such as = and ; and quotes,
    // and must come back unchanged. The last entry needs case folding beyond ASCII.
    const Case cases[] = {
        {"BrowseSongs", "SRCF?Browse:1", "80L(2)|M~Category~L(2)@s30@[50L|M~A~@s20@](25)",
         "browsesongs", "srcf?BROWSE:1"},
        {"Fonts", "FontNamePrintTUN:SongsByArtist", "Times New Roman", "FONTS",
         "fontnameprinttun:songsbyartist"},
        {"Settings", "GLO:Delimiter", ".", "settings", "glo:delimiter"},
        {"Settings", "Odd Key~1", "a=b, c=d; e|f@g~h(i", "Settings", "ODD KEY~1"},
        {"Settings", "Quoted", "\"kept with its quotes\"", "SETTINGS", "quoted"},
        {"Global Settings", "LastDirectory", "/home/ann/Music/Björk", "global settings",
         "lastdirectory"},
        {"Björk Ünïcode", "ÄrtistÖ", "x", "BJÖRK ünïcode", "äRTISTö"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(rt::PutIni(".\\POSITION.INI", c.section, c.key, c.value)) << c.key;
    // The default "?" is none of the values, so a key that was not found cannot pass for one that
    // was.
    for (const Case& c : cases)
        EXPECT_EQ(rt::GetIni(".\\POSITION.INI", c.sectionAsRead, c.keyAsRead, "?"), c.value)
            << c.key;
    // Changing one value leaves the others alone, and changes it in place.
    ASSERT_TRUE(rt::PutIni(".\\POSITION.INI", "SETTINGS", "glo:DELIMITER", "-"));
    EXPECT_EQ(rt::GetIni(".\\POSITION.INI", "Settings", "GLO:Delimiter"), "-");
    EXPECT_EQ(rt::GetIni(".\\POSITION.INI", "Settings", "Quoted"), "\"kept with its quotes\"");
    // The line keeps the spelling of the key already in the file, although the write used another.
    EXPECT_NE(ReadFile(cwd_ / "POSITION.INI").find("GLO:Delimiter=-\n"), std::string::npos);
    EXPECT_EQ(Names(cwd_), std::vector<std::string>{"POSITION.INI"}); // no temporary left
}

// One file holds the odd cases together: lines outside a section, comments, a key without an
// equals sign, repeated keys and repeated sections.
TEST_F(IniTest, ReadsFollowTheProfileRules) {
    WriteFile(cwd_ / "T.INI", "Orphan=before any section\n"
                              "; Comment=not a key\n"
                              "[Settings]\n"
                              "  Interface =  Explorer  \n"
                              "Empty=\n"
                              "NoEquals\n"
                              "Dup=first\n"
                              "Dup=second\n"
                              "[ Spaced ]\n"
                              "K=v=w\n"
                              "[settings]\n"
                              "Late=in a second section of the same name\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // The value starts after the first equals sign, so K=v=w gives v=w. Blanks inside the brackets
    // are dropped, so [ Spaced ] is found as Spaced.
    const Case cases[] = {
        {"Settings", "Interface", "Explorer"}, // blanks around key and value dropped
        {"Settings", "Empty", ""},             // present but empty: not the default
        {"Settings", "NoEquals", "(default)"},
        {"Settings", "; Comment", "(default)"},
        {"Settings", "Orphan", "(default)"},
        {"Settings", "Dup", "first"},
        {"Spaced", "K", "v=w"},
        {"Settings", "Late", "(default)"}, // only the first section of a name counts
        {"Missing", "Interface", "(default)"},
        {"Settings", "Missing", "(default)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::GetIni(".\\T.INI", c.section, c.key, "(default)"), c.expected) << c.key;
    // A missing file acts like a missing key and gives the default.
    EXPECT_EQ(rt::GetIni(".\\NOFILE.INI", "Settings", "Interface", "Standard"), "Standard");
    EXPECT_TRUE(Names(cwd_) == std::vector<std::string>{"T.INI"}); // a read creates nothing

    // No caching: a write by someone else is seen by the next read.
    WriteFile(cwd_ / "T.INI", "[Settings]\nInterface=Standard\n");
    EXPECT_EQ(rt::GetIni(".\\T.INI", "Settings", "Interface"), "Standard");
}

TEST_F(IniTest, WritesKeepEveryOtherLineAndTheLineEnds) {
    struct Case {
        const char* name;
        std::string eol;
    };
    // The same file is written once with each kind of line end, and every line, old or new, must
    // keep it.
    for (const Case& c : {Case{"lf", "\n"}, Case{"crlf", "\r\n"}}) {
        const std::string& n = c.eol;
        const fs::path file = cwd_ / "W.INI";
        WriteFile(file, "; settings of the catalogue" + n + "[Settings]" + n + "XPosit = 10" + n +
                            "; keep me" + n + "YPosit=20" + n + n + "[Fonts]" + n + "A=1" + n);
        // The changed line is written as XPosit=11: the key's spelling stays, but the blanks
        // around the equals sign go.
        ASSERT_TRUE(rt::PutIni(".\\W.INI", "settings", "xposit", "11"));
        // A new key goes after the section's last entry and before the blank line that separates
        // it from [Fonts].
        ASSERT_TRUE(rt::PutIni(".\\W.INI", "Settings", "Width", "640"));
        // A new section goes to the end of the file with a blank line before it.
        ASSERT_TRUE(rt::PutIni(".\\W.INI", "New", "Key", "v"));
        EXPECT_EQ(ReadFile(file), "; settings of the catalogue" + n + "[Settings]" + n +
                                      "XPosit=11" + n + "; keep me" + n + "YPosit=20" + n +
                                      "Width=640" + n + n + "[Fonts]" + n + "A=1" + n + n +
                                      "[New]" + n + "Key=v" + n)
            << c.name;
    }
}

// Line ends are kept for each line on its own, so a write to a mixed file does not make them
// uniform.
TEST_F(IniTest, EachLineKeepsItsOwnLineEnd) {
    // A new line takes the line end of the file's first line.
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        std::string after;
    };
    // In the second case the first line ends in a bare line feed, so New=x does too, though the
    // lines on both sides of it end in CRLF. A last line without a line end stays that way when it
    // is changed, but is given one when something is added after it.
    const Case cases[] = {
        {"changed line in a mixed file", "[S]\r\nA=1\nB=2\r\n", "S", "A", "[S]\r\nA=x\nB=2\r\n"},
        {"added line in a mixed file", "[S]\nA=1\r\n\r\n[T]\r\nB=2\r\n", "S", "New",
         "[S]\nA=1\r\nNew=x\n\r\n[T]\r\nB=2\r\n"},
        {"changed last line without a line end", "[S]\r\nA=1", "S", "A", "[S]\r\nA=x"},
        {"added after a last line without a line end", "[S]\r\nA=1", "S", "New",
         "[S]\r\nA=1\r\nNew=x\r\n"},
        {"new section after a last line without a line end", "[S]\nA=1", "T", "New",
         "[S]\nA=1\n\n[T]\nNew=x\n"},
    };
    for (const Case& c : cases) {
        WriteFile(cwd_ / "E.INI", c.before);
        ASSERT_TRUE(rt::PutIni(".\\E.INI", c.section, c.key, "x")) << c.name;
        EXPECT_EQ(ReadFile(cwd_ / "E.INI"), c.after) << c.name;
    }
}

// What follows the closing bracket is ignored, so "[Settings] ; see [Fonts] too" opens Settings
// and not Fonts. A header with no closing bracket takes the rest of its line as the name.
TEST_F(IniTest, ASectionNameEndsAtItsFirstClosingBracket) {
    const std::string before = "[Settings] ; see [Fonts] too\n"
                               "A=1\n"
                               "[Fonts];]\n"
                               "B=2\n"
                               "[Unclosed\n"
                               "C=3\n";
    WriteFile(cwd_ / "H.INI", before);
    EXPECT_EQ(rt::GetIni(".\\H.INI", "Settings", "A"), "1");
    EXPECT_EQ(rt::GetIni(".\\H.INI", "Fonts", "B"), "2");
    EXPECT_EQ(rt::GetIni(".\\H.INI", "Unclosed", "C"), "3");
    // A write finds the section too, rather than adding a second one.
    ASSERT_TRUE(rt::PutIni(".\\H.INI", "settings", "A", "9"));
    ASSERT_TRUE(rt::PutIni(".\\H.INI", "FONTS", "New", "8"));
    // The headers are written back exactly as they were, with the text after the bracket, and the
    // new key lands inside Fonts.
    EXPECT_EQ(ReadFile(cwd_ / "H.INI"), "[Settings] ; see [Fonts] too\n"
                                        "A=9\n"
                                        "[Fonts];]\n"
                                        "B=2\n"
                                        "New=8\n"
                                        "[Unclosed\n"
                                        "C=3\n");
}

TEST_F(IniTest, NumericReads) {
    // WriteFile does not create folders, so the settings folder has to exist first.
    fs::create_directories(config_ / "tunedeck");
    WriteFile(config_ / "tunedeck" / "DIDod98.INI", "[Settings]\nSU_Songs=2\nSU_Albums=abc\n"
                                                    "SU_Labels=\nCount=300\nNeg=-1\n"
                                                    "Lead= 12abc\nHuge=99999999999999999999999\n");
    struct Case {
        const char* key;
        long asLong;
        // An int, so that gtest compares and prints a number and not a character.
        int asByte;
    };
    // Reading stops at the first character that is not part of a number, so 12abc gives 12 and abc
    // gives 0. A key that is present but empty gives 0 and not the default of 150. A byte keeps
    // the low eight bits: 300 - 256 = 44, and -1 becomes 255.
    const Case cases[] = {
        {"SU_Songs", 2, 2}, {"SU_Albums", 0, 0}, {"SU_Labels", 0, 0},   {"Count", 300, 44},
        {"Neg", -1, 255},   {"Lead", 12, 12},    {"Missing", 150, 150},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::GetIniLong("DIDod98.INI", "Settings", c.key, "150"), c.asLong) << c.key;
        EXPECT_EQ(rt::GetIniByte("DIDod98.INI", "Settings", c.key, "150"), c.asByte) << c.key;
    }
    EXPECT_EQ(rt::GetIniLong("DIDod98.INI", "Settings", "Missing", 7), 7);
    // A numeric default is cut down like a value read from the file: 257 - 256 = 1.
    EXPECT_EQ(rt::GetIniByte("DIDod98.INI", "Settings", "Missing", 257), 1);
    EXPECT_EQ(rt::GetIniLong("DIDod98.INI", "Settings", "Missing"), 0);
    (void)rt::GetIniLong("DIDod98.INI", "Settings", "Huge"); // wraps, never undefined
}

// The three ways of naming a file are tried in turn: a bare name, a name in the current directory
// and a full path. Case is ignored when an existing file is looked for, but a new file gets the
// spelling it was asked for.
TEST_F(IniTest, FileNamesResolveToOneFileWhateverTheCase) {
    // A bare name lives in the settings folder, which the first write creates.
    ASSERT_TRUE(rt::PutIni("DIDod98.INI", "Settings", "Interface", "Explorer"));
    EXPECT_EQ(Names(config_ / "tunedeck"), std::vector<std::string>{"DIDod98.INI"});
    EXPECT_EQ(rt::GetIni("didod98.ini", "settings", "interface"), "Explorer");
    // The same name with ".\" points to the current directory, where this file does not exist.
    EXPECT_EQ(rt::GetIni(".\\DIDod98.INI", "Settings", "Interface", "none"), "none");

    // ".\" names live in the current directory; the creator's spelling is
    // kept and later spellings find the same file.
    ASSERT_TRUE(rt::PutIni(".\\DISCAIDE.INI", "Default", "AutomaticMode", "1"));
    ASSERT_TRUE(rt::PutIni(".\\discaide.ini", "CDDB", "Category", "rock"));
    ASSERT_TRUE(rt::PutIni("./DiscAide.ini", "Default", "AutomaticMode", "0"));
    // Three spellings, with either kind of slash, have written to a single file.
    EXPECT_EQ(Names(cwd_), std::vector<std::string>{"DISCAIDE.INI"});
    EXPECT_EQ(rt::GetIni(".\\DISCAIDE.INI", "cddb", "category"), "rock");
    EXPECT_EQ(rt::GetIni(".\\discaide.ini", "Default", "AutomaticMode"), "0");
    EXPECT_EQ(rt::IniFilePath(".\\DiScAiDe.InI"), cwd_ / "DISCAIDE.INI");

    // A file another program created in lower case serves the upper-case name.
    WriteFile(cwd_ / "qorback.ini", "[QORBackup]\nLastWarning=tdpdata.tps\n");
    EXPECT_EQ(rt::GetIni(".\\QORBACK.INI", "QORBackup", "LastWarning"), "tdpdata.tps");
    ASSERT_TRUE(rt::PutIni(".\\QORBACK.INI", "QORBackup", "LastWarning", "x"));
    // The write went to the lower-case file and did not create a second one beside it.
    EXPECT_FALSE(fs::exists(cwd_ / "QORBACK.INI"));
    EXPECT_EQ(rt::GetIni(".\\qorback.ini", "QORBackup", "LastWarning"), "x");

    // A name with a directory is used as it is; trailing blanks are ignored.
    const std::string full = (root_ / "RD4TD.INI").string() + "   ";
    ASSERT_TRUE(rt::PutIni(full, "Main", "XPosit", "5"));
    EXPECT_TRUE(fs::exists(root_ / "RD4TD.INI"));
}

// Each write replaces the whole file. Two programs that read the same old content would therefore
// each write back a copy without the other's key, unless reading and writing happen under one
// lock.
TEST_F(IniTest, ProgramsWritingOneFileAtOnceLoseNoKey) {
    // Four writers with 60 keys each give 240 separate writes to the same file.
    constexpr int kPrograms = 4;
    constexpr int kKeys = 60;
    struct Scenario {
        const char* name;
        const char* file;
        fs::perms folderPerms; // of the file's folder while the writers run
        bool locksUnsupported;
    };
    const Scenario scenarios[] = {
        {"plain folder", "./plain/SHARED.INI", fs::perms::owner_all, false},
        // Files can be made and renamed, but the folder itself cannot be
        // opened to lock it.
        {"folder without read permission", "./unreadable/SHARED.INI",
         fs::perms::owner_write | fs::perms::owner_exec, false},
        {"file system without locks", "./nolocks/SHARED.INI", fs::perms::owner_all, true},
    };
    for (const Scenario& sc : scenarios) {
        const fs::path file = fs::path(sc.file).relative_path();
        const fs::path folder = cwd_ / file.parent_path();
        fs::create_directories(folder);
        GiveToWriter(folder);
        // Set after the folder has changed hands, so that these are the writer's own rights as its
        // owner.
        fs::permissions(folder, sc.folderPerms);
        // Has to be set before the fork, since each child works with its own copy of the flag.
        gLocksUnsupported = sc.locksUnsupported;
        std::vector<pid_t> writers;
        for (int p = 0; p < kPrograms; ++p)
            writers.push_back(SpawnAsWriter([&sc, p] {
                // The write stands before the && so that the remaining keys are still tried after
                // one has failed.
                bool ok = true;
                for (int k = 0; k < kKeys; ++k)
                    ok = rt::PutIni(sc.file, "P" + std::to_string(p), "K" + std::to_string(k),
                                    std::to_string(p * 1000 + k)) &&
                         ok;
                return ok;
            }));
        // Changes only this process; the writers already running keep their copy.
        gLocksUnsupported = false;
        // All writers must have finished before the file is checked.
        for (pid_t pid : writers)
            EXPECT_EQ(ExitCode(pid), 0) << sc.name;
        // Every value is distinct, for instance 2005 for key K5 of P2, so a value stored under the
        // wrong key counts as lost too. The default of -1 stands for a missing key, as no stored
        // value is negative.
        int lost = 0;
        for (int p = 0; p < kPrograms; ++p)
            for (int k = 0; k < kKeys; ++k)
                lost += rt::GetIniLong(sc.file, "P" + std::to_string(p), "K" + std::to_string(k),
                                       -1) != p * 1000 + k;
        EXPECT_EQ(lost, 0) << sc.name;
        // Listing a folder needs read permission, which one scenario took away; TearDown needs it
        // as well to empty the folder.
        fs::permissions(folder, fs::perms::owner_all);
        // No lock file or temporary file may remain after the last writer.
        EXPECT_EQ(Names(folder), std::vector<std::string>{"SHARED.INI"}) << sc.name;
    }
}

// A lock file cannot vanish with its owner as a flock does, so a writer has to recognise one that
// was abandoned, or the settings could never be saved again.
TEST_F(IniTest, ALockFileLeftByACrashedWriterIsBroken) {
    const fs::path lockFile = cwd_ / ".S.INI.lock";
    WriteFile(lockFile, "");
    // The first entry is the access time, the second the modification time. The age is what tells
    // this file from the lock of a writer still at work.
    const timespec aMinuteAgo[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, lockFile.c_str(), aMinuteAgo, 0), 0);
    // With flock failing, the writer has to rely on the lock file instead.
    gLocksUnsupported = true;
    // The result is kept for later, so that the flag is cleared before any check can end the test
    // and leave it set for the next one.
    const bool written = rt::PutIni(".\\S.INI", "S", "K", "1");
    gLocksUnsupported = false;
    EXPECT_TRUE(written);
    EXPECT_EQ(rt::GetIni(".\\S.INI", "S", "K"), "1");
    // The old lock file is gone, and so is any that this write made.
    EXPECT_EQ(Names(cwd_), std::vector<std::string>{"S.INI"});
}

// Replacing a file by renaming another over it needs rights to the folder only, so the system
// alone would let a read-only file be replaced. The refusal has to come from PutIni.
TEST_F(IniTest, AFileTheUserMayNotWriteIsNeverReplaced) {
    const std::string before = "[S]\nK=1\n";
    // The folder is the writer's, so only the file's own permission stops
    // the write.
    GiveToWriter(cwd_);
    for (const char* name : {"RO.INI", "RW.INI"}) {
        WriteFile(cwd_ / name, before);
        GiveToWriter(cwd_ / name);
    }
    fs::permissions(cwd_ / "RO.INI", fs::perms::owner_read | fs::perms::group_read);
    // The write to RW.INI shows that the writer can work in this folder, so the refusals below are
    // due to the file's own permission.
    EXPECT_EQ(AsWriter([] { return rt::PutIni(".\\RW.INI", "S", "K", "2"); }), 0);
    // The code must be exactly 1, meaning that PutIni ran and returned false; 3 or -1 would mean
    // that the writer never got that far.
    EXPECT_EQ(AsWriter([] { return rt::PutIni(".\\RO.INI", "S", "K", "2"); }), 1);
    EXPECT_EQ(AsWriter([] { return rt::PutIni(".\\RO.INI", "S", "New", "2"); }), 1);
    EXPECT_EQ(ReadFile(cwd_ / "RO.INI"), before);
    EXPECT_EQ(fs::status(cwd_ / "RO.INI").permissions(),
              fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(ReadFile(cwd_ / "RW.INI"), "[S]\nK=2\n");
    // A refused write leaves no temporary file either.
    EXPECT_EQ(Names(cwd_), (std::vector<std::string>{"RO.INI", "RW.INI"}));
}

// The replacement is a new file, which would start with the permissions and owner of the process
// that wrote it, so both have to be carried over from the old one.
TEST_F(IniTest, AReplacedFileKeepsItsPermissionsAndOwner) {
    const fs::path file = cwd_ / "P.INI";
    WriteFile(file, "[S]\nK=1\n");
    GiveToWriter(file); // someone else's file when we are root
    const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, perms);
    struct stat before {};
    // Taken before the write, since the old file's number and owner cannot be read once it has
    // been replaced.
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_TRUE(rt::PutIni(".\\P.INI", "S", "K", "2"));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // replaced, not rewritten in place
    EXPECT_EQ(fs::status(file).permissions(), perms);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

TEST_F(IniTest, OutsideBytesAreReadAsWindows1252AndWrittenBackAsUtf8) {
    // In Windows-1252 the byte F6 is ö and 80 is the euro sign. Neither byte is valid UTF-8 in
    // this place.
    WriteFile(cwd_ / "OLD.INI", "[Settings]\r\nArtist=Bj\xF6rk \x80\r\n");
    EXPECT_EQ(rt::GetIni(".\\OLD.INI", "Settings", "Artist"), "Björk €");
    ASSERT_TRUE(rt::PutIni(".\\OLD.INI", "Settings", "Other", "é"));
    // The whole file is converted on a write, so the Artist line changes its bytes although only
    // Other was added.
    EXPECT_EQ(ReadFile(cwd_ / "OLD.INI"), "[Settings]\r\nArtist=Björk €\r\nOther=é\r\n");
    // A byte-order mark is not part of the first line and survives a write.
    WriteFile(cwd_ / "BOM.INI", "\xEF\xBB\xBF[S]\nK=1\n");
    // If the mark counted as part of the first line, [S] would not be seen as a section and the
    // key would not be found.
    EXPECT_EQ(rt::GetIni(".\\BOM.INI", "S", "K"), "1");
    ASSERT_TRUE(rt::PutIni(".\\BOM.INI", "S", "K", "2"));
    EXPECT_EQ(ReadFile(cwd_ / "BOM.INI"), "\xEF\xBB\xBF[S]\nK=2\n");
}

// Each write must return false and leave the file as it was, whether the text cannot be stored or
// the place cannot be written to.
TEST_F(IniTest, WritesThatCannotBeStoredFailQuietlyAndChangeNothing) {
    const std::string before = "[S]\nK=1\n";
    WriteFile(cwd_ / "F.INI", before);
    // An ordinary file that takes the place of a folder in one of the paths below.
    WriteFile(cwd_ / "plainfile", "");
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* value;
    };
    // The refused keys would not be read back as written: A=B would become key A with the value
    // B=1, [K] would start a section, and ;K would be a comment.
    const Case cases[] = {
        {".\\F.INI", "S", "K", "1\n[Injected]\nX=1"}, // a line break would make new keys
        {".\\F.INI", "S\n[T]", "K", "1"},
        {".\\F.INI", "S]T", "K", "1"}, // would be read back as section "S"
        {".\\F.INI", "S", "A=B", "1"},
        {".\\F.INI", "S", "  ", "1"},
        {".\\F.INI", "S", "[K]", "1"},
        {".\\F.INI", "S", ";K", "1"},
        {"", "S", "K", "1"},
        {"./plainfile/X.INI", "S", "K", "1"}, // its folder cannot exist
        {"./nofolder/X.INI", "S", "K", "1"},  // other folders are never created
    };
    for (const Case& c : cases)
        EXPECT_FALSE(rt::PutIni(c.file, c.section, c.key, c.value)) << c.key << c.value;
    // The first seven cases name this file, and none of them may have altered a byte.
    EXPECT_EQ(ReadFile(cwd_ / "F.INI"), before);
    EXPECT_FALSE(fs::exists(cwd_ / "nofolder"));
}

} // namespace
