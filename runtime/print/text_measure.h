// The one measure of printed text: how wide a text is in a font, how tall a
// line is, and how a wrapped text breaks into lines. The fitting rules of the
// reports, the painter (preview and printer) and the PDF writer all ask here,
// so a text that fits in one fits in all. Tests may put their own width
// function in place.
#pragma once

#include "runtime/print/report_model.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::print {

// The printed width of `text` in `font`, in 1/1000 inch.
double TextWidth(const FontSpec& font, std::string_view text);
// The distance from one line of `font` to the next, in 1/1000 inch.
double LineHeight(const FontSpec& font);

// Replaces the width function (empty: the painter's own measure again);
// returns the one in place before.
using TextWidthFunction = std::function<double(const FontSpec&, std::string_view)>;
TextWidthFunction SetTextWidthFunction(TextWidthFunction width);

// The lines of a wrapped text `width` wide: each CR LF (or a lone CR or LF)
// ends a line, words wrap at blanks, and a word wider than the whole line
// is broken between characters. Blanks at a wrap are dropped.
std::vector<std::string> WrapLines(const FontSpec& font, std::string_view text, double width);

// One line of a wrapped text as drawn: its text and its rectangle (the
// control's width, one line high).
struct WrappedLine {
    std::string text;
    Rect rect;
};
// The lines of a wrapped text in `rect` that fit above its bottom.
std::vector<WrappedLine> LayOutWrapped(const FontSpec& font, std::string_view text,
                                       const Rect& rect);

} // namespace rt::print
