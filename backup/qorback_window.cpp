// QORBack's "Backup / Restore" window and its runs.
#include "backup/qorback_window.h"

#include "backup/data_file_guard.h"
#include "backup/lszip_archive.h"
#include "runtime/base/message.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <QCoreApplication>
#include <QProcess>
#include <QWidget>
#include <cctype>

namespace fs = std::filesystem;

namespace tdp {

// Lets the user choose backup or restore, name a ZIP archive and start the run. QORBackMain loads
// the remembered choices into GLO, the window edits them there, and OK leads to BackupFlow or
// RestoreFlow, which drive the shared Archive object between Init and Teardown. The kit is bound
// to that object when the window opens, before a flow can run. Advanced starts a separate
// assistant program and closes this window.
QORBackGlobals GLO;

namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}

bool RealStart(const fs::path& program, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    // The assistant runs detached, so it lives on when this program ends, and it starts in this
    // program's current folder.
    return QProcess::startDetached(QString::fromStdString(program.string()), args,
                                   QString::fromStdString(fs::current_path().string()));
}

AssistantStarter& Starter() {
    static AssistantStarter starter;
    return starter;
}

bool OnDiskette(const std::string& name) {
    // "a:Backup.zip" is on a diskette; "Backup.zip" is not, as its second character is no colon.
    if (name.size() < 2 || name[1] != ':')
        return false;
    // toupper is undefined for negative values, which a plain char may hold, hence the cast.
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return drive == 'A' || drive == 'B';
}

int AskOKCancel(const std::string& caption, const std::string& text) {
    rt::MessageRequest r;
    r.text = text;
    r.caption = caption;
    r.icon = rt::Icon::Question;
    // The answer is the button's position: RestoreFlow goes on only at 1, which is OK. The default
    // is 2, Cancel.
    r.custom = "&OK|Cancel";
    r.defaultButton = 2;
    return rt::Message(r);
}

void ShowInformation(const std::string& caption, const std::string& text) {
    rt::Message(text, caption, rt::Icon::Information, rt::ButtonOk);
}

// The backup assistant, started with the first three arguments as a list:
// no shell and no re-splitting, so an argument stays one argument.
void StartAssistant() {
    const fs::path program =
        fs::path(QCoreApplication::applicationDirPath().toStdString()) / "qorbacka";
    std::vector<std::string> args;
    for (size_t i = 0; i < 3 && i < Arguments().size(); ++i)
        args.push_back(Arguments()[i]);
    // Only empty arguments at the end are dropped: "a", "", "" becomes "a", while "", "b", ""
    // keeps its first empty one, so "b" stays second.
    while (!args.empty() && args.back().empty())
        args.pop_back();
    // While no starter is set, the real program is started.
    const bool started = Starter() ? Starter()(program, args) : RealStart(program, args);
    if (!started) {
        rt::Message("Unable to run QORBACKA.EXE.", "Error", rt::Icon::None, rt::ButtonOk);
        return;
    }
    // Reached only when the assistant has started; after a failure the window stays open.
    rt::TopWindow()->Post(rt::Event::CloseWindow);
}

} // namespace

void QORBackIni::FetchPreserved() {
    GLO.ArchiveName = rt::GetIni(kQORBackIni, "Preserved", "GLO:ArchiveName");
    GLO.Operation = rt::GetIni(kQORBackIni, "Preserved", "GLO:Operation");
}

// Runs after the window has closed, so the choices are kept after Cancel too.
void QORBackIni::StorePreserved() {
    rt::PutIni(kQORBackIni, "Preserved", "GLO:ArchiveName", GLO.ArchiveName.str());
    rt::PutIni(kQORBackIni, "Preserved", "GLO:Operation", GLO.Operation.str());
}

void SetCommandArguments(std::vector<std::string> arguments) {
    Arguments() = std::move(arguments);
}

const std::vector<std::string>& CommandArguments() {
    return Arguments();
}

AssistantStarter SetAssistantStarter(AssistantStarter starter) {
    // The previous starter is handed back, so the caller can put it in place again later.
    AssistantStarter previous = std::move(Starter());
    Starter() = std::move(starter);
    return previous;
}

void BackupFlow() {
    LSZipArchive& a = Archive();
    a.Init("");
    // The name has to come before the mask, because SetFileSpec refuses a mask while no archive is
    // named.
    a.SetArchiveName(GLO.ArchiveName.str());
    if (OnDiskette(GLO.ArchiveName.str()))
        a.CREATEMULTIPLEVOLUME = 1;
    a.SetFileSpec("*.TPS");
    // Only success is announced here; BackupRun has already shown its own box for a failure.
    if (a.BackupRun() == 0)
        ShowInformation("Information", "Backup complete.");
    a.Teardown();
}

void RestoreFlow() {
    LSZipArchive& a = Archive();
    // Asked before Init, so a refusal leaves nothing to tear down.
    if (OnDiskette(GLO.ArchiveName.str()) &&
        AskOKCancel("Restore from Diskette Backup",
                    "The system will restore from a diskette backup.  Insert the backup "
                    "diskette in the floppy drive.") != 1)
        return;
    a.Init("");
    a.SetArchiveName(GLO.ArchiveName.str());
    a.ZIPWILDCARD = "*.*";
    // The whole archive is tested first, and files are replaced only when the test returns 0.
    if (a.TestRun() == 0) {
        // The test run cleared the mask, so it is set again for the restore.
        a.ZIPWILDCARD = "*.*";
        a.ZIPDESTDIR = fs::current_path().string();
        a.OVERWRITEEXISTINGFILES = 1;
        if (a.RestoreRun() == 0)
            ShowInformation("Information", "Files successfully restored.");
    }
    a.Teardown();
}

