// The controls and actions the label form and the label wizard share.
#include "labels/label_form_parts.h"

#include "labels/favorite_fonts.h"
#include "labels/label_type.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Puts the label controls over the fields of the global Labels buffer LAB and keeps them in step
// with the design. DeclareLabelElements comes first, since the other window functions address the
// controls by number. ShowLabelType then shows the CD or the cassette set, and ApplyLabelFonts
// draws the texts in the fonts whose ids the buffer holds. LabelFontField ties a font button to
// its id field, so that a caller can store a choice there and apply the fonts again.
constexpr const char* kImageFilter =
    "All Files|*.*|GIF Files|*.GIF|BMP Files|*.BMP|JPEG Files|*.JPG|Windows Metafiles|*.WMF";

// A text tab: the text, its font button and the font's description.
void TextTab(rt::Window& w, int tab, int text, std::string& memo, const std::string& tip, int font,
             int description, int top) {
    // The box ends at 110 whatever its top, clear of the font button at 120: a top of 20 gives a
    // height of 90, a top of 32 one of 78.
    w.TextBox(text, memo, {10, top, 334, 110 - top}).Tip(tip).In(tab);
    w.Button(font, "&Select Font", {10, 120, 60, 14}).Tip("Select font for this element").In(tab);
    w.String(description, "No Selected Font", {76, 123, 268, 10}).In(tab);
}

} // namespace

// The caller declares the sheet and its tabs; this only puts controls on them.
void DeclareLabelElements(rt::Window& w, bool wizard) {
    const int g = kLabTabGeneral;
    w.Prompt(kLabDescriptionPrompt, "&Description:", {10, 24, 50, 10}).In(g);
    w.Entry(kLabDescription, LAB.LABELDESCRIPTION, "@s30", {64, 24, 130, 10})
        .Tip("Label Description")
        .In(g);
    w.Prompt(kLabSpinePrompt, "&Spine:", {10, 40, 50, 10}).In(g);
    w.Entry(kLabSpine, LAB.CDSPINE, wizard ? "@s100" : "@S100", {64, 40, 210, 10})
        .Tip("Text on CD Spine")
        .In(g);
    w.Button(kLabSpineFont, "Select Font", {280, 38, 60, 14})
        .Tip("Select font for this element")
        .In(g);
    w.Prompt(kLabTitlePrompt, "&Title:", {10, 56, 50, 10}).In(g);
    w.Entry(kLabTitle, LAB.CDTITLE, wizard ? "@s100" : "@S100", {64, 56, 210, 10})
        .Tip("Text on CD Title Area")
        .In(g);
    w.Button(kLabTitleFont, "Select Font", {280, 54, 60, 14})
        .Tip("Select font for this element")
        .In(g);
    w.Prompt(kLabImagePrompt, "Image:", {10, 72, 50, 10}).In(g);
    w.Entry(kLabImage, LAB.IMAGENAME, "@s255", {64, 72, 210, 10}).Tip("Filename of Image").In(g);
    w.Button(kLabImageFile, wizard ? "&Select File" : "Select File", {280, 70, 60, 14}).In(g);
    // The cassette title starts where the CD spine does, at (10, 40): both sets share the general
    // tab, so ShowLabelType must hide one of them or they overlap.
    w.Prompt(kLabCassetteTitlePrompt, "&Title:", {10, 40, 50, 10}).In(g);
    w.TextBox(kLabCassetteTitle, LAB.CassetteTitle, {64, 40, 210, 30})
        .Tip("Text for Cassette Title")
        .In(g);
    w.Button(kLabCassetteTitleFont, "Select Font", {280, 38, 60, 14})
        .Tip("Select font for this element")
        .In(g);
    w.Prompt(kLabFlapPrompt, "&Flap:", {10, 76, 50, 10}).In(g);
    w.TextBox(kLabFlap, LAB.CASSETTEFLAP, {64, 76, 210, 30}).Tip("Text on Cassette Flap").In(g);
    w.Button(kLabFlapFont, "Select Font", {280, 74, 60, 14})
        .Tip("Select font for this element")
        .In(g);
    // The wizard puts a question at 20, 10 high, above each text, so its texts start at 32.
    const int top = wizard ? 32 : 20;
    if (wizard) {
        // Offsets 21 to 24 stay clear of the wizard's own texts, which use 1 to 6; a new text
        // needs an offset used by neither.
        w.Prompt(kLabFirstText + 21, "What should be on the front cover of the CD?",
                 {10, 20, 300, 10})
            .In(kLabTabFront);
        w.Prompt(kLabFirstText + 22, "What should be on the back cover of the CD?",
                 {10, 20, 300, 10})
            .In(kLabTabBack);
        w.Prompt(kLabFirstText + 23, "What are the songs on Side A of the cassette?",
                 {10, 20, 300, 10})
            .In(kLabTabSideA);
        w.Prompt(kLabFirstText + 24, "What are the songs on Side B of the cassette?",
                 {10, 20, 300, 10})
            .In(kLabTabSideB);
    }
    TextTab(w, kLabTabFront, kLabFront, LAB.CDINSIDETEXT, "Text on CD Inside Area", kLabFrontFont,
            kLabFrontDescription, top);
    TextTab(w, kLabTabBack, kLabBack, LAB.CDCoverText, "Text on CD Cover", kLabBackFont,
            kLabBackDescription, top);
    TextTab(w, kLabTabSideA, kLabSideA, LAB.CassetteContentsA, "Text for Cassette Side A Contents",
            kLabSideAFont, kLabSideADescription, top);
    TextTab(w, kLabTabSideB, kLabSideB, LAB.CassetteContentsB, "Text for Cassette Side B Contents",
            kLabSideBFont, kLabSideBDescription, top);
}

