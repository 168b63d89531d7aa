// The "Backup / Restore" window driven by a user thread, as the program runs it.
#include "backup_fixture.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/dialogs.h"
#include "runtime/zip/kit.h"

#include <cstdlib>
#include <fstream>
#include <random>

using namespace bkfix;
using uitest::Click;
using uitest::Type;
using uitest::WaitWindow;

namespace {

// Runs the whole program; `user` acts once the window is open.
void RunQORBack(std::function<void(rt::Window*)> user) {
    // `user` runs on a thread of its own beside the program. What its lambda captures by reference
    // belongs to the test, which reads those variables only after this call has returned.
    uitest::RunProgram([user] {
        // Started before `QORBackMain`, because the user thread has to be waiting already while
        // the main procedure opens and runs its window. If the window never comes, `user` is not
        // called and the test's own checks fail.
        rt::Start([user] {
            if (rt::Window* w = WaitWindow("Backup / Restore"))
                user(w);
        });
        tdp::QORBackMain();
    });
}

// The default tells a key that was never written from one that was saved empty.
std::string Preserved(const char* key) {
    return rt::GetIni(tdp::kQORBackIni, "Preserved", key, "<missing>");
}

} // namespace

TEST_F(BackupDir, FirstStartBacksUpUnderTheTypedNameAndKeepsItAsTyped) {
    MakeDataFile("tdpdata.tps", 50);
    MakeDataFile("TDPConf.tps", 5);
    std::string shownName, shownOperation;
    RunQORBack([&](rt::Window* w) {
        // Read before anything is typed, so these are the defaults of a first start.
        shownName = w->GetText(tdp::kQorArchiveName);
        shownOperation = tdp::GLO.Operation.str();
        Type(w, tdp::kQorArchiveName, "Backup");
        Click(w, tdp::kQorOk);
    });
    EXPECT_EQ(shownName, "Backup.zip");
    EXPECT_EQ(shownOperation, "Backup to an archive");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Information: Backup complete."});
    // The extension is added for the archive on disk only: the typed Backup becomes Backup.ZIP
    // here, while the preserved name below stays Backup.
    EXPECT_EQ(std::system("unzip -tq Backup.ZIP >/dev/null"), 0);
    EXPECT_EQ(Preserved("GLO:ArchiveName"), "Backup");
    EXPECT_EQ(Preserved("GLO:Operation"), "Backup to an archive");

    // The next start shows the preserved choices; a restore puts the files back.
    Sql("tdpdata.tps", "DELETE FROM t");
    std::string nextName;
    RunQORBack([&](rt::Window* w) {
        nextName = w->GetText(tdp::kQorArchiveName);
        // Only the operation changes; the archive name comes from the preserved settings, so the
        // restore reads the archive made above.
        Click(w, tdp::kQorRestoreRadio);
        Click(w, tdp::kQorOk);
    });
    EXPECT_EQ(nextName, "Backup");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Information: Files successfully restored."});
    EXPECT_EQ(Sql("tdpdata.tps", "SELECT count(*) FROM t"), "50");
    EXPECT_EQ(Preserved("GLO:Operation"), "Restore from an archive");
}

