// Input events of a window's widgets turned into events of the window.
#include "runtime/ui/event_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QWheelEvent>

namespace rt {

namespace {

// The key code of a key press; the keypad's Enter counts as Enter.
int KeyCodeOf(const QKeyEvent* k) {
    // Folding the keypad's Enter into Return lets one alert serve both: keypad Ctrl+Enter gives
    // 0x04000000 | 0x01000004, which equals key::CtrlEnter.
    const int key = k->key() == Qt::Key_Enter ? int(Qt::Key_Return) : k->key();
    return key | int(k->modifiers() & ~Qt::KeypadModifier);
}

// The key code of a mouse press or double click; 0 for other buttons.
int MouseCodeOf(const QMouseEvent* m) {
    // Qt sends the second press of a double click as MouseButtonDblClick in place of a press, so
    // the type alone tells the two apart.
    const bool dbl = m->type() == QEvent::MouseButtonDblClick;
    if (m->button() == Qt::LeftButton)
        return dbl ? key::MouseLeft2 : key::MouseLeft;
    if (m->button() == Qt::RightButton)
        return dbl ? key::MouseRight2 : key::MouseRight;
    return 0;
}

} // namespace

// Returning true keeps an event from the widget, false lets it through. Events of the outer widget
// become window events with control 0; the others are traced to a control first, and its alerts
// come before its normal handling.
bool Filter::eventFilter(QObject* o, QEvent* e) {
    Window::Impl* d = d_;
    if (o == d->Outer()) {
        switch (e->type()) {
        case QEvent::Close:
            // Once the window has ended, the close goes through. Until then it is refused and
            // becomes a CloseWindow event, so the widget stays up while the program answers.
            if (d->ended)
                return false;
            e->ignore();
            d->Queue(Event::CloseWindow, 0, true);
            return true;
        case QEvent::Resize:
            d->NoteNormalPlace();
            d->Queue(Event::Sized, 0, true);
            break;
        case QEvent::Move:
            d->NoteNormalPlace();
            d->Queue(Event::Moved, 0, true);
            break;
        case QEvent::WindowStateChange:
            // Every way to maximize a window that cannot be resized (the
            // title bar, the workspace keeping its windows maximized) ends
            // here.
            if (!d->w->IsResizable() && d->Outer()->isMaximized()) {
                // Only the maximized bit is cleared, so the other state bits survive. The state
                // change this causes finds the window no longer maximized and passes.
                d->Outer()->setWindowState(d->Outer()->windowState() & ~Qt::WindowMaximized);
                return true;
            }
            break;
        case QEvent::WindowActivate:
            d->Queue(Event::GainFocus, 0, true);
            break;
        case QEvent::WindowDeactivate:
            d->Queue(Event::LoseFocus, 0, true);
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            const int code = KeyCodeOf(k);
            // Alerts on control 0 are tried before the Esc rule below, so a window that alerts Esc
            // gets AlertKey here and not CloseWindow.
            if (Ctl* c = d->Find(0); c && c->alerts.count(code)) {
                d->KeyAlert(0, code);
                return true;
            }
            // Esc that no control took closes the window as its close box
            // does; the program can tell it by the key code.
            if (code == key::Escape && !d->w->IsFrame()) {
                EventRecord r;
                r.event = Event::CloseWindow;
                r.keyCode = code;
                d->Queue(std::move(r), true);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const int code = MouseCodeOf(static_cast<QMouseEvent*>(e));
            if (Ctl* c = d->Find(0); c && code && c->alerts.count(code)) {
                d->KeyAlert(0, code);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(o);
    if (!widget)
        return false;
    // A widget without the property takes the number of its nearest ancestor that has one, so an
    // event on an inner part, such as a list's viewport, can still find its control.
    QVariant prop = widget->property("rtControl");
    QWidget* carrier = widget;
    while (!prop.isValid() && carrier->parentWidget()) {
        carrier = carrier->parentWidget();
        prop = carrier->property("rtControl");
    }
    if (!prop.isValid())
        return false;
    Ctl* c = d->Find(prop.toInt());
    if (!c)
        return false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        const int code = KeyCodeOf(k);
        if (c->alerts.count(code)) {
            d->KeyAlert(c->number, code);
            return true;
        }
        // The isPrint test leaves Backspace, Tab and Enter to the widget, since their text is a
        // control character. Shift is allowed: Shift+A reports 65 in keyCode and "A" in text.
        if (c->alerts.count(key::AnyCharacter) && !k->text().isEmpty() && k->text()[0].isPrint() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            EventRecord r;
            r.event = Event::AlertKey;
            r.control = c->number;
            r.keyCode = static_cast<int>(k->text().toUcs4().value(0));
            r.text = k->text().toStdString();
            d->Queue(std::move(r));
            return true;
        }
        if (c->view && c->immediate && o == c->view)
            return ImmediateKey(c, k);
        // A plain Return is needed here, as code includes the modifiers. On a disabled button
        // nothing is pressed, not even the default button, because the else branch is skipped.
        if (code == int(Qt::Key_Return) && c->type == ControlType::Button) {
            // Enter presses the button that has the focus, as Space does.
            if (auto* b = qobject_cast<QPushButton*>(c->widget); b && b->isEnabled()) {
                // Queued, so the click runs after this key event has been dealt with and not
                // inside the filter.
                QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
                return true;
            }
        } else if (code == int(Qt::Key_Return) && c->type != ControlType::Text) {
            PressDefaultButton();
        }
        break;
    }
    case QEvent::FocusIn:
        if (d->IsEditable(*c) || c->view)
            d->Queue(Event::Selected, c->number, true);
        break;
    case QEvent::FocusOut:
        // Enter does not complete a text control, so losing the focus does, and only if its
        // document was modified.
        if (c->type == ControlType::Text)
            if (auto* t = qobject_cast<QPlainTextEdit*>(c->widget);
                t && t->document()->isModified())
                d->Queue(Event::Accepted, c->number, true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return Mouse(c, o, static_cast<QMouseEvent*>(e));
    case QEvent::MouseMove:
        return MouseMove(c, static_cast<QMouseEvent*>(e));
    case QEvent::MouseButtonRelease:
        return MouseRelease(c, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
        if (c->view && c->immediate) {
            // One wheel event gives one scroll event whatever its size: 120 and 240 both queue a
            // single ScrollUp. A purely sideways turn is swallowed without an event.
            const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
            if (dy != 0)
                d->Queue(dy > 0 ? Event::ScrollUp : Event::ScrollDown, c->number);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

// Enter in a field presses the window's default button, as in any dialog. Queued, so the
// field finishes its own Enter (its Accepted) before the button's Accepted follows.
void Filter::PressDefaultButton() {
    // The search stops at the first match, so one Enter clicks one button at most.
    for (auto& [n, other] : d_->ctls)
        if (auto* b = qobject_cast<QPushButton*>(other.widget);
            b && b->isDefault() && b->isEnabled() && b->isVisible()) {
            QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
            return;
        }
}

// Turns navigation keys into scroll events and consumes them, so the view does not move its own
// current row. Other keys return false and reach the view. Ctrl matters only for the page keys:
// Ctrl+PageUp acts as Home.
bool Filter::ImmediateKey(Ctl* c, QKeyEvent* k) {
    Event ev = Event::None;
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    switch (k->key()) {
    case Qt::Key_Up:
        ev = Event::ScrollUp;
        break;
    case Qt::Key_Down:
        ev = Event::ScrollDown;
        break;
    case Qt::Key_PageUp:
        ev = ctrl ? Event::ScrollTop : Event::PageUp;
        break;
    case Qt::Key_PageDown:
        ev = ctrl ? Event::ScrollBottom : Event::PageDown;
        break;
    case Qt::Key_Home:
        ev = Event::ScrollTop;
        break;
    case Qt::Key_End:
        ev = Event::ScrollBottom;
        break;
    default:
        return false;
    }
    d_->Queue(ev, c->number);
    return true;
}

bool Filter::Mouse(Ctl* c, QObject* o, QMouseEvent* m) {
    const bool dbl = m->type() == QEvent::MouseButtonDblClick;
    const int code = MouseCodeOf(m);
    // Presses on rows arrive at the viewport; those on other parts of the view, such as its
    // header, skip this block.
    if (c->view && o == c->view->viewport()) {
        const QModelIndex at = c->view->indexAt(m->position().toPoint());
        if (m->button() == Qt::RightButton) {
            if (at.isValid()) {
                // The view emits its signals inside setCurrentIndex, so the flag has to be up
                // before the call and down after it. A right click below the last row moves
                // nothing but still queues NewSelection.
                c->programmatic = true;
                c->view->setCurrentIndex(at);
                c->programmatic = false;
            }
            EventRecord r;
            r.event = Event::NewSelection;
            r.control = c->number;
            r.rightButton = true;
            r.keyCode = key::MouseRight;
            d_->Queue(std::move(r));
            return true;
        }
        if (dbl) {
            // An alert on the double click replaces Accepted; the program gets one or the other.
            if (c->alerts.count(code))
                d_->KeyAlert(c->number, code);
            else
                d_->Queue(Event::Accepted, c->number);
            return true;
        }
        if (m->button() == Qt::LeftButton) {
            // A left press only notes where a drag could begin. The position is global, so it can
            // be compared with later moves whichever widget reports them.
            pressAt_ = m->globalPosition().toPoint();
            pressing_ = c->number;
            dragging_ = false;
        }
        if (c->alerts.count(code))
            d_->KeyAlert(c->number, code);
        // The view still gets the press, alerted or not, and so selects the row as usual.
        return false;
    }
    if (code && c->alerts.count(code)) {
        d_->KeyAlert(c->number, code);
        return true;
    }
    // Double clicks are left out, so a quick second click on an image does not queue another
    // Accepted.
    if (c->type == ControlType::Image && m->button() == Qt::LeftButton && !dbl) {
        d_->Queue(Event::Accepted, c->number);
        return true;
    }
    return false;
}

bool Filter::MouseMove(Ctl* c, QMouseEvent* m) {
    // A drag needs the control where the press began, a drag id and the left button still held.
    if (pressing_ != c->number || c->dragId.empty() || !(m->buttons() & Qt::LeftButton))
        return false;
    // Small movements stay a click. With a start distance of 10, moving 6 across and 5 down makes
    // 11 and starts the drag.
    if (!dragging_ && (m->globalPosition().toPoint() - pressAt_).manhattanLength() >=
                          QApplication::startDragDistance()) {
        dragging_ = true;
        // Override cursors stack, so this must run once for each drag; dragging_ guards it, and
        // MouseRelease takes the cursor off again.
        QApplication::setOverrideCursor(Qt::DragMoveCursor);
    }
    return dragging_;
}

bool Filter::MouseRelease(Ctl* c, QMouseEvent* m) {
    // Read before pressing_ is cleared, which happens on every release, drag or not.
    const bool was = dragging_ && pressing_ == c->number;
    pressing_ = 0;
    if (!was)
        return false;
    dragging_ = false;
    QApplication::restoreOverrideCursor();
    // The release is delivered to the widget where the press began, so the target is looked up by
    // screen position. Outside the program's windows this is null and the drag ends without a
    // drop.
    QWidget* under = QApplication::widgetAt(m->globalPosition().toPoint());
    for (Window* target : detail::OpenWindowList()) {
        Window::Impl* td = target->impl();
        if (!under || !td->surface->isAncestorOf(under))
            continue;
        // Climbs to the nearest widget with a control number and stops there, even when its drop
        // id does not match: an outer control is not tried instead.
        for (QWidget* x = under; x; x = x->parentWidget()) {
            QVariant p = x->property("rtControl");
            if (!p.isValid())
                continue;
            // A match only posts Drag to the source window; the target gets its Drop once the
            // source calls SetDropValue.
            Ctl* tc = td->Find(p.toInt());
            if (tc && tc->dropId == c->dragId)
                DragBetween(*d_->w, c->number, *target, tc->number);
            break;
        }
    }
    return true;
}

} // namespace rt
