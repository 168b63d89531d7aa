// The range tools' selection windows: "Export Albums and Related Songs", "Import Albums and
// Related Songs" and "Delete Albums and Related Songs". One window design, parameterised by
// the tool's texts, whether it asks for the other catalogue's folder, and the process.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/report_globals.h"
#include "core/settings.h"
#include "core/start.h"
#include "exchange/album_transfer.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// These ids tie the controls made in RunRangeTool to the cases of its event loop. The first four
// are used only when the tool has a text; the numbers are the same for both layouts, so one switch
// serves them.
enum : int {
    kText = 1,
    kPathPrompt,
    kPathEntry,
    kPathButton,
    kStartPrompt,
    kStartEntry,
    kStartButton,
    kEndPrompt,
    kEndEntry,
    kEndButton,
    kOkButton,
    kCancelButton,
};

// What differs between the tools. The text does two jobs: it is shown in the window, and being
// non-empty it turns on the folder row, the transfer lock and the check of the other catalogue.
// The importing flag goes to that check alone, so a tool without a text does not use it.
struct RangeTool {
    const char* name; // the procedure's name, also its position key
    const char* caption;
    const char* text; // empty: the tool asks for no folder
    bool importing;
    rt::Long (*process)(const FileNumberRange&);
};

// The file-number buttons pick an album of this catalogue.
void PickFileNumber(rt::FixedText<30>& global) {
    // Album is opened here because RunRangeTool opens no file itself.
    FileUse use{&Album};
    use.Open();
    Album.Clear();
    // The field carries the number both ways: the one in the global goes in before the call, the
    // picked one is read back after it.
    ALB.FileNumber = global.str();
    CallRequest = SelectRequest;
    CallProcedure(kSelectAlbum);
    // A pick that was not completed leaves the global, and so the entry, as it was.
    if (CallResponse == ResponseCompleted)
        global = ALB.FileNumber.str();
}

void RunRangeTool(const RangeTool& tool) {
    ProcedureScope scope;
    const bool transfer = tool.text[0] != '\0';
    rt::FixedText<255> path;
    // The rows hang from this offset. With a folder row the range starts at 36 and the window is
    // 88 high; without it they are 6 and 58. The buttons stand at top + 34 and are 14 high, which
    // leaves 4 below them in both layouts.
    const int top = transfer ? 36 : 6;
    rt::Window w(tool.caption, 310, top + 52);
    w.SetFont("MS Sans Serif", 8);
    if (transfer) {
        w.String(kText, tool.text, {6, 6, 300, 10});
        w.Prompt(kPathPrompt, "Path to files:", {6, 21, 70, 10});
        w.Entry(kPathEntry, path, "@s255", {80, 20, 204, 11});
        w.Button(kPathButton, "...", {288, 19, 16, 13}).Tip("Choose the folder");
    }
    w.Prompt(kStartPrompt, "&Starting File Number:", {6, top + 1, 72, 10});
    // The range entries are bound to the shared globals, while the path is a local. That is why
    // PickFileNumber can change an entry by writing its global, with w.Display() afterwards to
    // show it.
    w.Entry(kStartEntry, StartingFileNumber, "@s30", {80, top, 130, 11});
    w.Button(kStartButton, "...", {214, top - 1, 16, 13}).Tip("Select an album");
    w.Prompt(kEndPrompt, "&Ending File Number:", {6, top + 17, 72, 10});
    w.Entry(kEndEntry, EndingFileNumber, "@s30", {80, top + 16, 130, 11});
    w.Button(kEndButton, "...", {214, top + 15, 16, 13}).Tip("Select an album");
    w.Button(kOkButton, "&OK", {200, top + 34, 50, 14}).Icon("OK.ICO").Default();
    w.Button(kCancelButton, "Cancel", {254, top + 34, 50, 14}).Icon("CANCEL.ICO");
    // One copy serves both the restore and the save, so they use the same name even if the global
    // changes while the window is open.
    const std::string positions = PositionFileName.str();
    w.Open();
    rt::RestoreWindowPosition(w, positions, tool.name);
    // Only a process that ran replaces this, so Cancel, a busy lock or a refused folder answers as
    // cancelled.
    rt::Long response = ResponseCancelled;
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow) {
            // The path entry exists only in the transfer layout, so the first field to fill
            // differs.
            w.Select(transfer ? kPathEntry : kStartEntry);
            continue;
        }
        if (ev->event != rt::Event::Accepted)
            continue;
        switch (ev->control) {
        case kPathButton: {
            std::string folder = path.str();
            // The dialog works on a copy, and path changes only when it returns true.
            if (rt::FolderDialog("Choose a File", folder)) {
                path = folder;
                w.Display();
            }
            break;
        }
        case kStartButton:
            PickFileNumber(StartingFileNumber);
            w.Display();
            break;
        case kEndButton:
            PickFileNumber(EndingFileNumber);
            w.Display();
            break;
        case kOkButton: {
            // This must come before the range and the path are read, since both are taken from the
            // variables behind the entries.
            w.Update();
            // The range is taken now: other windows edit the globals while the run goes on.
            const FileNumberRange range{StartingFileNumber.str(), EndingFileNumber.str()};
            if (!transfer) {
                response = tool.process(range);
                w.Post(rt::Event::CloseWindow);
                break;
            }
            // The lock lives to the end of this case block, so it spans the folder check, Use()
            // and the whole run. When it is not held the window stays open and OK can be pressed
            // again.
            TransferLock lock;
            if (!lock.held()) {
                rt::Message(
                    "Another transfer between catalogues is running; please wait until it ends.",
                    "Error", rt::Icon::Exclamation, rt::ButtonOk);
                break;
            }
            const OtherCatalogue other{path.str()};
            // An empty string means the folder is accepted; anything else is the message to show.
            // A refusal keeps the window open with the path selected.
            if (const std::string refused = other.Check(tool.importing); !refused.empty()) {
                rt::Message(refused, "Error", rt::Icon::Exclamation, rt::ButtonOk);
                w.Select(kPathEntry);
                break;
            }
            // The process is given just the range, so the other catalogue has to be put in use
            // before it starts.
            other.Use();
            response = tool.process(range);
            w.Post(rt::Event::CloseWindow);
            break;
        }
        case kCancelButton:
            w.Post(rt::Event::CloseWindow);
            break;
        default:
            break;
        }
    }
    // The buttons post CloseWindow instead of returning, so closing by them comes through here and
    // the position is saved.
    rt::SaveWindowPosition(w, positions, tool.name);
    scope.Respond(response);
}

} // namespace

void ExportAlbumsSelection() {
    RunRangeTool(
        {"ExportAlbumsSelection", "Export Albums and Related Songs",
         "This function will export album and song information to another Tunedeck Pro database.",
         false, ExportAlbumsProcess});
}

void ImportAlbumsSelection() {
    RunRangeTool(
        {"ImportAlbumsSelection", "Import Albums and Related Songs",
         "This function will import album and song information from another Tunedeck Pro database.",
         true, ImportAlbumsProcess});
}

// The empty text is what leaves out the folder row and sends OK straight to the process, without
// lock or check.
void DeleteAlbumsSelection() {
    RunRangeTool({"DeleteAlbumsSelection", "Delete Albums and Related Songs", "", false,
                  DeleteAlbumsProcess});
}

} // namespace tdp