void QORBackMainWindow() {
    // Defaults only fill what the stored choices left empty, and they are set before the controls
    // are bound to these fields.
    if (GLO.ArchiveName.empty())
        GLO.ArchiveName = "Backup.zip";
    if (GLO.Operation.empty())
        GLO.Operation = kBackupOperation;
    LSZipArchive& a = Archive();

    rt::Window w("Backup / Restore", 299, 139);
    w.SetFont("MS Sans Serif", 8);
    w.SetWindowIcon("backup.ico");
    w.SetHelp("InternalBackup");
    w.Box(kQorFrame, {4, 4, 292, 114});
    w.Box(kQorPictureFrame, {8, 10, 80, 100});
    w.Image(kQorPicture, "IMAGES01.GIF", {8, 12, 80, 60});
    w.String(kQorLine1, "This option allows you to create or restore from", {92, 10, 200, 10});
    w.String(kQorLine2, "a standard ZIP archive.", {92, 20, 200, 10});
    w.String(kQorSelect, "Select an operation:", {92, 34, 200, 10});
    w.Option(kQorOperation, "", rt::Bind(GLO.Operation), {92, 40, 184, 34});
    w.Radio(kQorBackupRadio, kQorOperation, "&Backup to an archive", {92, 46, 150, 10});
    w.Radio(kQorRestoreRadio, kQorOperation, "&Restore from an archive", {92, 58, 150, 10});
    // The entry follows its prompt, so that the prompt's hot key reaches it.
    w.Prompt(kQorNamePrompt, "Select a name for the &archive:", {92, 76, 184, 10});
    w.Entry(kQorArchiveName, rt::Bind(GLO.ArchiveName), "@s255", {92, 90, 184, 12});
    w.String(kQorBackupText, "Backup /", {12, 74, 74, 16}).Font("Arial", 16, true);
    w.String(kQorRestoreText, "Restore", {30, 90, 56, 16}).Font("Arial", 16, true);
    for (int n : {kQorBackupText, kQorRestoreText})
        if (QWidget* text = w.Widget(n))
            text->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
    w.Button(kQorLookup, "...", {276, 90, 12, 12});
    w.Button(kQorAdvanced, "&Advanced", {248, 121, 48, 14});
    w.Button(kQorOk, "&OK", {144, 121, 48, 14}).Icon("OK.ICO").Default();
    w.Button(kQorCancel, "Cancel", {196, 121, 48, 14}).Icon("cancel.ico");
    w.SetAlert(0, rt::key::Escape);
    w.Open();
    rt::RestoreWindowPosition(w, kQORBackIni, "Main");
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            // InitKitWindows copies FIRSTWINDOWHANDLE to HWNDCW, so once that is not 0 the binding
            // is not repeated. Both sides are bound: a backup works through the zip side, a test
            // or restore through the unzip side.
            if (a.HWNDCW == 0) {
                a.FIRSTWINDOWHANDLE = rt::OpenWindows().back().handle;
                a.InitKitWindows(true);
                a.InitKitWindows(false);
            }
            w.Select(kQorOperation);
            break;
        case rt::Event::Accepted:
            switch (ev->control) {
            case kQorLookup: {
                // Brings what is typed into GLO, so the dialog starts from the name on the screen.
                w.Update();
                const bool backup = GLO.Operation == kBackupOperation;
                std::string name = GLO.ArchiveName.str();
                if (rt::FileDialog(backup ? "Select Archive (Backup to...)"
                                          : "Select Archive (Restore from...)",
                                   name, "Archives|*.ZIP", backup)) {
                    GLO.ArchiveName = name;
                    w.Display(kQorArchiveName);
                }
                break;
            }
            case kQorAdvanced:
                w.Update();
                StartAssistant();
                break;
            case kQorOk: {
                w.Update();
                const std::string op = GLO.Operation.str();
                // Both the short word and the radio's own value are accepted, since Operation may
                // come from the ini file.
                if (op == "Backup" || op == kBackupOperation) {
                    BackupFlow();
                } else if (op == "Restore" || op == kRestoreOperation) {
                    RestoreFlow();
                } else {
                    // An unknown operation runs nothing: the focus goes to the choice, and the
                    // break skips the closing below, so the user can choose again.
                    w.Select(kQorOperation);
                    break;
                }
                // The window closes after a run whether it succeeded or failed.
                w.Post(rt::Event::CloseWindow);
                break;
            }
            case kQorCancel:
                w.Post(rt::Event::CloseWindow);
                break;
            default:
                break;
            }
            break;
        default:
            // Esc is Cancel; back at the front the archive name keeps what is typed in it.
            rt::DefaultEvent(w, *ev, rt::FocusRefresh::None);
            break;
        }
    }
    rt::SaveWindowPosition(w, kQORBackIni, "Main");
}

void QORBackMain() {
    QORBackIni ini;
    // The choices must be in GLO before the window opens, or its defaults would take their place.
    ini.FetchPreserved();
    InstallDataFileGuards();
    Archive().Init("");
    QORBackMainWindow();
    Archive().Teardown();
    ini.StorePreserved();
}

} // namespace tdp
