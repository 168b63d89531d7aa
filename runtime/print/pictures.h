// Pictures on printed pages: read by Qt's image readers (GIF, BMP, JPEG,
// PNG and the others Qt knows) and Windows metafiles (WMF) through libwmf,
// kept for a while so that the pages of a run, the preview and PDF read a
// picture once. A picture that is missing or cannot be read is a null image:
// its place on the page stays empty.
#pragma once

#include <QImage>
#include <QSizeF>
#include <string>

namespace rt::print {

QImage ReadPicture(const std::string& path);

// The same for drawing at most `pixels` large (the size on the device): a
// JPEG much larger than that is decoded at a fraction of its size, which a
// screen preview needs and a printer does not.
QImage ReadPicture(const std::string& path, QSize pixels);

// A picture's own size in 1/1000 inch, without drawing it (empty for a
// picture that cannot be read).
QSizeF PictureSize(const std::string& path);

// A picture's own size in 1/1000 inch (from its resolution; 96 dots per
// inch when it states none).
QSizeF PictureSize(const QImage& image);

// Where a picture item is drawn: own size for each side that `rect` leaves
// at 0 or below when `ownSize` is set, else the rectangle.
QRectF PicturePlace(const QImage& image, int x, int y, int w, int h, bool ownSize);

} // namespace rt::print
