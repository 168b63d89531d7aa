#include "runtime/ui/push_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace rt {

bool PushButton::IconFits() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return IconFits(option);
}

bool PushButton::IconFits(const QStyleOptionButton& option) const {
    if (option.icon.isNull())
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

void PushButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (!IconFits(option))
        option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace rt
