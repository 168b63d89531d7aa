// The backup assistant's frame: menu, toolbar, archive commands, reminder, start and end.
#include "backup/backup_frame.h"

#include "backup/archive_contents.h"
#include "backup/backup_about.h"
#include "backup/data_file_guard.h"
#include "backup/lszip_archive.h"
#include "backup/qorback_window.h"
#include "backup/zip_progress_proc.h"
#include "core/help.h"
#include "core/procedures.h"
#include "runtime/base/message.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QToolBar>

namespace tdp {

// Runs the backup assistant from its option defaults to its teardown: QORBackAMain resets the
// shared state, installs the data file guards and starts the archive object, then BackupFrame
// builds the window and feeds its events to Command. Command works on the one Archive() object,
// starting a run only when the step before it returns true. The archive's contents window has a
// thread of its own, whose number is kept in QBA. Zero there means none is running, so the code
// that posts CloseDown also clears the number.
AssistantGlobals QBA;

namespace {

constexpr std::size_t kContentsStack = 25000;

// Built on the first call and kept until the process ends, so the pointer BindKitOnce gives the
// kit stays valid after the window that bound it has closed.
ZipProgressProc& Receiver() {
    static ZipProgressProc receiver(Archive());
    return receiver;
}

struct MenuEntry {
    int number; // 0: a menu or a separator without a number of its own
    int parent; // 0: the menu bar
    const char* caption;
    const char* hint;
    bool menu = false;
    bool separator = false;
};

// File and Help get numbers far from the commands' own, which run from -2 to -37, so their items
// can name them as parent without clashing with a control.
constexpr int kFileMenu = -1000, kHelpMenu = -1001;

// Entries are created in this order, so a menu must stand above the items that name it as parent.
// A new command also needs a case in Command, or choosing it does nothing.
const MenuEntry kMenu[] = {
    {kFileMenu, 0, "&File", "", true},
    {kBfNewArchive, kFileMenu, "&New Archive...", ""},
    {kBfOpenArchive, kFileMenu, "&Open Archive...", ""},
    {kBfCloseArchive, kFileMenu, "&Close Archive", ""},
    {0, kFileMenu, "", "", false, true},
    {kBfInformation, kFileMenu, "&Information...", ""},
    {0, kFileMenu, "", "", false, true},
    {kBfPrintSetup, kFileMenu, "P&rint Setup...", "Setup Printer"},
    {0, kFileMenu, "", "", false, true},
    {kBfExit, kFileMenu, "E&xit", "Exit this application"},
    {kBfEditMenu, 0, "&Edit", "", true},
    {kBfCut, kBfEditMenu, "Cu&t", "Remove item to Windows Clipboard"},
    {kBfCopy, kBfEditMenu, "&Copy", "Copy item to Windows Clipboard"},
    {kBfPaste, kBfEditMenu, "&Paste", "Paste contents of Windows Clipboard"},
    {kBfActionsMenu, 0, "&Actions", "", true},
    {kBfAdd, kBfActionsMenu, "Add...", ""},
    {kBfDelete, kBfActionsMenu, "Delete...", ""},
    {kBfExtract, kBfActionsMenu, "Extract...", ""},
    {kBfTest, kBfActionsMenu, "Test...", ""},
    {kBfOptionsMenu, 0, "&Options", "", true},
    {kBfPreferences, kBfOptionsMenu, "&Zip Preferences...", ""},
    {kHelpMenu, 0, "&Help", "Windows Help", true},
    {kBfHelpContents, kHelpMenu, "&Contents", "View the contents of the help file"},
    {kBfHelpSearch, kHelpMenu, "&Search for Help On...", "Search for help on a subject"},
    {kBfHelpHowTo, kHelpMenu, "&How to Use Help", "How to use Windows Help"},
    {kBfAbout, kHelpMenu, "&About...", ""},
};

struct ToolEntry {
    int number;
    const char* tip;
    const char* icon;
};
const ToolEntry kTools[] = {
    {kBfToolNew, "New Archive", "New.ico"},
    {kBfToolOpen, "Open Archive", "Open.ico"},
    {kBfToolAdd, "Zip Items", "Addfile.ico"},
    {kBfToolExtract, "Unzip Items", "Extrfile.ico"},
    {kBfToolTest, "Test Data Integrity", "Bugtest.ico"},
    {kBfToolInformation, "Archive Information", "Statist.ico"},
    {kBfToolDelete, "Delete Items", "Delfile.ico"},
    {kBfToolAbout, "About LSZip", "help.ico"},
    {kBfToolComment, "Archive Comment", "Notepad.ico"},
};

// The menu's Add, Delete, Extract and Test are not in kArchiveCommands themselves; they are
// reached through the Actions menu, which is switched as a whole.
void EnableArchiveCommands(rt::Window& w, bool on) {
    for (int n : kArchiveCommands)
        w.Enable(n, on);
}

// The contents window of the archive now named: the old one is closed down first.
void StartContents() {
    // The number is cleared together with the post, so a second CloseDown cannot go to a thread
    // that has already been told to end.
    if (QBA.ContentsThread != 0) {
        rt::Post(rt::Event::CloseDown, 0, QBA.ContentsThread);
        QBA.ContentsThread = 0;
    }
    QBA.ContentsThread = rt::Start(ArchiveContents, kContentsStack);
}

// An empty name means that no archive was chosen: no contents thread is started and the commands
// keep their state. The toolbar's New and Open pass fromMenu as false and so leave the path switch
// as it was.
void NewOrOpen(rt::Window& w, bool isNew, bool fromMenu) {
    LSZipArchive& a = Archive();
    a.ZIPARCHIVENAME = isNew ? a.NewArchiveDialog() : a.OpenArchiveDialog();
    if (!a.ZIPARCHIVENAME.empty()) {
        if (fromMenu && !isNew)
            EnableArchiveCommands(w, true);
        StartContents();
        if (fromMenu && isNew)
            EnableArchiveCommands(w, true);
    }
    // The menu's New and Open, named or cancelled, leave the next add storing no folders.
    if (fromMenu)
        a.PATHINFORMATIONSWITCH = 1;
}

void CloseArchiveCommand(rt::Window& w) {
    // Close Archive is not among the commands switched off without an archive, so it can be chosen
    // at any time; with no contents thread it does nothing.
    if (QBA.ContentsThread <= 0)
        return;
    rt::Post(rt::Event::CloseDown, 0, QBA.ContentsThread);
    QBA.ContentsThread = 0;
    w.SetTitle(kFrameTitle);
    Archive().CloseArchive();
    EnableArchiveCommands(w, false);
}

// Once per list of files: the reminder to back them up.
void Reminder() {
    const std::vector<std::string>& args = CommandArguments();
    const std::string first = args.empty() ? std::string() : args.front();
    // Trailing blanks are dropped for the test and the message, and an argument of blanks alone
    // counts as none.
    const std::string clipped(rt::RTrim(first));
    if (clipped.empty())
        return;
    // Only the latest list is remembered, so starting with A, then B, then A again shows the
    // message three times.
    if (rt::GetIni(kWarningIni, "QORBackup", "LastWarning") == clipped)
        return;
    rt::Message("We recommend that you back up the following file(s):\r" + clipped +
                    "\r\rTIP:  Create a new archive (File->New Archive) and then add the above "
                    "file(s) (Actions->Add).",
                "QOR Backup Assistant", rt::Icon::None, rt::ButtonOk);
    rt::PutIni(kWarningIni, "QORBackup", "LastWarning", first);
}

void FrameOpening(rt::Window& w) {
    BindKitOnce(w);
    // Both texts are exactly 18 characters long, which fills QBA.environment and the @s18 field in
    // AboutBackup; a longer wording would not fit.
    QBA.environment = sizeof(void*) == 8 ? "64-bit Environment" : "32-bit Environment";
    if (const std::string icon = rt::FindImage("RED.ICO"); !icon.empty())
        QApplication::setWindowIcon(QIcon(QString::fromStdString(icon)));
    QBA.frameWindow = &w;
    QBA.frameThread = rt::Thread();
    // Command treats this number as the Unzip Items button, so accepting the list leads to
    // ExtractItems and, if that returns true, to RunExtract.
    QBA.listCommand = kBfToolExtract;
    // Comes last, so that the frame's globals are in place before the message box can appear.
    Reminder();
}

void Command(rt::Window& w, int control) {
    LSZipArchive& a = Archive();
    // Menu and toolbar twins have separate numbers. They share a case except for New and Open,
    // where NewOrOpen must be told which of the two was used.
    switch (control) {
    case kBfToolNew:
        NewOrOpen(w, true, false);
        break;
    case kBfToolOpen:
        NewOrOpen(w, false, false);
        break;
    case kBfNewArchive:
        NewOrOpen(w, true, true);
        break;
    case kBfOpenArchive:
        NewOrOpen(w, false, true);
        break;
    case kBfCloseArchive:
        CloseArchiveCommand(w);
        break;
    case kBfAdd:
    case kBfToolAdd:
        // A false return ends the command before anything is run; Delete, Extract and Test follow
        // the same two steps.
        if (a.AddItems())
            a.RunAdd();
        break;
    case kBfDelete:
    case kBfToolDelete:
        if (a.DeleteItems())
            a.RunDelete();
        break;
    case kBfExtract:
    case kBfToolExtract:
        if (a.ExtractItems())
            a.RunExtract();
        break;
    case kBfTest:
    case kBfToolTest:
        if (a.TestItems())
            a.RunTest();
        break;
    case kBfInformation:
    case kBfToolInformation:
        a.ArchiveInformation();
        break;
    case kBfToolComment:
        a.ArchiveComment();
        break;
    case kBfPreferences:
        a.ZipPreferences();
        break;
    case kBfPrintSetup:
        rt::PrinterSetupDialog();
        break;
    case kBfExit:
        w.Post(rt::Event::CloseWindow);
        break;
    case kBfCut:
        rt::EditCut();
        break;
    case kBfCopy:
        rt::EditCopy();
        break;
    case kBfPaste:
        rt::EditPaste();
        break;
    case kBfHelpContents:
    case kBfHelpSearch:
    case kBfHelpHowTo:
        ShowHelp();
        break;
    case kBfAbout:
    case kBfToolAbout:
        AboutBackup();
        break;
    default:
        break;
    }
}

} // namespace

void BindKitOnce(rt::Window& w) {
    LSZipArchive& a = Archive();
    // A nonzero HWNDCW marks the kit as bound, so a later call from FrameOpening or SystemInfo
    // ends here.
    if (a.HWNDCW != 0)
        return;
    // The handle is found by the window's address among the open windows, so the window must
    // already be open, which is why callers wait for OpenWindow. If it is not listed,
    // FIRSTWINDOWHANDLE keeps its old value.
    for (const rt::WindowInfo& info : rt::OpenWindows())
        if (info.window == &w)
            a.FIRSTWINDOWHANDLE = info.handle;
    a.InitKitWindows(true, &Receiver());
    a.InitKitWindows(false, &Receiver());
}

void BackupFrame() {
    rt::Window w(kFrameTitle, 440, 290);
    w.Frame().Resizable();
    w.SetFont("MS Sans Serif", 8);
    w.SetWindowIcon("ADDFILE.ICO");
    for (const MenuEntry& e : kMenu) {
        if (e.separator) {
            w.MenuSeparator(e.parent);
            continue;
        }
        rt::Control c =
            e.menu ? w.Menu(e.number, e.caption, e.parent) : w.Item(e.number, e.caption, e.parent);
        if (*e.hint)
            c.Hint(e.hint);
    }
    for (const ToolEntry& t : kTools)
        w.ToolButton(t.number, t.tip, t.icon).Tip(t.tip);
    // The buttons show icons alone, which leaves the tip as their visible wording.
    if (QToolBar* bar = w.MainWindow()->findChild<QToolBar*>()) {
        bar->setMovable(false);
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // Until an archive is named, the commands that work on one are off.
    EnableArchiveCommands(w, false);
    w.Open();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            FrameOpening(w);
            break;
        case rt::Event::Accepted:
            Command(w, ev->control);
            break;
        default:
            break;
        }
    }
    // frameWindow points at the local window, which is gone once this function returns, so it must
    // not keep its value.
    QBA.frameWindow = nullptr;
    QBA.frameThread = 0;
    QBA.ContentsThread = 0;
}

