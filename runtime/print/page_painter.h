// Draws a page's display list on any painter: the preview, the printer and
// PDF all go through here.
#pragma once

#include "runtime/print/page.h"

class QPainter;

namespace print {

// Draws `page` with its top-left paper corner at the painter's origin and
// `scale` device units per 1/1000 inch.
void PaintPage(QPainter& painter, const Page& page, double scale);

} // namespace print
