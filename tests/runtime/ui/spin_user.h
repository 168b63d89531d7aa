// A user on a window's spin box, through the real widget: the mouse on its up arrow, the
// keyboard typing over its text and leaving it with Tab. Tests that include it link Qt6::Test.
#pragma once

#include "runtime/ui/window.h"

#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace uitest {

inline QSpinBox* SpinOf(rt::Window* w, int control) {
    auto* spin = qobject_cast<QSpinBox*>(w->Widget(control));
    EXPECT_NE(spin, nullptr) << "control " << control;
    return spin;
}

// One click of the mouse on the spin box's up arrow.
inline void ClickSpinUp(rt::Window* w, int control) {
    QSpinBox* spin = SpinOf(w, control);
    if (!spin)
        return;
    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    opt.rect = spin->rect();
    opt.frame = spin->hasFrame();
    opt.buttonSymbols = spin->buttonSymbols();
    opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                      QStyle::SC_SpinBoxDown;
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect up =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, spin);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, up.center());
}

// Types over what the spin box shows, key by key, then leaves it with Tab.
inline void TypeInSpin(rt::Window* w, int control, const std::string& text) {
    QSpinBox* spin = SpinOf(w, control);
    if (!spin)
        return;
    spin->setFocus(Qt::TabFocusReason);
    spin->selectAll();
    QTest::keyClicks(spin, QString::fromStdString(text));
    QTest::keyClick(spin, Qt::Key_Tab);
}

} // namespace uitest
