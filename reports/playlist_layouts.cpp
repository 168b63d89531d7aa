// The layouts of the basic playlist and the top-40 chart, in 1/1000 inch.
#include "reports/playlist_reports.h"
#include "reports/song_list_layouts.h"
#include "runtime/base/text.h"
#include "runtime/print/report_writer.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

using rt::print::Align;
using rt::print::Band;
using rt::print::BandKind;
using rt::print::Control;
using rt::print::ControlKind;
using rt::print::FontSpec;
using rt::print::Mils;

// Builds the report models of the basic playlist and the top-40 chart. Small helpers return single
// controls by value; each layout function sets the title, body and font, fills its bands with
// those controls and puts the bands into the model. Controls of the page header and footer carry
// the body's or band's left edge in their x, while those of the detail and closing bands count
// from the body. Fields hold only a name and a picture: the values are asked for by name while the
// report runs, so the names here must match what the record source answers.
constexpr rt::print::Rgb kSilver = 0xC0C0C0;

Control Text(Mils x, Mils y, Mils w, Mils h, std::string text, Align align = Align::Left) {
    Control c;
    c.kind = ControlKind::Text;
    c.rect = {x, y, w, h};
    c.text = std::move(text);
    c.align = align;
    return c;
}

Control Field(Mils x, Mils y, Mils w, Mils h, std::string_view field, std::string picture,
              Align align = Align::Left) {
    Control c;
    c.kind = ControlKind::Field;
    c.rect = {x, y, w, h};
    c.field = std::string(field);
    c.picture = std::move(picture);
    c.align = align;
    return c;
}

Control Shade(Mils x, Mils y, Mils w, Mils h) {
    Control c;
    c.kind = ControlKind::Box;
    c.rect = {x, y, w, h};
    c.filled = true;
    c.fill = kSilver;
    return c;
}

// Takes and returns the control by value, so it can wrap a Text or Field call inside a control
// list. It replaces the whole font, not just the weight.
Control Bold(Control c, double points = 0) {
    c.font = FontSpec{"MS Sans Serif", points, true};
    return c;
}

} // namespace

rt::print::ReportModel PlaylistLayout(const std::string& udkCaption) {
    rt::print::ReportModel m;
    m.title = "Playlist";
    // The body fits between the page bands: the header ends at 1000 + 781 = 1781, where the body
    // starts, and 1781 + 7219 = 9000 is the footer's top. A change to one of these heights has to
    // be carried into the others.
    m.body = {375, 1781, 7240, 7219};
    m.font = {"MS Sans Serif", 8};
    const Mils hx = 365; // the header band's left edge: its controls are placed from the paper's
    Band header;
    header.kind = BandKind::PageHeader;
    header.top = 1000;
    header.height = 781;
    // Captions and detail fields line up only after the left edges are added. Title stands at 365
    // + 1521 = 1886 here and at 375 + 1510 = 1885 in the detail band. The shaded box comes before
    // the captions that lie over it.
    header.controls = {
        Bold(Text(hx, 63, 7031, 219, "Playlist", Align::Center), 8),
        Bold(Field(hx, 292, 7031, 219, "PLD:PlaylistDescription", "s30", Align::Center), 8),
        Shade(hx + 10, 542, 7250, 198),
        Text(hx + 42, 563, 1400, 167, "Artist"),
        Text(hx + 1521, 563, 1400, 167, "Title"),
        Text(hx + 2990, 563, 700, 167, "Category"),
        Text(hx + 3708, 563, 1100, 167, "Album"),
        Text(hx + 4875, 563, 729, 167, std::string(rt::CutChars(udkCaption, 20))),
        Text(hx + 5677, 563, 620, 167, "File Number"),
        Text(hx + 6313, 563, 385, 167, "Date", Align::Center),
        Text(hx + 6698, 563, 540, 167, "Time", Align::Center),
    };
    Band detail;
    detail.kind = BandKind::Detail;
    detail.height = 170;
    // Places count from the body's left edge, so no hx is added. The category and the formatted
    // time are not plain record fields in this report: the record source works them out for each
    // entry.
    detail.controls = {
        Field(31, 0, 1438, 167, "TUN:Artist", "s50"),
        Field(1510, 0, 1438, 167, "TUN:Title", "s50"),
        Field(2979, 0, 688, 167, kCategoryNameField, "s20"),
        Field(3708, 0, 1125, 167, "TUN:Album", "s50"),
        Field(4865, 0, 792, 167, "TUN:UserDefinedKeyField", "s30"),
        Field(5677, 0, 656, 167, "TUN:FileNumber", "s20"),
        Field(6302, 0, 385, 167, "TUN:ReleaseDate", "D15-", Align::Center),
        Field(6688, 0, 540, 167, kFormattedTimeField, "s8"),
    };
    // The songs' playing time summed as durations, shown past a day as well.
    Band totals;
    totals.kind = BandKind::Closing;
    totals.height = 292;
    // Has the x and width of the detail's time column, so the sum stands under the times. It adds
    // up the raw TUN:Time, since the formatted time is only text.
    Control sum = Field(6688, 63, 540, 167, "TUN:Time", "", Align::Right);
    sum.total = rt::print::Total::Duration;
    totals.controls = {Text(5667, 63, 1000, 167, "Total Time", Align::Center), sum};
    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.top = 9000;
    footer.height = 219;
    // Measured from the paper: 375 + 6240 = 6615, and the box ends at 6615 + 698 = 7313, inside
    // the body's right edge at 375 + 7240 = 7615.
    Control page =
        Field(375 + 6240, 10, 698, 167, rt::print::kPageField, "pPage <<<#p", Align::Right);
    page.font = FontSpec{"Arial", 8};
    footer.controls = {Field(375 + 21, 10, 1365, 167, kRunDateField, "d4"), page};
    m.bands = {header, detail, totals, footer};
    return m;
}

