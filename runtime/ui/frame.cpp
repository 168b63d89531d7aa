// The application frame: child windows of other threads live in its
// workspace (MDI) and are tiled, cascaded and lined up from its Window menu;
// the end of the desktop session closes it down.
#include "runtime/ui/event_filter.h"
#include "runtime/ui/window_impl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cmath>
#include <vector>

namespace rt {

Window& Window::Frame() {
    frame_ = true;
    d_->mdi = new QMdiArea;
    // A child window that closes hands the keyboard to the one active before
    // it, not to its neighbour in the order they were opened.
    d_->mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // A window opened from a maximized one opens at its own place with its title bar, and the
    // caller stays maximized beneath it (the workspace would otherwise restore the caller and
    // maximize the new window, or strand one that cannot be maximized without its title bar).
    d_->mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    Impl* d = d_.get();
    QObject::connect(d_->mdi, &QMdiArea::subWindowActivated, d_->mdi,
                     [d](QMdiSubWindow* sub) { detail::JoinChildMenus(d, sub); });
    d_->main->setCentralWidget(d_->mdi); // deletes the plain surface
    d_->surface = new QWidget(d_->main); // keeps the control API valid
    d_->surface->hide();
    return *this;
}

namespace detail {
void JoinChildMenus(Window::Impl* frame, QMdiSubWindow* sub) {
    QMenuBar* bar = frame->main->menuBar();
    for (const Window::Impl::Joined& j : frame->joinedMenus) {
        if (!j.action)
            continue;
        if (j.in)
            j.in->removeAction(j.action);
        if (j.separator)
            delete j.action.data();
    }
    frame->joinedMenus.clear();
    if (!sub)
        return;
    Window::Impl* child = nullptr;
    for (Window* w : OpenWindowList())
        if (w->impl()->sub == sub)
            child = w->impl();
    QWidget* own = child ? child->main->menuWidget() : nullptr;
    if (!own)
        return;
    // They go before the frame's Help menu, where the frame has one.
    QAction* before = nullptr;
    const QList<QAction*> frameMenus = bar->actions();
    if (!frameMenus.isEmpty() && StripMnemonic(S(frameMenus.back()->text())) == "Help")
        before = frameMenus.back();
    for (QAction* a : own->actions()) {
        // A menu the frame has too ("File") is one menu: the child's items come first.
        QMenu* same = nullptr;
        for (QAction* f : frameMenus)
            if (a->menu() && f->menu() &&
                StripMnemonic(S(f->text())) == StripMnemonic(S(a->text())))
                same = f->menu();
        if (!same) {
            bar->insertAction(before, a);
            frame->joinedMenus.push_back({a, bar, false});
            continue;
        }
        QAction* first = same->actions().value(0);
        for (QAction* item : a->menu()->actions()) {
            same->insertAction(first, item);
            frame->joinedMenus.push_back({item, same, false});
        }
        if (first) {
            auto* line = new QAction(same);
            line->setSeparator(true);
            same->insertAction(first, line);
            frame->joinedMenus.push_back({line, same, true});
        }
    }
}

void Detach(Window::Impl* d, bool keepOpen) {
    if (!d->sub)
        return;
    d->sub->removeEventFilter(d->filter);
    if (QMdiArea* area = d->sub->mdiArea())
        area->removeSubWindow(d->sub);
    d->main->setParent(nullptr);
    delete d->sub;
    d->sub = nullptr;
    if (keepOpen) {
        d->main->installEventFilter(d->filter);
        d->main->show();
    }
}
} // namespace detail

bool SessionEnds() {
    Window* frame = FrameWindow();
    if (!frame)
        return false;
    Post(Event::CloseDown, 0, frame->OwnerThread());
    return true;
}

Long ActiveChildThread() {
    Window* frame = FrameWindow();
    if (!frame || !frame->impl()->mdi)
        return 0;
    QMdiArea* mdi = frame->impl()->mdi;
    QMdiSubWindow* active =
        mdi->activeSubWindow() ? mdi->activeSubWindow() : mdi->currentSubWindow();
    if (!active)
        return 0;
    for (const WindowInfo& info : OpenWindows())
        if (info.window && info.window->impl()->sub == active)
            return info.thread;
    return 0;
}

namespace {

// The session manager's order to quit arrives as the application's Quit
// event; the question before it (commitDataRequest) is answered yes by not
// cancelling it, so it needs no handler. Owned by the application object, so
// it goes with it.
class SessionWatch : public QObject {
public:
    explicit SessionWatch(QObject* app) : QObject(app) {
        setObjectName(QStringLiteral("rtSessionWatch"));
        app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched == parent() && event->type() == QEvent::Quit && SessionEnds();
    }
};

} // namespace

void CloseDownOnSessionEnd() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && !app->findChild<SessionWatch*>(QStringLiteral("rtSessionWatch"),
                                              Qt::FindDirectChildrenOnly))
        new SessionWatch(app);
}

