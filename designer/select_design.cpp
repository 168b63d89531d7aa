// The design selection window over the page-loaded browse engine.
#include "designer/select_design.h"

#include "core/calling.h"
#include "core/compile_info.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/start.h"
#include "designer/designer_data.h"
#include "engines/browse_window.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/engine/design_files.h"
#include "runtime/engine/report_designer.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Lets the user pick one design of one report type, from a list or by typing its name, and leaves
// the choice in the R_D buffer. SelectDesign takes the type from R_T, describes the list through
// Member and runs the event loop over a BrowseEngine that fills the list and the buffer. The entry
// is bound to R_D.DesignName, so a record read into that buffer changes the entry and calls for a
// redisplay. OK goes through DesignChosen, which looks the name up in the file before the window
// may close.
constexpr std::string_view kSection = "SelectDesign";

// Describes the list to the browse engine. The two file hooks hold a reference to `use`, so `use`
// has to outlive the engine; SelectDesign declares it ahead of both.
BrowseMember Member(rt::Long typeNumber, FileUse& use) {
    BrowseMember m;
    m.name = tdp::kSelectDesign;
    m.file = &R_Design;
    m.title = std::string(kSelectDesignTitle);
    BrowseSortOrder order;
    // The key gives the order and the filter limits the list: type 7 makes it "R_D:TypeNumber =
    // 7".
    order.key = "R_D:TypeKey";
    // The type this window opened for; the number is ours, never text from outside.
    order.filter = "R_D:TypeNumber = " + std::to_string(typeNumber);
    order.locator = BrowseLocator::Step;
    order.locatorField = "R_D:DesignName";
    order.thumb = BrowseThumb::TextSteps;
    order.thumbField = "R_D:DesignName";
    order.thumbWidth = 32;
    m.sortOrders = {order};
    // Only the name has a column. The two numbers travel with the row so that copying it into the
    // buffer restores the design's whole identity.
    m.pageFields = {"R_D:DesignName", "R_D:TypeNumber", "R_D:DesignNumber"};
    m.listFormat = "128L(2)@s32@";
    // With no update text the engine shows no popup menu, so designs cannot be inserted, changed
    // or deleted from this list.
    m.popupUpdate.clear();
    m.popupUpdateEmpty.clear();
    m.popupSelect.clear();
    // The engine calls these hooks instead of opening and closing the file itself, so its use is
    // counted along with that of the other windows holding the file.
    m.acquireFile = [&use](rt::DataFile&) { use.Open(); };
    m.releaseFile = [&use](rt::DataFile&) { use.Release(); };
    return m;
}

// The OK check: true when the typed design exists in the window's type (it is then in the
// buffer).
bool DesignChosen(rt::Window& w, rt::Long typeNumber) {
    // The entry supplies the name alone. The type is set here so that the lookup searches this
    // window's type, whatever the buffer held.
    R_D.TypeNumber = typeNumber;
    if (rt::RTrim(R_D.DesignName.str()).empty()) {
        rt::Message(std::string(kSelectExistingDesign), std::string(kOpenExistingDesign),
                    rt::Icon::Exclamation);
        return false;
    }
    // The read can replace the buffer without yielding a design of this type; the copy lets the
    // message name what was typed.
    const R_DesignRecord typed = R_D;
    if (R_Design.Get(R_D_TypeKey) == 0 && R_D.TypeNumber == typeNumber)
        return true;
    R_D = typed;
    rt::Message(std::string(rt::RTrim(R_D.DesignName.str())) + "|" +
                    std::string(kDesignDoesNotExist),
                std::string(kOpenExistingDesign), rt::Icon::Exclamation);
    // The refused name is emptied, so pressing OK again without typing ends at the first message
    // instead of this one.
    R_D.DesignName.Clear();
    w.Display(kSelectDesignName);
    w.Select(kSelectDesignName);
    return false;
}

// The frame's toolbar buttons, handed on as accepted events: the list's own keys. True when
// `control` is one of them.
bool ToolbarKey(BrowseEngine& engine, rt::Window& w, int control) {
    // The numbers are those of ToolbarButton written out, and must stay in step with it. The six
    // movements share the read and redisplay after the switch: 2007 scrolls up a page and then
    // puts the highlighted design in the entry. Locate and select move nothing and return early.
    switch (control) {
    case 2005:
        engine.Scroll(BrowseScroll::Top);
        break;
    case 2007:
        engine.Scroll(BrowseScroll::PageUp);
        break;
    case 2006:
        engine.Scroll(BrowseScroll::PageDown);
        break;
    case 2004:
        engine.Scroll(BrowseScroll::Bottom);
        break;
    case 2009:
        engine.Scroll(BrowseScroll::LineUp);
        break;
    case 2008:
        engine.Scroll(BrowseScroll::LineDown);
        break;
    case 2010:
        w.Select(kSelectDesignList);
        return true;
    case 2003:
        // Posted as a press of OK, so the choice passes the same check as the button.
        w.Post(rt::Event::Accepted, kSelectDesignOk);
        return true;
    default:
        return control >= 2000 && control <= 2012; // nothing to insert, change or delete
    }
    engine.ReadCurrent();
    w.Display(kSelectDesignName);
    return true;
}

} // namespace

