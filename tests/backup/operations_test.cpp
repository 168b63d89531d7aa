// The backup assistant's archive operations driven through their dialogs as a user would:
// extract, add, test and delete on archives made and checked by Info-ZIP, and the preferences.
#include "backup/archive_contents.h"
#include "backup/backup_frame.h"
#include "backup_fixture.h"
#include "runtime/base/datetime.h"
#include "runtime/data/open_lock.h"
#include "runtime/ui/dialogs.h"
#include "tests/support/file_holder.h"
#include "tests/support/window_fit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>

using namespace bkfix;
using uitest::WaitFor;
using uitest::WaitWindow;
using Op = tdp::LSZipArchive;

namespace {

// The script is handed to rt::Start before the program's main procedure is entered, and first
// waits for the frame by its title; if no frame turns up, `user` is skipped. A failed ASSERT
// inside `user` returns from `user` alone, so the close below is still posted and the test goes on
// to the checks after RunAssistant.
void RunAssistant(std::function<void(rt::Window*)> user) {
    uitest::RunProgram([user] {
        rt::Start([user] {
            if (rt::Window* w = WaitWindow(tdp::kFrameTitle))
                user(w);
            // The frame is looked up again instead of reusing `w`, because the script may have
            // closed it in the meantime; then there is nothing to post to.
            if (rt::Window* f = rt::FrameWindow())
                rt::Post(rt::Event::CloseWindow, 0, f->OwnerThread());
        });
        tdp::QORBackAMain();
    });
}

// The event is posted, not handled here: the call returns before the frame has acted on it, so
// callers go on to wait for the window the command opens.
void Command(rt::Window* frame, int n) {
    rt::Post(rt::Event::Accepted, n, frame->OwnerThread());
}

// A file that is missing or cannot be opened reads as an empty string, the same as an empty file.
// Checks that depend on a file being there or not use fs::exists.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const std::string& path, const std::string& text) {
    // A bare name such as "a.txt" has an empty parent path, which names no directory to create, so
    // "." stands in for it. "src/sub/b.txt" gives "src/sub", made with its parents.
    fs::create_directories(fs::path(path).parent_path().empty() ? fs::path(".")
                                                                : fs::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a following zip command reads it. An existing file is replaced.
    std::ofstream(path) << text;
}

// The exit status is dropped and the output comes back with the error text mixed in; tests that
// need the status call std::system themselves. With a pipe the redirection belongs to the last
// command: in "unzip -Z1 x.zip | sort" what is read back is the output of sort. Each call
// overwrites shell.out.
std::string Shell(const std::string& command) {
    std::system((command + " > shell.out 2>&1").c_str());
    return Read("shell.out");
}

// Opens `archive` by the menu; the contents window once it is listed.
rt::Window* OpenArchive(rt::ScriptedDialogs& dialogs, rt::Window* frame,
                        const std::string& archive) {
    // The file dialog's answer is queued before the command that opens the dialog, so it is there
    // when the dialog asks for it.
    dialogs.Push({true, archive});
    Command(frame, tdp::kBfOpenArchive);
    // The contents window is titled with the file name without its folder, so that is what is
    // waited for. The result can be null, and callers check it before they use the archive.
    rt::Window* w = WaitWindow(fs::path(archive).filename().string());
    // The list's first focus highlights (and marks) its first row: let it pass.
    for (int i = 0; i < 30; ++i)
        rt::Yield();
    return w;
}

// Fills in the operation's dialog with `fill`, then presses OK and waits for it to go.
void Confirm(rt::Window* frame, int command, const std::string& title,
             const std::function<void(rt::Window*)>& fill) {
    // Returning from here means that the dialog has gone, not that the operation is done: a caller
    // that looks at the outcome has to call Settle first. `fill` works on the open dialog, before
    // OK takes its values.
    Command(frame, command);
    rt::Window* w = WaitWindow(title);
    // ASSERT_NE leaves this function only; the calling script carries on with its next step.
    ASSERT_NE(w, nullptr) << title;
    fill(w);
    uitest::Click(w, Op::kOpOk);
    WaitFor([&] { return uitest::Titled(title) == nullptr; }, "the dialog to close");
}

// Waits for the run after a dialog: the progress window has come and gone.
void Settle() {
    // The progress window may not be up yet just after the dialog closes. Without these turns the
    // wait below could find no such title and end before the run had begun.
    for (int i = 0; i < 30; ++i)
        rt::Yield();
    WaitFor(
        [] {
            // All four titles are tested, so one wait serves every operation, and a run refused
            // before it shows a progress window passes as well.
            return !uitest::Titled("Archiving...") && !uitest::Titled("Extracting...") &&
                   !uitest::Titled("Testing...") && !uitest::Titled("Deleting...");
        },
        "the run");
}

// Every entry is set, not just the named ones, so this also clears the mark that the list's first
// focus left; an empty list unmarks everything. Names must match the stored name in full:
// "sub/b.txt" is not found by "b.txt". An archive has to be open, since its entry queue is walked.
void Mark(const std::vector<std::string>& names) {
    for (tdp::LSZEntry& e : *tdp::Archive().LSZQ)
        e.MARKED = std::find(names.begin(), names.end(), e.name) != names.end();
}

} // namespace

