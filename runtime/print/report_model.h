// The report model every printed thing of the suite is built on: lists,
// labels, covers, binder pages and designed reports.
//
// Every position and size is in 1/1000 inch ("mils"). Page-header and
// page-footer bands sit at a fixed place measured from the paper's edge; the
// other bands flow down the body area, whose rectangle is also measured from
// the paper's edge. A control's position is measured from the top-left
// corner of its band. Fonts are in points.
//
// The model is plain data: a report is designed once (in code or read from a
// design file) and may be changed before a run (a picture replaced, a title
// set, a custom font laid over every control); the run itself never changes
// it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt::print {

using Mils = int; // 1/1000 inch

struct Rect {
    Mils x = 0;
    Mils y = 0;
    Mils w = 0;
    Mils h = 0;
    bool operator==(const Rect&) const = default;
};

struct Paper {
    Mils width = 8500; // Letter
    Mils height = 11000;
    bool operator==(const Paper&) const = default;

    static Paper Letter() { return {8500, 11000}; }
    static Paper A4() { return {8268, 11693}; } // 210 x 297 mm
    static Paper LetterLandscape() { return {11000, 8500}; }
};

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kWhite = 0xFFFFFF;

struct FontSpec {
    std::string face;   // the designed face; see fonts.h for what draws it
    double points = 10; // 0 or below: the report's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    Rgb color = kBlack;
    bool operator==(const FontSpec&) const = default;
};

enum class Align { Left, Center, Right };

enum class ControlKind {
    Text,  // constant text
    Field, // a value taken by name at print time, shown through a picture
    Box,   // a rectangle, filled or not
    Line,  // from the top-left to the bottom-right corner of its rectangle
    Image, // a picture file drawn in the rectangle (or in its own size)
    Check, // a field shown as a small box, crossed when not 0, with `text` beside it
};

// What a field control in a group footer or the closing band shows: the field's values
// over the group's (or the whole run's) detail lines, counted (those not blank or 0),
// summed, or summed as durations (hundredths + 1 each, a value of 0 adding nothing).
enum class Total { None, Count, Sum, Duration };

struct Control {
    ControlKind kind = ControlKind::Text;
    Rect rect;
    std::string text;             // Text: the text; Image: the file
    std::string field;            // Field: the name the value source answers
    std::string picture;          // Field: display picture ("" = the value's own text)
    std::optional<FontSpec> font; // none: the report's font
    Align align = Align::Left;
    int rotation = 0;        // text turned 0, 90 or 270 degrees counter-clockwise
    bool transparent = true; // text over a box lets the box show through
    Rgb fill = kWhite;       // Box: fill colour, when filled
    bool filled = false;     // Box
    Mils penWidth = 10;      // Box and Line; 0 = no outline
    Rgb penColor = kBlack;
    // Image: drawn at the rectangle's corner in its own size, except for a
    // side the rectangle gives (above 0).
    bool ownSize = false;
    // Text and Field: words wrap inside the rectangle (see text_measure.h).
    bool wrap = false;
    Total total = Total::None;
    // Detail: left blank when it would show what the line above it showed (same group,
    // same page).
    bool suppressRepeats = false;
    int number = 0; // the number a layout's code knows the control by (0: none)
};

enum class BandKind { PageHeader, PageFooter, Detail, GroupHeader, GroupFooter, Closing };

struct Band {
    BandKind kind = BandKind::Detail;
    std::string name{}; // how the run names it (detail bands, group bands)
    Mils height = 0;
    // PageHeader/PageFooter: where the band sits, from the paper's top edge.
    Mils top = 0;
    // The band never splits; it moves to the next page whole when it does
    // not fit. Bands never split anyway; for a group header this also keeps
    // it on the page of its first detail line.
    bool keepTogether = false;
    // A page break before the band is printed (e.g. each group on its own page).
    bool pageBreakBefore = false;
    // GroupHeader/GroupFooter: the field whose change starts a new group.
    std::string groupField{};
    std::vector<Control> controls{};
};

struct ReportModel {
    std::string title; // for the preview window and the print job
    Paper paper;
    Rect body{250, 250, 8000, 10500}; // where flowing bands go
    FontSpec font{"Arial", 10};
    int copies = 1;
    bool collate = false;
    std::vector<Band> bands;

    // The first band of a kind (and name when one is given); nullptr when none.
    const Band* Find(BandKind kind, std::string_view name = {}) const;
    Band* Find(BandKind kind, std::string_view name = {});
    // Outermost group first.
    std::vector<const Band*> Groups(BandKind kind) const;
};

// The control of that number in any band; nullptr when none.
Control* FindControl(ReportModel& model, int number);

// A sum of durations as hours, minutes and seconds ("0:03:20", "25:00:00"): hours never
// wrap at a day.
std::string DurationText(std::int64_t hundredths);

// Replaces the picture of every date field (picture starting with 'd' or
// 'D') of the data bands with `picture`; the page header and footer keep
// theirs. A blank picture keeps the designed one: a fresh installation has
// no date setting, and a blank picture would print every date blank.
void ReplaceDatePictures(ReportModel& model, const std::string& picture);

// Lays a custom font over every text and field control, in band order.
void ApplyFont(ReportModel& model, const FontSpec& font);

} // namespace rt::print
