// A group box style over the program's own: the frame's top line through the title's middle.
#include "runtime/ui/group_frame.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleOptionComplex>
#include <algorithm>
#include <qdrawutil.h>

namespace rt::detail {

namespace {

// Draws a group box whose top line runs at half the height of its title. subControlRect places the
// frame, contents and label, and drawComplexControl asks it for the same rectangles, draws the
// line itself and leaves the title to the base style. Other controls pass straight through to
// QProxyStyle. GroupFrameStyle hands out one shared instance.
class GroupFrame : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* option, SubControl sc,
                         const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (cc != CC_GroupBox || !box)
            return QProxyStyle::subControlRect(cc, option, sc, widget);
        const int line = box->text.isEmpty() ? 0 : option->fontMetrics.height() / 2;
        switch (sc) {
        case SC_GroupBoxFrame:
            return option->rect.adjusted(0, line, 0, 0);
        case SC_GroupBoxContents:
            // Contents start a margin inside the frame, as the base style has them.
            return option->rect.adjusted(3, line + 3, -3, -3);
        case SC_GroupBoxLabel: {
            const QRect label = QProxyStyle::subControlRect(cc, option, sc, widget);
            // The label starts at least 6 pixels in: a left edge of 2 moves by 4, one of 10 stays.
            return label.translated(std::max(0, 6 - label.left()), -label.top());
        }
        default:
            return QProxyStyle::subControlRect(cc, option, sc, widget);
        }
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* option, QPainter* p,
                            const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (cc != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox)) {
            QProxyStyle::drawComplexControl(cc, option, p, widget);
            return;
        }
        if (box->subControls & SC_GroupBoxFrame) {
            const QRect frame = subControlRect(cc, option, SC_GroupBoxFrame, widget);
            QRegion room(option->rect);
            // The title's rectangle, widened by 2 pixels at each end, is cut from the clip, so the
            // line breaks around the text.
            if (!box->text.isEmpty())
                room -= subControlRect(cc, option, SC_GroupBoxLabel, widget).adjusted(-2, 0, 2, 0);
            p->save();
            p->setClipRegion(room);
            // An etched line: dark, with a light one inside it.
            qDrawShadeRect(p, frame, option->palette, true, 1, 0);
            p->restore();
        }
        QStyleOptionGroupBox label = *box;
        // Without this the base style would draw its own frame over the etched one.
        label.subControls = box->subControls & ~SC_GroupBoxFrame;
        QProxyStyle::drawComplexControl(cc, &label, p, widget);
    }
};

} // namespace

QStyle* GroupFrameStyle() {
    // The pointer turns null when the application deletes its child, so a later call makes a new
    // style.
    static QPointer<QStyle> style;
    if (!style) {
        style = new GroupFrame;
        style->setParent(qApp);
    }
    return style;
}

} // namespace rt::detail
