// The window itself: title, icon, minimum size, position and size in dialog
// units, the maximized and minimized states, the normal geometry the
// position store keeps, and the controls' layout the resizer works on.
#include "runtime/ui/window_impl.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <algorithm>

namespace rt {

namespace {

// A top-level window's place brought onto the screen it would be on: a saved place from a
// larger screen (or one a workspace grew past the screen) would leave the title bar and its
// buttons out of reach. The window frame the window manager adds counts too.
QRect OnScreen(const QWidget* window, QRect g) {
    QScreen* screen = QGuiApplication::screenAt(g.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return g;
    const QRect avail = screen->availableGeometry();
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    const QMargins m(inner.left() - frame.left(), inner.top() - frame.top(),
                     frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const int roomW = avail.width() - m.left() - m.right();
    const int roomH = avail.height() - m.top() - m.bottom();
    g.setWidth(std::max(std::min(g.width(), roomW), window->minimumWidth()));
    g.setHeight(std::max(std::min(g.height(), roomH), window->minimumHeight()));
    const int left = avail.left() + m.left(), top = avail.top() + m.top();
    g.moveLeft(std::max(left, std::min(g.left(), left + roomW - g.width())));
    g.moveTop(std::max(top, std::min(g.top(), top + roomH - g.height())));
    return g;
}

// A child window's place brought into its frame's workspace: a window designed larger than
// the workspace, or a place saved in a larger frame, would hide its bottom edge (and what
// lies there) until the frame is maximized. A window that cannot be resized keeps its size;
// one too large keeps its top-left corner in the workspace.
QRect InWorkspace(QMdiSubWindow* sub, QRect g, bool resizable) {
    const QMdiArea* area = sub->mdiArea();
    if (!area)
        return g;
    const QSize room = area->viewport()->size();
    if (room.isEmpty())
        return g;
    if (resizable) {
        // A minimum size set just now reaches the window's size hints through its layouts.
        if (QWidget* inner = sub->widget(); inner && inner->layout())
            inner->layout()->activate();
        if (sub->layout())
            sub->layout()->activate();
        const QSize least = sub->minimumSize().expandedTo(sub->minimumSizeHint());
        g.setSize(g.size().boundedTo(room).expandedTo(least));
    }
    g.moveLeft(std::max(0, std::min(g.left(), room.width() - g.width())));
    g.moveTop(std::max(0, std::min(g.top(), room.height() - g.height())));
    return g;
}

} // namespace

void Window::SetTitle(const std::string& title) {
    title_ = title;
    d_->main->setWindowTitle(Q(title));
    if (d_->sub)
        d_->sub->setWindowTitle(Q(title));
}

void Window::SetWindowIcon(const std::string& file) {
    const QIcon icon(Q(FindImage(file)));
    d_->main->setWindowIcon(icon);
    if (d_->sub)
        d_->sub->setWindowIcon(icon);
}

void Window::SetMinimumSize(int width, int height) {
    d_->minimum = {0, 0, width, height};
    d_->Client()->setMinimumSize(PixelsX(width), PixelsY(height));
}

Rect Window::GetWindowRect() const {
    QWidget* outer = d_->Outer();
    QWidget* client = d_->Client();
    return {UnitsX(outer->x()), UnitsY(outer->y()), UnitsX(client->width()),
            UnitsY(client->height())};
}

void Window::SetWindowRect(Rect r) {
    Impl* d = d_.get();
    QWidget* outer = d->Outer();
    QWidget* client = d->Client();
    if (d->main->layout())
        d->main->layout()->activate();
    QSize extra = outer->size() - client->size();
    if (!outer->isVisible() || client->width() <= 0)
        extra = QSize(0, 0);
    if (extra.width() < 0 || extra.height() < 0)
        extra = QSize(0, 0);
    const QSize want(PixelsX(r.w) + extra.width(), PixelsY(r.h) + extra.height());
    if (!d->resizable && !frame_ && d->open && outer->minimumSize() == outer->maximumSize())
        outer->setFixedSize(want);
    else
        outer->resize(want);
    if (d->main->layout())
        d->main->layout()->activate();
    // A second pass corrects for menu and tool bars laid out only now.
    const QSize diff(PixelsX(r.w) - client->width(), PixelsY(r.h) - client->height());
    if (outer->isVisible() && (diff.width() != 0 || diff.height() != 0)) {
        const QSize again = outer->size() + diff;
        if (outer->minimumSize() == outer->maximumSize() && !frame_ && !d->resizable)
            outer->setFixedSize(again);
        else
            outer->resize(again);
    }
    outer->move(PixelsX(r.x), PixelsY(r.y));
}

bool Window::Maximized() const {
    return d_->Outer()->isMaximized();
}
bool Window::Minimized() const {
    return d_->Outer()->isMinimized();
}

void Window::SetMaximized(bool on) {
    Impl* d = d_.get();
    if (on) {
        if (!IsResizable())
            return;
        d->NoteNormalPlace();
        d->Outer()->showMaximized();
    } else {
        d->Outer()->showNormal();
        if (d->sub && d->normal.isValid())
            d->sub->setGeometry(d->normal);
    }
}

void Window::Impl::FitWorkspace() {
    if (sub && !sub->isMaximized() && !sub->isMinimized())
        sub->setGeometry(InWorkspace(sub, sub->geometry(), resizable));
}

void Window::Impl::NoteNormalPlace() {
    if (sub && !sub->isMaximized() && !sub->isMinimized())
        normal = sub->geometry();
}

WindowPlacement Window::NormalGeometry() const {
    QWidget* outer = d_->Outer();
    QRect g = outer->geometry();
    if (outer->isMaximized() || outer->isMinimized())
        g = d_->sub ? d_->normal : outer->normalGeometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void Window::SetNormalGeometry(const WindowPlacement& r) {
    Impl* d = d_.get();
    QWidget* outer = d->Outer();
    if (d->sub && (outer->isMaximized() || outer->isMinimized())) {
        // Taken up when the program shows it normal again.
        d->normal = QRect(r.x, r.y, r.width, r.height);
        return;
    }
    QRect g(r.x, r.y, r.width, r.height);
    if (outer->isWindow())
        g = OnScreen(outer, g);
    else if (d->sub)
        g = InWorkspace(d->sub, g, IsResizable());
    if (outer->minimumSize() == outer->maximumSize() && !d->resizable && !frame_)
        outer->setFixedSize(g.width(), g.height());
    outer->setGeometry(g);
}

bool Window::IsResizable() const {
    return d_->resizable || frame_;
}

void Window::SetDeferMoves(int count) {
    defer_ = count;
}

ResizerRect Window::WindowRect() const {
    const Rect r = GetWindowRect();
    return {r.x, r.y, r.w, r.h};
}

std::vector<LayoutControl> Window::Controls() const {
    std::vector<LayoutControl> out;
    const std::vector<int> numbers = ControlNumbers();
    if (numbers.empty())
        return out;
    for (int n = numbers.front(); n <= numbers.back(); ++n) {
        LayoutControl c;
        c.id = n;
        const Ctl* ctl = d_->Find(n);
        if (ctl && !ctl->autoNumber && !(ctl->toolbar)) {
            c.type = static_cast<std::int32_t>(ctl->type);
            const Rect r = ctl->widget ? Position(n) : Rect{};
            c.pos = {r.x, r.y, r.w, r.h};
        }
        out.push_back(c);
    }
    return out;
}

void Window::PlaceControls(std::span<const ControlMove> moves) {
    d_->surface->setUpdatesEnabled(false);
    for (const ControlMove& m : moves) {
        Ctl* c = d_->Find(m.id);
        if (!c || !c->widget)
            continue;
        Rect r{m.pos.XPOS, m.pos.YPOS, m.pos.WIDTH, m.pos.HEIGHT};
        if (m.keepWidth)
            r.w = UnitsX(c->widget->width());
        c->rect = r;
        d_->Place(*c);
    }
    d_->surface->setUpdatesEnabled(true);
}

} // namespace rt
