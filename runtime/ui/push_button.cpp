// A push button that leaves its icon out before it cuts its caption.
#include "runtime/ui/push_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace rt {

bool PushButton::IconFits() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return IconFits(option);
}

bool PushButton::IconFits(const QStyleOptionButton& option) const {
    if (option.icon.isNull() || option.text.isEmpty())
        return true;
    // The content width the style lays out: caption, icon and the gap between them
    // (as QPushButton's own size hint counts it), then the style's margins around it.
    const int text = option.fontMetrics.horizontalAdvance(QString(option.text).remove('&'));
    const int content = text + option.iconSize.width() + 4;
    // The style's margin and frame around the content (a style's minimum button width is
    // no part of what must fit).
    const int margins = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) +
                        2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    return content + margins <= width();
}

// Leaves the icon out beside a caption that needs the room; an icon alone is the whole
// content, so it shrinks to the room inside the frame instead.
void PushButton::FitIcon(QStyleOptionButton& option) const {
    if (!IconFits(option)) {
        option.icon = QIcon();
        return;
    }
    if (option.icon.isNull() || !option.text.isEmpty())
        return;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int room = std::min(width(), height()) - 2 * frame - 2;
    if (room > 0 && room < option.iconSize.width())
        option.iconSize = QSize(room, room);
}

QSize PushButton::PaintedIconSize() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    FitIcon(option);
    return option.icon.isNull() ? QSize() : option.iconSize;
}

void PushButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    FitIcon(option);
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace rt