// One test drives both lists with opposite signs, so one set shows at a time; a blank or unknown
// type shows the cassette set. It must run again whenever LAB.LABELTYPE changes.
void ShowLabelType(rt::Window& w, bool wizard) {
    const bool cd = IsCdLabel(LAB.LABELTYPE.str());
    for (int n :
         {kLabSpinePrompt, kLabSpine, kLabSpineFont, kLabTitlePrompt, kLabTitle, kLabTitleFont,
          kLabImagePrompt, kLabImage, kLabImageFile, kLabTabFront, kLabTabBack})
        w.Hide(n, !cd);
    // The wizard declares no position tab, so this is for the form alone.
    if (!wizard)
        w.Hide(kLabTabPosition, !cd);
    for (int n : {kLabCassetteTitlePrompt, kLabCassetteTitle, kLabCassetteTitleFont, kLabFlapPrompt,
                  kLabFlap, kLabFlapFont, kLabTabSideA, kLabTabSideB})
        w.Hide(n, cd);
}

// The pointer leads into LAB itself, so writing through it changes the design. Null means the
// control is no font button; test for it before dereferencing.
rt::Long* LabelFontField(int control) {
    switch (control) {
    case kLabSpineFont:
        return &LAB.CDSPINEFONTID;
    case kLabTitleFont:
        return &LAB.CDTITLEFONTID;
    case kLabCassetteTitleFont:
        return &LAB.CASSETTETITLEFONTID;
    case kLabFlapFont:
        return &LAB.CASSETTEFLAPFONTID;
    case kLabFrontFont:
        return &LAB.CDINSIDETEXTFONTID;
    case kLabBackFont:
        return &LAB.CDCOVERTEXTFONTID;
    // Both cassette sides share one font id: a font chosen for side A changes side B too.
    case kLabSideAFont:
    case kLabSideBFont:
        return &LAB.CASSETTECONTENTSFONTID;
    }
    return nullptr;
}

void ApplyLabelFonts(rt::Window& w) {
    w.SetText(kLabBackDescription, DescribeFavoriteFont(LAB.CDCOVERTEXTFONTID));
    w.SetText(kLabFrontDescription, DescribeFavoriteFont(LAB.CDINSIDETEXTFONTID));
    w.SetText(kLabSideADescription, DescribeFavoriteFont(LAB.CASSETTECONTENTSFONTID));
    w.SetText(kLabSideBDescription, DescribeFavoriteFont(LAB.CASSETTECONTENTSFONTID));
    ApplyFavoriteFont(LAB.CDSPINEFONTID, w, kLabSpine);
    ApplyFavoriteFont(LAB.CDTITLEFONTID, w, kLabTitle);
    ApplyFavoriteFont(LAB.CASSETTETITLEFONTID, w, kLabCassetteTitle);
    ApplyFavoriteFont(LAB.CASSETTEFLAPFONTID, w, kLabFlap);
    ApplyFavoriteFont(LAB.CDINSIDETEXTFONTID, w, kLabFront);
    ApplyFavoriteFont(LAB.CDCOVERTEXTFONTID, w, kLabBack);
    ApplyFavoriteFont(LAB.CASSETTECONTENTSFONTID, w, kLabSideA);
    ApplyFavoriteFont(LAB.CASSETTECONTENTSFONTID, w, kLabSideB);
}

void ApplyLabelInsertDefaults(LabelsRecord& label) {
    label.LABELTYPE = "Cassette";
    label.LABELDESCRIPTION.Clear();
    label.IMAGESIZE = "Thumbnail";
    label.IMAGESIZEX = 1000;
    // The height is a text field, unlike the width; PictureSide turns it into a number when the
    // page is set up.
    label.IMAGESIZEY = "1000";
}

// Returns none both for a cancelled dialog and for a refused path, so a caller that stores only a
// returned path keeps the old name in either case.
std::optional<std::string> ChooseLabelImage(const std::string& current) {
    std::string file = current;
    if (!rt::FileDialog("Choose a File", file, kImageFilter))
        return std::nullopt;
    // A cut path would name another file, or none: the name is kept whole or not at all.
    if (rt::CharCount(file) > 255) {
        // 255 is also the limit of the picture entry: 255 characters pass, 256 are refused.
        rt::Message("The file name is longer than 255 characters and cannot be used:|" + file,
                    "Choose a File", rt::Icon::Exclamation, rt::ButtonOk);
        return std::nullopt;
    }
    return file;
}

} // namespace tdp
