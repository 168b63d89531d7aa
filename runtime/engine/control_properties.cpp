// The properties window of a control.
#include "runtime/engine/control_properties.h"

#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace rt::engine {

namespace {

// Edits one control of a report layout through a dialog window. EditControlProperties copies the
// control out of the model into a Fields value, Declare ties the window's entries to that value,
// and the event loop runs until the window closes. The model is written at OK alone: the screen is
// copied into Fields, Built turns that and the list choices into a DesignControl, and the model
// accepts or refuses it. Kind and alignment travel as one-based list positions, so the order of
// kKinds and kAlignments matters.
constexpr ControlKind kKinds[] = {ControlKind::Text,   ControlKind::Field, ControlKind::Image,
                                  ControlKind::Line,   ControlKind::Box,   ControlKind::PageNumber,
                                  ControlKind::RunDate};
// Indexed by the numeric value of rt::print::Align when the window is filled, so the order must
// match that enum; Built maps positions 2 and 3 back by hand.
const std::vector<std::string> kAlignments = {"Left", "Center", "Right"};

// The values the window edits, as its controls hold them.
struct Fields {
    std::string kind, text, field, picture, align, image;
    rt::Long x = 0, y = 0, w = 0, h = 0;
    // Empty means the control has no font of its own and takes the report's.
    std::optional<rt::print::FontSpec> font;
};

// %g drops needless zeros: Arial at 10.5 points, bold, colour 0xFF reads "Arial 10.5 pt bold
// #0000FF", while 10 points reads "10 pt".
std::string FontText(const std::optional<rt::print::FontSpec>& f) {
    if (!f)
        return "The report's font";
    char points[16];
    std::snprintf(points, sizeof points, "%g", f->points);
    std::string out = f->face + " " + points + " pt";
    if (f->bold)
        out += " bold";
    if (f->italic)
        out += " italic";
    char colour[16];
    // The mask holds the colour to six hex digits whatever its top byte contains.
    std::snprintf(colour, sizeof colour, " #%06X", static_cast<unsigned>(f->color & 0xFFFFFF));
    return out + colour;
}

// The entries work on the members of f, so f must outlive the window; the caller declares it
// before the window and it is therefore destroyed after it.
void Declare(rt::Window& w, Fields& f) {
    w.Dialog();
    w.Centered();
    w.SetFont("MS Sans Serif", 8);
    w.Prompt(kPropKindPrompt, "&Kind:", {6, 8, 50, 10});
    w.DropList(kPropKind, rt::Bind(f.kind), {60, 6, 100, 12});
    w.Prompt(kPropTextPrompt, "&Text:", {6, 24, 50, 10});
    w.Entry(kPropText, f.text, "@s255", {60, 22, 174, 12});
    w.Prompt(kPropFieldPrompt, "&Field name:", {6, 40, 50, 10});
    w.Combo(kPropField, rt::Bind(f.field), {60, 38, 174, 12});
    w.Prompt(kPropPicturePrompt, "&Picture:", {6, 56, 50, 10});
    w.Entry(kPropPicture, f.picture, "@s32", {60, 54, 80, 12});
    w.Prompt(kPropAlignPrompt, "&Alignment:", {6, 72, 50, 10});
    w.DropList(kPropAlign, rt::Bind(f.align), {60, 70, 80, 12});
    w.Prompt(kPropXPrompt, "&Left:", {6, 90, 50, 10});
    w.Entry(kPropX, f.x, "@n-7", {60, 88, 44, 12});
    w.Prompt(kPropYPrompt, "T&op:", {126, 90, 40, 10});
    w.Entry(kPropY, f.y, "@n-7", {170, 88, 44, 12});
    w.Prompt(kPropWPrompt, "&Width:", {6, 106, 50, 10});
    w.Entry(kPropW, f.w, "@n-7", {60, 104, 44, 12});
    w.Prompt(kPropHPrompt, "&Height:", {126, 106, 40, 10});
    w.Entry(kPropH, f.h, "@n-7", {170, 104, 44, 12});
    w.String(kPropUnits, "In thousandths of an inch, from the band's top left corner.",
             {6, 120, 228, 10});
    w.Button(kPropFont, "Fo&nt...", {6, 134, 50, 14});
    w.String(kPropFontText, FontText(f.font), {60, 137, 174, 10});
    w.Prompt(kPropImagePrompt, "&Image file:", {6, 156, 50, 10});
    w.Entry(kPropImage, f.image, "@s255", {60, 154, 128, 12});
    w.Button(kPropBrowse, "&Browse...", {192, 153, 42, 14});
    w.Button(kPropOk, "OK", {128, 176, 50, 14}).Default();
    w.Button(kPropCancel, "Cancel", {184, 176, 50, 14});
}

// Turns the one-based list position into a kind: 1 gives kKinds[0], Text, and 7 gives RunDate. A
// position outside that range counts as Text. The 7 must follow the length of kKinds, as must the
// loop that fills the list.
ControlKind ChosenKind(const rt::Window& w) {
    const int i = w.Choice(kPropKind);
    return i >= 1 && i <= 7 ? kKinds[i - 1] : ControlKind::Text;
}

// Only what the chosen kind uses can be typed.
void EnableForKind(rt::Window& w) {
    const ControlKind k = ChosenKind(w);
    const bool text = k == ControlKind::Text;
    // An image can take a field name as well as a file, so both entries are open for it.
    const bool field = k == ControlKind::Field || k == ControlKind::Image;
    const bool picture =
        k == ControlKind::Field || k == ControlKind::PageNumber || k == ControlKind::RunDate;
    const bool font = k != ControlKind::Line && k != ControlKind::Box && k != ControlKind::Image;
    w.Enable(kPropText, text);
    w.Enable(kPropField, field);
    w.Enable(kPropPicture, picture);
    w.Enable(kPropAlign, font);
    w.Enable(kPropFont, font);
    w.Enable(kPropImage, k == ControlKind::Image);
    w.Enable(kPropBrowse, k == ControlKind::Image);
}

// Reads entry values from f but kind and alignment from the lists' positions, so the caller must
// run Update first. A field name, picture or font the kind does not use stays at DesignControl's
// default: a font chosen before switching to Line is not passed on.
DesignControl Built(const rt::Window& w, const Fields& f) {
    DesignControl c;
    c.kind = ChosenKind(w);
    c.rect = {f.x, f.y, f.w, f.h};
    // An image stores its file name in the text member. Other text loses trailing blanks only, so
    // leading ones typed as an indent stay.
    c.text = c.kind == ControlKind::Image ? std::string(rt::Trim(f.image))
                                          : std::string(rt::RTrim(f.text));
    if (c.kind == ControlKind::Field || c.kind == ControlKind::Image)
        c.fieldName = std::string(rt::Trim(f.field));
    if (c.kind == ControlKind::Field || c.kind == ControlKind::PageNumber ||
        c.kind == ControlKind::RunDate)
        c.picture = std::string(rt::Trim(f.picture));
    const int a = w.Choice(kPropAlign);
    c.align = a == 2   ? rt::print::Align::Center
              : a == 3 ? rt::print::Align::Right
                       : rt::print::Align::Left;
    if (c.kind != ControlKind::Line && c.kind != ControlKind::Box && c.kind != ControlKind::Image)
        c.font = f.font;
    return c;
}

} // namespace

