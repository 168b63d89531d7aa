// Alt and a letter: the window holding the focus takes the key before the frame menu.
#include "runtime/ui/mnemonics.h"

#include "runtime/ui/window_impl.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <vector>

namespace rt {

namespace {

// Does the caption's mnemonic letter match the key?
bool HasMnemonic(const QString& text, int key) {
    const QKeySequence seq = QKeySequence::mnemonic(text);
    return !seq.isEmpty() && seq[0].key() == Qt::Key(key);
}

// The window whose own widgets hold `widget`: the nearest one up the chain.
Window* OwnerOf(QWidget* widget) {
    for (QWidget* x = widget; x; x = x->parentWidget())
        for (Window* w : detail::OpenWindowList())
            if (w->MainWindow() == x)
                return w;
    return nullptr;
}

bool Usable(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled();
}

// What takes a mnemonic: the control's widget, what it leads to (a prompt's
// entry), a tab of a sheet, or a menu of the window's own menu bar.
struct Target {
    QWidget* widget = nullptr;
    Ctl* ctl = nullptr;
    Window::Impl* d = nullptr;
};

std::vector<Target> Targets(Window::Impl* d, int key) {
    std::vector<Target> out;
    for (int n : d->order) {
        Ctl* c = d->Find(n);
        if (!c)
            continue;
        if (c->type == ControlType::Tab) {
            Ctl* sheet = d->Find(c->parent);
            if (sheet && sheet->tabs && Usable(sheet->tabs) &&
                sheet->tabs->isTabEnabled(c->tabIndex) && sheet->tabs->isTabVisible(c->tabIndex) &&
                HasMnemonic(sheet->tabs->tabText(c->tabIndex), key))
                out.push_back({sheet->tabs, c, d});
            continue;
        }
        if (c->type == ControlType::Menu && c->action &&
            d->main->menuBar()->actions().contains(c->action)) {
            if (c->action->isVisible() && c->action->isEnabled() &&
                HasMnemonic(c->action->text(), key))
                out.push_back({d->main->menuBar(), c, d});
            continue;
        }
        if (!Usable(c->widget))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) {
            if (HasMnemonic(b->text(), key))
                out.push_back({b, c, d});
        } else if (auto* l = qobject_cast<QLabel*>(c->widget)) {
            if (Usable(l->buddy()) && HasMnemonic(l->text(), key))
                out.push_back({l->buddy(), c, d});
        } else if (auto* g = qobject_cast<QGroupBox*>(c->widget);
                   g && c->type == ControlType::Option) {
            if (HasMnemonic(g->title(), key))
                out.push_back({g, c, d});
        }
    }
    return out;
}

// Does what the toolkit does for a mnemonic of its own.
void Activate(const Target& t) {
    Ctl* c = t.ctl;
    if (c->type == ControlType::Tab) {
        static_cast<QTabWidget*>(t.widget)->setCurrentIndex(c->tabIndex);
        return;
    }
    if (c->type == ControlType::Menu) {
        // A child's menus are shown in the frame's bar while it is active; its own bar is
        // hidden, and a menu opened there would drop down in the wrong place.
        QMenuBar* bar = static_cast<QMenuBar*>(t.widget);
        for (QObject* o : c->action->associatedObjects())
            if (auto* shown = qobject_cast<QMenuBar*>(o); shown && shown->isVisible()) {
                bar = shown;
                break;
            }
        bar->setActiveAction(c->action);
        return;
    }
    if (c->type == ControlType::Option) {
        // The option's buttons lie beside its box, not in it.
        for (int r : c->radios)
            if (Ctl* rc = t.d->Find(r); rc && Usable(rc->widget)) {
                rc->widget->setFocus(Qt::ShortcutFocusReason);
                return;
            }
        return;
    }
    if (t.widget->focusPolicy() != Qt::NoFocus)
        t.widget->setFocus(Qt::ShortcutFocusReason);
    if (auto* b = qobject_cast<QAbstractButton*>(t.widget))
        b->click();
}

class MnemonicWatch : public QObject {
public:
    explicit MnemonicWatch(QObject* app) : QObject(app) {
        setObjectName(QStringLiteral("rtMnemonicWatch"));
        app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return false;
        auto* widget = qobject_cast<QWidget*>(o);
        // An open menu or drop-down list has the keys to itself.
        if (!widget || widget->window()->windowType() == Qt::Popup)
            return false;
        Window* w = OwnerOf(widget);
        if (!w || w->IsFrame())
            return false;
        Window::Impl* d = w->impl();
        // A key the window asked for comes to it as AlertKey instead.
        const int code = k->key() | int(Qt::AltModifier);
        const Ctl* self = d->Find(0);
        const Ctl* focused = d->Find(w->Focus());
        if ((self && self->alerts.count(code)) || (focused && focused->alerts.count(code)))
            return false;
        const std::vector<Target> targets = Targets(d, k->key());
        if (targets.empty())
            return false;
        // Taking the override keeps the key from the frame's menu; the press
        // that follows does the work.
        e->accept();
        if (e->type() == QEvent::ShortcutOverride)
            return true;
        if (targets.size() == 1) {
            Activate(targets.front());
            return true;
        }
        // A letter shared within the window moves the focus from one to the
        // next, as the toolkit does.
        std::size_t next = 0;
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (targets[i].widget->hasFocus())
                next = (i + 1) % targets.size();
        targets[next].widget->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
};

} // namespace

void WatchMnemonics() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && !app->findChild<MnemonicWatch*>(QStringLiteral("rtMnemonicWatch"),
                                               Qt::FindDirectChildrenOnly))
        new MnemonicWatch(app);
}

} // namespace rt
