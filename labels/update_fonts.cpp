// The two favourite-font forms: one filled by the font dialog, one typed freely.
#include "core/files.h"
#include "core/procedure_names.h"
#include "engines/record_form.h"
#include "labels/favorite_fonts.h"
#include "labels/font_windows.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

#include <string>

namespace tdp {

namespace {

// The entries edit FON directly. In the freeform window the colour entry shrinks from 120 to 104
// units: it then ends at 58 + 104 = 162, which leaves room for the button at 164.
void Controls(rt::Window& w, bool freeform) {
    w.Sheet(kFontSheet, {4, 4, 182, 78});
    w.Tab(kFontTab, kFontSheet, "General");
    w.Prompt(kFontFacePrompt, "&Type Face:", {10, 22, 44, 10}).In(kFontTab);
    w.Entry(kFontFace, FON.TYPEFACE, "@s32", {58, 22, 120, 10}).Tip("Font Typeface").In(kFontTab);
    w.Prompt(kFontSizePrompt, "&Size:", {10, 36, 44, 10}).In(kFontTab);
    w.Entry(kFontSize, FON.SIZE, "@s32", {58, 36, 120, 10}).Tip("Font Type Size").In(kFontTab);
    w.Prompt(kFontColourPrompt, "&Colour:", {10, 50, 44, 10}).In(kFontTab);
    w.Entry(kFontColour, FON.COLOUR, "@s32", {58, 50, freeform ? 104 : 120, 10})
        .Tip("Font Colour")
        .In(kFontTab);
    if (freeform)
        w.Button(kFontColourButton, "...", {164, 50, 14, 10}).In(kFontTab);
    w.Prompt(kFontStylePrompt, "&Style:", {10, 64, 44, 10}).In(kFontTab);
    w.Entry(kFontStyle, FON.STYLE, "@s32", {58, 64, 120, 10}).Tip("Font Style").In(kFontTab);
    w.Button(kFontOk, "&OK", {88, 88, 45, 14}).Icon("OK.ICO").Default();
    w.Button(kFontCancel, "Cancel", {140, 88, 45, 14}).Icon("CANCEL.ICO");
}

// Sets what both forms share. The caller still has to add the name, the title, the position
// section and the event hook, which is where the two forms differ.
void Common(RecordFormMember& m, bool freeform) {
    m.file = &Fonts;
    m.width = 190;
    m.height = 106;
    m.helpKeyword = "UpdateFonts";
    // The flag is captured by value, because the window is built after this function has returned.
    m.controls = [freeform](rt::Window& w) { Controls(w, freeform); };
    m.firstField = kFontFace;
    m.okButton = kFontOk;
    m.cancelButton = kFontCancel;
    m.insertTitle = "Adding a Favorite Font";
    m.changeTitle = "Changing a Favorite Font";
    m.fields = {{kFontFace, "FON:TYPEFACE"},
                {kFontSize, "FON:SIZE"},
                {kFontColour, "FON:COLOUR"},
                {kFontStyle, "FON:STYLE"}};
    m.dittoKey = rt::key::CtrlApostrophe;
    m.dittoControl = kFontFace;
    m.opened = [](RecordForm&, rt::Window& w) {
        for (int n : {kFontSize, kFontColour, kFontStyle})
            w.SetAlert(n, rt::key::CtrlApostrophe);
    };
    m.numberKey = &FON_KeyFontID;
    // A label keeps the id of a font that was deleted: a new font must never take it over.
    m.numberNotBelowPointer = true;
    m.uniqueKeys = {{&FON_KeyFontID, "FON:KeyFontID"}, {&FON_KeyTypeFace, "FON:KeyTypeFace"}};
    m.readErrorSubject = "Fonts";
    m.snapshot = RelationSnapshotEmpty;
    m.update = RelationUpdateFonts;
    m.remove = RelationDeleteFonts;
}

// The ditto key on the entries the family does not alert (it alerts the type face).
bool DittoEntry(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    if (ev.event != rt::Event::AlertKey || ev.keyCode != rt::key::CtrlApostrophe)
        return false;
    // Any other control, the type face included, gives null here, and the event goes back to the
    // family unhandled.
    const char* field = ev.control == kFontSize     ? "FON:SIZE"
                        : ev.control == kFontColour ? "FON:COLOUR"
                        : ev.control == kFontStyle  ? "FON:STYLE"
                                                    : nullptr;
    if (!field)
        return false;
    // The earlier value is looked up by form name and field name, so each of the two forms asks
    // under its own name.
    const std::string value = RecordForm::DittoValue(form.Member().name, field);
    if (ev.control == kFontSize)
        FON.SIZE = value;
    else if (ev.control == kFontColour)
        FON.COLOUR = value;
    else
        FON.STYLE = value;
    w.Display(ev.control);
    return true;
}

// The font dialog on the four fields of `font`; true when the user confirmed it.
bool ChooseFont(FontsRecord& font) {
    // The record keeps size, colour and style as text. They are turned into numbers for the dialog
    // and back into text afterwards; a cancel returns before the first assignment, so the record
    // is then unchanged.
    rt::FontChoice choice;
    choice.family = font.TYPEFACE.str();
    // A size that is no number, or not above zero, leaves the dialog's own default in place.
    if (auto size = FontNumber(font.SIZE.str()); size && *size > 0)
        choice.points = *size;
    // Only the low 24 bits are a colour for the dialog: 0x1000080 becomes 0x80.
    if (auto colour = FontNumber(font.COLOUR.str()))
        choice.colour = *colour & 0xFFFFFF;
    const int style = FontNumber(font.STYLE.str()).value_or(400);
    // The low twelve bits of the style are the weight and the flags are tested separately. A style
    // of 4796 gives 4796 & 4095 = 700, which is bold; the fallback of 400 is not.
    choice.bold = (style & 0xFFF) >= 600;
    choice.italic = style & kFontStyleItalic;
    if (!rt::FontDialog("Choose Font", choice))
        return false;
    font.TYPEFACE = choice.family;
    font.SIZE = std::to_string(choice.points);
    font.COLOUR = std::to_string(choice.colour & 0xFFFFFF);
    // The dialog has no underline or strike-out: a change keeps them.
    font.STYLE = std::to_string(FontStyleNumber(
        choice.bold, choice.italic, style & kFontStyleUnderline, style & kFontStyleStrikeOut));
    return true;
}

// This form needs no typing: as soon as its window opens it shows the record, runs the font
// dialog, and presses its own OK or Cancel according to the answer. Saving therefore still goes
// through the family's OK handling.
const RecordFormMember& FontsMember() {
    static const RecordFormMember m = [] {
        RecordFormMember m;
        m.name = tdp::kUpdateFonts;
        m.title = "Update the Fonts File";
        m.positionSection = "UpdateFonts";
        Common(m, false);
        m.event = [](RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
            if (DittoEntry(form, w, ev))
                return true;
            if (ev.event != rt::Event::OpenWindow)
                return false;
            w.Display();
            // The dialog works on a copy: other windows may read fonts while it waits.
            FontsRecord chosenFont = FON;
            // Ask hands back the callback's number, so a cancelled dialog arrives here as 0 and
            // FON has not been touched.
            const bool chosen = form.Ask([&] { return ChooseFont(chosenFont) ? 1 : 0; }) != 0;
            if (chosen) {
                // The four fields are copied one by one rather than the whole record, so FONTID
                // and whatever else the buffer holds by now are not overwritten with the older
                // copy.
                FON.TYPEFACE = chosenFont.TYPEFACE.str();
                FON.SIZE = chosenFont.SIZE.str();
                FON.COLOUR = chosenFont.COLOUR.str();
                FON.STYLE = chosenFont.STYLE.str();
                // The entries show the chosen values before OK is pressed on them.
                w.Display();
                form.PressOk();
            } else {
                form.PressCancel();
            }
            return true;
        };
        return m;
    }();
    return m;
}

} // namespace

void UpdateFonts() {
    RunRecordForm(FontsMember());
}

// Here the user types the four texts and ends the form with its buttons; only the colour has a
// dialog. The member is built once and kept for later calls, so its hooks capture nothing from a
// single call.
void UpdateFontFreeform() {
    static const RecordFormMember member = [] {
        RecordFormMember m;
        m.name = tdp::kUpdateFontFreeform;
        m.title = "Update Font Information (Freeform)";
        m.positionSection = "UpdateFontFreeform";
        Common(m, true);
        m.event = [](RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
            if (DittoEntry(form, w, ev))
                return true;
            if (ev.event != rt::Event::Accepted || ev.control != kFontColourButton)
                return false;
            // A colour text that is no number starts the dialog at 0, black. The dialog changes
            // this local value, and FON receives it only after a confirmed choice.
            int colour = FontNumber(FON.COLOUR.str()).value_or(0) & 0xFFFFFF;
            const bool chosen = form.Ask([&colour] {
                return rt::ColourDialog("Select Color", colour) ? 1 : 0;
            }) != 0;
            if (chosen) {
                FON.COLOUR = std::to_string(colour & 0xFFFFFF);
                w.Display(kFontColour);
            }
            return true;
        };
        return m;
    }();
    RunRecordForm(member);
}

} // namespace tdp
