// The browse "Browse Labels": the label designs by description and by type, with the wizard,
// the label form and the print of the highlighted design.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/start.h"
#include "engines/browse_window.h"
#include "labels/label_windows.h"

#include <QWidget>

namespace tdp {

namespace {

// Lists the label designs in two sort orders and sends the wizard, copy and print commands to
// their procedures. Design holds the layout and BrowseLabelsMember the data side; BrowseLabels
// copies the latter, adds handlers that need the running engine, and starts RunBrowse. Buttons and
// popup items meet in one handler, `own`, so both ways behave alike. The highlighted design
// travels in the Labels buffer, the request in CallRequest and the outcome in CallResponse.
const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 358;
        d.height = 168;
        d.sheet = {4, 4, 350, 140};
        d.list = {8, 20, 342, 120};
        d.buttons = {{kBrowseInsert, {57, 150, 45, 14}, ""},
                     {kBrowseChange, {155, 150, 45, 14}, ""},
                     {kBrowseDelete, {204, 150, 45, 14}, ""},
                     {kBrowseClose, {309, 150, 45, 14}, "close.ico"}};
        d.ownButtons = {
            {kLabelsWizard, "Wi&zard", {8, 150, 45, 14}, "WIZARD.ICO", ""},
            {kLabelsCopy, "Cop&y", {106, 150, 45, 14}, "", "Copy label"},
            {kLabelsPrint, "&Print", {253, 150, 45, 14}, "", "Print the highlighted label"}};
        return d;
    }();
    return d;
}

// Calls the wizard or the form on the highlighted design and shows the result.
void CallOnDesign(BrowseEngine& engine, rt::Long request, void (*procedure)()) {
    // Loads the highlighted design first, because the called procedure has no parameter to receive
    // it.
    engine.ReadCurrent();
    CallRequest = request;
    procedure();
    // A completed call shows the record the procedure left in the buffer; any other outcome
    // refreshes the list instead.
    if (CallResponse == ResponseCompleted)
        engine.ShowBufferRecord();
    else
        engine.Refresh(true);
}

// Wraps the call by procedure name in a plain function, which is what CallOnDesign takes.
void RunWizard() {
    CallProcedure(kLabelWizard);
}

} // namespace

// Builds the description once, on the first call, and hands out the same constant object
// afterwards. A caller that wants to add handlers has to work on a copy, as BrowseLabels does.
const BrowseMember& BrowseLabelsMember() {
    static const BrowseMember m = [] {
        BrowseMember m;
        m.name = tdp::kBrowseLabels;
        m.file = &Labels;
        m.title = "Browse Labels";
        m.helpKeyword = "BrowseLabels";
        m.positionSection = "BrowseLabels";
        m.minWidth = 50;
        m.minHeight = 50;
        m.resizerStrategy = 1;
        BrowseSortOrder byDescription;
        byDescription.tab = "By Description";
        byDescription.key = "LAB:KeyLabelDescription";
        byDescription.locator = BrowseLocator::Step;
        byDescription.locatorField = "LAB:LABELDESCRIPTION";
        byDescription.thumb = BrowseThumb::TextSteps;
        byDescription.thumbField = "LAB:LABELDESCRIPTION";
        byDescription.thumbWidth = 30;
        byDescription.thumbFlags = 7;
        BrowseSortOrder byType;
        byType.tab = "By Type";
        byType.key = "LAB:KEYLABELTYPE";
        byType.locator = BrowseLocator::Step;
        byType.locatorField = "LAB:LABELTYPE";
        byType.thumb = BrowseThumb::TextSteps;
        byType.thumbField = "LAB:LABELTYPE";
        byType.thumbWidth = 9;
        byType.thumbFlags = 1;
        // Keep these in the order of the tabs: the tab handler passes a position counted from 0,
        // so 0 is "By Description" and 1 is "By Type".
        m.sortOrders = {byDescription, byType};
        // The first four fields follow the four columns of the list format in the same order; the
        // label id has no column.
        m.pageFields = {"LAB:LABELDESCRIPTION", "LAB:LABELTYPE", "LAB:CassetteTitle", "LAB:CDTITLE",
                        "LAB:LabelID"};
        m.listFormat = "80L(2)|M~Label Description~@s30@44L(2)|M~Label Type~@s9@"
                       "120L(2)|M~Cassette Title~@s255@120L(2)|M~CD Title~@s60@";
        m.buttons.insert = "&Add";
        // A tilde greys an item, so an empty list still offers add, wizard and print. The item
        // order is tied to popupChoice in BrowseLabels: separators are not counted, which makes
        // Copy 4, Wizard 5 and Print 6.
        m.popupText = [](bool rows) {
            return std::string(rows ? "&Add|&Change|&Delete|-|Cop&y"
                                    : "&Add|~&Change|~&Delete|-|~Cop&y") +
                   "|-|Wi&zard|&Print";
        };
        m.form = [] { UpdateLabels(); };
        m.keepListFormat = true;
        m.quickScan = true;
        m.readErrorSubject = "Labels";
        return m;
    }();
    return m;
}