TEST_F(BackupDir, AdvancedHandsTheArgumentsOnAsAList) {
    // Where the assistant cannot be started (none beside the tests), the box says so and the
    // window stays.
    RunQORBack([&](rt::Window* w) {
        Click(w, tdp::kQorAdvanced);
        // Cancel must wait until the box has been asked, or the window could close before the
        // failed start is reported.
        uitest::WaitFor([&] { return !Messages().Asked().empty(); }, "the message");
        Click(w, tdp::kQorCancel);
    });
    EXPECT_EQ(Shown(), std::vector<std::string>{"Error: Unable to run QORBACKA.EXE."});
    std::vector<std::vector<std::string>> started;
    bool answer = false;
    // Stands in for the real launch: it records the arguments and returns `answer`. That is
    // captured by reference, so setting it to true further down turns the next starts into good
    // ones without installing another starter.
    tdp::SetAssistantStarter(
        [&](const std::filesystem::path& program, const std::vector<std::string>& args) {
            EXPECT_EQ(program.filename(), "qorbacka");
            started.push_back(args);
            return answer;
        });
    const std::string list = "tdpdata.tps, tdpalbum.tps, tdpconf.tps, tdpcat.tps, etc.";
    // One argument full of commas and spaces; it has to arrive as a single list element and not be
    // split.
    tdp::SetCommandArguments({list});
    // A failed start says so and the window stays.
    bool stillOpen = false;
    RunQORBack([&](rt::Window* w) {
        Click(w, tdp::kQorAdvanced);
        uitest::WaitFor([&] { return !started.empty(); }, "the start");
        // Gives the window a turn to act on the failed start before the test looks whether it is
        // still open.
        rt::Yield();
        stillOpen = uitest::Titled("Backup / Restore") != nullptr;
        Click(w, tdp::kQorCancel);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Error: Unable to run QORBACKA.EXE."});
    // A good start closes the window: one operation per start.
    answer = true;
    // Four arguments go in and three come out: the fourth is dropped. The second holds spaces and
    // a semicolon and must arrive unchanged as one element.
    tdp::SetCommandArguments({list, "; rm -rf /", "third", "fourth"});
    // No Cancel follows, since the good start itself closes the window and ends the run.
    RunQORBack([&](rt::Window* w) { Click(w, tdp::kQorAdvanced); });
    tdp::SetCommandArguments({});
    RunQORBack([&](rt::Window* w) { Click(w, tdp::kQorAdvanced); });
    // One failed start and two good ones; the very first run came before the starter was installed
    // and is not counted.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0], std::vector<std::string>{list});
    EXPECT_EQ(started[1], (std::vector<std::string>{list, "; rm -rf /", "third"}));
    EXPECT_EQ(started[2], std::vector<std::string>{});
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(BackupDir, LookupButtonOffersTheRightDialogAndKeepsTheWindow) {
    // Answers are used up in the order the dialogs are asked: the first is cancelled, the second
    // picks a file.
    rt::ScriptedDialogs dialogs({rt::DialogAnswer{false, {}}, rt::DialogAnswer{true, "/x/y.zip"}});
    std::string after;
    RunQORBack([&](rt::Window* w) {
        Click(w, tdp::kQorLookup);
        // The radio button may change only after the first dialog was asked, or that lookup could
        // already be for a restore.
        uitest::WaitFor([&] { return dialogs.Asked().size() == 1; }, "the first dialog");
        Click(w, tdp::kQorRestoreRadio);
        Click(w, tdp::kQorLookup);
        uitest::WaitFor([&] { return dialogs.Asked().size() == 2; }, "two dialogs");
        // Lets the window take the chosen path into its entry before the text is read.
        rt::Yield();
        after = w->GetText(tdp::kQorArchiveName);
        // Esc closes the window as Cancel does.
        rt::EventRecord esc;
        esc.event = rt::Event::AlertKey;
        esc.keyCode = rt::key::Escape;
        rt::Post(esc, w->OwnerThread());
    });
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].kind, rt::DialogKind::FileSave);
    EXPECT_EQ(dialogs.Asked()[0].title, "Select Archive (Backup to...)");
    EXPECT_EQ(dialogs.Asked()[0].value, "Backup.zip");
    EXPECT_EQ(dialogs.Asked()[1].kind, rt::DialogKind::FileOpen);
    EXPECT_EQ(dialogs.Asked()[1].title, "Select Archive (Restore from...)");
    EXPECT_EQ(dialogs.Asked()[1].filter, "Archives|*.ZIP");
    EXPECT_EQ(after, "/x/y.zip");
    // The chosen name is kept although the window was left with Esc and no operation ran.
    EXPECT_EQ(Preserved("GLO:ArchiveName"), "/x/y.zip");
}

TEST_F(BackupDir, CancelInTheProgressWindowLeavesTheOldArchive) {
    MakeDataFile("tdpdata.tps", 10);
    // A fixed seed gives the same bytes on each run. Random bytes hardly compress, and three files
    // of 24 MiB keep the archiving busy long enough for Cancel to be pressed.
    std::mt19937 rng(4);
    for (const char* f : {"tdpa.tps", "tdpb.tps", "tdpc.tps"}) {
        std::string bytes(24 << 20, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        std::ofstream(f, std::ios::binary) << bytes;
    }
    ASSERT_TRUE(rt::LSZIP_INCLUDE("tdpdata.tps"));
    // The old archive is made directly with the kit and holds tdpdata.tps alone, so a finished
    // backup of all four files could not equal it.
    ASSERT_EQ(rt::LSZIP_EXECUTE("Backup.zip", 2, 6, 0x80), 0);
    std::ifstream in("Backup.zip", std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    RunQORBack([&](rt::Window*) {
        Click(uitest::Titled("Backup / Restore"), tdp::kQorOk);
        // If the progress window never shows, nothing is cancelled and the expected error box
        // below is missing.
        if (rt::Window* p = WaitWindow("Archiving..."))
            Click(p, tdp::kProgressCancel);
    });
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"Operation Failed: Could not create backup.\r\n\r\nArchive: "
                                       "Backup.zip\r\nError -30:  Operation aborted\r\n"});
    std::ifstream again("Backup.zip", std::ios::binary);
    // Compared byte for byte: an aborted run may neither replace nor touch the archive that was
    // there.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
}