bool EditControlProperties(LayoutModel& model, ControlRef ref,
                           const std::vector<std::string>& bindableNames) {
    // A reference into the model, read only while the window is being filled and not after
    // SetControl has run.
    const DesignControl& was = model.At(ref);
    Fields f;
    // The one stored text is split over two entries by kind, the counterpart of what Built joins
    // again.
    f.text = was.kind == ControlKind::Image ? std::string() : was.text;
    f.image = was.kind == ControlKind::Image ? was.text : std::string();
    f.field = was.fieldName;
    f.picture = was.picture;
    f.x = was.rect.x;
    f.y = was.rect.y;
    f.w = was.rect.w;
    f.h = was.rect.h;
    f.font = was.font;
    // The drop lists show the item their variable holds.
    f.kind = KindName(was.kind);
    f.align = kAlignments[static_cast<std::size_t>(was.align)];

    rt::Window w(std::string(kPropertiesTitle), 240, 196);
    Declare(w, f);
    std::vector<std::string> kinds;
    int kindAt = 1;
    for (int i = 0; i < 7; ++i) {
        kinds.push_back(KindName(kKinds[i]));
        if (kKinds[i] == was.kind)
            kindAt = i + 1;
    }
    bool changed = false;
    w.Open();
    w.SetItems(kPropKind, kinds);
    w.SetChoice(kPropKind, kindAt);
    w.SetItems(kPropField, bindableNames);
    w.SetItems(kPropAlign, kAlignments);
    // The enum counts from 0 and the list from 1.
    w.SetChoice(kPropAlign, static_cast<int>(was.align) + 1);
    w.Display();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            EnableForKind(w);
            w.Select(kPropKind);
            break;
        case rt::Event::NewSelection:
            if (ev->control == kPropKind)
                EnableForKind(w);
            break;
        case rt::Event::Accepted:
            switch (ev->control) {
            case kPropKind:
                EnableForKind(w);
                break;
            case kPropFont: {
                // A control without its own font starts the dialog at Arial 10.
                const rt::print::FontSpec now = f.font ? *f.font : rt::print::FontSpec{"Arial", 10};
                // The dialog takes whole points, so a fraction is rounded: 10.5 becomes 11 and 9.4
                // becomes 9. Cancelling leaves the fractional size as it was.
                rt::FontChoice choice{now.face, static_cast<int>(now.points + 0.5),
                                      static_cast<int>(now.color), now.bold, now.italic};
                if (rt::FontDialog("Font", choice)) {
                    // Starting from a copy keeps whatever FontSpec members the dialog does not
                    // offer.
                    rt::print::FontSpec font = now;
                    font.face = choice.family;
                    font.points = choice.points;
                    font.color = static_cast<rt::print::Rgb>(choice.colour) & 0xFFFFFF;
                    font.bold = choice.bold;
                    font.italic = choice.italic;
                    f.font = font;
                    w.SetText(kPropFontText, FontText(f.font));
                }
                break;
            }
            case kPropBrowse: {
                // Brings a name typed but not yet stored into f.image, so that the dialog starts
                // from what the user sees.
                w.Update(kPropImage);
                std::string file(rt::Trim(f.image));
                if (rt::FileDialog("Image File", file,
                                   "Pictures|*.png;*.jpg;*.jpeg;*.gif;*.bmp|All Files|*.*")) {
                    f.image = file;
                    w.Display(kPropImage);
                }
                break;
            }
            case kPropOk: {
                // Copies all entries into f before Built reads them.
                w.Update();
                const std::string why = model.SetControl(ref, Built(w, f));
                // A non-empty answer is the model's reason for refusing; the break leaves the
                // window open with the typed values, and changed stays false.
                if (!why.empty()) {
                    rt::Message(why, std::string(kPropertiesTitle), rt::Icon::Exclamation);
                    break;
                }
                changed = true;
                w.Post(rt::Event::CloseWindow);
                break;
            }
            case kPropCancel:
                w.Post(rt::Event::CloseWindow);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return changed;
}

} // namespace rt::engine