// Runs the window to its end and answers in CallResponse. The file use, the member, the surface
// and the engine are declared in the order they depend on each other, so the engine is destroyed
// first.
void SelectDesign() {
    RefreshCompileInfo();
    const rt::Long typeNumber = R_T.TypeNumber;
    const std::string typeName(rt::RTrim(R_T.TypeName.str()));
    FileUse use;
    use.Add(R_Design);
    const BrowseMember member = Member(typeNumber, use);

    rt::Window w(std::string(kSelectDesignTitle), 170, 150);
    w.Resizable();
    w.Prompt(kSelectDesignPrompt, "Design Name:", {6, 7, 46, 10});
    w.Entry(kSelectDesignName, R_D.DesignName, "@s32", {54, 6, 110, 11})
        .Tip("Report design name")
        .Hint("Report design name");
    w.List(kSelectDesignList, {6, 22, 158, 100}, member.listFormat)
        .Immediate()
        .Alert(rt::key::MouseLeft2)
        .Alert(rt::key::AnyCharacter)
        .Hint("Browsing Records");
    w.Button(kSelectDesignOk, "&OK", {6, 130, 45, 14}).Default();
    w.Button(kSelectDesignCancel, "Cancel", {62, 130, 45, 14});
    w.Button(kSelectDesignDesigner, "&Designer", {119, 130, 45, 14});

    FormListSurface surface(w, kSelectDesignList, {});
    BrowseEngine engine(member, surface);
    // Takes over CallRequest, opens the file through `use` and prepares the view, but reads no
    // page yet.
    engine.Open();
    // Stays cancelled unless DesignChosen accepts a design, so closing the window by another route
    // answers cancelled.
    rt::Long response = ResponseCancelled;
    w.Open();
    rt::RestoreWindowPosition(w, kDesignerIniFile, kSection);
    while (auto ev = w.Accept()) {
        // List events are offered to the shared scroll handler first; those it takes do not reach
        // the switch.
        if (ev->control == kSelectDesignList && ScrollListEvent(engine, w, kSelectDesignList, *ev))
            continue;
        switch (ev->event) {
        case rt::Event::OpenWindow:
            engine.OpenedWindow();
            engine.ReadCurrent(); // the highlighted design in the entry
            w.Display();
            w.Select(kSelectDesignOk);
            break;
        case rt::Event::GainFocus: {
            // The list shows what was saved meanwhile; the entry keeps what it holds, except
            // that an empty entry beside a list that was empty shows the first design made
            // meanwhile, now highlighted, which "&OK" would otherwise refuse.
            const rt::FixedText<32> typed = R_D.DesignName;
            const bool listWasEmpty = !engine.ChangeDeleteEnabled(); // no line shown
            engine.GainedFocus();
            // The refresh may put the highlighted row into R_D, so a typed "Blues" is written back
            // over it.
            if (!listWasEmpty || !rt::RTrim(typed.str()).empty())
                R_D.DesignName = typed;
            w.Display(kSelectDesignName);
            break;
        }
        case rt::Event::Sized:
            engine.Resized();
            break;
        case rt::Event::NewSelection:
            if (ev->control == kSelectDesignList) {
                engine.NewSelection(w.Choice(kSelectDesignList));
                w.Display(kSelectDesignName);
            }
            break;
        case rt::Event::AlertKey:
            if (ev->control != kSelectDesignList)
                break;
            if (ev->keyCode == rt::key::MouseLeft2) {
                // The line clicked, as "&OK" would take it.
                engine.ReadCurrent();
                w.Display(kSelectDesignName);
                w.Post(rt::Event::Accepted, kSelectDesignOk);
            } else if (!ev->text.empty()) {
                // A character typed on the list goes to the engine's locator and not to the entry,
                // which then shows the design the list stopped at.
                engine.Typed(ev->text);
                w.Display(kSelectDesignName);
            }
            break;
        case rt::Event::Accepted:
            // Tried ahead of the window's own buttons. Its numbers start at 2000, clear of the
            // controls 1 to 6.
            if (ToolbarKey(engine, w, ev->control))
                break;
            if (ev->control == kSelectDesignOk) {
                // Put back before the check, so that an OK which is refused leaves the answer at
                // cancelled.
                response = ResponseCancelled;
                if (DesignChosen(w, typeNumber)) {
                    response = ResponseCompleted;
                    w.Post(rt::Event::CloseWindow);
                }
            } else if (ev->control == kSelectDesignCancel) {
                response = ResponseCancelled;
                w.Post(rt::Event::CloseWindow);
            } else if (ev->control == kSelectDesignDesigner) {
                // Starting a procedure passes only a name and a stack size, so the type to open on
                // has to be left for the editor beforehand.
                rt::engine::OpenNextEditorOnType(typeName);
                StartProcedure("THEREPORTDESIGNER", 50000);
            }
            break;
        default:
            break;
        }
    }
    // Closing the engine may disturb the buffer, so the chosen design is held across it and put
    // back for the caller.
    const R_DesignRecord chosen = R_D;
    engine.Close();
    R_D = chosen;
    rt::SaveWindowPosition(w, kDesignerIniFile, kSection);
    // Comes after engine.Close(), which writes the engine's own answer to CallResponse; this
    // window's answer has to replace it.
    CallResponse = response;
}

} // namespace tdp
