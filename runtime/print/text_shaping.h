// Internal to runtime/print: its own sources (and their tests) include it, no other library.
// Texts that the glyph-per-character path would draw wrongly: right-to-left
// runs (Hebrew, Arabic) must be put in reading order and Arabic letters
// joined. Qt's text layout does both; the preview, the printer and PDF all
// take their glyphs from here, so they show such a text alike.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <string_view>

namespace rt::print {

// Whether `text` holds a right-to-left character (and so needs Shape).
bool NeedsShaping(std::string_view utf8);
bool NeedsShaping(const QString& text);

struct ShapedText {
    // Glyphs with their faces (fallback faces included) and positions from
    // the text's top-left corner: x along the line, y down to the baseline.
    QList<QGlyphRun> runs;
    qreal advance = 0;
};

// `text` on one line in `font`, its direction taken from its first strong
// character (a Hebrew title reads right to left, a Latin one with a Hebrew
// word in it left to right).
ShapedText Shape(const QFont& font, const QString& text);

} // namespace rt::print
