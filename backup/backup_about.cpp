// The backup assistant's About and System Info windows.
#include "backup/backup_about.h"

#include "backup/backup_frame.h"
#include "backup/lszip_archive.h"
#include "runtime/base/text.h"
#include "runtime/ui/window.h"

#include <QLabel>
#include <QtGlobal>

namespace tdp {

// Builds the About and System Info windows and runs each one's event loop until it closes.
// AboutBackup starts SystemInfo from inside its own loop, so the first window waits while the
// second is up. SystemInfo copies the release numbers into local four-character texts that its
// fields are bound to, and takes the runtime version from RuntimeVersionText once the window is
// open. RuntimeVersionText keeps the first four characters and strips trailing periods: "6.5.1" is
// cut to "6.5." and becomes "6.5", while "5.15.2" becomes "5.15".
std::string RuntimeVersionText() {
    std::string v(rt::CutChars(qVersion(), 4));
    while (!v.empty() && v.back() == '.')
        v.pop_back();
    return v;
}

void AboutBackup() {
    rt::Window w("About", 275, 203);
    w.Dialog();
    w.SetFont("MS Sans Serif", 8);
    w.Button(kAbClose, "Cl&ose", {206, 170, 65, 14}).Default();
    w.Image(kAbPicture, "0001132.gif", {3, 0, 64, 60});
    w.String(kAbName, "QOR Backup Module", {70, 8, 150, 10}).Font("MS Sans Serif", 8, true);
    w.String(kAbEnvironment, rt::Bind(QBA.environment), "@s18", {70, 18, 150, 10});
    w.String(kAbNotice1, "The backup assistant of Tunedeck Pro.", {70, 40, 200, 10});
    w.String(kAbNotice2, "It creates and opens standard zip archives and lists", {70, 56, 200, 10});
    w.String(kAbNotice3, "their members, for any files you want to keep safe.", {70, 66, 200, 10});
    w.Box(kAbPanel, {70, 122, 201, 25});
    w.String(kAbPanelText1, "Archives are written to a temporary file and renamed",
             {74, 125, 194, 9});
    w.String(kAbPanelText2, "into place, so a failed run leaves the old one as it was.",
             {74, 135, 194, 9});
    w.Line(kAbLine, {3, 151, 269, 1});
    w.Button(kAbSystemInfo, "System &Info...", {206, 186, 65, 14});
    w.Open();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            w.Select(kAbClose);
            break;
        case rt::Event::Accepted:
            if (ev->control == kAbClose) {
                // Closing is only posted here; the loop goes on until Accept has no further event
                // to give, and the function returns from there.
                w.Post(rt::Event::CloseWindow);
            } else if (ev->control == kAbSystemInfo) {
                w.Update();
                // Runs its own event loop to the end before this one takes another event.
                SystemInfo();
                w.Display();
            }
            break;
        default:
            break;
        }
    }
}

void SystemInfo() {
    LSZipArchive& a = Archive();
    // These texts are declared before the window, so they are destroyed after it and outlive the
    // fields bound to them.
    rt::FixedText<4> zipVersion(std::to_string(a.DLL_ZIP_VERSION));
    rt::FixedText<4> unzipVersion(std::to_string(a.DLL_UNZIP_VERSION));
    rt::FixedText<4> kitRelease(std::to_string(QBA.kitRelease));
    rt::FixedText<4> runtimeVersion;
    rt::Window w("System Info", 223, 110);
    w.Dialog();
    w.SetFont("MS Sans Serif", 8);
    w.Box(kSiBox, {2, 2, 219, 84});
    w.String(kSiLine1, "This dialog provides important information about the components",
             {4, 5, 215, 9});
    w.String(kSiLine2, "used in this application.", {4, 14, 215, 9});
    // Only these two lines are centred; a widget that is missing or is not a label gives a null
    // cast and is skipped.
    for (int n : {kSiLine1, kSiLine2})
        if (auto* l = qobject_cast<QLabel*>(w.Widget(n)))
            l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    w.String(kSiZipLabel, "LSZip Compression Library Release", {3, 34, 190, 10});
    w.String(kSiZipVersion, rt::Bind(zipVersion), "@s4", {203, 34, 18, 10});
    w.String(kSiUnzipLabel, "LSZip Decompression Library Release", {3, 47, 190, 10});
    w.String(kSiUnzipVersion, rt::Bind(unzipVersion), "@s4", {203, 47, 18, 10});
    w.String(kSiKitLabel, "LSZip Class Library Release", {3, 60, 190, 10});
    w.String(kSiRuntimeLabel, "Runtime Library", {3, 73, 190, 10});
    w.String(kSiRuntimeVersion, rt::Bind(runtimeVersion), "@s4", {203, 73, 18, 10});
    w.String(kSiKitRelease, rt::Bind(kitRelease), "@s4", {203, 60, 18, 10});
    w.Button(kSiOk, "&OK", {171, 92, 48, 14}).Icon("ok.ico").Default();
    w.Open();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            BindKitOnce(w);
            // The field was bound while this text was still empty, so the value has to be set
            // before the Display that follows.
            runtimeVersion = RuntimeVersionText();
            w.Display();
            w.Select(kSiOk);
            break;
        case rt::Event::Accepted:
            if (ev->control == kSiOk)
                w.Post(rt::Event::CloseWindow);
            break;
        default:
            break;
        }
    }
}

} // namespace tdp
