// The marked list: the marking rule and its key and mouse handling over a list control.
#include "runtime/ui/mark_list.h"

#include "runtime/ui/window.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace rt {

// ---- MarkSet -------------------------------------------------------------------------------

void MarkSet::Resize(int rows) {
    // assign overwrites every element, so old marks are dropped even when the number of rows stays
    // the same.
    marks_.assign(static_cast<std::size_t>(std::max(rows, 0)), false);
    anchor_ = 0;
}

// Leaves the anchor where it is, so marks set from code do not change where the next Extend
// starts.
void MarkSet::SetMark(int row, bool on) {
    if (row >= 0 && row < Size())
        marks_[row] = on;
}

std::vector<int> MarkSet::MarkedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < Size(); ++i)
        if (marks_[i])
            rows.push_back(i);
    return rows;
}

// Clears first, so a row outside the list leaves nothing marked. The anchor takes the row
// unchecked; Extend clamps it before use.
void MarkSet::Click(int row) {
    ClearAll();
    SetMark(row, true);
    anchor_ = row;
}

void MarkSet::Toggle(int row) {
    // A missing highlight arrives here as -1 and must change neither a mark nor the anchor.
    if (row < 0 || row >= Size())
        return;
    marks_[row] = !marks_[row];
    anchor_ = row;
}

// The anchor stays put, so repeated calls pivot on it: with anchor 3, Extend(6) marks 3 to 6, and
// Extend(1) after that marks 1 to 3 and clears 4 to 6.
void MarkSet::Extend(int row) {
    if (row < 0 || row >= Size())
        return;
    const int a = std::clamp(anchor_, 0, Size() - 1);
    const int lo = std::min(a, row), hi = std::max(a, row);
    for (int i = 0; i < Size(); ++i)
        marks_[i] = i >= lo && i <= hi;
}

void MarkSet::ClearAll() {
    std::fill(marks_.begin(), marks_.end(), false);
}

// ---- MarkList ------------------------------------------------------------------------------

namespace {
// Marked rows in the selection colours (0x00BBGGRR); -1: the list's own.
constexpr std::int64_t kMarkedText = 0xFFFFFF;
// Blue is the high byte in this order, so this is a dark blue behind white text.
constexpr std::int64_t kMarkedBack = 0x800000;
} // namespace

namespace {
// Null when the control's widget is not an item view, so callers test the result.
QAbstractItemView* ViewOf(Window& w, int control) {
    return qobject_cast<QAbstractItemView*>(w.Widget(control));
}
} // namespace

MarkList::MarkList(Window& w, int control, int width, const std::string& heading)
    : w_(w), control_(control), rows_(std::make_shared<QueueRows>()) {
    // Width 120 and heading Name give "120L(2)*~Name~@s50@".
    w_.SetFormat(control_, std::to_string(width) + "L(2)*~" + heading + "~@s50@");
    // The window gets the same row object that Refresh later refills in place, so rows_ must not
    // be replaced by another one.
    w_.SetRows(control_, rows_);
    if (auto* view = ViewOf(w_, control_)) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
}

MarkList::~MarkList() = default;

void MarkList::SetTexts(std::vector<std::string> texts) {
    texts_ = std::move(texts);
    // Resizing comes before Refresh, which reads a mark for every text; it also drops all marks
    // and puts the anchor back to 0.
    marks_.Resize(static_cast<int>(texts_.size()));
    Refresh();
}

void MarkList::Refresh() {
    ListModel* model = w_.Model(control_);
    // Read before fill runs, because fill replaces the rows and the old count decides how the
    // model is told.
    const int before = static_cast<int>(rows_->rows.size());
    auto fill = [this] {
        rows_->rows.clear();
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            const bool on = marks_.Marked(static_cast<int>(i));
            const std::int64_t fg = on ? kMarkedText : -1;
            const std::int64_t bg = on ? kMarkedBack : -1;
            // The text is followed by the same text and background pair twice, five values in all.
            rows_->rows.push_back({Value(texts_[i]), Value(fg), Value(bg), Value(fg), Value(bg)});
        }
    };
    if (!model) {
        fill();
        return;
    }
    // An unchanged count needs only a change notice for the rows. Otherwise fill is handed to the
    // model's reset, so that the rows change as part of it.
    if (before == static_cast<int>(texts_.size())) {
        fill();
        // An empty list is skipped, as its range would run from 0 to -1.
        if (before > 0)
            model->RowsChanged(0, before - 1);
    } else {
        model->ResetRows(fill);
    }
}

int MarkList::CurrentRow() const {
    // Choice counts from 1, so 0 becomes -1, which Toggle and Extend ignore.
    return w_.Choice(control_) - 1;
}

void MarkList::MoveTo(int row) {
    if (texts_.empty())
        return;
    row = std::clamp(row, 0, static_cast<int>(texts_.size()) - 1);
    if (auto* view = ViewOf(w_, control_))
        view->setCurrentIndex(view->model()->index(row, 0));
}

bool MarkList::eventFilter(QObject* o, QEvent* e) {
    auto* view = ViewOf(w_, control_);
    if (!view)
        return false;
    if (e->type() == QEvent::MouseButtonPress && o == view->viewport()) {
        auto* m = static_cast<QMouseEvent*>(e);
        const int row = view->indexAt(m->position().toPoint()).row();
        if (row < 0 || m->button() != Qt::LeftButton)
            return false;
        // Ctrl is tested before Shift, so a click with both turns the one mark over instead of
        // extending.
        if (m->modifiers() & Qt::ControlModifier) {
            marks_.Toggle(row);
            MoveTo(row);
            Refresh();
            return true; // a Ctrl click must not take the highlight away
        }
        if (m->modifiers() & Qt::ShiftModifier) {
            marks_.Extend(row);
            MoveTo(row);
            Refresh();
            return true;
        }
        marks_.Click(row);
        Refresh();
        // The press goes on to the view, which moves the highlight itself; the branches above
        // consume theirs and so call MoveTo.
        return false;
    }
    if (e->type() == QEvent::KeyPress && o == view) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int current = CurrentRow();
        const bool shift = k->modifiers() & Qt::ShiftModifier;
        const int page = std::max(1, w_.VisibleRows(control_) - 1);
        const int last = static_cast<int>(texts_.size()) - 1;
        int to = -2;
        switch (k->key()) {
        case Qt::Key_Space:
            marks_.Toggle(current);
            Refresh();
            return true;
        case Qt::Key_Control:
            // A repeat would turn the mark over again and again while Ctrl is held down.
            if (!k->isAutoRepeat()) {
                marks_.Toggle(current);
                Refresh();
            }
            return false;
        case Qt::Key_Shift:
            if (!k->isAutoRepeat()) {
                marks_.Extend(current);
                Refresh();
            }
            return false;
        case Qt::Key_Up: to = current - 1; break;
        case Qt::Key_Down: to = current + 1; break;
        case Qt::Key_PageUp: to = current - page; break;
        case Qt::Key_PageDown: to = current + page; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = last; break;
        default: break;
        }
        // Moving keys without Shift fall through to the view, so the highlight moves while marks
        // and anchor stay.
        if (shift && to != -2 && last >= 0) {
            to = std::clamp(to, 0, last);
            MoveTo(to);
            marks_.Extend(to);
            Refresh();
            return true;
        }
    }
    return false;
}

} // namespace rt
