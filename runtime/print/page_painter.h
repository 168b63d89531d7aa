// Draws a page's display list on any painter: the preview, the printer and
// PDF all go through here.
#pragma once

#include "runtime/print/page.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <unordered_map>

class QPainter;

namespace rt::print {

// The fonts of the pages drawn on one painter, built once per font spec
// (items of one control share theirs) and kept from page to page.
class PageFonts {
public:
    struct Entry {
        FontSpec spec;
        QFont font;
        QFontMetricsF metrics;
        mutable QHash<QString, qreal> advances; // measured texts
    };
    // The font of `spec` (the default font when null), set on `painter`
    // unless it is already the painter's font.
    const Entry& Use(QPainter& painter, const FontSpec* spec);
    // The width of `text` in `font` (an entry of this cache).
    qreal Advance(const Entry& font, const QString& text);
    // The painter's font is unknown again (a page saves and restores it).
    void StartPage();

private:
    std::unordered_map<const FontSpec*, Entry> fonts_;
    const Entry* current_ = nullptr;
};

// Draws `page` with its top-left paper corner at the painter's origin and
// `scale` device units per 1/1000 inch.
void PaintPage(QPainter& painter, const Page& page, double scale);
// The same, with fonts kept across the pages of one job.
void PaintPage(QPainter& painter, const Page& page, double scale, PageFonts& fonts);

} // namespace rt::print
