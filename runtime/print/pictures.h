// Pictures on printed pages: read by Qt's image readers (GIF, BMP, JPEG,
// PNG and the others Qt knows) and Windows metafiles (WMF) through libwmf,
// kept for a while so that the pages of a run, the preview and PDF read a
// picture once. A picture that is missing or cannot be read is a null image:
// its place on the page stays empty.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <list>
#include <string>

namespace rt::print {

QImage ReadPicture(const std::string& path);

// The pictures of one report run: while it lives, every picture read (by the painter, the
// PDF writer, anyone) is kept in it, so a run that names the same few files on every page
// reads each of them once, however many other pictures it shows. Every live cache is
// consulted; what it holds goes when it does.
class PictureCache {
public:
    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture kept for that file and decoding size, or null.
    const QImage* Find(const std::string& path, QSize scaled, const QDateTime& modified,
                       qint64 size) const;
    void Keep(const std::string& path, QSize scaled, const QDateTime& modified, qint64 size,
              const QImage& image);
    std::size_t size() const { return kept_.size(); }

private:
    struct Kept {
        std::string path;
        QSize scaled;
        QDateTime modified;
        qint64 size = 0;
        QImage image;
    };
    std::list<Kept> kept_;
};

// How many times a picture file has been read from disk in this process (tests, figures).
long PictureFileReads();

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
