// Internal to reports: its own sources (and their tests) include it, no other library.
// The pieces the report layouts are built from: texts, fields, shaded boxes, rules and the
// page bands, in 1/1000 inch. Page-band controls are placed from the paper's edge, so the
// callers add the band's left edge to their x.
#pragma once

#include "runtime/print/report_model.h"

#include <string>

namespace tdp::layout {

// The light grey of the heading boxes.
inline constexpr rt::print::Rgb kSilver = 0xC0C0C0;

rt::print::Control Text(rt::print::Mils x, rt::print::Mils y, rt::print::Mils w, rt::print::Mils h,
                        std::string text, rt::print::Align align = rt::print::Align::Left);
rt::print::Control Field(rt::print::Mils x, rt::print::Mils y, rt::print::Mils w, rt::print::Mils h,
                         std::string field, std::string picture,
                         rt::print::Align align = rt::print::Align::Left);
// A box filled silver, without an outline: the captions over it are transparent.
rt::print::Control Shade(rt::print::Mils x, rt::print::Mils y, rt::print::Mils w,
                         rt::print::Mils h);
rt::print::Control Rule(rt::print::Mils x, rt::print::Mils y, rt::print::Mils w);

rt::print::Band PageBand(rt::print::BandKind kind, rt::print::Mils top, rt::print::Mils height);
rt::print::Band FlowBand(rt::print::BandKind kind, rt::print::Mils height);

// The page number ("Page    1"), right-aligned in its box.
rt::print::Control PageNumber(rt::print::Mils x, rt::print::Mils y, rt::print::Mils w,
                              rt::print::Mils h);

} // namespace tdp::layout