rt::print::ReportModel Top40Layout(const std::string& logo) {
    rt::print::ReportModel m;
    m.title = "Top 40";
    m.body = {375, 2000, 7750, 8542};
    m.font = {"MS Sans Serif", 10};
    // Equal to the body's left edge in this layout, so a header x without hx compares directly
    // with a detail x: the Title caption at 2865 stands over the field at 2854.
    const Mils hx = 375;
    Band header;
    header.kind = BandKind::PageHeader;
    header.top = 1000;
    header.height = 1000;
    Control picture;
    picture.kind = ControlKind::Image;
    // The width and height stay 0 because ownSize is set: the picture's own size counts. The y of
    // -10 starts it slightly above the band's top.
    picture.rect = {hx + 125, -10, 0, 0};
    picture.ownSize = true;
    // The picture that travels with the program, or the user's own file.
    const std::string file = logo.find_first_not_of(' ') == std::string::npos ? "LOGO.GIF" : logo;
    // When the search finds nothing, the name is kept as it was given. The control's text is
    // therefore never empty, since a blank logo has already become LOGO.GIF.
    const std::string found = rt::FindImage(file);
    picture.text = found.empty() ? file : found;
    header.controls = {
        picture,
        Bold(Field(hx, 167, 7615, 302, "PLD:PlaylistDescription", "s30", Align::Right), 16),
        Bold(Field(hx, 438, 7594, 240, kRunDateField, "d4", Align::Right), 16),
        Shade(hx + 1, 781, 7748, 198),
        Text(hx + 83 - 80, 802, 250, 167, "TW", Align::Center),
        Text(hx + 417 - 80, 802, 250, 167, "LW", Align::Center),
        Text(hx + 781, 802, 2000, 167, "Artist"),
        Text(hx + 2865, 802, 2700, 167, "Title"),
        Text(hx + 5688, 802, 600, 167, "File"),
        Text(hx + 6385 - 60, 802, 250, 167, "Trk", Align::Center),
        Text(hx + 6688, 802, 500, 167, "Time", Align::Center),
        Text(hx + 7302 - 60, 802, 300, 167, "BPM", Align::Center),
    };
    // This week's and last week's places take three digits: a chart may pass 99 entries.
    Band detail;
    detail.kind = BandKind::Detail;
    detail.height = 177;
    // File number and track read as one entry: the number's box ends at 5688 + 656 = 6344, the
    // dash stands at 6354 and the track starts at 6417. Last week's place, the time and the
    // movement mark are worked out by the record source.
    detail.controls = {
        Bold(Field(73 - 60, 0, 300, 177, "PLA:PlaylistSeq", "n_3", Align::Center), 10),
        Bold(Field(406 - 60, 0, 300, 177, kLastWeekField, "s3", Align::Center), 10),
        Field(771, 0, 2052, 177, "TUN:Artist", "s50"),
        Field(2854, 0, 2813, 177, "TUN:Title", "s50"),
        Field(5688, 0, 656, 177, "TUN:FileNumber", "s20"),
        Text(6354, 0, 60, 177, "-"),
        Field(6417, 0, 250, 177, "TUN:TrackNumber", "n_2"),
        Field(6688, 0, 560, 177, kFormattedTimeField, "s8"),
        Field(7292, 0, 300, 177, "TUN:BeatsPerMinute", "n_3b", Align::Right),
        Field(7615, 0, 135, 208, kDirectionField, "s1"),
    };
    // Takes its place on the page but prints nothing; the run date is in this layout's header
    // instead.
    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.top = 10531;
    footer.height = 219;
    m.bands = {header, detail, footer};
    return m;
}

} // namespace tdp
