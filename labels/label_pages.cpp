// The label pages and their set-up from a design.
#include "labels/label_pages.h"

#include "labels/favorite_fonts.h"
#include "runtime/base/text.h"
#include "runtime/print/text_measure.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tdp {

namespace {

using rt::print::Align;
using rt::print::Band;
using rt::print::Control;
using rt::print::ControlKind;
using rt::print::FontSpec;
using rt::print::Rect;
using rt::print::ReportModel;

// Builds the CD page and the cassette cards as report models at fixed places, then fits them to
// one design. CdLabelPage and CassetteLabelPage list the boxes, lines and fields and pass them
// through LabelModel, which gives one-line texts their height. The set-up functions then change
// that model in place, finding the controls by field name. Order matters there: a font is applied
// first, and the spine strips and title sizes are worked out from it afterwards.
constexpr int kOneLine = -1; // a text line as high as its font's line

Control Box(Rect r) {
    Control c;
    c.kind = ControlKind::Box;
    c.rect = r;
    return c;
}

Control Line(Rect r) {
    Control c;
    c.kind = ControlKind::Line;
    c.rect = r;
    return c;
}

Control Field(std::string_view field, Rect r, FontSpec font, bool wrap = false, int rotation = 0) {
    Control c;
    c.kind = ControlKind::Field;
    c.field = std::string(field);
    c.rect = r;
    c.font = std::move(font);
    c.wrap = wrap;
    c.rotation = rotation;
    return c;
}

Control Mark(std::string_view text, rt::print::Mils x, rt::print::Mils y, Align align) {
    Control c;
    c.kind = ControlKind::Text;
    c.text = std::string(text);
    const FontSpec font{"Arial", 10};
    // A mark in its own size: right-justified, its right edge stays at x.
    const int w = static_cast<int>(std::ceil(rt::print::TextWidth(font, c.text)));
    // With x = 3760 and a text 93 wide, a right-aligned mark starts at 3667 and ends at 3760.
    c.rect = {align == Align::Right ? x - w : x, y, w, kOneLine};
    c.font = font;
    c.align = align;
    return c;
}

// Gives every one-line text the height of its font's line.
void SizeLines(ReportModel& page) {
    for (Band& band : page.bands) {
        for (Control& c : band.controls) {
            // Replaces only the kOneLine marker, so wrapped texts and turned spines keep the
            // heights they were given. Text and Field controls must carry a font, as Mark and
            // Field give them. Rounding up keeps a line whole: 155.2 becomes 156.
            if ((c.kind == ControlKind::Text || c.kind == ControlKind::Field) &&
                c.rect.h == kOneLine)
                c.rect.h = static_cast<int>(std::ceil(rt::print::LineHeight(*c.font)));
        }
    }
}

ReportModel LabelModel(std::string_view title, std::vector<Control> controls) {
    ReportModel m;
    m.title = std::string(title);
    m.paper = rt::print::Paper::Letter();
    // Margins of 250 on a Letter sheet in thousandths of an inch: 250 + 8000 + 250 = 8500 across
    // and 250 + 10500 + 250 = 11000 down.
    m.body = {250, 250, 8000, 10500};
    m.font = {"Arial", 10};
    Band band;
    band.kind = rt::print::BandKind::Detail;
    band.height = 10500;
    band.controls = std::move(controls);
    // The page has exactly one band; SetUpCdLabelPage looks for the picture in the first band
    // only.
    m.bands.push_back(std::move(band));
    SizeLines(m);
    return m;
}

// The match is exact apart from trailing blanks: "center" in small letters, a blank or any other
// text gives left.
Align AlignOf(std::string_view justification) {
    const std::string_view j = rt::RTrim(justification);
    if (j == "Center")
        return Align::Center;
    if (j == "Right")
        return Align::Right;
    return Align::Left;
}

// Applies `apply` to every text control showing `field`.
template <typename F> void ForField(ReportModel& page, std::string_view field, F apply) {
    for (Band& band : page.bands)
        for (Control& c : band.controls)
            if (c.kind == ControlKind::Field && c.field == field)
                apply(c);
}

// The field name is compared letter by letter, case included, so it must be spelt as in the page's
// own Field call; a name that matches nothing changes nothing.
void Favorite(ReportModel& page, std::string_view field, rt::Long fontId) {
    ForField(page, field, [&](Control& c) {
        ApplyFavoriteFont(fontId, *c.font);
        // Only an upright single line takes its height from the font. A wrapped text keeps its
        // area, and a turned spine is sized by PlaceSpines.
        if (!c.wrap && c.rotation == 0)
            c.rect.h = static_cast<int>(std::ceil(rt::print::LineHeight(*c.font)));
    });
}

// The spine strips of the inlay, between its outline and the fold lines: a spine's text
// runs along its strip and never crosses either line.
constexpr int kLeftStripX = 109, kLeftStripW = 359 - 109;
// From the fold line at 5807 to the outline's right edge at 109 + 5938 = 6047, so 240 wide.
constexpr int kRightStripX = 5807, kRightStripW = 109 + 5938 - 5807;
constexpr int kSpineY[] = {94, 115};
constexpr int kSpineLength = 4594;
// Keeps the lines themselves clear of the text.
constexpr int kLineClearance = 8;

// A turned line of text in its strip: centred across it when its font's line fits, else
// the strip whole, where the text is cut at the strip's edges.
Rect SpineRect(int stripX, int stripW, int y, const FontSpec& font) {
    // The left strip has 250 - 16 = 234 inside. A line height of 200 gives x = 109 + 8 + 17 = 134
    // and a width of 200; a line height of 234 or more gives x = 117 and a width of 234.
    const int inner = stripW - 2 * kLineClearance;
    const int line = static_cast<int>(std::ceil(rt::print::LineHeight(font)));
    if (line >= inner)
        return {stripX + kLineClearance, y, inner, kSpineLength};
    return {stripX + kLineClearance + (inner - line) / 2, y, line, kSpineLength};
}

// A title longer than its line in its font is set smaller until it fits, rather than cut
// off inside a word; below the smallest size it is cut at the line's end.
constexpr double kSmallestTitle = 8;

void FitTitles(ReportModel& page, std::string_view title) {
    const std::string_view text = rt::RTrim(title);
    // Each title control is fitted to its own width, 4594 or 5385, so one title may end in
    // different sizes on the two panels.
    ForField(page, "LAB:CDTITLE", [&](Control& c) {
        FontSpec& f = *c.font;
        // Goes down a point at a time and stops at exactly 8: from 8.5 the next size is 8, not
        // 7.5. A font already at 8 or below stays as it is.
        while (f.points > kSmallestTitle && rt::print::TextWidth(f, text) > c.rect.w)
            f.points = std::max(kSmallestTitle, f.points - 1);
        c.rect.h = static_cast<int>(std::ceil(rt::print::LineHeight(f)));
    });
}

void PlaceSpines(ReportModel& page) {
    ForField(page, "LAB:CDSPINE", [](Control& c) {
        // The rotation tells the strips apart: 90 is the left one, 270 the right one. The
        // rectangle depends on the font's line height, so this has to run again after a change of
        // spine font.
        c.rect = c.rotation == 90 ? SpineRect(kLeftStripX, kLeftStripW, kSpineY[0], *c.font)
                                  : SpineRect(kRightStripX, kRightStripW, kSpineY[1], *c.font);
    });
}

} // namespace

