// The album lists' layouts.
#include "reports/album_list_layouts.h"

#include "reports/layout_parts.h"
#include "reports/song_list_layouts.h"
#include "runtime/base/text.h"

#include <span>

namespace tdp {

namespace {

using namespace layout;
using rt::print::Align;
using rt::print::Band;
using rt::print::BandKind;
using rt::print::Mils;
using rt::print::ReportModel;

// Turns tables of columns into the page models of the album lists, without reading a record.
// StandardAlbumList and BriefAlbumList choose a table by the list's order and pass it to Standard
// or Brief, which turn each row into a caption in the page header and a field in the detail band.
// Caption positions are offsets that get the left margin added, while field positions go into the
// detail band as they stand. Both builders put the header band first and the title first in it,
// and ReportAlbumList relies on those two places when it changes the title.
struct Cell {
    const char* caption;
    Mils captionX, captionY, captionW;
    const char* field;
    Mils x, y, w;
    const char* picture;
};

Band Detail(Mils height) {
    return FlowBand(BandKind::Detail, height);
}

// Lays out a two-line list. The body starts at 1729, below the header that ends at 1000 + 708 =
// 1708, and ends at 1729 + 7271 = 9000, where the footer begins; a change to one of these heights
// has to be carried into the others.
ReportModel Standard(const std::string& title, Mils detailHeight, std::span<const Cell> cells) {
    constexpr Mils kX = 1000;
    ReportModel m;
    m.title = title;
    m.body = {kX, 1729, 6000, 7271};
    m.font = {"Arial", 10};
    Band header = PageBand(BandKind::PageHeader, 1000, 708);
    auto t = Text(kX, 20, 6000, 220, title, Align::Center);
    t.font = rt::print::FontSpec{"Arial", 10, true};
    // The title must stay the first control, because the lists by category overwrite it by its
    // index. The shaded box runs from 260 to 698 and so holds both caption lines, the lower of
    // which ends at 500 + 170 = 670.
    header.controls = {t, Shade(kX, 260, 6000, 438)};
    Band detail = Detail(detailHeight);
    for (const Cell& c : cells) {
        // The height follows the width, and caption and field are judged separately: a width of
        // 1900 gives 170, other widths give 167.
        const Mils h = c.captionW == 1900 ? 170 : 167;
        header.controls.push_back(Text(kX + c.captionX, c.captionY, c.captionW, h, c.caption));
        detail.controls.push_back(
            Field(c.x, c.y, c.w, c.w == 1900 ? 170 : 167, c.field, c.picture));
    }
    // The rule closes each album at the bottom of its two lines.
    detail.controls.push_back(Rule(50, detailHeight - 10, 5900));
    Band footer = PageBand(BandKind::PageFooter, 9000, 219);
    footer.controls = {PageNumber(kX + 5250, 30, 700, 135)};
    m.bands = {header, detail, footer};
    return m;
}

// A column of a one-line list. It has no y or height for the field because Brief gives every field
// the same ones.
struct BriefColumn {
    const char* caption;
    Mils captionX, captionY, captionW;
    const char* field;
    Mils x, w;
    const char* picture;
};

// Works like Standard with a wider body, 7000 from a left margin of 490. Here too the body ends
// where the footer starts: 1542 + 7458 = 9000.
ReportModel Brief(const std::string& title, std::span<const BriefColumn> columns) {
    constexpr Mils kX = 490;
    ReportModel m;
    m.title = title;
    m.body = {kX, 1542, 7000, 7458};
    m.font = {"MS Sans Serif", 8};
    Band header = PageBand(BandKind::PageHeader, 1000, 510);
    auto t = Text(kX, 21, 7031, 219, title, Align::Center);
    t.font = rt::print::FontSpec{"MS Sans Serif", 8, true};
    header.controls = {t, Shade(kX, 260, 6990, 219)};
    // Exactly one line: fields start at 10 and are 167 high, which makes 177. A taller field needs
    // a taller band.
    Band detail = Detail(177);
    for (const BriefColumn& c : columns) {
        header.controls.push_back(Text(kX + c.captionX, c.captionY, c.captionW, 167, c.caption));
        detail.controls.push_back(Field(c.x, 10, c.w, 167, c.field, c.picture));
    }
    Band footer = PageBand(BandKind::PageFooter, 9000, 219);
    // The run date is printed from a field, not as fixed text, so its value comes with the
    // records; OpenAlbumList hands the date to their source.
    footer.controls = {Field(kX + 21, 10, 1365, 167, std::string(kRunDateField), "d4"),
                       PageNumber(kX + 6240, 10, 698, 135)};
    m.bands = {header, detail, footer};
    return m;
}

} // namespace

// Trailing blanks go first, so that a padded "Rock   " gives "Rock Albums" without a gap.
std::string AlbumCategoryTitle(std::string_view category) {
    return std::string(rt::RTrim(category)) + " Albums";
}

// The brief flag changes the title only for the order by album. Category leaves the switch by
// break, so the last return also serves a value outside the enum.
std::string AlbumListTitle(AlbumListOrder order, bool brief) {
    switch (order) {
    case AlbumListOrder::Artist:
        return "Albums by Artist";
    case AlbumListOrder::Album:
        return brief ? "Albums by Album" : "Albums";
    case AlbumListOrder::FileNumber:
        return "Albums by File Number";
    case AlbumListOrder::Category:
        break;
    }
    return "Albums by Category";
}

ReportModel StandardAlbumList(AlbumListOrder order) {
    const std::string title = AlbumListTitle(order, false);
    // The file number leads here and the fields start at 31 and 188, so the second line ends at
    // 188 + 170 = 358. That allows a record height of 375 with the rule at 365; the other table
    // ends at 230 + 170 = 400 and takes 448 with the rule at 438.
    if (order == AlbumListOrder::FileNumber) {
        const Cell cells[] = {
            {"File Number", 63, 313, 823, "ALB:FileNumber", 63, 31, 1010, "s20"},
            {"Release Date", 1177, 313, 823, "ALB:ReleaseDate", 1177, 31, 729, "d2"},
            {"Artist", 2052, 313, 1900, "ALB:Artist", 2052, 31, 1900, "s50"},
            {"Media", 4050, 310, 1900, "ALB:Media", 4052, 31, 1900, "s20"},
            {"Album", 2052, 500, 1900, "ALB:Album", 2052, 188, 1900, "s50"},
            {"Associated WAV File", 4050, 490, 1900, "ALB:AssociatedWAVFile", 4052, 188, 1900,
             "s128"},
        };
        return Standard(title, 375, cells);
    }
    // Artist first, except in the list by album.
    const bool album = order == AlbumListOrder::Album;
    const char* first = album ? "Album" : "Artist";
    const char* second = album ? "Artist" : "Album";
    // The table keeps bare pointers to these names, so the strings must be named variables that
    // outlive it; c_str() of a temporary would dangle as soon as the table is built.
    const std::string firstField = std::string("ALB:") + first;
    const std::string secondField = std::string("ALB:") + second;
    const Cell cells[] = {
        {first, 50, 310, 1900, firstField.c_str(), 50, 50, 1900, "s50"},
        {second, 2050, 310, 1900, secondField.c_str(), 2050, 50, 1900, "s50"},
        {"Media", 4050, 310, 1900, "ALB:Media", 4050, 50, 1900, "s20"},
        {"File Number", 2052, 490, 823, "ALB:FileNumber", 2052, 229, 1010, "s20"},
        {"Release Date", 3135, 490, 823, "ALB:ReleaseDate", 3135, 229, 729, "d2"},
        {"Associated WAV File", 4050, 490, 1900, "ALB:AssociatedWAVFile", 4050, 230, 1900, "s128"},
    };
    return Standard(title, 448, cells);
}

ReportModel BriefAlbumList(AlbumListOrder order) {
    const std::string title = AlbumListTitle(order, true);
    // Only this order moves the file number from the last column to the first, which shifts all
    // the others and calls for a table of its own.
    if (order == AlbumListOrder::FileNumber) {
        const BriefColumn columns[] = {
            {"File Number", 42, 292, 646, "ALB:FileNumber", 42, 865, "s20"},
            {"Album", 927, 292, 1396, "ALB:Album", 927, 2240, "s50"},
            {"Artist", 3188, 292, 1396, "ALB:Artist", 3188, 2458, "s50"},
            {"Media", 5677, 292, 448, "ALB:Media", 5667, 1302, "s20"},
        };
        return Brief(title, columns);
    }
    // Category counts as not by album, so it shares the columns of the list by artist and differs
    // from it in the title alone.
    const bool album = order == AlbumListOrder::Album;
    const char* first = album ? "Album" : "Artist";
    const char* second = album ? "Artist" : "Album";
    const std::string firstField = std::string("ALB:") + first;
    const std::string secondField = std::string("ALB:") + second;
    const BriefColumn columns[] = {
        {first, 52, 313, 1396, firstField.c_str(), 42, 2375, "s50"},
        {second, 2438, 313, 1396, secondField.c_str(), 2438, 2458, "s50"},
        {"Media", 4927, 313, 448, "ALB:Media", 4917, 1302, "s20"},
        {"File Number", 6229, 292, 646, "ALB:FileNumber", 6229, 740, "s20"},
    };
    return Brief(title, columns);
}

} // namespace tdp
