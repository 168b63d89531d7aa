// Centring a window of its own over the window that raised it, on the screen.
#include "runtime/ui/placement.h"

#include "runtime/ui/thread.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace rt {

namespace {

QMargins FrameMargins(const QWidget* w) {
    const QRect inner = w->geometry();
    const QRect outer = w->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

} // namespace

QRect ScreenRect(const QWidget* w) {
    if (w->isWindow())
        return w->frameGeometry();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

void AwaitPlacement(const QWidget* owner) {
    if (!owner || Thread() == 0)
        return;
    const QWidget* top = owner->window();
    QWindow* handle = top->windowHandle();
    QElapsedTimer waited;
    waited.start();
    while (handle && top->isVisible() && !handle->isExposed() && waited.elapsed() < 1000)
        Yield();
}

void PlaceOver(QWidget* window, const QWidget* owner) {
    QScreen* screen = nullptr;
    QRect over;
    if (owner) {
        over = ScreenRect(owner);
        screen = QGuiApplication::screenAt(over.center());
        if (!screen)
            screen = owner->screen();
    }
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (!owner)
        over = area;
    // Until the window manager has framed the window its frame is not known:
    // it is taken to be as wide as the owner's, framed by the same manager.
    QMargins margins = FrameMargins(window);
    if (margins.isNull() && owner)
        margins = FrameMargins(owner->window());
    const QSize size = window->geometry().size();
    QRect place = QRect(QPoint(0, 0), size).marginsAdded(margins);
    place.moveCenter(over.center());
    // A window larger than the screen keeps its top-left corner on it.
    place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width())));
    place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() + 1 - place.height())));
    window->setGeometry(QRect(place.topLeft() + QPoint(margins.left(), margins.top()), size));
    SetOwner(window, owner);
}

void SetOwner(QWidget* window, const QWidget* owner) {
    if (!owner)
        return;
    owner->window()->winId();
    window->winId(); // the transient parent is set on the native window
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(owner->window()->windowHandle());
}

} // namespace rt