ReportModel CdLabelPage(std::string_view title) {
    const FontSpec spine{"Arial", 14, true};
    const FontSpec text{"Arial", 10};
    Control picture;
    picture.kind = ControlKind::Image;
    picture.rect = {6792, 8052, 0, 0};
    picture.ownSize = true;
    ReportModel page = LabelModel(
        title, {
                   Box({109, 52, 5938, 4677}),
                   Line({5807, 42, 0, 4677}),
                   Line({359, 52, 0, 4677}),
                   Box({3115, 4708, 4750, 4750}),
                   Box({104, 4708, 3021, 4750}),
                   picture,
                   Field("LAB:CDTITLE", {3188, 4740, 4594, kOneLine}, {"Arial", 20, true}),
                   Field("LAB:CDSPINE", {0, kSpineY[0], 0, kSpineLength}, spine, false, 90),
                   Field("LAB:CDSPINE", {0, kSpineY[1], 0, kSpineLength}, spine, false, 270),
                   Field("LAB:CDTITLE", {401, 73, 5385, kOneLine}, {"Arial", 36, true}),
                   Field("LAB:CDCoverText", {453, 635, 5281, 4052}, text, true),
                   Field("LAB:CDINSIDETEXT", {3188, 5229, 4615, 4177}, text, true),
               });
    // The spine fields are declared with x and width 0; this gives them their strips in the
    // default font.
    PlaceSpines(page);
    return page;
}

