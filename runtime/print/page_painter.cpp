// Drawing a page's display list on any painter.
#include "runtime/print/page_painter.h"

#include "runtime/print/fonts.h"
#include "runtime/print/pictures.h"
#include "runtime/print/text_measure.h"
#include "runtime/print/text_shaping.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <optional>
#include <unordered_map>

namespace rt::print {

namespace {

QColor ToColor(Rgb rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QRect ToRect(const Rect& r) {
    return QRect(r.x, r.y, r.w, r.h);
}

QPen PenOf(const Item& it) {
    if (it.penWidth <= 0)
        return Qt::NoPen;
    QPen pen(ToColor(it.penColor));
    pen.setWidth(it.penWidth);
    return pen;
}

// A right-to-left text, shaped and ordered, at `x` on a line whose top is `top`.
void DrawShaped(QPainter& p, const ShapedText& shaped, qreal x, qreal top) {
    for (const QGlyphRun& run : shaped.runs)
        p.drawGlyphRun(QPointF(x, top), run);
}

qreal AlignedX(Align align, qreal left, qreal width, qreal advance) {
    if (align == Align::Right)
        return left + width - advance;
    if (align == Align::Center)
        return left + (width - advance) / 2;
    return left;
}

void PaintText(QPainter& p, const Item& it, PageFonts& fonts);

// A wrapped text: its lines, each drawn as a text of its own.
void PaintWrapped(QPainter& p, const Item& it, PageFonts& fonts) {
    static const FontSpec kDefault{"Arial", 10};
    const FontSpec& spec = it.font ? *it.font : kDefault;
    if (it.filled)
        p.fillRect(ToRect(it.rect), ToColor(it.fill));
    Item line = it;
    line.wrap = false;
    line.filled = false;
    for (WrappedLine& l : LayOutWrapped(spec, it.text, it.rect)) {
        line.text = std::move(l.text);
        line.rect = l.rect;
        PaintText(p, line, fonts);
    }
}

void PaintText(QPainter& p, const Item& it, PageFonts& fonts) {
    if (it.wrap && it.rotation == 0) {
        PaintWrapped(p, it, fonts);
        return;
    }
    const PageFonts::Entry& f = fonts.Use(p, it.font.get());
    const FontSpec& spec = f.spec;
    const QString text = QString::fromUtf8(it.text.data(), static_cast<qsizetype>(it.text.size()));
    const int align = it.align == Align::Right    ? Qt::AlignRight
                      : it.align == Align::Center ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
    // Right-to-left texts are placed from their shaped width, in every case,
    // as PDF places them.
    std::optional<ShapedText> shaped;
    if (NeedsShaping(text))
        shaped = Shape(f.font, text);
    p.setPen(ToColor(spec.color));
    if (it.rotation == 0) {
        const QRect box = ToRect(it.rect);
        if (it.filled)
            p.fillRect(box, ToColor(it.fill));
        // Text that fits is drawn at its pen position: clipping and the
        // rectangle layout are dear in PDF. Only a text wider than its
        // control is cut.
        const qreal advance = shaped ? shaped->advance : fonts.Advance(f, text);
        const qreal x = AlignedX(it.align, box.x(), box.width(), advance);
        if (advance <= box.width()) {
            if (shaped)
                DrawShaped(p, *shaped, x, box.y());
            else
                p.drawText(QPointF(x, box.y() + f.metrics.ascent()), text);
            return;
        }
        p.save();
        p.setClipRect(box);
        if (shaped)
            DrawShaped(p, *shaped, x, box.y());
        else
            p.drawText(box, align | Qt::AlignTop | Qt::TextSingleLine, text);
        p.restore();
        return;
    }
    p.save();
    // Turned text: the rectangle on the page is the turned box.
    QRect box(0, 0, it.rect.h, it.rect.w);
    if (it.rotation == 90) {
        p.translate(it.rect.x, it.rect.y + it.rect.h);
        p.rotate(-90);
    } else {
        p.translate(it.rect.x + it.rect.w, it.rect.y);
        p.rotate(90);
    }
    if (it.filled)
        p.fillRect(box, ToColor(it.fill));
    p.setClipRect(box);
    if (shaped)
        DrawShaped(p, *shaped, AlignedX(it.align, 0, box.width(), shaped->advance), 0);
    else
        p.drawText(box, align | Qt::AlignTop | Qt::TextSingleLine, text);
    p.restore();
}

} // namespace

const PageFonts::Entry& PageFonts::Use(QPainter& painter, const FontSpec* spec) {
    static const FontSpec kDefault{"Arial", 10};
    if (!spec)
        spec = &kDefault;
    auto it = fonts_.find(spec);
    if (it == fonts_.end() || !(it->second.spec == *spec)) {
        QFont font = PaintFont(*spec);
        it = fonts_.insert_or_assign(spec, Entry{*spec, font, QFontMetricsF(font), {}}).first;
        current_ = nullptr;
    }
    // Setting a font on a painter copies it for the device and drops its
    // resolved engine, which each text then looks up again: set it only
    // when it changes.
    if (current_ != &it->second) {
        painter.setFont(it->second.font);
        current_ = &it->second;
    }
    return it->second;
}

qreal PageFonts::Advance(const Entry& font, const QString& text) {
    // Bounded: a report's repeated texts (media, dates, numbers) are few,
    // its unique ones (titles) need not stay.
    constexpr qsizetype kMaxTexts = 20000;
    auto& advances = font.advances;
    if (auto hit = advances.constFind(text); hit != advances.cend())
        return *hit;
    if (advances.size() >= kMaxTexts)
        advances.clear();
    const qreal advance = font.metrics.horizontalAdvance(text);
    advances.insert(text, advance);
    return advance;
}

void PageFonts::StartPage() {
    current_ = nullptr;
}

void PaintPage(QPainter& painter, const Page& page, double scale) {
    PageFonts fonts;
    PaintPage(painter, page, scale, fonts);
}

void PaintPage(QPainter& painter, const Page& page, double scale, PageFonts& fonts) {
    fonts.StartPage();
    painter.save();
    painter.scale(scale, scale);
    for (const auto& it : page.items) {
        switch (it.kind) {
        case ItemKind::Text:
            PaintText(painter, it, fonts);
            break;
        case ItemKind::Box:
            painter.setPen(PenOf(it));
            painter.setBrush(it.filled ? QBrush(ToColor(it.fill)) : QBrush(Qt::NoBrush));
            painter.drawRect(ToRect(it.rect));
            break;
        case ItemKind::Line:
            painter.setPen(PenOf(it));
            painter.drawLine(it.rect.x, it.rect.y, it.rect.x + it.rect.w, it.rect.y + it.rect.h);
            break;
        case ItemKind::Image: {
            const QSizeF own = PictureSize(it.text);
            if (own.isEmpty())
                break;
            QRectF place(it.rect.x, it.rect.y, it.rect.w, it.rect.h);
            if (it.ownSize)
                place.setSize({it.rect.w > 0 ? it.rect.w : own.width(),
                               it.rect.h > 0 ? it.rect.h : own.height()});
            // Decoded only as large as it is drawn: a photo on a preview's
            // thumbnail needs a fraction of its pixels.
            const QSize pixels = painter.worldTransform().mapRect(place).size().toSize();
            const QImage img = ReadPicture(it.text, pixels);
            if (!img.isNull())
                painter.drawImage(place, img);
            break;
        }
        }
    }
    painter.restore();
}

} // namespace rt::print
