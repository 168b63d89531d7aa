// Right-to-left texts laid out by Qt's text layout.
#include "runtime/print/text_shaping.h"

#include <QTextLayout>

namespace rt::print {

namespace {

bool RightToLeft(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        return false;
    }
}

} // namespace

bool NeedsShaping(std::string_view utf8) {
    // Every right-to-left character is at U+0590 or beyond: its UTF-8 lead
    // byte is 0xD6 or more, so most texts are passed over at a glance.
    for (unsigned char b : utf8) {
        if (b >= 0xD6)
            return NeedsShaping(
                QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    return false;
}

bool NeedsShaping(const QString& text) {
    for (char32_t c : text.toUcs4()) {
        if (c >= 0x590 && RightToLeft(c))
            return true;
    }
    return false;
}

ShapedText Shape(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    ShapedText out;
    if (!line.isValid()) {
        layout.endLayout();
        return out;
    }
    line.setLineWidth(1e6); // a thousand inches: no text is cut or wrapped
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    out.runs = line.glyphRuns();
    out.advance = line.naturalTextWidth();
    // A right-to-left line is laid out from the line's right end: bring it
    // to start at 0 like a left-to-right one.
    const qreal left = line.naturalTextRect().left();
    if (left != 0) {
        for (QGlyphRun& run : out.runs) {
            QList<QPointF> at = run.positions();
            for (QPointF& p : at)
                p.rx() -= left;
            run.setPositions(at);
        }
    }
    return out;
}

} // namespace rt::print