void TileWindows() {
    Window* f = FrameWindow();
    if (!f || !f->impl()->mdi)
        return;
    // The workspace's own tiling grows the whole frame when the tiles come out smaller than
    // the windows' minimum sizes (and takes it out of its maximized state). Here the frame
    // keeps its size: the windows share the workspace in a grid, and a window that cannot
    // shrink to its tile keeps its minimum and overlaps its neighbour.
    QMdiArea* mdi = f->impl()->mdi;
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : mdi->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden() && !sub->isMinimized())
            shown.push_back(sub);
    if (shown.empty())
        return;
    const int count = static_cast<int>(shown.size());
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    const QSize area = mdi->viewport()->size();
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* sub = shown[static_cast<std::size_t>(i)];
        if (sub->isMaximized())
            sub->showNormal();
        const int row = i / columns, column = i % columns;
        // The last row's windows share its whole width.
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int left = area.width() * column / inRow;
        const int right = area.width() * (column + 1) / inRow;
        const int top = area.height() * row / rows;
        const int bottom = area.height() * (row + 1) / rows;
        const QSize size = QSize(right - left, bottom - top).expandedTo(sub->minimumSize());
        sub->setGeometry(QRect(QPoint(left, top), size));
    }
}

void CascadeWindows() {
    Window* f = FrameWindow();
    if (!f || !f->impl()->mdi)
        return;
    // The workspace's own cascade gives every window the size its layout
    // hints at: a stub for a window whose minimum is small. Here each window
    // keeps its size and only gives up what would run out of the workspace,
    // never going below its minimum; the stacking order stays.
    QMdiArea* mdi = f->impl()->mdi;
    const QSize area = mdi->viewport()->size();
    QPoint at(0, 0);
    for (QMdiSubWindow* sub : mdi->subWindowList(QMdiArea::StackingOrder)) {
        if (sub->isHidden() || sub->isMinimized())
            continue;
        if (sub->isMaximized())
            sub->showNormal();
        // One title bar further down and to the right each time.
        const int step = sub->widget() ? sub->widget()->mapTo(sub, QPoint(0, 0)).y() : 20;
        if (at.x() + step > area.width() || at.y() + step > area.height())
            at = QPoint(0, 0);
        const QSize room(area.width() - at.x(), area.height() - at.y());
        const QSize size = sub->size().boundedTo(room).expandedTo(sub->minimumSize());
        sub->setGeometry(QRect(at, size));
        sub->raise();
        at += QPoint(step, step);
    }
}

void ArrangeIcons() {
    Window* f = FrameWindow();
    if (!f || !f->impl()->mdi)
        return;
    // Minimized children line up along the bottom of the frame in the order
    // they opened, left to right; a full row starts another above it.
    QMdiArea* mdi = f->impl()->mdi;
    const QSize area = mdi->viewport()->size();
    int x = 0, bottom = area.height(), rowHeight = 0;
    for (QMdiSubWindow* sub : mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        sub->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

} // namespace rt
