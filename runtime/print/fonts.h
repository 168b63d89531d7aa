// The faces reports are designed with and the installed, metric-compatible
// faces that draw them, the same on every machine.
#pragma once

#include "runtime/print/report_model.h"

#include <QFont>
#include <string_view>

namespace rt::print {

struct FaceSubstitute {
    std::string_view designed;
    std::string_view installed;
};

// The one table of replaced faces (names compare without letter case).
inline constexpr FaceSubstitute kFaceSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

// The faces that draw the characters the faces above lack (Chinese,
// Japanese, Korean), tried in this order before the system's own choice so
// that such text looks the same on every machine. Each has TrueType
// outlines, which a PDF file can embed as a subset.
inline constexpr std::string_view kFallbackFaces[] = {"WenQuanYi Micro Hei"};

// The installed face that draws `face`; a face not in the table as it is.
QString InstalledFace(std::string_view face);

// The font that draws `spec` on a painter working in 1/1000 inch: its size
// is set in those units, so the same font measures the same on the screen,
// the printer and PDF.
QFont PaintFont(const FontSpec& spec);

// Registers the table with QFont so that a face stored in a setting (a
// custom report font) resolves the same way in the font dialog.
void RegisterFaceSubstitutes();

} // namespace rt::print
