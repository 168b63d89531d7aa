// The list with a bound mark display: gestures reported with their key codes, marks drawn as
// the selection.
#include "runtime/ui/mark_display.h"

#include "runtime/ui/window_impl.h"

#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>
#include <algorithm>

namespace rt {

namespace {

// Turns mouse and key gestures on a list into NewSelection records with a key code, and draws
// marked rows as the view's selection. The event filter works out a target row and a code; Report
// then moves the highlight there and queues the record, leaving the marks alone. Marks are read
// through the callback in Refresh, so whoever changes them must call it for the change to show.
// Code that touches the view looks the control up anew and gives up when the view is missing.
// Selection model changes made here are bracketed by the control's programmatic flag.
int Modifiers(Qt::KeyboardModifiers m) {
    return int(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

MarkDisplay::MarkDisplay(Window& w, int control, MarkReader marked)
    : w_(w), control_(control), marked_(std::move(marked)) {
    if (Ctl* c = w_.impl()->Find(control_); c && c->view) {
        // Installed after the window's own filter, so it sees the gestures first.
        c->view->installEventFilter(this);
        // Mouse events arrive at the viewport and key events at the view itself, so both are
        // watched; eventFilter tells them apart by the object.
        c->view->viewport()->installEventFilter(this);
    }
}

MarkDisplay::~MarkDisplay() = default;

void MarkDisplay::SetShown(bool on) {
    shown_ = on;
    Refresh();
}

int MarkDisplay::CurrentRow() const {
    const Ctl* c = w_.impl()->Find(control_);
    if (!c || !c->view || !c->view->selectionModel())
        return -1;
    const QModelIndex i = c->view->selectionModel()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void MarkDisplay::SetCurrentRow(int row) {
    Ctl* c = w_.impl()->Find(control_);
    if (!c || !c->view || !c->view->model())
        return;
    QAbstractItemModel* m = c->view->model();
    if (m->rowCount() == 0)
        return;
    // Rows outside the list go to the nearest end: of 10 rows, -3 becomes 0 and 25 becomes 9. The
    // return on an empty list keeps the bounds in order.
    row = std::clamp(row, 0, m->rowCount() - 1);
    const QModelIndex at = m->index(row, 0);
    c->programmatic = true;
    // NoUpdate moves the highlight without changing which rows are selected; the Refresh below
    // rebuilds the selection.
    c->view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    c->programmatic = false;
    c->view->scrollTo(at);
    Refresh();
}

void MarkDisplay::Refresh() {
    Ctl* c = w_.impl()->Find(control_);
    if (!c || !c->view || !c->view->model() || !c->view->selectionModel())
        return;
    QAbstractItemModel* m = c->view->model();
    const int rows = m->rowCount();
    const int last = m->columnCount() - 1;
    QItemSelection sel;
    if (shown_) {
        // Runs of marked rows, one range each: tens of thousands of rows stay cheap.
        for (int r = 0; r < rows;) {
            if (!marked_(r)) {
                ++r;
                continue;
            }
            // With rows 2, 3, 4 and 7 marked, this gives the ranges 2 to 4 and 7 to 7, and the
            // scan resumes at row 5 after the first.
            int end = r;
            while (end + 1 < rows && marked_(end + 1))
                ++end;
            sel.select(m->index(r, 0), m->index(end, std::max(last, 0)));
            r = end + 1;
        }
    } else if (const int cur = CurrentRow(); cur >= 0 && cur < rows) {
        sel.select(m->index(cur, 0), m->index(cur, std::max(last, 0)));
    }
    c->programmatic = true;
    // The new selection replaces the old one whole, so rows that lost their mark are deselected
    // and an empty selection clears the list.
    c->view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    c->programmatic = false;
    c->view->viewport()->update();
}

void MarkDisplay::Report(int row, int keyCode) {
    Ctl* c = w_.impl()->Find(control_);
    if (!c || !c->view || !c->view->model())
        return;
    // A row outside the list, such as -1 for a Ctrl double click below the last entry, moves
    // nothing, but the gesture is still queued.
    if (row >= 0 && row < c->view->model()->rowCount()) {
        const QModelIndex at = c->view->model()->index(row, 0);
        c->programmatic = true;
        c->view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        c->programmatic = false;
        c->view->scrollTo(at);
    }
    EventRecord r;
    r.event = Event::NewSelection;
    r.control = control_;
    r.keyCode = keyCode;
    // Queued after the move, so the highlight already stands on the new row when the record is
    // handled.
    w_.impl()->Queue(std::move(r));
}

bool MarkDisplay::eventFilter(QObject* o, QEvent* e) {
    Ctl* c = w_.impl()->Find(control_);
    if (!c || !c->view)
        return false;
    QTreeView* view = c->view;
    if (o == view->viewport() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton)
            return false;
        const int row = view->indexAt(m->position().toPoint()).row();
        const int mods = Modifiers(m->modifiers());
        if (e->type() == QEvent::MouseButtonDblClick) {
            // A plain double click is the list's accept; with Ctrl it is a gesture of its own.
            if (!(mods & Qt::ControlModifier))
                return false;
            // Qt sends an ordinary press before the double click, so the first click has already
            // been reported by itself.
            Report(row, key::CtrlMouseLeft2);
            return true;
        }
        if (row < 0)
            return false;
        view->setFocus(Qt::MouseFocusReason);
        // Ctrl is tested before Shift, so a click with both is reported as CtrlMouseLeft; Alt
        // makes no difference here.
        Report(row, (mods & Qt::ControlModifier) ? key::CtrlMouseLeft
                    : (mods & Qt::ShiftModifier) ? key::ShiftMouseLeft
                                                 : key::MouseLeft);
        // Consuming the press keeps the view from applying its own click selection over the drawn
        // marks.
        return true;
    }
    if (o == view && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int mods = Modifiers(k->modifiers());
        const int rows = view->model() ? view->model()->rowCount() : 0;
        const int current = CurrentRow();
        if (k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control) {
            // Auto-repeat is skipped, so holding the key down reports it once.
            if (!k->isAutoRepeat() && current >= 0)
                Report(current, k->key() | mods);
            return false;
        }
        // A page keeps one row of the old view in sight: 10 visible rows move by 9. The step is at
        // least 1, even in a very low list.
        const int page = std::max(1, w_.VisibleRows(control_) - 1);
        int to = 0;
        switch (k->key()) {
        case Qt::Key_Up:
            to = current - 1;
            break;
        case Qt::Key_Down:
            to = current + 1;
            break;
        case Qt::Key_PageUp:
            to = current - page;
            break;
        case Qt::Key_PageDown:
            to = current + page;
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = rows - 1;
            break;
        default:
            return false;
        }
        // The key is still consumed on an empty list. Going on would give std::clamp an upper
        // bound of -1 below its lower bound of 0.
        if (rows == 0)
            return true;
        // Without a highlight current is -1, so Down leads to row 0, and Up gives -2, which is
        // clamped to 0. Modifier bits do not overlap Qt's key codes, so both fit in one number.
        Report(std::clamp(to, 0, rows - 1), k->key() | mods);
        return true;
    }
    return false;
}

} // namespace rt
