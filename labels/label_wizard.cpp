// The label wizard: the label form's controls on a sheet walked step by step, CD labels
// through steps 1-2-3-4 and cassette labels through 1-2-5-6.
#include "labels/label_wizard.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/start.h"
#include "core/warnings.h"
#include "engines/record_form.h"
#include "labels/font_windows.h"
#include "labels/label_compose.h"
#include "labels/label_form_parts.h"
#include "labels/label_type.h"
#include "runtime/base/message.h"
#include "runtime/ui/window.h"

#include <map>

namespace tdp {

namespace {

// Runs an insert form for one label design as a walk through the tabs of a sheet. LabelWizard
// notes how it was called and runs a RecordForm; the form calls back into prime, opened and Event,
// which find their state in Runs() by the form's address. Next and Back change the step and
// ShowStep brings the sheet and buttons into line with it. Texts come from typing or from Compose,
// and all of them go into the global LAB buffer. The copy in Run::reserved tells at closing
// whether anything changed.
constexpr int kLastStep = 6;

// One running wizard: its step, whether it was forced, and the design as reserved.
struct Run {
    // True when the wizard was called with any request but an insert: the texts are then composed
    // from the Album buffer as soon as the window opens.
    bool forced = false;
    int step = 1;
    LabelsRecord reserved;
};
// Keyed by the form's address, so an entry must be erased when its form ends; a later form at the
// same address would otherwise find the old state. Map references survive other insertions, so a
// Run& stays good until its own entry is erased.
std::map<const RecordForm*, Run>& Runs() {
    static std::map<const RecordForm*, Run> runs;
    return runs;
}
// Carries the call's kind from LabelWizard to the prime callback, which copies it into the form's
// Run.
bool g_nextForced = false;
// The step last shown, or 0 once the wizard has ended; LabelWizardStep returns it.
int g_shownStep = 0;

void Controls(rt::Window& w) {
    w.Sheet(kLabSheet, {4, 4, 350, 156}, true);
    // The order of the tabs is the numbering of the steps: ShowStep selects a tab by step number,
    // so Wizard is 1, General 2, the CD covers 3 and 4, the cassette sides 5 and 6. Moving a tab
    // breaks the walk.
    w.Tab(kLabTabWizard, kLabSheet, "Wizard");
    w.Tab(kLabTabGeneral, kLabSheet, "General");
    w.Tab(kLabTabFront, kLabSheet, "Front Cover");
    w.Tab(kLabTabBack, kLabSheet, "Back Cover");
    w.Tab(kLabTabSideA, kLabSheet, "Side A");
    w.Tab(kLabTabSideB, kLabSheet, "Side B");
    const int t = kLabTabWizard;
    w.Image(kLabWizardPicture, "WIZARD.BMP", {10, 10, 80, 130}).In(t);
    w.Prompt(kLabFirstText + 1,
             "This option will allow you to take information in your Tunedeck Pro database",
             {96, 12, 250, 10})
        .In(t);
    w.Prompt(kLabFirstText + 2, "and print it in the form of cassette or compact disc labels.",
             {96, 22, 250, 10})
        .In(t);
    w.Prompt(kLabFirstText + 3, "Step 1:  Select a label type", {96, 40, 200, 10}).In(t);
    w.Option(kLabType, "&Label Type", LAB.LABELTYPE, {110, 50, 120, 26}).In(t);
    w.Radio(kLabTypeCassette, kLabType, "Cassette", {116, 62, 50, 10});
    w.Radio(kLabTypeCd, kLabType, "CD", {170, 62, 40, 10});
    w.Prompt(kLabFirstText + 4, "Step 2:  Select information using either an", {96, 84, 250, 10})
        .In(t);
    w.Prompt(kLabFirstText + 5, "Album Title or File Number", {96, 94, 250, 10}).In(t);
    w.Button(kLabSelectAlbum, "Select &Album", {110, 110, 70, 14}).In(t);
    w.Button(kLabSelectFileNumber, "&Select File Number", {186, 110, 80, 14}).In(t);
    w.Prompt(kLabFirstText + 6, "Enter the basic information for this label:", {10, 12, 250, 10})
        .In(kLabTabGeneral);
    DeclareLabelElements(w, true);
    w.Button(kLabPreview, "Preview", {4, 166, 45, 14});
    w.Button(kLabCancel, "Cancel", {150, 166, 45, 14}).Icon("CANCEL.ICO");
    w.Button(kLabBack_, "&Back", {203, 166, 45, 14});
    w.Button(kLabNext, "&Next", {256, 166, 45, 14}).Default();
    w.Button(kLabFinish, "&Finish", {309, 166, 45, 14}).Icon("FINISH.BMP");
}

void ShowStep(rt::Window& w, Run& run) {
    const bool cd = IsCdLabel(LAB.LABELTYPE.str());
    // A CD label ends at step 4, a cassette label at step 6. Only there does Finish show, and it
    // takes over from Next as the default button.
    const bool last = run.step == kLastStep || (cd && run.step == 4);
    w.Hide(kLabFinish, !last);
    w.Enable(kLabNext, !last);
    w.Enable(kLabBack_, run.step > 1);
    w.SetDefault(last ? kLabFinish : kLabNext);
    w.SetChoice(kLabSheet, run.step);
    g_shownStep = run.step;
    w.Display();
}

void Next(rt::Window& w, Run& run) {
    const bool cd = IsCdLabel(LAB.LABELTYPE.str());
    if (run.step >= (cd ? 4 : kLastStep))
        return;
    ++run.step;
    // A cassette label skips the CD covers: from 2 the step becomes 3 and is moved on to 5, then
    // 6.
    if (!cd && run.step == 3)
        run.step = 5;
    ShowStep(w, run);
}

void Back(rt::Window& w, Run& run) {
    if (run.step <= 1)
        return;
    --run.step;
    // The same jump backwards: from 5 the step becomes 4 and is moved to 2.
    if (!IsCdLabel(LAB.LABELTYPE.str()) && run.step == 4)
        run.step = 2;
    ShowStep(w, run);
}

void SelectElementFont(RecordForm& form, int control) {
    // The control must be a font button, as Event checks first, because the pointer is used
    // without a test. The list works on a local id, which is stored in the design once the list
    // has closed.
    rt::Long id = *LabelFontField(control);
    form.Ask([&id] {
        CallRequest = SelectRequest;
        SelectFont(id);
        return CallResponse;
    });
    *LabelFontField(control) = id;
}

// A source list, then the composition from what the list left in the buffer (also when it
// was closed without a choice).
void Compose(RecordForm& form, rt::Window& w, bool album) {
    form.Ask([album] {
        CallRequest = SelectRequest;
        CallProcedure(album ? kSelectAlbum : kSelectFileNumber);
        return CallResponse;
    });
    // Whatever the list answered is dropped here; the composition below does not depend on it.
    CallResponse = ResponseCancelled;
    w.Display();
    // The result says only whether songs were found. The description, spine, titles and flap may
    // have changed even when it is false, hence the Display before the test.
    bool songs = album ? ComposeFromAlbum(ALB, LAB, LabelTextSettings::Current())
                       : ComposeFromSong(TUN, LAB, LabelTextSettings::Current());
    w.Display();
    if (songs)
        form.Ask([] {
            ShowTextUpdated();
            return 0;
        });
}

bool Event(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    Run& run = Runs()[&form];
    switch (ev.event) {
    case rt::Event::Timer:
        // The fonts are applied again on each tick, so the texts follow the font ids in the buffer
        // without a button being pressed.
        ApplyLabelFonts(w);
        return true;
    case rt::Event::AlertKey: {
        if (ev.keyCode != rt::key::CtrlApostrophe)
            return false;
        // Ctrl+apostrophe fetches the ditto value for these four fields. The description gives
        // false instead, as it is the form's own dittoControl.
        const char* name = ev.control == kLabType    ? "LAB:LABELTYPE"
                           : ev.control == kLabSpine ? "LAB:CDSPINE"
                           : ev.control == kLabTitle ? "LAB:CDTITLE"
                           : ev.control == kLabImage ? "LAB:IMAGENAME"
                                                     : nullptr;
        if (!name)
            return ev.control != kLabDescription; // memo texts: nothing
        const std::string value = RecordForm::DittoValue("LabelWizard", name);
        if (ev.control == kLabType)
            LAB.LABELTYPE = value;
        else if (ev.control == kLabSpine)
            LAB.CDSPINE = value;
        else if (ev.control == kLabTitle)
            LAB.CDTITLE = value;
        else
            LAB.IMAGENAME = value;
        w.Display();
        return true;
    }
    case rt::Event::Accepted:
        // An accept-all pass must not press the wizard's buttons: without this test it could
        // change the step or open a list.
        if (ev.inAcceptAll)
            return false;
        ApplyLabelFonts(w);
        switch (ev.control) {
        case kLabType:
            ShowLabelType(w, true);
            ApplyLabelFonts(w);
            return true;
        case kLabNext:
            Next(w, run);
            return true;
        case kLabBack_:
            Back(w, run);
            return true;
        case kLabSelectAlbum:
            Compose(form, w, true);
            return true;
        case kLabSelectFileNumber:
            Compose(form, w, false);
            return true;
        case kLabImageFile: {
            // The path comes back through `chosen`; a cancelled dialog or a refused path leaves it
            // empty and the picture name as it was.
            std::optional<std::string> chosen;
            const std::string current = LAB.IMAGENAME.str();
            form.Ask([&] { return (chosen = ChooseLabelImage(current)) ? 1 : 0; });
            if (chosen)
                LAB.IMAGENAME = *chosen;
            w.Display();
            return true;
        }
        case kLabPreview:
            form.Ask([] {
                CallProcedure(kPreviewCDLabel);
                return 0;
            });
            w.Display();
            return true;
        }
        // The null test also guards SelectElementFont, which dereferences the same pointer.
        if (LabelFontField(ev.control)) {
            SelectElementFont(form, ev.control);
            w.Display();
            return true;
        }
        return false;
    case rt::Event::CloseWindow:
        // A design with changes is given up only when the user says so; the program's
        // close-down (CloseDown) cannot be called off and never asks.
        if (form.Response() != ResponseCompleted && !(run.reserved == LAB) &&
            form.Ask([] { return ShowWarningPlain(23); }) == rt::ButtonNo) {
            w.KeepOpen();
            return true;
        }
        return false;
    default:
        return false;
    }
}

const RecordFormMember& Member() {
    // Built once and shared by every run, so its callbacks hold no state of their own and look up
    // the Run by form.
    static const RecordFormMember m = [] {
        RecordFormMember m;
        m.name = tdp::kLabelWizard;
        m.file = &Labels;
        m.title = "Add Label Wizard";
        m.width = 358;
        m.height = 184;
        m.helpKeyword = "UpdateLabels";
        m.controls = Controls;
        m.firstField = kLabTypeCassette;
        m.okButton = kLabFinish;
        m.cancelButton = kLabCancel;
        m.insertTitle = "Add Label Wizard";
        m.positionSection = "LabelWizard";
        m.fields = {{kLabType, "LAB:LABELTYPE"},
                    {kLabDescription, "LAB:LABELDESCRIPTION"},
                    {kLabSpine, "LAB:CDSPINE"},
                    {kLabTitle, "LAB:CDTITLE"},
                    {kLabImage, "LAB:IMAGENAME"}};
        m.dittoKey = rt::key::CtrlApostrophe;
        m.dittoControl = kLabDescription;
        m.numberKey = &LAB_KeyLabelID;
        m.uniqueKeys = {{&LAB_KeyLabelID, "LAB:KeyLabelID"},
                        {&LAB_KeyLabelDescription, "LAB:KeyLabelDescription"}};
        m.readErrorSubject = "Labels";
        m.snapshot = RelationSnapshotEmpty;
        m.update = RelationUpdateLabels;
        m.remove = RelationDeleteLabels;
        // The picture places set here are the ones PreviewCDLabel would write into the buffer.
        // With them already in the reserved copy, a preview alone does not count as a change.
        m.prime = [](RecordForm& form) {
            ApplyLabelInsertDefaults(LAB);
            // The wizard places the picture where its preview does; the form's own default
            // place counts as none.
            if (LAB.IMAGEPOSITIONX == 0 || LAB.IMAGEPOSITIONX == 3771)
                LAB.IMAGEPOSITIONX = 6792;
            if (LAB.IMAGEPOSITIONY == 0 || LAB.IMAGEPOSITIONY == 8438)
                LAB.IMAGEPOSITIONY = 8052;
            Runs()[&form].forced = g_nextForced;
            return true;
        };
        m.opened = [](RecordForm& form, rt::Window& w) {
            Run& run = Runs()[&form];
            // Taken before the forced composition, so texts composed from the album count as
            // changes and closing the window asks about them.
            run.reserved = LAB;
            ShowLabelType(w, true);
            ApplyLabelFonts(w);
            if (run.forced && ComposeFromAlbum(ALB, LAB, LabelTextSettings::Current())) {
                w.Display();
                form.Ask([] {
                    ShowTextUpdated();
                    return 0;
                });
            }
            for (int n : {kLabType, kLabSpine, kLabTitle, kLabImage, kLabCassetteTitle, kLabFlap,
                          kLabFront, kLabBack, kLabSideA, kLabSideB})
                w.SetAlert(n, rt::key::CtrlApostrophe);
            w.SetTimer(100);
            run.step = 1;
            ShowStep(w, run);
        };
        m.event = Event;
        return m;
    }();
    return m;
}

} // namespace

int LabelWizardStep() {
    return g_shownStep;
}

void LabelWizard() {
    // Read before the next line overwrites the request: the form itself always runs as an insert,
    // whatever the caller asked for.
    g_nextForced = CallRequest != InsertRequest;
    CallRequest = InsertRequest;
    // The compositions need Album and Tunedeck open.
    FileUse files{&Album, &Fonts, &Tunedeck};
    files.Open();
    RecordForm form(Member());
    form.Run();
    Runs().erase(&form);
    g_shownStep = 0;
}

} // namespace tdp