TEST_F(BackupDir, ExtractMarkedOrAllWithAndWithoutOverwriteAndFolders) {
    Write("src/a.txt", "alpha\n");
    Write("src/sub/b.txt", "beta\n");
    // zip runs inside src so that the stored names are "a.txt" and "sub/b.txt", without a leading
    // "src/". The `present` and `absent` lists below rely on that.
    ASSERT_EQ(std::system("cd src && zip -qr ../x.zip a.txt sub"), 0);
    const struct Case {
        std::vector<std::string> marked; // none: all files
        bool overwrite, folders;
        std::vector<std::string> present; // files the folder holds after, with the archive's text
        std::vector<std::string> absent;
    } cases[] = {
        {{"a.txt"}, false, true, {"a.txt"}, {"sub/b.txt", "b.txt"}},
        {{}, false, true, {"a.txt", "sub/b.txt"}, {}},
        {{}, false, false, {"a.txt", "b.txt"}, {"sub"}},
        {{"sub/b.txt"}, true, false, {"b.txt"}, {"a.txt"}},
    };
    rt::ScriptedDialogs dialogs;
    std::vector<std::string> keptOld;
    RunAssistant([&](rt::Window* frame) {
        ASSERT_NE(OpenArchive(dialogs, frame, "x.zip"), nullptr);
        int n = 0;
        for (const Case& c : cases) {
            // Each case extracts into a folder of its own, out1 to out4, so files left by one case
            // cannot satisfy or spoil the checks of another.
            const std::string out = "out" + std::to_string(++n);
            // An older copy of one target: replaced only with overwrite.
            Write(out + "/b.txt", "old\n");
            Mark(c.marked);
            tdp::Archive().OVERWRITEEXISTINGFILES = c.overwrite;
            tdp::Archive().USEFOLDERNAMES = c.folders;
            Confirm(frame, tdp::kBfExtract, "Extract from Archive",
                    [&](rt::Window* w) { uitest::Type(w, Op::kOpFolder, out); });
            Settle();
            keptOld.push_back(Read(out + "/b.txt"));
        }
    });
    int n = 0;
    for (const Case& c : cases) {
        const std::string out = "out" + std::to_string(++n) + "/";
        SCOPED_TRACE(out);
        // b.txt is left out of both loops because an old copy was planted in every folder, so its
        // presence proves nothing. Its text, gathered in `keptOld`, is what counts.
        for (const std::string& f : c.present)
            if (f != "b.txt") {
                EXPECT_EQ(Read(out + f), Read("src/" + f)) << f;
            }
        for (const std::string& f : c.absent)
            if (f != "b.txt") {
                EXPECT_FALSE(fs::exists(out + f)) << f;
            }
    }
    // b.txt at the top: written only by the runs without folder names; kept without overwrite.
    EXPECT_EQ(keptOld, (std::vector<std::string>{"old\n", "old\n", "old\n", "beta\n"}));
    // No message is expected from any of the four runs, not even from the third, which leaves an
    // existing file in place.
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(BackupDir, ExtractRefusesADataFileHeldOpenElsewhere) {
    // The program puts the data-file guards in place itself.
    rt::SetZipReadHook(nullptr);
    rt::SetZipReplaceHook(nullptr);
    MakeDataFile("songs.tps", 50);
    ASSERT_EQ(std::system("zip -q x.zip songs.tps"), 0);
    fs::create_directory("out");
    // The copy on disk has 10 where the archived one has 50, so an extraction that went through
    // would change the bytes compared with `before`.
    MakeDataFile("out/songs.tps", 10);
    const std::string before = Read("out/songs.tps");
    // The holder must have its mark on the file before the run starts and keep it until Stop,
    // after the run. The function's result tells whether the mark is really seen on the file.
    auto holder = std::make_unique<fixture::FileHolder>([] {
        ::prctl(PR_SET_NAME, "tdpi");
        // Static, so the address given to TakeOpenLock stays valid after this function has
        // returned.
        static int token;
        rt::TakeOpenLock(&token, "out/songs.tps");
        return rt::HeldOpen("out/songs.tps");
    });
    rt::ScriptedDialogs dialogs;
    RunAssistant([&](rt::Window* frame) {
        ASSERT_NE(OpenArchive(dialogs, frame, "x.zip"), nullptr);
        // With overwriting on, an unchanged file cannot be put down to the rule that existing
        // files are kept.
        tdp::Archive().OVERWRITEEXISTINGFILES = 1;
        Confirm(frame, tdp::kBfToolExtract, "Extract from Archive",
                [](rt::Window* w) { uitest::Type(w, Op::kOpFolder, "out"); });
        Settle();
    });
    holder->Stop();
    EXPECT_EQ(Read("out/songs.tps"), before);
    const std::vector<std::string> shown = Shown();
    // ASSERT, because the next line indexes the first message.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Extract Failed"), std::string::npos) << shown[0];
}

TEST_F(BackupDir, TestGoodDamagedAndWrongPassword) {
    Write("a.txt", std::string(5000, 'a'));
    Write("dir/in.txt", std::string(5000, 'i'));
    // -X leaves the extra fields out of the member's header, which fixes where its packed data
    // begins; the damage below counts on that.
    ASSERT_EQ(std::system("zip -qX good.zip a.txt && cp good.zip bad.zip"), 0);
    ASSERT_EQ(std::system("zip -q -P secret locked.zip a.txt"), 0);
    // Its first member, the folder, is not encrypted; the file in it is.
    ASSERT_EQ(std::system("zip -q -r -P secret folder.zip dir"), 0);
    // A byte of bad.zip's packed data flipped: its CRC no longer matches.
    {
        // Opened for both reading and writing, since a stream opened for writing alone would empty
        // the file.
        std::fstream f("bad.zip", std::ios::in | std::ios::out | std::ios::binary);
        // A local header of 30 bytes and the 5 letters of "a.txt" put the packed data at offset
        // 35, so offset 40 lies inside it and the headers stay intact.
        f.seekp(40);
        f.put('\x55');
    }
    const struct {
        const char* archive;
        const char* password;
        bool fails;
    } cases[] = {{"good.zip", "", false},         {"bad.zip", "", true},
                 {"locked.zip", "secret", false}, {"locked.zip", "wrong", true},
                 {"folder.zip", "secret", false}, {"folder.zip", "wrong", true},
                 {"folder.zip", "", true}};
    rt::ScriptedDialogs dialogs;
    std::vector<std::vector<std::string>> shown;
    RunAssistant([&](rt::Window* frame) {
        for (const auto& c : cases) {
            ASSERT_NE(OpenArchive(dialogs, frame, c.archive), nullptr);
            // The list's current row is marked, as its first focus leaves it: the folder, the
            // first member of folder.zip.
            tdp::Archive().OnNewSelection(0, 1);
            Confirm(frame, tdp::kBfTest, "Test Archive",
                    [&](rt::Window* w) { uitest::Type(w, Op::kOpPassword, c.password); });
            Settle();
            // Shown() hands over the messages gathered since it was last called, so taking them
            // after each run gives every case its own list. Taken once at the end, the seven
            // results could not be told apart by case.
            shown.push_back(Shown());
        }
    });
    // The script stops at the first archive that does not open, which would leave `shown` shorter
    // than `cases`; the loop below indexes both.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].archive) + " " + cases[i].password);
        EXPECT_EQ(shown[i].size(), 1u);
        if (shown[i].empty())
            continue;
        // rfind with position 0 tests for a prefix: the reason after "Test Failed: " may differ
        // from case to case, while a pass has one fixed text.
        if (cases[i].fails)
            EXPECT_EQ(shown[i][0].rfind("Test Failed: ", 0), 0u) << shown[i][0];
        else
            EXPECT_EQ(shown[i][0], "Information: Archive test passed.");
    }
}

