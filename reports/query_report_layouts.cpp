// The layouts of the DJ log, the paper savers, the albums with songs and the songs of one
// album.
#include "reports/query_report_layouts.h"

#include "reports/layout_parts.h"
#include "reports/song_list_layouts.h"
#include "runtime/base/text.h"

namespace tdp {

namespace {

using namespace layout;
using rt::print::Align;
using rt::print::Band;
using rt::print::BandKind;
using rt::print::FontSpec;
using rt::print::Mils;
using rt::print::ReportModel;

// Builds the models of the DJ log, the two paper savers, the albums with their songs and the songs
// of one album. Each function sets the body and font, makes a page header, fills it and the detail
// band, and stores the bands in the model. Header and footer controls get a left edge added to
// their x, while detail and group controls count from the body, so a caption and its field may
// carry different numbers for one place. Cut serves the captions that come from settings, trimming
// the blanks left after the cut.
std::string Cut(const std::string& text, std::size_t n) {
    return std::string(rt::RTrim(rt::CutChars(text, n)));
}

// The header of the small-type reports: title in Arial 12, run date and page number, the
// shaded box for the column headings.
Band SmallHeader(Mils x, const std::string& title, Mils titleX, Mils titleY, Mils dateX, Mils dateY,
                 Mils pageX, Mils pageY) {
    // The page number's width is what remains after pageX, so its box always ends at the shaded
    // box's right edge: with pageX 6771 it is 7479 - 6771 = 708 wide. The shade is added last
    // here, and callers append their captions after it.
    Band header = PageBand(BandKind::PageHeader, 385, 438);
    auto t = Text(x + titleX, titleY, 7479, 219, title, Align::Center);
    t.font = FontSpec{"Arial", 12};
    header.controls = {t, Field(x + dateX, dateY, 1500, 115, std::string(kRunDateField), "d4"),
                       PageNumber(x + pageX, pageY, 7479 - pageX, 135), Shade(x, 260, 7479, 156)};
    return header;
}

} // namespace

ReportModel DJLogLayout(const std::string& notesCaption) {
    constexpr Mils kX = 365;
    ReportModel m;
    m.title = "DJ LOG";
    // The header ends at 1000 + 510 = 1510, where the body begins, and 1510 + 8875 = 10385 is the
    // footer's top.
    m.body = {375, 1510, 7240, 8875};
    m.font = {"MS Sans Serif", 8};
    Band header = PageBand(BandKind::PageHeader, 1000, 510);
    auto t = Text(kX, 21, 7031, 219, "DJ LOG", Align::Center);
    t.font = FontSpec{"MS Sans Serif", 8, true};
    header.controls = {t, Shade(kX + 10, 281, 7250, 198)};
    // One row describes both the caption and the field of a column. They keep separate places
    // because the caption starts from kX and the field from the body: Artist is at 365 + 52 = 417
    // and 375 + 42 = 417.
    struct Col {
        std::string caption;
        Mils captionX, captionW;
        const char* field;
        Mils x, w;
        const char* picture;
        Align align = Align::Left;
    };
    // kYearTextField.data() can stand for a C string because the view covers a whole literal,
    // which ends in a zero.
    const Col cols[] = {
        {"Artist", 52, 1646, "TUN:Artist", 42, 1656, "s30"},
        {"Title", 1708, 1740, "TUN:Title", 1708, 1719, "s30"},
        {"Category", 3458, 709, "CAT:Category", 3448, 688, "s20"},
        {"Album", 4177, 1146, "TUN:Album", 4177, 1125, "s30"},
        {Cut(notesCaption, 20), 5333, 833, "TUN:UserDefinedKeyField", 5323, 844, "s30"},
        {"File Number", 6208, 677, "TUN:FileNumber", 6208, 646, "s20"},
        {"Year", 6896, 333, kYearTextField.data(), 6885, 333, "s4", Align::Center},
    };
    Band detail = FlowBand(BandKind::Detail, 177);
    for (const Col& c : cols) {
        header.controls.push_back(Text(kX + c.captionX, 313, c.captionW, 167, c.caption,
                                       c.caption == "Year" ? Align::Center : Align::Left));
        // Adding the field in the same pass as its caption keeps the two bands in step when a
        // column is added or moved.
        detail.controls.push_back(Field(c.x, 0, c.w, 167, c.field, c.picture));
    }
    Band footer = PageBand(BandKind::PageFooter, 10385, 219);
    footer.controls = {Field(375 + 21, 42, 1365, 167, std::string(kRunDateField), "d4"),
                       PageNumber(375 + 6500, 42, 700, 135)};
    m.bands = {header, detail, footer};
    return m;
}

// One layout for both paper savers: byArtist swaps the first two columns, their captions and the
// title; the rest is shared.
ReportModel PaperSaverLayout(bool byArtist, const std::string& udkCaption) {
    constexpr Mils kX = 500;
    ReportModel m;
    m.title = byArtist ? "Songs by Artist" : "Songs by Title";
    m.body = {490, 833, 7500, 9500};
    m.font = {"Small Fonts", 6};
    Band header = SmallHeader(kX, m.title, 0, 21, 21, 125, 7010 - 1000, 115);
    // y and align come last with defaults, so most rows give only caption, place and width. A row
    // that wants another alignment must give its y too, as Trk does.
    struct Heading {
        std::string caption;
        Mils x, w;
        Mils y = 292;
        Align align = Align::Left;
    };
    const Heading headings[] = {
        {byArtist ? "Artist" : "Title", 52, 1396},
        {byArtist ? "Title" : "Artist", 1719, 1396},
        {"Album", 3427, 1396},
        {"File #", 4948, 302},
        {"Trk", 5198, 250, 302, Align::Right},
        {"BPM", 5750, 300},
        {"Time", 6050, 365},
        {Cut(udkCaption, 20), 6498, 1000},
    };
    for (const Heading& h : headings)
        header.controls.push_back(Text(kX + h.x, h.y, h.w, 115, h.caption, h.align));
    // One line of the report's type.
    constexpr Mils kLine = 115;
    Band detail = FlowBand(BandKind::Detail, kLine);
    // The track's box is wide and right-aligned so that its digits end at 5198 + 502 = 5700, just
    // before BPM at 5750. It overlaps the file number's box and the dash at 5396, so its left edge
    // is not where the number shows. The display title is used only by artist, the one report for
    // which the record source works that text out.
    detail.controls = {
        byArtist ? Field(42, 0, 1719, kLine, "TUN:Artist", "s50")
                 : Field(42, 0, 1719, kLine, "TUN:Title", "s50"),
        byArtist ? Field(1729, 0, 1677, kLine, std::string(kTitleTextField), "s60")
                 : Field(1729, 0, 1677, kLine, "TUN:Artist", "s50"),
        Field(3417, 0, 1521, kLine, "TUN:Album", "s50"),
        Field(4958, 0, 458, kLine, "TUN:FileNumber", "s10"),
        Text(5396, 0, 52, kLine, "-"),
        Field(5198, 0, 250 + 52 + 200, kLine, "TUN:TrackNumber", "n3b", Align::Right),
        Field(5750, 0, 300, kLine, "TUN:BeatsPerMinute", "p(<<#)pb"),
        Field(6050, 0, 438, kLine, std::string(kTimeTextField), "s8"),
        Field(6488, 0, 1000, kLine, "TUN:UserDefinedKeyField", "s30"),
    };
    // The footer has neither height nor controls; the run date and page number are in the header.
    m.bands = {header, detail, PageBand(BandKind::PageFooter, 10469, 0)};
    return m;
}

ReportModel AlbumsWithSongsLayout() {
    constexpr Mils kX = 500;
    ReportModel m;
    m.title = "Albums and Songs by File Number";
    m.body = {490, 833, 7500, 9500};
    m.font = {"Small Fonts", 8};
    Band header = SmallHeader(kX, m.title, 52, 0, 0, 52, 6771, 52);
    // Appended after SmallHeader has put the shaded box in, so the captions come after the box
    // they lie on.
    header.controls.push_back(Text(kX + 0, 260, 250, 156, "Trk", Align::Right));
    header.controls.push_back(Text(kX + 302, 260, 1396, 156, "Artist"));
    header.controls.push_back(Text(kX + 3219, 260, 1396, 156, "Title"));
    header.controls.push_back(Text(kX + 6479, 260, 271, 156, "BPM"));
    header.controls.push_back(Text(kX + 6896, 260, 365, 156, "Time"));

    Band group = FlowBand(BandKind::GroupHeader, 292);
    // A new heading belongs to each change of file number, so the records must arrive in
    // file-number order; otherwise one album would be split into several groups.
    group.groupField = "ALB:FileNumber";
    auto number = Field(4688, 0, 2708, 365, "ALB:FileNumber", "s20", Align::Right);
    number.font = FontSpec{"Arial", 18, true};
    group.controls = {Field(52, 0, 4600, 156, "ALB:Artist", "s50"),
                      Field(52, 156, 4600, 156, "ALB:Album", "s50"), number};
    Band detail = FlowBand(BandKind::Detail, 146);
    detail.controls = {
        Field(0, 0, 250, 156, "TUN:TrackNumber", "n3b", Align::Right),
        Field(313, 0, 2813, 156, "TUN:Artist", "s50"),
        Field(3229, 0, 3177, 156, "TUN:Title", "s50"),
        Field(6479, 0, 400, 156, "TUN:BeatsPerMinute", "p(<<#)pb"),
        Field(6906, 0, 500, 156, std::string(kTimeTextField), "s8"),
    };
    // Has no controls: its height alone makes the gap after a group. It names the same group field
    // as the heading, so both break together.
    Band gap = FlowBand(BandKind::GroupFooter, 167);
    gap.groupField = "ALB:FileNumber";
    m.bands = {header, group, detail, gap, PageBand(BandKind::PageFooter, 10469, 0)};
    return m;
}

ReportModel SongsOfAlbumLayout() {
    constexpr Mils kX = 490;
    ReportModel m;
    m.title = "Songs by Album";
    // Here the body starts at 1542, a little below the header's end at 1510, and runs to 1542 +
    // 7458 = 9000, the footer's top.
    m.body = {kX, 1542, 7000, 7458};
    m.font = {"MS Sans Serif", 8};
    Band header = PageBand(BandKind::PageHeader, 1000, 510);
    auto t = Text(kX, 21, 7031, 219, m.title, Align::Center);
    t.font = FontSpec{"MS Sans Serif", 10, true};
    header.controls = {t, Shade(kX, 260, 7000, 219)};
    // A single x is enough for caption and field, since kX is both the header's offset and the
    // body's left edge.
    struct Col {
        const char* caption;
        const char* field;
        Mils x, w;
        const char* picture;
    };
    // The last column ends at 6190 + 800 = 6990, just inside the body's width of 7000.
    const Col cols[] = {
        {"Album", "TUN:Album", 42, 2000, "s30"},
        {"Title", "TUN:Title", 2090, 2000, "s30"},
        {"Artist", "TUN:Artist", 4140, 2000, "s30"},
        {"Media", "TUN:Media", 6190, 800, "s20"},
    };
    Band detail = FlowBand(BandKind::Detail, 177);
    for (const Col& c : cols) {
        header.controls.push_back(Text(kX + c.x, 292, c.w, 167, c.caption));
        detail.controls.push_back(Field(c.x, 10, c.w, 167, c.field, c.picture));
    }
    Band footer = PageBand(BandKind::PageFooter, 9000, 219);
    // Runs from 490 + 6240 = 6730 to 7428, short of the body's right edge at 7490.
    footer.controls = {PageNumber(kX + 6240, 10, 698, 135)};
    m.bands = {header, detail, footer};
    return m;
}

} // namespace tdp
