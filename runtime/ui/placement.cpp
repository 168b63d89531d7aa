#include "runtime/ui/placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace rt {

QRect ScreenRect(const QWidget* w) {
    if (w->isWindow())
        return w->frameGeometry();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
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
    // Before the window is shown its frame is not known yet: the frame's
    // margins are taken as they are once it is.
    const QRect frame = window->frameGeometry();
    QRect place(QPoint(0, 0), frame.size());
    place.moveCenter(over.center());
    // A window larger than the screen keeps its top-left corner on it.
    place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width())));
    place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() + 1 - place.height())));
    window->move(place.topLeft());
    if (owner) {
        window->winId(); // the transient parent is set on the native window
        if (QWindow* handle = window->windowHandle())
            handle->setTransientParent(owner->window()->windowHandle());
    }
}

} // namespace rt
