// Reading pictures for printed pages, metafiles through libwmf.
#include "runtime/print/pictures.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRectF>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <vector>

extern "C" {
#include <libwmf/api.h>
#include <libwmf/gd.h>
}

namespace rt::print {

namespace {

// The resolution a metafile is drawn at: enough for print, bounded in size.
constexpr double kMetafileDpi = 200;
// The longer side of the drawn picture in pixels. ReadMetafile lowers the resolution to stay
// within it, so a metafile that states a huge frame cannot ask for an image of matching size.
constexpr unsigned kMetafileMaxSide = 4000;

bool IsMetafile(const QByteArray& bytes) {
    // A plain header is 9 words, so 18 bytes. The check also covers the bytes ReadMetafile later
    // takes from a placeable header, the last of which is byte 15.
    if (bytes.size() < 18)
        return false;
    // Unsigned, because a plain char may be signed and would then never equal 0xD7 or 0xCD.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The placeable header's key, or a plain header (type 1 or 2, 9 words).
    if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A)
        return true;
    return (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0;
}

// Scans the metafile for its size, plays it into a gd image and copies the pixels into a QImage. A
// failure at any step leaves the result null. The array is taken by value because libwmf gets a
// writable pointer into it, which must stay valid until the api is closed.
QImage ReadMetafile(QByteArray bytes) {
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        // The api can already be allocated when creation fails, so it is released here too.
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QImage out;
    wmfD_Rect box{};
    unsigned width = 0, height = 0;
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    if (wmf_mem_open(api, data, bytes.size()) == wmf_E_None &&
        wmf_scan(api, 0, &box) == wmf_E_None &&
        wmf_display_size(api, &width, &height, kMetafileDpi, kMetafileDpi) == wmf_E_None &&
        width > 0 && height > 0) {
        double dpi = kMetafileDpi;
        if (std::max(width, height) > kMetafileMaxSide) {
            // One factor serves both sides and the resolution, so the printed size stays the same.
            // For 8000 x 2000 it is 0.5, giving 4000 x 1000 at 100 dpi.
            const double shrink = double(kMetafileMaxSide) / std::max(width, height);
            // A very thin picture would round down to 0: 40000 x 5 shrinks by 0.1, and its height
            // of 0.5 becomes 1.
            width = std::max(1u, unsigned(width * shrink));
            height = std::max(1u, unsigned(height * shrink));
            dpi *= shrink;
        }
        // A placeable metafile states its picture's frame: the margins
        // around what is drawn belong to the picture. The player works in
        // points.
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
        if (b[0] == 0xD7 && b[1] == 0xCD) {
            // Reads a signed 16-bit little-endian value at byte offset o. The frame's left, top,
            // right and bottom are at 6, 8, 10 and 12, its units per inch at 14.
            auto at = [&](int o) { return double(std::int16_t(b[o] | (b[o + 1] << 8))); };
            const double perInch = at(14);
            // A frame that is empty, reversed or without a scale is ignored, and the box found by
            // the scan stays. With 1440 units per inch, a right edge of 2880 becomes 144 points.
            if (at(10) > at(6) && at(12) > at(8) && perInch > 0) {
                const double toPoints = 72 / perInch;
                box.TL.x = float(at(6) * toPoints);
                box.TL.y = float(at(8) * toPoints);
                box.BR.x = float(at(10) * toPoints);
                box.BR.y = float(at(12) * toPoints);
            }
        }
        wmf_gd_t* gd = WMF_GD_GetData(api);
        // The player takes its output type, frame and pixel size from here, so they must be set
        // before wmf_play.
        gd->type = wmf_gd_image;
        gd->bbox = box;
        gd->width = width;
        gd->height = height;
        if (wmf_play(api, 0, &box) == wmf_E_None && gd->gd_image) {
            const int* pixels = wmf_gd_image_pixels(gd->gd_image);
            if (pixels) {
                out = QImage(int(width), int(height), QImage::Format_ARGB32);
                for (unsigned y = 0; y < height; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
                    for (unsigned x = 0; x < width; ++x) {
                        // Seven bits of transparency, 127 = clear.
                        const unsigned p = unsigned(pixels[y * width + x]);
                        // Turns gd's transparency into Qt's opacity: 0 gives 255, 64 gives 255 -
                        // 128 = 127, and 127 gives 0.
                        const unsigned alpha = 255 - ((p >> 24) & 0x7F) * 255 / 127;
                        line[x] = qRgba((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, int(alpha));
                    }
                }
                // Dots per metre, from the resolution after any shrinking: 200 dpi gives 7874.
                // PictureSize works the picture's own size out of it.
                const int dpm = int(dpi / 0.0254 + 0.5);
                out.setDotsPerMeterX(dpm);
                out.setDotsPerMeterY(dpm);
            }
        }
    }
    // The gd pixels belong to the api, so this comes after the copy into `out`, which has memory
    // of its own.
    wmf_mem_close(api);
    wmf_api_destroy(api);
    return out;
}

// A hit needs path, decoding size, modification time and file size all to match, so a file changed
// on disk is read again.
struct Cached {
    std::string path;
    QSize scaled; // the size decoded at; empty: in full
    QDateTime modified;
    qint64 size = 0;
    QImage image;
};

// A few pictures by file, the last used first.
struct Cache {
    std::mutex lock;
    std::list<Cached> entries;
};

// One counter for the process, raised just before a file is decoded. Cache hits and the look at a
// JPEG's header don't count.
long& FileReads() {
    static long reads = 0;
    return reads;
}

// A JPEG decoded at a fraction of its size (the decoder scales by 1/2, 1/4
// or 1/8 for almost nothing): at least `pixels` large.
QImage ReadScaledJpeg(const QString& file, QSize pixels) {
    QImageReader reader(file);
    const QSize full = reader.size();
    if (QByteArray(reader.format()) != "jpeg" || !full.isValid())
        return {};
    int shrink = 1;
    // Halves as long as both sides still cover the request. For 4000 x 3000 and a request of 900 x
    // 700 it stops at 4 (1000 x 750), since 500 would be too narrow.
    while (shrink < 8 && full.width() / (shrink * 2) >= pixels.width() &&
           full.height() / (shrink * 2) >= pixels.height())
        shrink *= 2;
    // Null here means there is nothing to gain, and Read then takes the picture in full.
    if (shrink == 1)
        return {};
    reader.setScaledSize(
        QSize((full.width() + shrink - 1) / shrink, (full.height() + shrink - 1) / shrink));
    ++FileReads();
    QImage image = reader.read();
    if (!image.isNull()) {
        // Its resolution follows, so that its own size stays the picture's.
        const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
        const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
        // A picture of 4000 pixels at 11811 dots per metre, decoded 1000 wide, gets 2953, so
        // PictureSize gives nearly the same answer for both.
        image.setDotsPerMeterX(int(dpmX * image.width() / full.width() + 0.5));
        image.setDotsPerMeterY(int(dpmY * image.height() / full.height() + 0.5));
    }
    return image;
}

// The caches of the runs alive now.
std::vector<PictureCache*>& RunCaches() {
    static std::vector<PictureCache*> caches;
    return caches;
}

// Loads the whole file first, so that its content and not its extension decides between libwmf and
// Qt's readers.
QImage ReadUncached(const QString& file) {
    ++FileReads();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (IsMetafile(bytes))
        return ReadMetafile(std::move(bytes));
    QImage image;
    image.loadFromData(bytes);
    return image;
}

// Looks in the live run caches, then in the shared cache, and only then decodes. An empty `pixels`
// means in full. A null result is stored as well, so an unreadable file isn't tried again while
// its time and size stay the same and its entry is kept.
QImage Read(const std::string& path, QSize pixels) {
    if (path.empty())
        return {};
    const QString file = QString::fromStdString(path);
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    static Cache cache;
    constexpr size_t kKept = 6;
    // A run's picture in full serves every size.
    for (const PictureCache* run : RunCaches())
        for (QSize size : {pixels, QSize()})
            if (const QImage* kept = run->Find(path, size, info.lastModified(), info.size()))
                return *kept;
    {
        // Held for the search only. Decoding runs without it, and the call to Read below takes the
        // same non-recursive mutex again.
        std::lock_guard guard(cache.lock);
        for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
            if (it->path == path && it->scaled == pixels && it->modified == info.lastModified() &&
                it->size == info.size()) {
                // Moves the entry to the front without copying it; `it` stays valid for the return
                // below.
                cache.entries.splice(cache.entries.begin(), cache.entries, it);
                return it->image;
            }
        }
    }
    QImage image = pixels.isEmpty() ? QImage() : ReadScaledJpeg(file, pixels);
    if (image.isNull() && !pixels.isEmpty())
        return Read(path, {}); // in full, kept once
    if (image.isNull())
        image = ReadUncached(file);
    for (PictureCache* run : RunCaches())
        run->Keep(path, pixels, info.lastModified(), info.size(), image);
    std::lock_guard guard(cache.lock);
    cache.entries.push_front({path, pixels, info.lastModified(), info.size(), image});
    // Each pass adds one entry, so dropping one from the back, the least recently used, restores
    // the limit.
    if (cache.entries.size() > kKept)
        cache.entries.pop_back();
    return image;
}

} // namespace

PictureCache::PictureCache() {
    RunCaches().push_back(this);
}

// Takes the cache off the list, or Read would follow a pointer to a destroyed object.
PictureCache::~PictureCache() {
    auto& caches = RunCaches();
    caches.erase(std::remove(caches.begin(), caches.end(), this), caches.end());
}

// The pointer stays good while the cache lives, since entries sit in a list and are only ever
// added.
const QImage* PictureCache::Find(const std::string& path, QSize scaled, const QDateTime& modified,
                                 qint64 size) const {
    for (const Kept& k : kept_)
        if (k.path == path && k.scaled == scaled && k.modified == modified && k.size == size)
            return &k.image;
    return nullptr;
}

void PictureCache::Keep(const std::string& path, QSize scaled, const QDateTime& modified,
                        qint64 size, const QImage& image) {
    kept_.push_back({path, scaled, modified, size, image});
}

long PictureFileReads() {
    return FileReads();
}

QImage ReadPicture(const std::string& path) {
    return Read(path, {});
}

// A side of 0 is raised to 1, because Read takes an empty size as in full: 0 x 40 becomes 1 x 40.
// A negative side does ask for the full picture.
QImage ReadPicture(const std::string& path, QSize pixels) {
    return Read(path, pixels.isValid() ? pixels.expandedTo({1, 1}) : QSize());
}

QSizeF PictureSize(const std::string& path) {
    // The smallest decode tells the size as well as the largest.
    const QImage image = Read(path, QSize(1, 1));
    return image.isNull() ? QSizeF() : PictureSize(image);
}

QSizeF PictureSize(const QImage& image) {
    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
    // 600 pixels at 11811 dots per metre (300 dpi) come to about 2000, that is 2 inches.
    return {image.width() * 1000.0 / (dpmX * 0.0254), image.height() * 1000.0 / (dpmY * 0.0254)};
}

QRectF PicturePlace(const QImage& image, int x, int y, int w, int h, bool ownSize) {
    if (!ownSize)
        return QRectF(x, y, w, h);
    const QSizeF own = PictureSize(image);
    // Each side is settled alone, so proportions can change: a picture of 2000 x 1000 with w = 0
    // and h = 500 is drawn 2000 x 500.
    return QRectF(x, y, w > 0 ? w : own.width(), h > 0 ? h : own.height());
}

} // namespace rt::print
