// The push button of every window. Our fonts are wider than the ones the windows were
// designed for, so a caption next to its icon may no longer fit the designed width: the
// button then leaves the icon out rather than cutting the caption. A button without a caption
// always shows its icon, made smaller when the button is smaller than the icon.
#pragma once

#include <QPushButton>

class QStyleOptionButton;

namespace rt {

class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Whether the caption and the icon both fit the button's present width.
    bool IconFits() const;
    // The icon as the button paints it: none when it is left out, and the size it is drawn at.
    QSize PaintedIconSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool IconFits(const QStyleOptionButton& option) const;
    void FitIcon(QStyleOptionButton& option) const;
};

} // namespace rt