TEST_F(BackupDir, AddWithLevelsPathsPasswordAndComments) {
    Write("in/a.txt", std::string(20000, 'a'));
    Write("in/b.txt", "bee\n");
    rt::ScriptedDialogs dialogs;
    std::vector<int> rowsAfter;
    RunAssistant([&](rt::Window* frame) {
        // new.zip does not exist yet. Opening the name still gives a contents window, and the
        // first add creates the file.
        rt::Window* list = OpenArchive(dialogs, frame, "new.zip");
        ASSERT_NE(list, nullptr);
        // Stored, no path: the members' names are bare.
        Confirm(frame, tdp::kBfAdd, "Add to Archive", [](rt::Window* w) {
            uitest::Type(w, Op::kOpWildcardText, "in/a.txt");
            // The level buttons have consecutive ids counted from the fastest: + 3 is stored, and
            // + 2, used for the second add, is maximum.
            uitest::Click(w, Op::kOpLevelFastest + 3);
            uitest::Click(w, Op::kOpPathNone);
        });
        Settle();
        rowsAfter.push_back(uitest::RowCount(list, tdp::kAcList));
        // Maximum, full path, a file comment and a password; a comment left for this add.
        tdp::Archive().ARCHIVECOMMENT = "";
        // The text goes in by this call while ARCHIVECOMMENT is empty, so "Winter set" in the
        // finished archive shows that the waiting comment was used.
        rt::LSZIP_SETARCHIVECMT("Winter set");
        tdp::Archive().ADDARCHIVECOMMENT = 1;
        Confirm(frame, tdp::kBfToolAdd, "Add to Archive", [](rt::Window* w) {
            uitest::Type(w, Op::kOpWildcardText, "in/b.txt");
            uitest::Click(w, Op::kOpLevelFastest + 2);
            uitest::Click(w, Op::kOpPathNone + 1);
            uitest::Click(w, Op::kOpCommentCheck);
            uitest::Type(w, Op::kOpComment, "the bee");
            uitest::Click(w, Op::kOpEncrypt);
            uitest::Type(w, Op::kOpPassword, "hive");
        });
        Settle();
        rowsAfter.push_back(uitest::RowCount(list, tdp::kAcList));
    });
    EXPECT_EQ(rowsAfter, (std::vector<int>{1, 2}));
    const std::string info = Shell("zipinfo -v new.zip");
    EXPECT_NE(info.find("a.txt"), std::string::npos);
    // This is the check that proves the bare name: the search for "a.txt" above would also succeed
    // inside "in/a.txt".
    EXPECT_EQ(info.find("in/a.txt"), std::string::npos) << "no path for the first add";
    EXPECT_NE(info.find("in/b.txt"), std::string::npos);
    EXPECT_NE(info.find("compression method:                             none (stored)"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("the bee"), std::string::npos);
    EXPECT_NE(Shell("unzip -z new.zip").find("Winter set"), std::string::npos);
    // -p writes the member's contents and nothing else, so the comparison is exact.
    EXPECT_EQ(Shell("unzip -p -P hive new.zip in/b.txt"), "bee\n");
    // Needed beside the check above, which would pass for an unencrypted member too, as unzip has
    // no use for the password then. Failure with a wrong one shows that the member is encrypted.
    EXPECT_NE(std::system("unzip -tq -P wrong new.zip in/b.txt >/dev/null 2>&1"), 0);
    // The request for an archive comment serves one add: the run has cleared the flag that was set
    // to 1 above.
    EXPECT_EQ(tdp::Archive().ADDARCHIVECOMMENT, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(BackupDir, AddWithADateLimitTheKitRefuses) {
    Write("a.txt", "a\n");
    for (const int answer : {rt::ButtonNo, rt::ButtonYes}) {
        SCOPED_TRACE(answer);
        // Removed before each round, so that the file's existence at the end tells what this
        // round's answer did.
        fs::remove("d.zip");
        rt::ScriptedDialogs dialogs;
        // Queued before the program runs, because the question comes up in the middle of the add.
        Messages().Push(answer);
        RunAssistant([&](rt::Window* frame) {
            ASSERT_NE(OpenArchive(dialogs, frame, "d.zip"), nullptr);
            tdp::Archive().BEFOREDATE = 10; // before its start: refused
            tdp::Archive().AFTERDATE = 20;
            Confirm(frame, tdp::kBfAdd, "Add to Archive",
                    [](rt::Window* w) { uitest::Type(w, Op::kOpWildcardText, "a.txt"); });
            Settle();
            // The archive object outlives the run, so limits left in it would reach the next round
            // and later tests.
            tdp::Archive().BEFOREDATE = tdp::Archive().AFTERDATE = 0;
        });
        EXPECT_EQ(Shown(),
                  std::vector<std::string>{"Warning: Date specification error. Process anyway?"});
        // No abandons the add before an archive is made; Yes carries on despite the refused limits
        // and creates d.zip.
        EXPECT_EQ(fs::exists("d.zip"), answer == rt::ButtonYes);
    }
}

TEST_F(BackupDir, MoveFilesKeepsSourcesOnFailureAndHeldDataFiles) {
    Write("m/a.txt", "a\n");
    MakeDataFile("m/live.tps", 20);
    rt::ScriptedDialogs dialogs;
    auto holder = std::make_unique<fixture::FileHolder>([] {
        ::prctl(PR_SET_NAME, "tdpi");
        static int token;
        rt::TakeOpenLock(&token, "m/live.tps");
        return rt::HeldOpen("m/live.tps");
    });
    std::vector<std::string> afterFail;
    RunAssistant([&](rt::Window* frame) {
        // A file that is no archive in the archive's place: the run fails, keeps every source.
        Write("blocked.zip", "not an archive\n");
        ASSERT_NE(OpenArchive(dialogs, frame, "blocked.zip"), nullptr);
        // Stays on for both adds, the failing one and the good one, and is switched off after them
        // because later tests share the object.
        tdp::Archive().MOVEFILES = 1;
        Confirm(frame, tdp::kBfAdd, "Add to Archive",
                [](rt::Window* w) { uitest::Type(w, Op::kOpWildcardText, "m/*.*"); });
        Settle();
        // Taking the messages here also empties the list, so the count of one at the end covers
        // the second add alone.
        afterFail = Shown();
        // Checked between the two adds, since the second one is meant to remove this very file.
        EXPECT_TRUE(fs::exists("m/a.txt"));
        ASSERT_NE(OpenArchive(dialogs, frame, "moved.zip"), nullptr);
        Confirm(frame, tdp::kBfAdd, "Add to Archive",
                [](rt::Window* w) { uitest::Type(w, Op::kOpWildcardText, "m/*.*"); });
        Settle();
        tdp::Archive().MOVEFILES = 0;
    });
    holder->Stop();
    EXPECT_FALSE(afterFail.empty());
    // The failed run must leave the file in the archive's place as it was, byte for byte.
    EXPECT_EQ(Read("blocked.zip"), "not an archive\n");
    EXPECT_FALSE(fs::exists("m/a.txt"));
    EXPECT_TRUE(fs::exists("m/live.tps"));
    EXPECT_TRUE(Consistent("m/live.tps"));
    EXPECT_EQ(std::system("unzip -tq moved.zip >/dev/null"), 0);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("live.tps"), std::string::npos) << shown[0];
}

TEST_F(BackupDir, DeleteMarkedThenEverything) {
    Write("a.txt", "a\n");
    Write("b.txt", "b\n");
    Write("c.txt", "c\n");
    ASSERT_EQ(std::system("zip -q x.zip a.txt b.txt c.txt"), 0);
    rt::ScriptedDialogs dialogs;
    std::vector<int> rows;
    RunAssistant([&](rt::Window* frame) {
        rt::Window* list = OpenArchive(dialogs, frame, "x.zip");
        ASSERT_NE(list, nullptr);
        Mark({"b.txt"});
        // Nothing is filled in, so the dialog works on the marked entry, b.txt.
        Confirm(frame, tdp::kBfDelete, "Delete from Archive", [](rt::Window*) {});
        Settle();
        rows.push_back(uitest::RowCount(list, tdp::kAcList));
        Confirm(frame, tdp::kBfToolDelete, "Delete from Archive",
                [](rt::Window* w) { uitest::Type(w, Op::kOpWildcardText, "*.*"); });
        Settle();
        rows.push_back(uitest::RowCount(list, tdp::kAcList));
        // The frame still works: a new add goes into the same name.
        Confirm(frame, tdp::kBfAdd, "Add to Archive",
                [](rt::Window* w) { uitest::Type(w, Op::kOpWildcardText, "c.txt"); });
        Settle();
        rows.push_back(uitest::RowCount(list, tdp::kAcList));
    });
    // Three members less the marked one leave 2, "*.*" takes those to 0, and the new add brings 1.
    EXPECT_EQ(rows, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(Shell("unzip -Z1 x.zip"), "c.txt\n");
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

// A marked member whose name holds a blank or a comma is taken whole: deleting "my song.txt"
// never takes "song.txt" or "my" with it.
TEST_F(BackupDir, MarkedNamesWithBlanksAreTakenWhole) {
    Write("my song.txt", "a\n");
    Write("song.txt", "b\n");
    Write("my", "c\n");
    Write("a,b.txt", "d\n");
    Write("b.txt", "e\n");
    ASSERT_EQ(std::system("zip -q x.zip 'my song.txt' song.txt my 'a,b.txt' b.txt"), 0);
    rt::ScriptedDialogs dialogs;
    RunAssistant([&](rt::Window* frame) {
        rt::Window* list = OpenArchive(dialogs, frame, "x.zip");
        ASSERT_NE(list, nullptr);
        // Split at the comma, "a,b.txt" would yield "b.txt", which is a member too, just as the
        // blank in the other name yields two. Of the five members exactly the two marked ones may
        // go, leaving the three listed below.
        Mark({"my song.txt", "a,b.txt"});
        Confirm(frame, tdp::kBfDelete, "Delete from Archive", [](rt::Window*) {});
        Settle();
    });
    EXPECT_EQ(Shell("unzip -Z1 x.zip | sort"), "b.txt\nmy\nsong.txt\n");
}

TEST_F(BackupDir, PreferencesKeptOnOkOnly) {
    rt::ScriptedDialogs dialogs;
    tdp::LSZipArchive& a = tdp::Archive();
    // The starting values differ from what the clicks below choose, so a change that is kept can
    // be told from one that is dropped.
    a.COMPRESSIONLEVELSWITCH = 2;
    a.SKIPOLDERFILES = 0;
    std::vector<int> seen;
    RunAssistant([&](rt::Window* frame) {
        // Cancel comes first, and the same clicks are then repeated with OK. The skip-older box
        // toggles: had Cancel kept its change, the second click would switch it off again.
        for (const int button : {Op::kOpCancel, Op::kOpOk}) {
            Command(frame, tdp::kBfPreferences);
            rt::Window* w = WaitWindow("Zip Preferences");
            ASSERT_NE(w, nullptr);
            uitest::Click(w, Op::kOpLevelFastest + 2);
            uitest::Click(w, Op::kOpSkipOlder);
            uitest::Click(w, button);
            WaitFor([] { return uitest::Titled("Zip Preferences") == nullptr; }, "the close");
            seen.push_back(a.COMPRESSIONLEVELSWITCH);
            seen.push_back(a.SKIPOLDERFILES);
        }
    });
    // After Cancel the values are still 2 and 0. After OK they are 3 and 1: the switch counts the
    // levels from 1, so the button at + 2 stores 3.
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 3, 1}));
    a.COMPRESSIONLEVELSWITCH = 2;
    a.SKIPOLDERFILES = 0;
}

// A date limit that cannot be read is refused with a word, not dropped: the window stays
// open on it until it reads or is emptied.
TEST_F(BackupDir, PreferencesRefuseADateLimitThatCannotBeRead) {
    tdp::LSZipArchive& a = tdp::Archive();
    a.AFTERDATE = a.BEFOREDATE = 0;
    bool stayed = false;
    std::string focus;
    RunAssistant([&](rt::Window* frame) {
        Command(frame, tdp::kBfPreferences);
        rt::Window* w = WaitWindow("Zip Preferences");
        ASSERT_NE(w, nullptr);
        uitest::Type(w, Op::kOpAfter, "13/45/2020");
        // This valid date is typed once and not again after the refusal, so finding it stored at
        // the end shows that the refusal left the other entries alone.
        uitest::Type(w, Op::kOpBefore, "1/31/2020");
        uitest::Click(w, Op::kOpOk);
        WaitFor([&] { return !Messages().Asked().empty(); }, "the refusal");
        // The message may be seen before the window would have closed; these turns give a wrongly
        // accepted OK time to close it, so that `stayed` is not read too early.
        for (int i = 0; i < 20; ++i)
            rt::Yield();
        stayed = uitest::Titled("Zip Preferences") != nullptr;
        // With the window gone there is nothing to type into; `stayed` is false and fails the test
        // after the run.
        if (!stayed)
            return;
        uitest::Type(w, Op::kOpAfter, "1/2/2020");
        uitest::Click(w, Op::kOpOk);
        WaitFor([] { return uitest::Titled("Zip Preferences") == nullptr; }, "the close");
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Zip Preferences: The date \"13/45/2020\" "
                                                "cannot be read. Type a date such as "
                                                "1/31/2024, or leave it empty."});
    EXPECT_EQ(a.AFTERDATE, rt::DateFromYmd(2020, 1, 2));
    EXPECT_EQ(a.BEFOREDATE, rt::DateFromYmd(2020, 1, 31));
    a.AFTERDATE = a.BEFOREDATE = 0;
}

TEST_F(BackupDir, PopupChoicesOpenTheOperations) {
    Write("a.txt", "a\n");
    ASSERT_EQ(std::system("zip -q x.zip a.txt"), 0);
    rt::ScriptedDialogs dialogs;
    std::vector<std::string> opened;
    RunAssistant([&](rt::Window* frame) {
        rt::Window* list = OpenArchive(dialogs, frame, "x.zip");
        ASSERT_NE(list, nullptr);
        auto* view = qobject_cast<QAbstractItemView*>(list->Widget(tdp::kAcList));
        ASSERT_NE(view, nullptr);
        const char* titles[] = {"Add to Archive", "Delete from Archive", "Extract from Archive",
                                "Test Archive", "ZIP Information"};
        for (int choice = 1; choice <= 5; ++choice) {
            // The menu's answer is queued before the click that opens it. The choices count from
            // 1, so choice 1 belongs to titles[0].
            dialogs.Push(rt::DialogAnswer{true, {}, choice});
            QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                              Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            // Sent to the viewport, because that is the widget on which an item view receives its
            // mouse events.
            QApplication::sendEvent(view->viewport(), &right);
            const std::string title = titles[choice - 1];
            rt::Window* w = WaitWindow(title);
            // Leaving early shows up in the count of `opened`: if the third dialog fails to
            // appear, 2 titles are recorded instead of 5.
            if (!w)
                return;
            opened.push_back(title);
            // The information window is closed by its own OK button, the four operations by
            // Cancel; the casts bring the two ids to one type.
            uitest::Click(w, choice == 5 ? int(Op::kInfoOk) : int(Op::kOpCancel));
            WaitFor([&] { return uitest::Titled(title) == nullptr; }, "the close");
        }
    });
    EXPECT_EQ(opened.size(), 5u);
    EXPECT_EQ(Shell("unzip -Z1 x.zip"), "a.txt\n"); // every dialog cancelled: untouched
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

// Alt and a letter must reach one control in each of the assistant's dialogs.
TEST_F(BackupDir, EachDialogGivesEveryMnemonicLetterToOneControl) {
    Write("a.txt", "a\n");
    ASSERT_EQ(std::system("zip -q x.zip a.txt"), 0);
    rt::ScriptedDialogs dialogs;
    // Faults are gathered during the run and reported after it, each as a failure of its own, so a
    // fault in one dialog does not keep the others from being checked.
    windowfit::Faults faults;
    RunAssistant([&](rt::Window* frame) {
        ASSERT_NE(OpenArchive(dialogs, frame, "x.zip"), nullptr);
        const struct {
            int command;
            const char* title;
            int close;
        } dialogsToOpen[] = {
            {tdp::kBfAdd, "Add to Archive", Op::kOpCancel},
            {tdp::kBfDelete, "Delete from Archive", Op::kOpCancel},
            {tdp::kBfExtract, "Extract from Archive", Op::kOpCancel},
            {tdp::kBfTest, "Test Archive", Op::kOpCancel},
            {tdp::kBfPreferences, "Zip Preferences", Op::kOpCancel},
            {tdp::kBfToolComment, "Archive Comment", Op::kCommentCancel},
            {tdp::kBfInformation, "ZIP Information", Op::kInfoOk},
        };
        for (const auto& d : dialogsToOpen) {
            Command(frame, d.command);
            rt::Window* w = WaitWindow(d.title);
            if (!w)
                continue;
            // The checks look at the window as it is laid out, so it has to have settled first.
            uitest::WaitSettled(w);
            windowfit::CheckMnemonics(w, d.title, faults);
            windowfit::CheckWindow(w, d.title, faults);
            // Each dialog is closed before the next command, with the button its row names, since
            // the comment and information windows have ids of their own.
            uitest::Click(w, d.close);
            WaitFor([&] { return uitest::Titled(d.title) == nullptr; }, "the close");
        }
    });
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
}
