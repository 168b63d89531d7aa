// A list whose selection display is bound to a mark field of its rows: while the display is
// on, every marked row is drawn selected; while it is off, only the highlighted row is. The
// program keeps the marks (in its own rows) and decides when they change; the list reports
// each gesture on it as NewSelection with the gesture's key code (key::MouseLeft,
// ShiftMouseLeft, CtrlMouseLeft, CtrlMouseLeft2, a moving key with its modifiers, the Shift
// or Ctrl key itself), after it has moved the highlight where the gesture points. A plain double
// click stays the list's accept.
#pragma once

#include "runtime/ui/event.h"

#include <QObject>
#include <functional>

namespace rt {

class Window;

namespace key {
// A left click or double click with Shift or Ctrl held (the mouse codes of event.h leave no
// room for the modifier bits).
constexpr int ShiftMouseLeft = 0x7f000021;
constexpr int CtrlMouseLeft = 0x7f000022;
constexpr int CtrlMouseLeft2 = 0x7f000023;
} // namespace key

class MarkDisplay : public QObject {
public:
    // `marked` reads the mark of a row (0-based).
    using MarkReader = std::function<bool(int row)>;
    MarkDisplay(Window& w, int control, MarkReader marked);
    ~MarkDisplay() override;

    void SetShown(bool on);
    bool Shown() const { return shown_; }
    // Draws the marks again after they changed.
    void Refresh();
    // The highlighted row, 0-based; -1 none.
    int CurrentRow() const;
    // Moves the highlight without reporting a gesture.
    void SetCurrentRow(int row);

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Report(int row, int keyCode);
    Window& w_;
    int control_;
    MarkReader marked_;
    bool shown_ = false;
};

} // namespace rt
