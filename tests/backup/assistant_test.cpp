// The backup assistant driven by a user thread, as the program runs it: New, Open and Close
// by menu and toolbar, the reminder, the contents window's gestures and popup, the about and
// system information windows, and the progress receiver.
#include "backup/archive_contents.h"
#include "backup/backup_about.h"
#include "backup/backup_frame.h"
#include "backup/zip_progress_proc.h"
#include "backup_fixture.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace bkfix;
using uitest::WaitFor;
using uitest::WaitWindow;

namespace {

// Runs the whole program; `user` acts once the frame is open, and the frame closes after.
void RunAssistant(std::function<void(rt::Window*)> user) {
    // The user thread is started before the main procedure is called, because that call runs the
    // program until its frame closes. Tests therefore collect results in locals captured by
    // reference and compare them once this function has returned.
    uitest::RunProgram([user] {
        rt::Start([user] {
            if (rt::Window* w = WaitWindow(tdp::kFrameTitle))
                user(w);
            // The frame is looked up afresh, not taken from the wait above, so it is also closed
            // when that wait found nothing or when `user` returned early. Without this event the
            // main procedure would keep running and the test would hang.
            if (rt::Window* f = rt::FrameWindow())
                rt::Post(rt::Event::CloseWindow, 0, f->OwnerThread());
        });
        tdp::QORBackAMain();
    });
}

void Command(rt::Window* frame, int n) {
    // Posting does not wait for the command to be carried out, so a caller has to wait for a
    // visible effect before it looks at the result.
    rt::Post(rt::Event::Accepted, n, frame->OwnerThread());
}

// Zips files of the given names (each holding its name) with Info-ZIP.
void Zip(const std::string& archive, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) {
        // The names go into the shell command as they are, separated by blanks, so they must hold
        // no blanks or shell characters. The order of `names` is the order in which zip is given
        // the files, which the sorting test relies on.
        std::ofstream(n) << n << '\n';
        list += " " + n;
    }
    // A fatal assertion in a helper leaves the helper and not the test that called it.
    ASSERT_EQ(std::system(("zip -q " + archive + list).c_str()), 0);
}

bool CommandsOn(rt::Window* frame) {
    // The toolbar's Add button serves as the reference: each number in kArchiveCommands must be
    // enabled or disabled just as it is, so one bool can stand for the whole group in the
    // snapshots.
    const bool on = !frame->Disabled(tdp::kBfToolAdd);
    for (int n : tdp::kArchiveCommands)
        EXPECT_EQ(!frame->Disabled(n), on) << n;
    return on;
}

std::vector<std::string> MenuTitles(rt::Window* frame) {
    std::vector<std::string> out;
    // The texts keep their '&' markers, which the check for shared shortcut letters needs.
    for (QAction* a : frame->MainWindow()->menuBar()->actions())
        out.push_back(a->text().toStdString());
    return out;
}

std::vector<int> Marked() {
    std::vector<int> rows;
    const auto& q = *tdp::Archive().LSZQ;
    // Rows are reported from 1, as the list counts them, while the queue is indexed from 0. The
    // scan runs from top to bottom, so the result is ascending whatever the order in which rows
    // were marked.
    for (size_t i = 0; i < q.size(); ++i)
        if (q[i].MARKED)
            rows.push_back(static_cast<int>(i) + 1);
    return rows;
}

} // namespace

