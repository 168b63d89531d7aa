// The form "Update Label": one label design added, copied, changed or deleted.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/start.h"
#include "engines/record_form.h"
#include "labels/font_windows.h"
#include "labels/label_form_parts.h"
#include "labels/label_windows.h"
#include "runtime/ui/window.h"

#include <optional>

namespace tdp {

namespace {

// Ditto on the entries and options besides the description (the family's own).
const std::pair<int, const char*> kDittoFields[] = {
    {kLabType, "LAB:LABELTYPE"},
    {kLabSpine, "LAB:CDSPINE"},
    {kLabTitle, "LAB:CDTITLE"},
    {kLabImage, "LAB:IMAGENAME"},
    {kLabSpineJustification, "LAB:CDSPINEJUSTIFICATION"},
    {kLabFrontJustification, "LAB:CDTEXTJUSTIFICATION"},
    {kLabBackJustification, "LAB:CDBACKCOVERJUSTIFICATION"},
    {kLabX, "LAB:IMAGEPOSITIONX"},
    {kLabY, "LAB:IMAGEPOSITIONY"},
    {kLabSize, "LAB:IMAGESIZE"},
    {kLabWidth, "LAB:IMAGESIZEX"},
    {kLabHeight, "LAB:IMAGESIZEY"},
};

// The radios take the three control numbers after the option's own, so those numbers must stay
// free for every option declared this way. The longest choice, Center, has exactly the six
// characters the field can hold.
void Justification(rt::Window& w, int option, const char* caption, rt::FixedText<6>& field,
                   int top) {
    w.Option(option, caption, field, {10, top, 160, 24}).In(kLabTabPosition);
    w.Radio(option + 1, option, "Left", {16, top + 10, 40, 10});
    w.Radio(option + 2, option, "Center", {60, top + 10, 40, 10});
    w.Radio(option + 3, option, "Right", {104, top + 10, 40, 10});
}

// Entries and options are bound to the fields of LAB, so the functions below read the user's input
// from that buffer and call Display after changing it.
void Controls(rt::Window& w) {
    w.Sheet(kLabSheet, {4, 4, 350, 156});
    w.Tab(kLabTabGeneral, kLabSheet, "General");
    w.Tab(kLabTabFront, kLabSheet, "Front Cover");
    w.Tab(kLabTabBack, kLabSheet, "Back Cover");
    w.Tab(kLabTabPosition, kLabSheet, "Position");
    w.Tab(kLabTabSideA, kLabSheet, "Side A");
    w.Tab(kLabTabSideB, kLabSheet, "Side B");
    w.Option(kLabType, "&Label Type", LAB.LABELTYPE, {236, 12, 100, 26}).In(kLabTabGeneral);
    w.Radio(kLabTypeCassette, kLabType, "Cassette", {242, 24, 44, 10});
    w.Radio(kLabTypeCd, kLabType, "CD", {290, 24, 30, 10});
    DeclareLabelElements(w, false);
    Justification(w, kLabSpineJustification, "Spine Text Justification", LAB.CDSPINEJUSTIFICATION,
                  20);
    Justification(w, kLabFrontJustification, "Front Cover Justification", LAB.CDTEXTJUSTIFICATION,
                  48);
    Justification(w, kLabBackJustification, "Back Cover Justification",
                  LAB.CDBACKCOVERJUSTIFICATION, 76);
    const int p = kLabTabPosition;
    w.Group(kLabImageGroup, "Image Position", {176, 20, 168, 132}).In(p);
    w.Prompt(kLabXPrompt, "X-Axis:", {182, 32, 34, 10}).In(p);
    // Positions are whole thousandths of an inch: 3771 is 3.771 inches from the left edge.
    w.Entry(kLabX, LAB.IMAGEPOSITIONX, "@n-13", {218, 32, 50, 10}).In(p);
    w.Prompt(kLabXHint, "1000ths of an inch from left", {218, 43, 120, 10}).In(p);
    w.Prompt(kLabYPrompt, "Y-Axis:", {182, 56, 34, 10}).In(p);
    w.Entry(kLabY, LAB.IMAGEPOSITIONY, "@n-13", {218, 56, 50, 10}).In(p);
    w.Prompt(kLabYHint, "1000ths of an inch from top", {218, 67, 120, 10}).In(p);
    w.Option(kLabSize, "Size", LAB.IMAGESIZE, {182, 80, 156, 22}).In(p);
    w.Radio(kLabSizeActual, kLabSize, "Actual", {188, 89, 40, 10});
    w.Radio(kLabSizeThumbnail, kLabSize, "Thumbnail", {230, 89, 50, 10});
    w.Radio(kLabSizeOther, kLabSize, "Other", {284, 89, 40, 10});
    w.Prompt(kLabWidthPrompt, "Width:", {182, 110, 34, 10}).In(p);
    w.Entry(kLabWidth, LAB.IMAGESIZEX, "@n-13", {218, 110, 50, 10}).In(p);
    w.Prompt(kLabHeightPrompt, "Height:", {182, 126, 34, 10}).In(p);
    // The height is a text field, unlike the width, which is why its picture differs and
    // SizeChosen assigns it strings.
    w.Entry(kLabHeight, LAB.IMAGESIZEY, "@s20", {218, 126, 50, 10}).In(p);
    w.Button(kLabPreview, "Preview", {4, 166, 45, 14});
    w.Button(kLabOk, "&OK", {256, 166, 45, 14}).Icon("OK.ICO").Default();
    w.Button(kLabCancel, "Cancel", {309, 166, 45, 14}).Icon("CANCEL.ICO");
}

// Position and size mean nothing without a picture, so the whole group follows whether
// LAB.IMAGENAME is empty.
void ShowImageGroup(rt::Window& w) {
    const bool shown = !LAB.IMAGENAME.empty();
    for (int n : {kLabImageGroup, kLabXPrompt, kLabX, kLabXHint, kLabYPrompt, kLabY, kLabYHint,
                  kLabSize, kLabSizeActual, kLabSizeThumbnail, kLabSizeOther, kLabWidthPrompt,
                  kLabWidth, kLabHeightPrompt, kLabHeight})
        w.Hide(n, !shown);
}

// Both steps decide from the record, so LAB must be filled before this runs. It is called when the
// window opens and again when the label type is accepted.
void ShowType(rt::Window& w) {
    ShowLabelType(w, false);
    ShowImageGroup(w);
}

// Actual stores 0 by 0 and Thumbnail 1000 by 1000, both with the width and height entries hidden.
// Other keeps the stored numbers and shows the entries for editing.
void SizeChosen(rt::Window& w) {
    const std::string size = LAB.IMAGESIZE.str();
    // Anything that is neither of the two fixed sizes, an empty text included, is treated as
    // Other.
    const bool other = size != "Actual" && size != "Thumbnail";
    if (size == "Actual") {
        LAB.IMAGESIZEX = 0;
        LAB.IMAGESIZEY = "0";
    } else if (size == "Thumbnail") {
        LAB.IMAGESIZEX = 1000;
        LAB.IMAGESIZEY = "1000";
    }
    for (int n : {kLabWidthPrompt, kLabWidth, kLabHeightPrompt, kLabHeight})
        w.Hide(n, !other);
    w.Display();
}

// Finds the control in kDittoFields and writes the earlier value into the Labels buffer through
// the field's description, so one piece of code serves text and number fields. A control missing
// from the table returns false and leaves the key to the family.
bool Ditto(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    for (const auto& [control, name] : kDittoFields) {
        if (ev.control != control)
            continue;
        const std::string value = RecordForm::DittoValue(form.Member().name, name);
        const rt::FileDecl& decl = Labels.Decl();
        // Cuts the four characters "LAB:", so "LAB:IMAGESIZEX" is looked up as "IMAGESIZEX". Names
        // in the table must all carry this prefix.
        const int index = decl.FieldIndex(std::string(name).substr(4));
        // For a name the file does not declare, the key is used up and nothing changes.
        if (index < 0)
            return true;
        const rt::FieldDesc& f = decl.fields[index];
        // Number fields take an empty value as 0, because std::stoll throws on empty text; it also
        // throws on text that does not start with a number.
        if (f.IsText())
            f.setText(Labels.Buffer(), value);
        else
            f.setNumber(Labels.Buffer(), value.empty() ? 0 : std::stoll(value));
        w.Display();
        return true;
    }
    return false;
}

// A font button: the list of favourite fonts on the element's font id.
void SelectElementFont(RecordForm& form, int control) {
    // The control must be a font button, since the pointer is used unchecked; Event tests this
    // first. The list works on a local id, and the field is looked up again after the wait before
    // it is written.
    rt::Long* field = LabelFontField(control);
    rt::Long id = *field;
    form.Ask([&id] {
        // The request is set right before the call, as SelectFont uses and returns the id only
        // under SelectRequest. After a cancel the id is unchanged, so writing it back keeps the
        // old font.
        CallRequest = SelectRequest;
        SelectFont(id);
        return CallResponse;
    });
    *LabelFontField(control) = id;
}

// True means the event is dealt with here; false leaves it to the form family.
bool Event(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    switch (ev.event) {
    // The timer started on opening applies the element fonts again at each tick, without waiting
    // for the user to accept a field.
    case rt::Event::Timer:
        ApplyLabelFonts(w);
        return true;
    case rt::Event::AlertKey:
        // Another alerted key, or ditto on a control outside the table, comes out as false.
        return ev.keyCode == rt::key::CtrlApostrophe && Ditto(form, w, ev);
    case rt::Event::Accepted:
        // While all controls are being accepted in one pass nothing below may run, or the pass
        // could open the picture dialog, the preview or the font list.
        if (ev.inAcceptAll)
            return false;
        ApplyLabelFonts(w);
        if (ev.control == kLabType) {
            ShowType(w);
            // ShowType has just changed the window, so the fonts applied above are applied once
            // more.
            ApplyLabelFonts(w);
            return true;
        }
        if (ev.control == kLabImage) {
            ShowImageGroup(w);
            return true;
        }
        if (ev.control == kLabImageFile) {
            // The dialog lets other windows run: the form takes the name once it is back.
            std::optional<std::string> chosen;
            const std::string current = LAB.IMAGENAME.str();
            // The number returned to Ask is not used; the optional tells a cancel from a chosen
            // name.
            form.Ask([&] { return (chosen = ChooseLabelImage(current)) ? 1 : 0; });
            if (chosen)
                LAB.IMAGENAME = *chosen;
            w.Display();
            return true;
        }
        if (ev.control == kLabSize) {
            SizeChosen(w);
            return true;
        }
        if (ev.control == kLabPreview) {
            // The preview runs inside Ask like the dialogs. Its result does not matter to the
            // form, hence the fixed 0.
            form.Ask([] {
                CallProcedure(kPreviewCDLabel);
                return 0;
            });
            w.Display();
            return true;
        }
        // The lookup gives null for anything but a font button, so OK, Cancel and the plain
        // entries fall through to the family.
        if (LabelFontField(ev.control)) {
            SelectElementFont(form, ev.control);
            w.Display();
            return true;
        }
        return false;
    default:
        return false;
    }
}

const RecordFormMember& Member() {
    static const RecordFormMember m = [] {
        RecordFormMember m;
        m.name = tdp::kUpdateLabels;
        m.file = &Labels;
        m.title = "Update Label";
        m.width = 358;
        m.height = 185;
        m.helpKeyword = "UpdateLabels";
        m.controls = Controls;
        m.firstField = kLabTypeCassette;
        m.okButton = kLabOk;
        m.cancelButton = kLabCancel;
        m.insertTitle = "Adding a Label";
        m.changeTitle = "Changing a Label";
        m.positionSection = "UpdateLabels";
        m.fields = {{kLabType, "LAB:LABELTYPE"},
                    {kLabDescription, "LAB:LABELDESCRIPTION"},
                    {kLabSpine, "LAB:CDSPINE"},
                    {kLabTitle, "LAB:CDTITLE"},
                    {kLabImage, "LAB:IMAGENAME"},
                    {kLabSpineJustification, "LAB:CDSPINEJUSTIFICATION"},
                    {kLabFrontJustification, "LAB:CDTEXTJUSTIFICATION"},
                    {kLabBackJustification, "LAB:CDBACKCOVERJUSTIFICATION"},
                    {kLabX, "LAB:IMAGEPOSITIONX"},
                    {kLabY, "LAB:IMAGEPOSITIONY"},
                    {kLabSize, "LAB:IMAGESIZE"},
                    {kLabWidth, "LAB:IMAGESIZEX"},
                    {kLabHeight, "LAB:IMAGESIZEY"}};
        // The family alerts this key on the description only; the opened hook alerts it on the
        // controls of kDittoFields.
        m.dittoKey = rt::key::CtrlApostrophe;
        m.dittoControl = kLabDescription;
        m.numberKey = &LAB_KeyLabelID;
        m.uniqueKeys = {{&LAB_KeyLabelID, "LAB:KeyLabelID"},
                        {&LAB_KeyLabelDescription, "LAB:KeyLabelDescription"}};
        m.readErrorSubject = "Labels";
        m.snapshot = RelationSnapshotEmpty;
        m.update = RelationUpdateLabels;
        m.remove = RelationDeleteLabels;
        // A new label starts from the insert defaults, written straight into the record buffer.
        m.prime = [](RecordForm&) {
            ApplyLabelInsertDefaults(LAB);
            return true;
        };
        m.opened = [](RecordForm&, rt::Window& w) {
            ShowType(w);
            // Every opening places the picture where the form's design puts it.
            if (LAB.IMAGEPOSITIONX == 0)
                LAB.IMAGEPOSITIONX = 3771;
            // Zero counts as not set, for both axes: a label stored with 0 and 0 opens at 3771 and
            // 8438, that is 3.771 inches from the left and 8.438 from the top. Other values are
            // kept.
            if (LAB.IMAGEPOSITIONY == 0)
                LAB.IMAGEPOSITIONY = 8438;
            ApplyLabelFonts(w);
            for (const auto& [control, name] : kDittoFields)
                w.SetAlert(control, rt::key::CtrlApostrophe);
            // Starts the ticks that Event answers by applying the fonts.
            w.SetTimer(100);
        };
        m.event = Event;
        return m;
    }();
    return m;
}

} // namespace

// Fonts is opened before the form and stays in use until it has ended, because the label's
// elements refer to favourite fonts by id the whole time the window is open.
void UpdateLabels() {
    FileUse fonts{&Fonts};
    fonts.Open();
    RunRecordForm(Member());
}

} // namespace tdp