ReportModel CassetteLabelPage(CassetteCard card, std::string_view title) {
    const FontSpec text{"Arial", 10};
    const FontSpec contents{"Arial", 8};
    if (card == CassetteCard::Alternate) {
        return LabelModel(
            title, {
                       Box({177, 625, 3740, 5948}),
                       Field("LAB:CASSETTEFLAP", {219, 667, 3646, 542}, text, true),
                       Line({177, 1208, 3729, 0}),
                       Field("LAB:CassetteTitle", {219, 1219, 3646, 458}, text, true),
                       Line({177, 1677, 3729, 0}),
                       Line({2042, 1740, 0, 4600}),
                       Field("LAB:CassetteContentsA", {219, 1750, 1833, 4594}, contents, true),
                       Field("LAB:CassetteContentsB", {2042, 1750, 1833, 4594}, contents, true),
                       Mark("B", 3760, 6333, Align::Right),
                       Mark("A", 219, 6333, Align::Left),
                   });
    }
    // The preview's card differs in three points: "B" stands at 3771 and is
    // not right-justified, and the contents start 11 higher and are 10 taller.
    const bool preview = card == CassetteCard::StandardPreview;
    // Both contents areas end just above the line at 5438: 3302 + 2125 = 5427 and 3313 + 2115 =
    // 5428.
    const int contentsY = preview ? 3302 : 3313;
    const int contentsH = preview ? 2125 : 2115;
    return LabelModel(
        title,
        {
            Box({177, 625, 3740, 5948}),
            Line({177, 3075, 3729, 0}),
            Line({2042, 3073, 0, 2365}),
            Mark("A", 219, 3104, Align::Left),
            preview ? Mark("B", 3771, 3104, Align::Left) : Mark("B", 3781, 3104, Align::Right),
            Field("LAB:CassetteContentsA", {219, contentsY, 1833, contentsH}, contents, true),
            Field("LAB:CassetteContentsB", {2042, contentsY, 1833, contentsH}, contents, true),
            Line({177, 5438, 3729, 0}),
            Field("LAB:CassetteTitle", {219, 5469, 3646, 458}, text, true),
            Line({177, 5958, 3729, 0}),
            Field("LAB:CASSETTEFLAP", {219, 5990, 3646, 542}, text, true),
        });
}

int PictureSide(std::string_view text) {
    const std::string_view t = rt::Trim(text);
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole trimmed text must be one plain number: " 500 " gives 500, while "12x", "-5", "+5",
    // an empty text and a number too large for int give 0.
    if (ec != std::errc() || end != t.data() + t.size() || value < 0)
        return 0;
    return value;
}

// Meant for a page fresh from CdLabelPage: a second call does not bring back a picture that the
// first one erased.
void SetUpCdLabelPage(ReportModel& page, const LabelsRecord& label) {
    Favorite(page, "LAB:CDSPINE", label.CDSPINEFONTID);
    // Must follow the spine's font, whose line height decides the rectangle.
    PlaceSpines(page);
    Favorite(page, "LAB:CDTITLE", label.CDTITLEFONTID);
    // Must follow the title's font, since the text is measured in it.
    FitTitles(page, label.CDTITLE.str());
    Favorite(page, "LAB:CDCoverText", label.CDCOVERTEXTFONTID);
    Favorite(page, "LAB:CDINSIDETEXT", label.CDINSIDETEXTFONTID);
    ForField(page, "LAB:CDSPINE",
             [&](Control& c) { c.align = AlignOf(label.CDSPINEJUSTIFICATION.str()); });
    ForField(page, "LAB:CDINSIDETEXT",
             [&](Control& c) { c.align = AlignOf(label.CDTEXTJUSTIFICATION.str()); });
    ForField(page, "LAB:CDCoverText",
             [&](Control& c) { c.align = AlignOf(label.CDBACKCOVERJUSTIFICATION.str()); });
    auto& controls = page.bands.front().controls;
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        if (it->kind != ControlKind::Image)
            continue;
        const std::string name(rt::RTrim(label.IMAGENAME.str()));
        if (name.empty()) {
            // Erasing invalidates the iterator, so the loop has to end here. A design without a
            // picture name gets no picture control.
            controls.erase(it);
            break;
        }
        it->text = name;
        // Each coordinate is judged alone: 0 keeps the page's own 6792 or 8052, and any other
        // value is taken as it stands.
        if (label.IMAGEPOSITIONX != 0)
            it->rect.x = label.IMAGEPOSITIONX;
        if (label.IMAGEPOSITIONY != 0)
            it->rect.y = label.IMAGEPOSITIONY;
        // A side of 0 (or a height that is no number) keeps the picture's own.
        it->rect.w = std::max(0, static_cast<int>(label.IMAGESIZEX));
        it->rect.h = PictureSide(label.IMAGESIZEY.str());
        break;
    }
}

// These fields are all wrapped, so only their fonts change and their areas stay as laid out.
void SetUpCassetteLabelPage(ReportModel& page, const LabelsRecord& label) {
    Favorite(page, "LAB:CassetteTitle", label.CASSETTETITLEFONTID);
    Favorite(page, "LAB:CASSETTEFLAP", label.CASSETTEFLAPFONTID);
    Favorite(page, "LAB:CassetteContentsA", label.CASSETTECONTENTSFONTID);
    Favorite(page, "LAB:CassetteContentsB", label.CASSETTECONTENTSFONTID);
}

} // namespace tdp
