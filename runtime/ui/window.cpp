// A window's life: made with its design size and font, opened (inside the
// frame, or on its own), its event loop (Accept), held while a window above
// it on its thread is open, and closed; and the list of open windows.
#include "runtime/base/text.h"
#include "runtime/ui/event_filter.h"
#include "runtime/ui/mnemonics.h"
#include "runtime/ui/placement.h"
#include "runtime/ui/window_impl.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>

namespace rt {

namespace {
int g_keyCode = 0;
std::vector<Window*> g_windows; // open windows in opening order
} // namespace

namespace detail {
std::vector<Window*>& OpenWindowList() {
    return g_windows;
}

bool IsOpenWindow(const Window* w) {
    return std::find(g_windows.begin(), g_windows.end(), w) != g_windows.end();
}

bool HasKeyboard(const QWidget* outer) {
    QWidget* f = QApplication::focusWidget();
    return !f || f == outer || outer->isAncestorOf(f);
}
} // namespace detail

std::string DesignFont(const std::string& family) {
    const std::string f = FoldCase(family);
    if (f == "ms sans serif" || f == "arial" || f == "helvetica" || f == "tahoma" ||
        f == "microsoft sans serif" || f.empty())
        return "Liberation Sans";
    if (f == "times new roman" || f == "times" || f == "ms serif")
        return "Liberation Serif";
    if (f == "courier new" || f == "courier")
        return "Liberation Mono";
    return family;
}

Window::Window(std::string title, int width, int height)
    : d_(std::make_unique<Impl>()), title_(std::move(title)) {
    Impl* d = d_.get();
    d->w = this;
    d->design = {0, 0, width, height};
    d->main = new QMainWindow;
    d->main->setAttribute(Qt::WA_DeleteOnClose, false);
    d->main->setWindowTitle(Q(title_));
    d->surface = new QWidget;
    d->main->setCentralWidget(d->surface);
    d->filter = new Filter(d);
    d->filter->setParent(d->main);
    d->main->installEventFilter(d->filter);
    d->timer = new QTimer(d->main);
    QObject::connect(d->timer, &QTimer::timeout, d->main, [d] { d->Queue(Event::Timer, 0, true); });
    SetFont("MS Sans Serif", 8);
}

Window::~Window() {
    Close();
    delete d_->main;
}

Window& Window::Dialog() {
    d_->dialog = true;
    return *this;
}

Window& Window::Resizable(bool on) {
    d_->resizable = on;
    return *this;
}

Window& Window::Centered() {
    d_->centered = true;
    return *this;
}

Window& Window::SetFont(const std::string& family, int points) {
    Impl* d = d_.get();
    d->font = QFont(Q(DesignFont(family)));
    d->font.setPointSize(points);
    QFontMetricsF fm(d->font);
    d->baseX = fm.horizontalAdvance(
                   QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
               52.0;
    d->baseY = fm.height();
    d->surface->setFont(d->font);
    d->main->setFont(d->font);
    for (auto& [n, c] : d->ctls) {
        d->Place(c);
        if (c.menu)
            c.menu->setFont(d->font);
    }
    return *this;
}

int Window::PixelsX(int dlu) const {
    return static_cast<int>(std::lround(dlu * d_->baseX / 4.0));
}
int Window::PixelsY(int dlu) const {
    return static_cast<int>(std::lround(dlu * d_->baseY / 8.0));
}
int Window::UnitsX(int px) const {
    return static_cast<int>(std::lround(px * 4.0 / d_->baseX));
}
int Window::UnitsY(int px) const {
    return static_cast<int>(std::lround(px * 8.0 / d_->baseY));
}

QWidget* Window::Root() const {
    return d_->Outer();
}
QMainWindow* Window::MainWindow() const {
    return d_->main;
}

bool Window::Has(int n) const {
    return d_->Find(n) != nullptr;
}

// ---- the loop ----

void Window::Open() {
    Impl* d = d_.get();
    if (d->open)
        return;
    thread_ = Thread();
    WatchMnemonics();
    if (Window* frame = FrameWindow(); !frame_ && frame && (d->dialog || !frame->impl()->mdi)) {
        // A window of its own goes over the window below it or the frame: placed ones.
        Window* below = TopWindow(thread_);
        AwaitPlacement(below ? below->Root() : frame->Root());
    }
    d->below = TopWindow(thread_);
    if (d->below && d->below != this)
        d->below->SetHeld(true);
    Window* frame = FrameWindow();
    Window* owner = frame_ ? nullptr : OwnerWindow(thread_);
    g_windows.push_back(this);
    static std::uint32_t handles = 0;
    d->handle = ++handles;
    d->open = true;
    if (!frame_ && !d->dialog && frame && frame != this && frame->impl()->mdi) {
        d->sub = frame->impl()->mdi->addSubWindow(d->main);
        d->sub->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!d->resizable)
            d->sub->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        d->sub->installEventFilter(d->filter);
        d->main->removeEventFilter(d->filter);
        QObject::connect(d->sub, &QMdiSubWindow::aboutToActivate, d->sub,
                         [d] { d->Queue(Event::GainFocus, 0, true); });
        // A child's menus join the frame's menu bar while it is active.
        if (QWidget* bar = d->main->menuWidget())
            bar->hide();
        d->sub->show();
        if (frame->impl()->mdi->activeSubWindow() == d->sub)
            detail::JoinChildMenus(frame->impl(), d->sub);
    } else {
        if (d->below)
            d->main->setWindowModality(Qt::NonModal);
        Qt::WindowFlags flags = d->dialog ? Qt::Dialog : Qt::Window;
        if (!IsResizable()) {
            // Nothing to maximize: the window manager offers no button for it.
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowCloseButtonHint;
            if (!d->dialog)
                flags |= Qt::WindowMinimizeButtonHint;
        }
        d->main->setWindowFlags(flags);
        // Known to the window manager from the start, it stays above its owner and is framed
        // as its dialog.
        SetOwner(d->main, owner ? owner->Root() : nullptr);
        if (!IsResizable()) {
            // The window manager frames a window as it maps it: fixed in size by then, it gets no
            // resize handle and cannot be maximized, where fixing it later leaves the handle
            // drawn. The size is made good once its bars are laid out.
            SetWindowRect({0, 0, d->design.w, d->design.h});
            d->main->setFixedSize(d->main->size());
        }
        d->main->show();
    }
    SetWindowRect({0, 0, d->design.w, d->design.h});
    if (d->sub) {
        if (d->centered)
            d->sub->move(QRect(QPoint(0, 0), d->sub->parentWidget()->size()).center() -
                         d->sub->rect().center());
        d->FitWorkspace();
    } else if (d->centered || !frame_) {
        PlaceOver(d->main, owner ? owner->Root() : nullptr);
    }
    if (!d->resizable && !frame_)
        d->Outer()->setFixedSize(d->Outer()->size());
    d->Refresh(true);
    d->UpdateVisibility();
    d->ready = true;
    // OpenWindow comes first, before anything posted to the window earlier.
    if (auto* q = detail::Queue(thread_)) {
        EventRecord r;
        r.event = Event::OpenWindow;
        auto at = std::find_if(q->begin(), q->end(),
                               [this](const detail::Queued& i) { return i.window == this; });
        q->insert(at, {r, this});
        detail::Wake();
    }
    if (timer_ > 0)
        d->timer->start(timer_ * 10);
}

bool Window::IsOpen() const {
    return d_->open && !d_->ended;
}

void Window::SetHeld(bool held) {
    Impl* d = d_.get();
    if (held && d->held == 0 && !d->mdi)
        d->KeepFocus();
    d->held += held ? 1 : -1;
    const bool on = d->held <= 0;
    if (d->mdi) {
        // A frame holds its own menu and tools only: the child windows in it
        // belong to other threads and go on working.
        d->main->menuBar()->setEnabled(on);
        for (QToolBar* t : d->main->findChildren<QToolBar*>())
            t->setEnabled(on);
    } else {
        d->Outer()->setEnabled(on);
    }
}

bool Window::Held() const {
    return d_->held > 0;
}

// Disabled with the focus on one of its controls, a window would pass the
// focus on to the next control that takes it, in whatever other child window
// of the frame that is, and the workspace would activate that one. The
// control is remembered and lets the focus go instead.
void Window::Impl::KeepFocus() {
    QWidget* outer = Outer();
    QWidget* f = QApplication::focusWidget();
    if (!f || !outer->isAncestorOf(f))
        f = outer->focusWidget();
    resumeFocus = f && outer->isAncestorOf(f) ? f : nullptr;
    if (resumeFocus)
        resumeFocus->clearFocus();
}

// Once more after the events in hand: the workspace activates a window of
// its own choice when a child window is taken out of it or hidden, and the
// toolkit moves the focus off a window that goes.
void Window::Impl::ResumeFocus() {
    auto resume = [this] {
        if (!open || ended || held > 0)
            return;
        if (sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        QWidget* f = resumeFocus;
        if (f && Outer()->isAncestorOf(f) && f->isEnabled() && f->isVisibleTo(Outer()))
            f->setFocus(Qt::OtherFocusReason);
    };
    resume();
    QTimer::singleShot(0, main, resume);
}

std::optional<EventRecord> Window::Accept() {
    Impl* d = d_.get();
    if (!d->open)
        Open();
    if (d->ended)
        return std::nullopt;
    if (d->endPending) {
        if (d->keepOpen) {
            d->endPending = d->keepOpen = false;
        } else {
            d->ended = true;
            d->timer->stop();
            return std::nullopt;
        }
    }
    for (;;) {
        if (!d->passActive)
            d->Refresh(false);
        detail::WaitUntil([d] { return d->HasWork(); });
        std::optional<EventRecord> r;
        if (detail::ClosingDown(thread_) && !d->gotCloseDown) {
            d->gotCloseDown = true;
            d->passActive = false;
            if (frame_)
                CloseDownOthers();
            EventRecord cd;
            cd.event = Event::CloseDown;
            r = cd;
        } else if (d->passActive) {
            r = d->NextOfPass();
        } else {
            r = d->TakeQueued();
        }
        if (!r)
            continue;
        if (r->keyCode != 0)
            g_keyCode = r->keyCode;
        switch (r->event) {
        case Event::Accepted:
            if (Ctl* c = d->Find(r->control); c && !r->inAcceptAll && d->IsEditable(*c))
                if (!d->Commit(*c))
                    r->event = Event::Rejected;
            break;
        case Event::NewSelection:
            if (Ctl* c = d->Find(r->control);
                c && (c->type == ControlType::Spin || c->type == ControlType::DropList))
                d->Commit(*c);
            break;
        case Event::CloseWindow:
            if (frame_)
                CloseDownOthers();
            d->endPending = true;
            d->keepOpen = false;
            break;
        case Event::CloseDown:
            d->gotCloseDown = true;
            d->endPending = true;
            d->keepOpen = false;
            break;
        default:
            break;
        }
        return r;
    }
}

void Window::KeepOpen() {
    if (!d_->gotCloseDown)
        d_->keepOpen = true;
}

void Window::Post(Event e, int control) {
    EventRecord r;
    r.event = e;
    r.control = control;
    Post(r);
}

void Window::Post(const EventRecord& r) {
    if (r.event == Event::CloseDown) {
        rt::Post(r, d_->open ? thread_ : Thread());
        return;
    }
    if (!d_->open) {
        detail::Enqueue(Thread(), {r, this});
        return;
    }
    detail::Enqueue(thread_, {r, this});
}

void Window::AcceptAll() {
    d_->StartPass();
}
bool Window::InAcceptAll() const {
    return d_->passActive;
}

void Window::Close() {
    Impl* d = d_.get();
    if (!d->open)
        return;
    const bool keyboard = detail::HasKeyboard(d->Outer());
    d->ended = true;
    d->open = false;
    d->timer->stop();
    d->DropQueued();
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), this), g_windows.end());
    detail::ForgetDrop(this);
    if (d->below && detail::IsOpenWindow(d->below))
        d->below->SetHeld(false);
    if (d->mdi)
        for (Window* other : g_windows)
            if (other->impl()->sub && other->impl()->sub->mdiArea() == d->mdi)
                detail::Detach(other->impl(), true);
    detail::Detach(d, false);
    d->main->removeEventFilter(d->filter);
    d->main->hide();
    // The window it was called from takes the keyboard back; with none, the
    // workspace gives it to the child window active before this one.
    if (keyboard && d->below && detail::IsOpenWindow(d->below) && !d->below->Held())
        d->below->impl()->ResumeFocus();
}

