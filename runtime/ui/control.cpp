// The control handle: settings chained onto a control where it is declared.
#include "runtime/ui/window_impl.h"

#include <QAction>
#include <QMainWindow>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeView>
#include <algorithm>
#include <cstring>

namespace rt {

namespace {

// "Ctrl-Shift-B", "CtrlShiftL", "F10" -> a key sequence.
QKeySequence ShortcutSequence(const std::string& text) {
    // Modifiers are taken out of the text wherever they stand and put in front with '+'.
    // "Ctrl-Shift-B" leaves "--B" and builds "Ctrl+Shift+"; once the separators are dropped the
    // result is "Ctrl+Shift+B". The match is case-sensitive.
    std::string t = text, out;
    for (const char* mod : {"Ctrl", "Shift", "Alt"}) {
        std::size_t p = t.find(mod);
        if (p != std::string::npos) {
            out += std::string(mod) + "+";
            t.erase(p, std::strlen(mod));
        }
    }
    // Separators go wherever they stand, so neither '-' nor '+' can be the key itself.
    t.erase(std::remove(t.begin(), t.end(), '-'), t.end());
    t.erase(std::remove(t.begin(), t.end(), '+'), t.end());
    return QKeySequence(Q(out + t));
}

} // namespace

ControlType Control::Type() const {
    return w_->Type(n_);
}
QWidget* Control::Widget() const {
    return w_->Widget(n_);
}
Control& Control::Text(const std::string& t) {
    return w_->SetText(n_, t), *this;
}
Control& Control::Icon(const std::string& f) {
    return w_->SetIcon(n_, f), *this;
}
// Passing false changes nothing: it does not take the default away from a control that has it.
Control& Control::Default(bool on) {
    if (on)
        w_->SetDefault(n_);
    return *this;
}
Control& Control::Hide(bool h) {
    return w_->Hide(n_, h), *this;
}
Control& Control::Disable(bool d) {
    return w_->Enable(n_, !d), *this;
}
Control& Control::ReadOnly(bool on) {
    return w_->SetReadOnly(n_, on), *this;
}
Control& Control::Font(const std::string& f, int p, bool b) {
    return w_->SetFont(n_, f, p, b), *this;
}
Control& Control::Picture(const std::string& p) {
    return w_->SetPicture(n_, p), *this;
}
Control& Control::Alert(int code) {
    return w_->SetAlert(n_, code), *this;
}

Control& Control::Tip(const std::string& tip) {
    // A control can have an action, a widget or both, and each one present gets the tip.
    if (Ctl* c = w_->impl()->Find(n_)) {
        if (c->action)
            c->action->setToolTip(Q(tip));
        if (c->widget)
            c->widget->setToolTip(Q(tip));
    }
    return *this;
}

Control& Control::Range(int low, int high, int step) {
    if (Ctl* c = w_->impl()->Find(n_)) {
        // The step applies to spin boxes alone; a progress bar takes just the two limits.
        if (auto* s = qobject_cast<QSpinBox*>(c->widget)) {
            s->setRange(low, high);
            s->setSingleStep(step);
        }
        if (auto* p = qobject_cast<QProgressBar*>(c->widget))
            p->setRange(low, high);
        // A new range can make the widget clamp or reset its value, so what was last shown no
        // longer counts as valid.
        c->shownValid = false;
    }
    return *this;
}

Control& Control::Values(std::string on, std::string off) {
    if (Ctl* c = w_->impl()->Find(n_)) {
        c->on = std::move(on);
        c->off = std::move(off);
        c->shownValid = false;
    }
    return *this;
}

Control& Control::Value(std::string value) {
    if (Ctl* c = w_->impl()->Find(n_)) {
        c->value = std::move(value);
        // The value is stored on this control, but it is the parent's shown state that is marked
        // stale. Without a parent control nothing is marked.
        if (Ctl* o = w_->impl()->Find(c->parent))
            o->shownValid = false;
    }
    return *this;
}

Control& Control::Hint(const std::string& hint) {
    if (Ctl* c = w_->impl()->Find(n_); c && c->action) {
        c->action->setStatusTip(Q(hint));
        // Called for its side effect: QMainWindow creates its status bar on the first call, and
        // status tips need one to appear in.
        w_->MainWindow()->statusBar();
    }
    return *this;
}

Control& Control::Shortcut(const std::string& text) {
    if (Ctl* c = w_->impl()->Find(n_); c && c->action) {
        const QKeySequence seq = ShortcutSequence(text);
        // Text that yields no key sequence leaves any earlier shortcut in place, while the context
        // is set either way.
        if (!seq.isEmpty())
            c->action->setShortcut(seq);
        c->action->setShortcutContext(Qt::WindowShortcut);
    }
    return *this;
}

Control& Control::Immediate(bool on) {
    if (Ctl* c = w_->impl()->Find(n_); c && c->view) {
        c->immediate = on;
        // The view's own vertical scroll bar and the separate bar trade places: turning this on
        // hides the first and shows the second, and turning it off does the reverse.
        c->view->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        c->bar->setVisible(on);
    }
    return *this;
}

Control& Control::In(int parent) {
    Window::Impl* d = w_->impl();
    if (Ctl* c = d->Find(n_)) {
        c->parent = parent;
        // Raising puts the widget on top of its siblings, so one that overlaps it does not cover
        // it.
        if (c->widget)
            c->widget->raise();
        // Runs after the new parent number is stored, so the update works from the new parent.
        d->UpdateVisibility();
    }
    return *this;
}

Control& Control::DragId(const std::string& id) {
    if (Ctl* c = w_->impl()->Find(n_))
        c->dragId = id;
    return *this;
}

Control& Control::DropId(const std::string& id) {
    if (Ctl* c = w_->impl()->Find(n_))
        c->dropId = id;
    return *this;
}

} // namespace rt