void QORBackAMain() {
    LSZipArchive& a = Archive();
    // The reset has to come before kitRelease is set below, because it zeroes that field too.
    QBA = {};
    a.CloseArchive();
    a.USEFOLDERNAMES = 1;
    a.COMPRESSIONLEVELSWITCH = 2;
    // The starting value; the menu's New and Open change it to 1 in NewOrOpen.
    a.PATHINFORMATIONSWITCH = 3;
    a.RECURSESUBDIRECTORIESSWITCH = 0;
    a.ACTION = 1;
    a.SYSTEMANDHIDDEN = a.MOVEFILES = a.LATESTDATE = a.CREATEMULTIPLEVOLUME = 0;
    a.ADDFILECOMMENT = a.ADDARCHIVECOMMENT = a.ENCRYPTDATA = a.USETEMPDIR = 0;
    // "QORBackA.INI" holds no setting of the program's own: nothing to read.
    QBA.kitRelease = kKitRelease;
    // Live data files: an add reads each as one snapshot, an extract never replaces one that
    // another program holds open.
    InstallDataFileGuards();
    // The guards are installed before this and before the frame can run a command, so no add or
    // extract started from the frame goes without them. Teardown waits until the frame has closed.
    a.Init("");
    BackupFrame();
    a.Teardown();
}

} // namespace tdp