TEST_F(BackupDir, NewOpenAndCloseByMenuAndToolbar) {
    Zip("one.zip", {"a.txt", "b.txt", "c.txt"});
    Zip("two.zip", {"d.txt"});
    rt::ScriptedDialogs dialogs;
    tdp::LSZipArchive& a = tdp::Archive();
    // A snapshot of the program after one step. `contents` is the thread of the contents window, 0
    // when there is none, and `rows` stays -1 when no window was expected, which keeps that case
    // apart from an empty archive with 0 rows.
    struct Seen {
        std::string title;
        bool commands = false;
        int path = 0;
        rt::Long contents = 0;
        int rows = -1;
    };
    std::vector<Seen> seen;
    std::vector<std::vector<std::string>> menus;
    RunAssistant([&](rt::Window* frame) {
        auto step = [&](int command, rt::DialogAnswer answer, const std::string& window) {
            // The count is taken before the command is posted, so that the wait below sees exactly
            // one new dialog. The answer is pushed first as well, since the dialog may open as
            // soon as the command is handled.
            const size_t asked = dialogs.Asked().size();
            dialogs.Push(answer);
            Command(frame, command);
            WaitFor([&] { return dialogs.Asked().size() == asked + 1; }, "the dialog");
            Seen s;
            rt::Window* w = nullptr;
            // An empty `window` means that the step should leave no contents window, so there is
            // nothing to wait for and the snapshot is taken once the dialog has been answered.
            if (!window.empty()) {
                w = WaitWindow(window);
                WaitFor([&] { return frame->Title() != tdp::kFrameTitle; }, "the title");
            }
            s.title = frame->Title();
            s.commands = CommandsOn(frame);
            s.path = a.PATHINFORMATIONSWITCH;
            s.contents = tdp::QBA.ContentsThread;
            s.rows = w ? uitest::RowCount(w, tdp::kAcList) : -1;
            seen.push_back(s);
            menus.push_back(MenuTitles(frame));
        };
        // The starting state, taken before any command. No menu titles are stored with it, so up
        // to the Close step menus[i] belongs to seen[i + 1]: menus[1] is one.zip opened from the
        // toolbar and menus[4] is the state after Close.
        seen.push_back({frame->Title(), CommandsOn(frame), a.PATHINFORMATIONSWITCH, 0, -1});
        step(tdp::kBfToolOpen, {false, {}}, "");              // 1: cancelled, nothing open
        step(tdp::kBfToolOpen, {true, "one.zip"}, "one.zip"); // 2: toolbar: commands stay off
        step(tdp::kBfNewArchive, {false, {}}, "one.zip");     // 3: cancelled: window again
        a.PATHINFORMATIONSWITCH = 3; // the menu's Open sets it back to 1 as New does
        step(tdp::kBfOpenArchive, {true, "two.zip"}, "two.zip"); // 4
        // Close Archive: back to no archive.
        Command(frame, tdp::kBfCloseArchive);
        WaitFor([&] { return frame->Title() == tdp::kFrameTitle; }, "the plain title");
        WaitFor([&] { return uitest::Titled("two.zip") == nullptr; }, "the window to go");
        seen.push_back({frame->Title(), CommandsOn(frame), a.PATHINFORMATIONSWITCH,
                        tdp::QBA.ContentsThread, -1});
        menus.push_back(MenuTitles(frame));
        // Close with no window does nothing, not even to the title; nor does Add.
        frame->SetTitle("Untouched");
        Command(frame, tdp::kBfCloseArchive);
        Command(frame, tdp::kBfAdd);
        Command(frame, tdp::kBfToolAdd);
        // An ignored command leaves nothing to wait for, so a fixed number of yields gives the
        // frame time to take the three posted events before the snapshot shows that nothing
        // changed.
        for (int i = 0; i < 20; ++i)
            rt::Yield();
        seen.push_back({frame->Title(), CommandsOn(frame), a.PATHINFORMATIONSWITCH, 0, -1});
        // The plain title has to be back before the next steps: seen[7] expects it, and `step`
        // recognises an opened archive by a title that differs from it, which "Untouched" would do
        // at once.
        frame->SetTitle(tdp::kFrameTitle);
        // Set away from 1 so that the 1 expected in seen[7] shows that New resets the switch even
        // when its dialog is cancelled.
        a.PATHINFORMATIONSWITCH = 3;
        step(tdp::kBfNewArchive, {false, {}}, "");            // 7: cancelled with none open
        // The typed name has no extension, so the archive, its window and the frame's title all
        // carry "made.ZIP". It starts with no members, hence the 0 rows expected in seen[8].
        step(tdp::kBfNewArchive, {true, "made"}, "made.ZIP"); // 8
        // Add with an archive named opens its dialog.
        Command(frame, tdp::kBfAdd);
        if (rt::Window* add = WaitWindow("Add to Archive"))
            uitest::Click(add, tdp::LSZipArchive::kOpCancel);
        WaitFor([] { return uitest::Titled("Add to Archive") == nullptr; }, "the dialog to go");
    });
    // Fatal, because the checks below index `seen` up to 8.
    ASSERT_EQ(seen.size(), 9u);
    const std::string t = tdp::kFrameTitle;
    // title, commands, path switch
    const std::vector<std::tuple<std::string, bool, int>> expected = {
        {t, false, 3},
        {t, false, 3},
        {t + " - one.zip", false, 3},
        {t + " - one.zip", true, 1},
        {t + " - two.zip", true, 1},
        {t, false, 1},
        {"Untouched", false, 1},
        {t, false, 1},
        {t + " - made.ZIP", true, 1},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].title, std::get<0>(expected[i])) << i;
        EXPECT_EQ(seen[i].commands, std::get<1>(expected[i])) << i;
        EXPECT_EQ(seen[i].path, std::get<2>(expected[i])) << i;
    }
    EXPECT_EQ(seen[1].contents, 0);
    EXPECT_NE(seen[2].contents, 0);
    EXPECT_NE(seen[3].contents, seen[2].contents); // its window started again
    EXPECT_EQ(seen[2].rows, 3);
    EXPECT_EQ(seen[3].rows, 3);
    EXPECT_EQ(seen[4].rows, 1);
    EXPECT_EQ(seen[5].contents, 0);
    EXPECT_EQ(seen[8].rows, 0);
    // The contents window's menus join the frame's while it is open, before Help.
    const std::vector<std::string> joined = {"&File",   "&Edit", "&Actions", "&Options",
                                             "&Select", "So&rt", "&Help"};
    const std::vector<std::string> plain = {"&File", "&Edit", "&Actions", "&Options", "&Help"};
    EXPECT_EQ(menus[1], joined);
    EXPECT_EQ(menus[4], plain);
    // Alt and a letter opens one menu of the joined bar: no two share their letter.
    std::map<QChar, std::string> letters;
    // The letter after '&' is compared in lower case, as shortcuts ignore case. The seven titles
    // give f, e, a, o, s, r and h; "So&rt" uses its r because "&Select" already has the s.
    for (const std::string& m : menus[1]) {
        const QString title = QString::fromStdString(m);
        const qsizetype at = title.indexOf('&');
        // The marker must exist and have a character after it, or the lookup of the letter would
        // read past the end of the title.
        ASSERT_TRUE(at >= 0 && at + 1 < title.size()) << m;
        // When the letter is already taken, emplace leaves the map as it was and returns the
        // earlier entry, so the message can name both menus.
        const auto [it, fresh] = letters.emplace(title[at + 1].toLower(), m);
        EXPECT_TRUE(fresh) << m << " shares its letter with " << it->second;
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(BackupDir, ReminderOncePerList) {
    const std::string list = "tdpdata.tps, tdpalbum.tps, tdpconf.tps";
    const std::string box = "QOR Backup Assistant: We recommend that you back up the following "
                            "file(s):\r" +
                            list +
                            "\r\rTIP:  Create a new archive (File->New Archive) and then add "
                            "the above file(s) (Actions->Add).";
    struct Case {
        std::vector<std::string> args;
        bool dropIni;
        std::vector<std::string> shown;
    };
    // The cases build on each other through QORBACK.INI, so their order matters. No list and an
    // empty list show nothing; a new list is shown and stored; the same list again is silent;
    // another list is shown. The last case repeats that list with the file removed, so the box
    // comes back.
    const Case cases[] = {
        {{}, false, {}},
        {{""}, false, {}},
        {{list}, false, {box}},
        {{list}, false, {}},
        {{"other.tps"},
         false,
         {"QOR Backup Assistant: We recommend that you back up the "
          "following file(s):\rother.tps\r\rTIP:  Create a new archive "
          "(File->New Archive) and then add the above file(s) "
          "(Actions->Add)."}},
        {{"other.tps"},
         true,
         {"QOR Backup Assistant: We recommend that you back up the "
          "following file(s):\rother.tps\r\rTIP:  Create a new archive "
          "(File->New Archive) and then add the above file(s) "
          "(Actions->Add)."}},
    };
    int i = 0;
    for (const Case& c : cases) {
        if (c.dropIni)
            fs::remove("QORBACK.INI");
        tdp::SetCommandArguments(c.args);
        // The user does nothing here: the reminder belongs to the program's start, and the frame
        // is closed as soon as it has been found.
        RunAssistant([](rt::Window*) {});
        EXPECT_EQ(Shown(), c.shown) << i;
        // With no list, the file is neither read nor written.
        if (i < 2)
            EXPECT_FALSE(fs::exists("QORBACK.INI")) << i;
        else
            EXPECT_EQ(rt::GetIni(".\\QORBACK.INI", "QORBackup", "LastWarning"), c.args.front())
                << i;
        ++i;
    }
}

TEST_F(BackupDir, AboutAndSystemInfoFromMenuAndToolbar) {
    std::map<int, std::string> about, info;
    int opened = 0;
    RunAssistant([&](rt::Window* frame) {
        // Both rounds write to the same maps, so the texts checked below are those of the
        // toolbar's round, while `opened` shows that the menu's round got its window too. An early
        // return leaves `opened` short of 2 and the test fails there.
        for (int command : {tdp::kBfAbout, tdp::kBfToolAbout}) {
            Command(frame, command);
            rt::Window* w = WaitWindow("About");
            if (!w)
                return;
            ++opened;
            for (int n : {tdp::kAbClose, tdp::kAbName, tdp::kAbEnvironment, tdp::kAbSystemInfo})
                about[n] = w->GetText(n);
            // System Info is opened from About and closed before it. Each close is waited for,
            // since otherwise the next round could find the old window by its title instead of a
            // new one.
            uitest::Click(w, tdp::kAbSystemInfo);
            rt::Window* s = WaitWindow("System Info");
            if (!s)
                return;
            for (int n : s->ControlNumbers())
                info[n] = s->GetText(n);
            uitest::Click(s, tdp::kSiOk);
            WaitFor([] { return uitest::Titled("System Info") == nullptr; }, "OK");
            uitest::Click(w, tdp::kAbClose);
            WaitFor([] { return uitest::Titled("About") == nullptr; }, "Close");
        }
    });
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(about[tdp::kAbClose], "Cl&ose");
    EXPECT_EQ(about[tdp::kAbName], "QOR Backup Module");
    EXPECT_EQ(about[tdp::kAbEnvironment], "64-bit Environment");
    EXPECT_EQ(about[tdp::kAbSystemInfo], "System &Info...");
    EXPECT_EQ(info[tdp::kSiLine1],
              "This dialog provides important information about the components");
    EXPECT_EQ(info[tdp::kSiLine2], "used in this application.");
    EXPECT_EQ(info[tdp::kSiZipLabel], "LSZip Compression Library Release");
    EXPECT_EQ(info[tdp::kSiZipVersion], "200");
    EXPECT_EQ(info[tdp::kSiUnzipLabel], "LSZip Decompression Library Release");
    EXPECT_EQ(info[tdp::kSiUnzipVersion], "200");
    EXPECT_EQ(info[tdp::kSiKitRelease], "2010");
    EXPECT_EQ(info[tdp::kSiRuntimeLabel], "Runtime Library");
    EXPECT_EQ(info[tdp::kSiRuntimeVersion], tdp::RuntimeVersionText());
    EXPECT_EQ(info[tdp::kSiOk], "&OK");
    // qVersion() gives the version of the Qt library in use at run time. Just the first two
    // characters are compared, for example "6." out of "6.x.y", because the text shown is a
    // shortened form of at most four characters.
    EXPECT_EQ(tdp::RuntimeVersionText().substr(0, 2), std::string(qVersion()).substr(0, 2));
    EXPECT_LE(tdp::RuntimeVersionText().size(), 4u);
}

TEST_F(BackupDir, ProgressReceiverCutsTheItemAndPadsThePercentage) {
    std::string item, percent;
    int bar = -1;
    uitest::RunProgram([&] {
        tdp::LSZipArchive& a = tdp::Archive();
        // The window has to exist before the receiver is called, as the item and percentage are
        // read back from its controls. It goes away at the end of this lambda, so the texts are
        // copied to the outer strings before that.
        tdp::ArchiveProgressWindow window(a, "Testing...");
        tdp::ZipProgressProc receiver(a);
        // 126 characters are kept and the four of "TAIL" are cut, so the expected text is the run
        // of n alone.
        receiver.Item(std::string(126, 'n') + "TAIL");
        receiver.Percent(7);
        item = window.Window().GetText(a.MEMBERTEXTA);
        percent = window.Window().GetText(a.PERCENTCOMPLETEDA);
        bar = a.PROGRESSA.THERMOMETER;
    });
    EXPECT_EQ(item, std::string(126, 'n'));
    // The number is padded to three places, so 7 becomes two blanks and "7%", as wide as "100%".
    EXPECT_EQ(percent, "  7%");
    EXPECT_EQ(bar, 7);
}

TEST_F(BackupDir, ContentsWindowGesturesPopupAndAccept) {
    std::vector<std::string> names;
    // The files are zipped from j to a, so name order is the reverse of archive order: a.txt
    // starts as the last member and reaches the first row once the list is sorted by name.
    for (char c = 'j'; c >= 'a'; --c)
        names.push_back(std::string(1, c) + ".txt");
    Zip("ten.zip", names);
    // The file dialog takes this first answer; the popups' answers are pushed later, each just
    // before its right click. Asked()[0] is therefore the file dialog and Asked()[1] the first
    // popup.
    rt::ScriptedDialogs dialogs({rt::DialogAnswer{true, "ten.zip"}});
    std::vector<std::vector<int>> marks;
    std::vector<int> selected;
    std::string firstAfterPopup, firstAfterDescending;
    std::vector<std::string> infoFiles;
    RunAssistant([&](rt::Window* frame) {
        Command(frame, tdp::kBfOpenArchive);
        rt::Window* w = WaitWindow("ten.zip");
        if (!w)
            return;
        auto* view = qobject_cast<QAbstractItemView*>(w->Widget(tdp::kAcList));
        ASSERT_NE(view, nullptr);
        auto press = [&](int row, Qt::KeyboardModifiers mods, QEvent::Type type) {
            // `row` counts from 1 and the model from 0. visualRect gives viewport coordinates,
            // which is why the mouse event goes to the viewport and not to the view.
            const QPoint at = view->visualRect(view->model()->index(row - 1, 1)).center();
            QMouseEvent e(type, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, mods);
            QApplication::sendEvent(view->viewport(), &e);
        };
        auto key = [&](int k, Qt::KeyboardModifiers mods) {
            QKeyEvent e(QEvent::KeyPress, k, mods);
            // Key events go to the view itself, unlike the mouse events, because the view holds
            // the keyboard focus and its viewport does not handle keys.
            QApplication::sendEvent(view, &e);
        };
        // Waits for the wanted marks, then records what is really there together with the number
        // of highlighted rows. If the wait gives up, the wrong marks still end up in `marks` and
        // show in the comparison at the end.
        auto settle = [&](std::vector<int> want) {
            WaitFor([&] { return Marked() == want; }, "the marks");
            marks.push_back(Marked());
            selected.push_back(static_cast<int>(view->selectionModel()->selectedRows().size()));
        };
        // A plain click marks its row alone and sets the anchor. Shift and a click on 6 marks 3 to
        // 6 from that anchor, and Shift with Up draws the moving end back to 5.
        press(3, Qt::NoModifier, QEvent::MouseButtonPress);
        settle({3});
        press(6, Qt::ShiftModifier, QEvent::MouseButtonPress);
        settle({3, 4, 5, 6});
        key(Qt::Key_Up, Qt::ShiftModifier);
        settle({3, 4, 5});
        // Without a modifier the earlier range is dropped and row 8 stands alone; Control then
        // adds row 2 and keeps 8, giving {2, 8}.
        press(8, Qt::NoModifier, QEvent::MouseButtonPress);
        settle({8});
        press(2, Qt::ControlModifier, QEvent::MouseButtonPress);
        settle({2, 8});
        // The popup: "by &Name" (6th choice counted without separators and the submenu).
        dialogs.Push(rt::DialogAnswer{true, {}, 7});
        // One event object serves both right clicks, this one and the one that opens the
        // statistics. The answer pushed before each decides which choice the popup returns.
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &right);
        WaitFor([&] { return (*tdp::Archive().LSZQ)[0].name == "a.txt"; }, "the sort");
        firstAfterPopup = (*tdp::Archive().LSZQ)[0].name;
        // Sorting does not carry the marks on 2 and 8 along: row 1 is the one marked afterwards,
        // which is the {1} in the expected list.
        marks.push_back(Marked());
        selected.push_back(static_cast<int>(view->selectionModel()->selectedRows().size()));
        // "So&rt", "&Descending": by index, the last member first.
        rt::Post(rt::Event::Accepted, tdp::kAcDescending, w->OwnerThread());
        WaitFor(
            [&] {
                return (*tdp::Archive().LSZQ)[0].name == "a.txt" &&
                       (*tdp::Archive().LSZQ)[0].index == 9;
            },
            "the descending order");
        firstAfterDescending = (*tdp::Archive().LSZQ)[9].name;
        // "&Select", "&All".
        rt::Post(rt::Event::Accepted, tdp::kAcSelectAll, w->OwnerThread());
        settle({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        // "Sta&tistics..." in the popup, and the toolbar's "Archive Information".
        dialogs.Push(rt::DialogAnswer{true, {}, 5});
        QApplication::sendEvent(view->viewport(), &right);
        // The first round finds the window opened by the popup and, once it is closed, posts the
        // toolbar's command for the second. Both must report the ten members of the archive.
        for (int i = 0; i < 2; ++i) {
            rt::Window* info = WaitWindow("ZIP Information");
            if (!info)
                return;
            infoFiles.push_back(info->GetText(tdp::LSZipArchive::kInfoValue));
            uitest::Click(info, tdp::LSZipArchive::kInfoOk);
            WaitFor([] { return uitest::Titled("ZIP Information") == nullptr; }, "OK");
            if (i == 0)
                Command(frame, tdp::kBfToolInformation);
        }
        // A double click hands the row to the frame's extract command.
        press(4, Qt::NoModifier, QEvent::MouseButtonDblClick);
        // Cancel ends the dialog without extracting; the test needs just its opening as proof that
        // the double click reached the frame.
        if (rt::Window* extract = WaitWindow("Extract from Archive"))
            uitest::Click(extract, tdp::LSZipArchive::kOpCancel);
        WaitFor([] { return uitest::Titled("Extract from Archive") == nullptr; }, "the close");
    });
    const std::vector<std::vector<int>> expectedMarks = {
        {3}, {3, 4, 5, 6}, {3, 4, 5}, {8}, {2, 8}, {1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(marks, expectedMarks);
    // The marks show only while there is more than the highlighted row.
    EXPECT_EQ(selected, (std::vector<int>{1, 4, 3, 1, 2, 1, 10}));
    EXPECT_EQ(infoFiles, (std::vector<std::string>{"10", "10"}));
    EXPECT_EQ(firstAfterPopup, "a.txt");
    EXPECT_EQ(firstAfterDescending, "j.txt");
    // Fatal, since Asked()[1] is read next.
    ASSERT_GE(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[1].kind, rt::DialogKind::Popup);
    EXPECT_EQ(dialogs.Asked()[1].value, tdp::kContentsPopup);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(BackupDir, AdvancedStartsTheBuiltAssistantInTheCatalogueFolder) {
    const std::string list = "tdpdata.tps, tdpalbum.tps";
    qint64 pid = 0;
    // Replaces the way the assistant is launched: the name the program asks for is checked, but
    // the binary of this build is started in its place. The arguments travel as separate strings
    // and not through a shell, so the blanks and commas in the list cannot split it.
    tdp::SetAssistantStarter([&](const std::filesystem::path& program,
                                 const std::vector<std::string>& args) {
        EXPECT_EQ(program.filename(), "qorbacka");
        QStringList qargs;
        for (const std::string& x : args)
            qargs << QString::fromStdString(x);
        return QProcess::startDetached(QStringLiteral(QORBACKA_PROGRAM), qargs,
                                       QString::fromStdString(fs::current_path().string()), &pid);
    });
    tdp::SetCommandArguments({list, "second"});
    uitest::RunProgram([] {
        // As in RunAssistant, the click comes from a thread started beforehand, because the main
        // procedure runs the window itself.
        rt::Start([] {
            if (rt::Window* w = WaitWindow("Backup / Restore"))
                uitest::Click(w, tdp::kQorAdvanced);
        });
        tdp::QORBackMain();
    });
    // Everything below needs a real process number. With 0, kill() would signal the test's own
    // process group.
    ASSERT_GT(pid, 0);
    // The assistant runs with the list as one argument, in the catalogue folder.
    std::string cmdline;
    // The new process may not have its command line in place yet, so it is polled up to 100 times
    // with 20 ms between, about two seconds in all.
    for (int i = 0; i < 100 && cmdline.empty(); ++i) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        // The arguments in this file are separated by NUL bytes. Taking '\1' as the delimiter,
        // which does not occur in them, reads them all in one go with the NULs kept.
        std::getline(in, cmdline, '\1');
        if (cmdline.empty())
            ::usleep(20000);
    }
    // The folder is read before the process is killed, as its /proc entry goes away with it.
    const fs::path cwd = fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd");
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // Each NUL is appended as a char; inside a string literal it would end the text early. The
    // list shows up as one argument between two NULs, with its comma and blank intact.
    EXPECT_EQ(cmdline, std::string(QORBACKA_PROGRAM) + '\0' + list + '\0' + "second" + '\0');
    EXPECT_EQ(cwd, fs::current_path());
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(BackupDir, ArchiveCommentSavedNowLaterOrNot) {
    Zip("ten.zip", {"a.txt", "b.txt"});
    rt::ScriptedDialogs dialogs({rt::DialogAnswer{true, "ten.zip"}});
    std::vector<std::string> shownComments;
    std::string afterNow, afterCancel;
    int laterFlag = -1;
    auto unzipComment = [] {
        // unzip -z prints a heading line as well as the comment, and errors land in the same file,
        // so callers search the text or compare two whole outputs. The file is overwritten on each
        // call.
        std::system("unzip -z ten.zip > comment.txt 2>&1");
        std::ifstream in("comment.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    RunAssistant([&](rt::Window* frame) {
        Command(frame, tdp::kBfOpenArchive);
        if (!WaitWindow("ten.zip"))
            return;
        // The order carries the test: the first text is written to the archive, the second must
        // change neither the archive nor the text the window offers, and the third is held back
        // for the next add.
        const struct {
            const char* typed;
            int button;
        } steps[] = {{"Kept for the winter", tdp::LSZipArchive::kCommentNow},
                     {"Thrown away", tdp::LSZipArchive::kCommentCancel},
                     {"For the next add", tdp::LSZipArchive::kCommentLater}};
        for (const auto& step : steps) {
            Command(frame, tdp::kBfToolComment);
            rt::Window* w = WaitWindow("Archive Comment");
            if (!w)
                return;
            auto* text = qobject_cast<QPlainTextEdit*>(w->Widget(tdp::LSZipArchive::kCommentText));
            ASSERT_NE(text, nullptr);
            // Read before the new text is put in, so this is what the window opened with. The
            // third reading is still "Kept for the winter", which shows that the cancelled text
            // was dropped.
            shownComments.push_back(text->toPlainText().toStdString());
            text->setPlainText(QString::fromUtf8(step.typed));
            uitest::Click(w, step.button);
            // The window must be gone before unzip reads the archive, so that the button's work is
            // finished.
            WaitFor([] { return uitest::Titled("Archive Comment") == nullptr; }, "the close");
            if (step.button == tdp::LSZipArchive::kCommentNow)
                afterNow = unzipComment();
            if (step.button == tdp::LSZipArchive::kCommentCancel)
                afterCancel = unzipComment();
        }
        laterFlag = tdp::Archive().ADDARCHIVECOMMENT;
    });
    EXPECT_EQ(shownComments,
              (std::vector<std::string>{"", "Kept for the winter", "Kept for the winter"}));
    EXPECT_NE(afterNow.find("Kept for the winter"), std::string::npos) << afterNow;
    EXPECT_EQ(afterCancel, afterNow);
    // Read again after the program has ended: the text kept for later has not replaced the saved
    // one, and the flag below is what records that it is waiting.
    EXPECT_NE(unzipComment().find("Kept for the winter"), std::string::npos);
    EXPECT_EQ(laterFlag, 1);
    // unzip -t checks every member's CRC, so rewriting the comment must have left the files in the
    // archive readable.
    EXPECT_EQ(std::system("unzip -tq ten.zip >/dev/null"), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}
