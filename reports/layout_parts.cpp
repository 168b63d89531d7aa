// The pieces of the report layouts.
#include "reports/layout_parts.h"

#include "runtime/print/report_writer.h"

namespace tdp::layout {

using rt::print::Align;
using rt::print::Band;
using rt::print::BandKind;
using rt::print::Control;
using rt::print::ControlKind;
using rt::print::Mils;

// Builds report controls and bands as plain values: each function starts from a default Control or
// Band, sets the kind, the place and the few members that kind needs, and returns it. Members left
// alone keep the model's defaults. No state is shared, so a result can still be changed before it
// goes into a band, as PageNumber does with the font of the Field it builds.
Control Text(Mils x, Mils y, Mils w, Mils h, std::string text, Align align) {
    Control c;
    c.kind = ControlKind::Text;
    c.rect = {x, y, w, h};
    c.text = std::move(text);
    c.align = align;
    return c;
}

Control Field(Mils x, Mils y, Mils w, Mils h, std::string field, std::string picture, Align align) {
    Control c;
    c.kind = ControlKind::Field;
    c.rect = {x, y, w, h};
    c.field = std::move(field);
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
    c.penWidth = 0;
    return c;
}

// The rectangle has no height, which makes the line horizontal and w its length.
Control Rule(Mils x, Mils y, Mils w) {
    Control c;
    c.kind = ControlKind::Line;
    c.rect = {x, y, w, 0};
    return c;
}

Band PageBand(BandKind kind, Mils top, Mils height) {
    Band b;
    b.kind = kind;
    b.top = top;
    b.height = height;
    return b;
}

// Leaves top at its default; a band with a fixed place on the page comes from PageBand.
Band FlowBand(BandKind kind, Mils height) {
    Band b;
    b.kind = kind;
    b.height = height;
    return b;
}

Control PageNumber(Mils x, Mils y, Mils w, Mils h) {
    Control page =
        Field(x, y, w, h, std::string(rt::print::kPageField), "pPage <<<#p", Align::Right);
    page.font = rt::print::FontSpec{"Arial", 8};
    return page;
}

} // namespace tdp::layout