void Window::SetTimer(int hundredths) {
    timer_ = hundredths;
    if (hundredths <= 0)
        d_->timer->stop();
    else if (d_->open && !d_->ended)
        d_->timer->start(hundredths * 10);
}

// ---------------------------------------------------------------------------

std::vector<WindowInfo> OpenWindows() {
    std::vector<WindowInfo> out;
    for (Window* w : g_windows) {
        WindowInfo i;
        i.thread = w->OwnerThread();
        i.title = w->Title();
        i.frame = w->IsFrame();
        i.modal = w->impl()->below != nullptr;
        i.handle = w->impl()->handle;
        i.window = w;
        out.push_back(i);
    }
    return out;
}

Window* TopWindow(Long thread) {
    if (thread == 0)
        thread = Thread();
    for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it)
        if ((*it)->OwnerThread() == thread)
            return *it;
    return nullptr;
}

Window* OwnerWindow(Long thread) {
    if (thread == 0)
        thread = Thread();
    for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it)
        if ((*it)->OwnerThread() == thread && (*it)->Root()->isVisible() &&
            !(*it)->Root()->window()->isMinimized())
            return *it;
    // A thread with no window on screen raises its boxes over the frame.
    return FrameWindow();
}

Window* FrameWindow() {
    for (Window* w : g_windows)
        if (w->IsFrame())
            return w;
    return nullptr;
}

int KeyCode() {
    return g_keyCode;
}
void SetKeyCode(int code) {
    g_keyCode = code;
}

} // namespace rt
