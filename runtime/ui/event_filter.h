// Internal to runtime/ui: its own sources (and their tests) include it, no other library.
// Turns the input events of a window's widgets into events of the window:
// the close box, moves and sizes, alerted keys and mouse buttons, Enter for
// the default button, the scrolling of immediate lists, and mouse drags
// from one list to another.
#pragma once

#include "runtime/ui/window_impl.h"

#include <QObject>
#include <QPoint>

class QKeyEvent;
class QMouseEvent;

namespace rt {

class Filter : public QObject {
public:
    explicit Filter(Window::Impl* d) : d_(d) {}

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void PressDefaultButton();
    bool ImmediateKey(Ctl* c, QKeyEvent* k);
    bool Mouse(Ctl* c, QObject* o, QMouseEvent* m);
    bool MouseMove(Ctl* c, QMouseEvent* m);
    bool MouseRelease(Ctl* c, QMouseEvent* m);

    Window::Impl* d_;
    QPoint pressAt_;
    int pressing_ = 0;
    bool dragging_ = false;
};

} // namespace rt
