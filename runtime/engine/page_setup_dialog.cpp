// The page set-up window.
#include "runtime/engine/page_setup_dialog.h"

#include "runtime/base/message.h"
#include "runtime/ui/window.h"

namespace rt::engine {

// Runs a modal form over copies of the model's page set-up and writes them back only on OK. The
// copies are bound to the entries, so Cancel leaves the model as it was. A set-up the model
// refuses is explained in a message, and the loop goes on with the typed values still there. The
// result is true only when an accepted set-up differs from the one before.
bool EditPageSetup(LayoutModel& model) {
    PageSetup p = model.GetPageSetup();
    // The drop lists show the item their variable holds.
    std::string paper = p.a4 ? "A4" : "Letter",
                orientation = p.landscape ? "Landscape" : "Portrait";
    rt::Long left = p.left, top = p.top, right = p.right, bottom = p.bottom;

    rt::Window w(std::string(kPageSetupTitle), 180, 128);
    w.Dialog();
    w.Centered();
    w.SetFont("MS Sans Serif", 8);
    w.Prompt(kPagePaperPrompt, "&Paper:", {6, 8, 50, 10});
    w.DropList(kPagePaper, rt::Bind(paper), {60, 6, 80, 12});
    w.Prompt(kPageOrientationPrompt, "&Orientation:", {6, 24, 50, 10});
    w.DropList(kPageOrientation, rt::Bind(orientation), {60, 22, 80, 12});
    w.Group(kPageMarginsGroup, "Margins (thousandths of an inch)", {6, 40, 168, 60});
    w.Prompt(kPageLeftPrompt, "&Left:", {12, 56, 30, 10});
    w.Entry(kPageLeft, left, "@n-6", {46, 54, 40, 12});
    w.Prompt(kPageRightPrompt, "&Right:", {94, 56, 30, 10});
    w.Entry(kPageRight, right, "@n-6", {128, 54, 40, 12});
    w.Prompt(kPageTopPrompt, "&Top:", {12, 76, 30, 10});
    w.Entry(kPageTop, top, "@n-6", {46, 74, 40, 12});
    w.Prompt(kPageBottomPrompt, "&Bottom:", {94, 76, 32, 10});
    w.Entry(kPageBottom, bottom, "@n-6", {128, 74, 40, 12});
    w.Button(kPageOk, "OK", {68, 108, 50, 14}).Default();
    w.Button(kPageCancel, "Cancel", {124, 108, 50, 14});
    bool changed = false;
    w.Open();
    // The order of the items matters: choices count from 1, and both the preset below and the
    // reading on OK take 2 as A4, and likewise 2 as Landscape.
    w.SetItems(kPagePaper, {"Letter", "A4"});
    w.SetChoice(kPagePaper, p.a4 ? 2 : 1);
    w.SetItems(kPageOrientation, {"Portrait", "Landscape"});
    w.SetChoice(kPageOrientation, p.landscape ? 2 : 1);
    w.Display();
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow)
            w.Select(kPagePaper);
        if (ev->event != rt::Event::Accepted)
            continue;
        if (ev->control == kPageCancel)
            w.Post(rt::Event::CloseWindow);
        if (ev->control != kPageOk)
            continue;
        // Brings what is typed into the bound margin variables before they are read into `wanted`.
        w.Update();
        PageSetup wanted{
            w.Choice(kPagePaper) == 2, w.Choice(kPageOrientation) == 2, left, top, right, bottom};
        // Compared before SetPageSetup, which changes the model; afterwards an accepted set-up
        // would no longer show as different.
        const bool differs = !(wanted == model.GetPageSetup());
        if (const std::string why = model.SetPageSetup(wanted); !why.empty()) {
            rt::Message(why, std::string(kPageSetupTitle), rt::Icon::Exclamation);
            continue;
        }
        changed = differs;
        w.Post(rt::Event::CloseWindow);
    }
    return changed;
}

} // namespace rt::engine