void BrowseLabels() {
    // Keeps the Fonts file open until the browse returns; ReadFavoriteFont needs it open.
    FileUse fonts{&Fonts};
    fonts.Open();
    // Stays null until the opened hook runs. `own` uses it unchecked, so it must not be called
    // before that.
    BrowseEngine* shown = nullptr;
    BrowseMember m = BrowseLabelsMember();
    // Returns true for a control it deals with, even when an empty list leaves nothing to copy,
    // and false to pass the control on.
    const auto own = [&shown](int control) {
        BrowseEngine& engine = *shown;
        switch (control) {
        case kLabelsWizard:
            CallOnDesign(engine, InsertRequest, RunWizard);
            return true;
        case kLabelsCopy:
            // The highlighted design stays in the buffer: the new one starts as its copy.
            if (!engine.Rows().empty())
                CallOnDesign(engine, InsertRequest, UpdateLabels);
            return true;
        case kLabelsPrint:
            engine.ReadCurrent();
            CallProcedure(kPrintCDLabel);
            return true;
        }
        return false;
    };
    // Turns popup positions into the ids of the matching buttons; the other items give false and
    // are left to the browse.
    m.popupChoice = [&](int item) {
        if (item == 4)
            return own(kLabelsCopy);
        if (item == 5)
            return own(kLabelsWizard);
        if (item == 6)
            return own(kLabelsPrint);
        return false;
    };
    BrowseHooks hooks;
    hooks.opened = [&shown](BrowseEngine& engine, rt::Window& w) {
        shown = &engine;
        for (auto [control, hint] : {std::pair{kBrowseInsert, "Add a blank label"},
                                     {kBrowseChange, "Modify the highlighted label"},
                                     {kBrowseDelete, "Delete the highlighted label"}})
            if (QWidget* b = w.Widget(control))
                b->setToolTip(QString::fromUtf8(hint));
    };
    hooks.event = [&](BrowseEngine& engine, rt::Window& w, const rt::EventRecord& ev) {
        // Choice counts tabs from 1 and TabChosen from 0: choice 2 becomes 1, "By Type". The lower
        // bound keeps a choice of 0 from becoming -1.
        if (ev.control == kBrowseSheet && ev.event == rt::Event::NewSelection) {
            engine.TabChosen(std::max(0, w.Choice(kBrowseSheet) - 1));
            return true;
        }
        if (ev.event == rt::Event::Accepted && own(ev.control))
            return true;
        return false;
    };
    // Keeps the Copy button in step with the list, matching the greyed popup item when there are
    // no rows.
    hooks.after = [](BrowseEngine& engine, rt::Window& w, const rt::EventRecord&) {
        w.Enable(kLabelsCopy, !engine.Rows().empty());
    };
    // The handlers hold references to `shown` and `own`, so these locals must live until the
    // browse ends.
    RunBrowse(m, Design(), hooks);
}

} // namespace tdp
