// "CD Binder Pages": the page style and the file-number range, then the
// binder or flap report on the window's own thread.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/report_globals.h"
#include "core/start.h"
#include "labels/album_page_runs.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Collects a page style and two file numbers in a small window, then starts the flap or binder
// report. The controls are bound to the shared PageStyle, StartingFileNumber and EndingFileNumber,
// so the choices stand there when a report procedure is called without arguments. The ids below
// tie the controls built in CDBinderPages to the cases of its event loop. The lookup buttons fill
// an entry through the album list, which answers in CallResponse and the Album buffer.
enum Controls {
    kPicture = 1,
    kStyle,
    kBinder,
    kFlap,
    kStartPrompt,
    kStart,
    kStartLookup,
    kEndPrompt,
    kEnd,
    kEndLookup,
    kOk,
    kCancel,
};

// A lookup button: the chosen album's file number goes into the entry.
void LookUp(rt::Window& w, rt::FixedText<30>& bound) {
    // The request must be set before the call, as the called procedure takes no arguments.
    CallRequest = SelectRequest;
    CallProcedure(kSelectAlbum);
    // Any other answer leaves the entry as it was.
    if (CallResponse != ResponseCompleted)
        return;
    // At most 20 characters are taken, although the bound field holds 30; a shorter number is
    // taken whole.
    bound = ALB.FileNumber.str().substr(0, 20);
    w.Display();
}

} // namespace

void CDBinderPages() {
    ProcedureScope scope;
    {
        // The inner block ends the life of the window and of the file use before the procedure
        // gives its response.
        FileUse files{&Album};
        files.Open();
        rt::Window w("CD Binder Pages", 230, 130);
        w.SetFont("MS Sans Serif", 8);
        w.SetWindowIcon("NOTEPAGE.ICO");
        w.Image(kPicture, "FILECAB.GIF", {3, 2, 0, 0});
        w.Option(kStyle, "Page Style", PageStyle, {78, 20, 128, 36});
        w.Radio(kBinder, kStyle, "Binder", {100, 36, 40, 10}).Value("Binder");
        w.Radio(kFlap, kStyle, "Flap", {151, 37, 40, 10}).Value("Flap");
        w.Prompt(kStartPrompt, "&Starting File Number:", {8, 68, 68, 10});
        w.Entry(kStart, StartingFileNumber, "@s30", {78, 65, 124, 12}).Tip("Starting File Number");
        w.Button(kStartLookup, "...", {206, 65, 17, 14});
        w.Prompt(kEndPrompt, "&Ending File Number:", {8, 86, 68, 10});
        w.Entry(kEnd, EndingFileNumber, "@s30", {78, 86, 124, 12}).Tip("Ending File Number");
        w.Button(kEndLookup, "...", {206, 84, 17, 14});
        w.Button(kOk, "&OK", {115, 107, 54, 19}).Icon("OK.ICO").Default();
        w.Button(kCancel, "Cancel", {169, 107, 54, 19}).Icon("CANCEL.ICO");
        w.Open();
        rt::RestoreWindowPosition(w, ".\\POSITION.INI", "CDBinderPages");
        while (auto ev = w.Accept()) {
            switch (ev->event) {
            case rt::Event::Accepted:
                switch (ev->control) {
                case kStartLookup:
                    LookUp(w, StartingFileNumber);
                    break;
                case kEndLookup:
                    LookUp(w, EndingFileNumber);
                    break;
                case kOk:
                    // Any style other than "Flap", a blank one included, prints the binder pages.
                    if (PageStyle == std::string_view("Flap"))
                        ReportCDFlapPages();
                    else
                        ReportCDBinderPages();
                    // Closing is posted as an event, so the loop ends through Accept, and only
                    // after the report procedure has returned.
                    w.Post(rt::Event::CloseWindow);
                    break;
                case kCancel:
                    w.Post(rt::Event::CloseWindow);
                    break;
                default:
                    break;
                }
                break;
            case rt::Event::Rejected:
                rt::Beep();
                w.Display(ev->control);
                w.Select(ev->control);
                break;
            default:
                rt::DefaultEvent(w, *ev, rt::FocusRefresh::None);
                break;
            }
        }
        // Saved under the same section name that the restore reads, while the window object still
        // exists.
        rt::SaveWindowPosition(w, ".\\POSITION.INI", "CDBinderPages");
    }
    scope.Respond(ResponseCancelled);
}

} // namespace tdp
