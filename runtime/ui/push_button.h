// The push button of every window. Our fonts are wider than the ones the windows were
// designed for, so a caption next to its icon may no longer fit the designed width: the
// button then leaves the icon out rather than cutting the caption.
#pragma once

#include <QPushButton>

class QStyleOptionButton;

namespace rt {

class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Whether the caption and the icon both fit the button's present width.
    bool IconFits() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool IconFits(const QStyleOptionButton& option) const;
};

} // namespace rt
