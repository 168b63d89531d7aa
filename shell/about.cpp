// The About window and the compile information.
#include "shell/about.h"

#include "core/compile_info.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <QWidget>

namespace tdp {

// Builds two windows control by control, opens each, and then runs its own event loop until the
// window closes. Both bind the one VersionText buffer instead of holding a version text of their
// own. CompileDate is called from inside AboutBox's loop, so that loop takes no further events
// until the compile window has closed.
rt::FixedText<40> VersionText;

void AboutBox() {
    ProcedureScope scope;
    rt::Window w("About", 216, 104);
    w.SetFont("MS Sans Serif", 8);
    w.Image(kAboutPicture, "tdp2000a.gif", {4, 4, 208, 39});
    // The click arrives as an AlertKey event, not as Accepted, which is why the loop below handles
    // the picture in a case of its own.
    w.SetAlert(kAboutPicture, rt::key::MouseLeft);
    // Declared after the picture so that it is drawn over it.
    w.String(kAboutVersion, rt::Bind(VersionText), "@s40", {86, 32, 124, 9});
    // Light on the picture's dark band, so that it reads over it.
    if (QWidget* text = w.Widget(kAboutVersion))
        text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    w.String(kAboutLine1, "Tunedeck Pro keeps the catalogue of your music collection.",
             {8, 50, 200, 10});
    w.String(kAboutLine2, "Click the picture above for the compile information.",
             {8, 62, 200, 10});
    // Centred in the window: 58 + 100 / 2 = 108, half the width of 216.
    w.Button(kAboutReturn, "&Return to Tunedeck Pro", {58, 82, 100, 14}).Default();
    w.Open();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow: w.Select(kAboutReturn); break;
        case rt::Event::AlertKey:
            if (ev->control == kAboutPicture) CompileDate();
            break;
        case rt::Event::Accepted:
            // The posted close makes Accept return nothing, and that ends the loop.
            if (ev->control == kAboutReturn) w.Post(rt::Event::CloseWindow);
            break;
        default: break;
        }
    }
}

void CompileDate() {
    ProcedureScope scope;
    rt::Window w("Compile Information", 184, 118);
    w.SetFont("MS Sans Serif", 8);
    // Prompts start at 8 and are 60 wide, so they end at 68; values run from 70 to 178, inside the
    // width of 184.
    const int px = 8, vx = 70, vw = 108;
    w.Prompt(kCompileVersionPrompt, "Version", {px, 6, 60, 10});
    w.String(kCompileVersion, rt::Bind(VersionText), "@s40", {vx, 6, vw, 10});
    w.Prompt(kCompileApplicationPrompt, "Application", {px, 18, 60, 10});
    w.String(kCompileApplication, rt::Bind(CompileInfo.ApplicationName), "@s8", {vx, 18, vw, 10});
    // The compile dates keep the full date whatever the program's date format is.
    w.Prompt(kCompileCreationDatePrompt, "Creation Date:", {px, 30, 60, 10});
    w.String(kCompileCreationDate, rt::Bind(CompileInfo.CreationDate), "@d17-", {vx, 30, vw, 10});
    w.Prompt(kCompileCreationTimePrompt, "Creation Time:", {px, 42, 60, 10});
    w.String(kCompileCreationTime, rt::Bind(CompileInfo.CreationTime), "@t4", {vx, 42, vw, 10});
    w.Prompt(kCompileChangeDatePrompt, "Change Date:", {px, 54, 60, 10});
    w.String(kCompileChangeDate, rt::Bind(CompileInfo.ChangeDate), "@d17-", {vx, 54, vw, 10});
    w.Prompt(kCompileChangeTimePrompt, "Change Time:", {px, 66, 60, 10});
    w.String(kCompileChangeTime, rt::Bind(CompileInfo.ChangeTime), "@t4", {vx, 66, vw, 10});
    // Disabled because the box only reports the bound flag.
    w.Check(kCompile32Bit, "32-bit", rt::Bind(CompileInfo.Is32Bit), {px, 80, 60, 10}).Disable();
    w.Button(kCompileClose, "Cl&ose", {70, 98, 45, 14}).Default();
    w.Open();
    rt::RestoreWindowPosition(w, PositionFileName.str(), "CompileDate");
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow: w.Select(kCompileClose); break;
        case rt::Event::Accepted:
            if (ev->control == kCompileClose) w.Post(rt::Event::CloseWindow);
            break;
        default: break;
        }
    }
    // Runs after the loop, while w is still in scope; the name must match the one given to
    // RestoreWindowPosition, or the next opening will not find this position.
    rt::SaveWindowPosition(w, PositionFileName.str(), "CompileDate");
}

}  // namespace tdp
