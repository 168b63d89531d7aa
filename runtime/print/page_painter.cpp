#include "runtime/print/page_painter.h"

#include "runtime/print/fonts.h"

#include <QImage>
#include <QPainter>

namespace print {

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

void PaintText(QPainter& p, const Item& it) {
    p.save();
    QRect box(0, 0, it.rect.w, it.rect.h);
    // Turned text: the rectangle on the page is the turned box.
    if (it.rotation == 90) {
        p.translate(it.rect.x, it.rect.y + it.rect.h);
        p.rotate(-90);
        box = QRect(0, 0, it.rect.h, it.rect.w);
    } else if (it.rotation == 270) {
        p.translate(it.rect.x + it.rect.w, it.rect.y);
        p.rotate(90);
        box = QRect(0, 0, it.rect.h, it.rect.w);
    } else {
        p.translate(it.rect.x, it.rect.y);
    }
    if (it.filled)
        p.fillRect(box, ToColor(it.fill));
    p.setClipRect(box);
    static const FontSpec kDefault{"Arial", 10};
    const FontSpec& spec = it.font ? *it.font : kDefault;
    p.setFont(PaintFont(spec));
    p.setPen(ToColor(spec.color));
    const int align = it.align == Align::Right    ? Qt::AlignRight
                      : it.align == Align::Center ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
    p.drawText(box, align | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromUtf8(it.text.data(), static_cast<qsizetype>(it.text.size())));
    p.restore();
}

} // namespace

void PaintPage(QPainter& painter, const Page& page, double scale) {
    painter.save();
    painter.scale(scale, scale);
    for (const auto& it : page.items) {
        switch (it.kind) {
        case ItemKind::Text:
            PaintText(painter, it);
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
            const QImage img(QString::fromStdString(it.text));
            if (img.isNull())
                break;
            if (it.ownSize && img.dotsPerMeterX() > 0 && img.dotsPerMeterY() > 0) {
                const double w = img.width() * 1000.0 / (img.dotsPerMeterX() * 0.0254);
                const double h = img.height() * 1000.0 / (img.dotsPerMeterY() * 0.0254);
                painter.drawImage(QRectF(it.rect.x, it.rect.y, w, h), img);
            } else {
                painter.drawImage(ToRect(it.rect), img);
            }
            break;
        }
        }
    }
    painter.restore();
}

} // namespace print
