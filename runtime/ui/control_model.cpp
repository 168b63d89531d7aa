// The control model of a window: placing controls, which of them show,
// variables to controls (the display refresh) and back (commit through the
// picture), the accept-all pass, and the queue of the window's events.
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/ui/window_impl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

namespace rt {

namespace {

bool IsOnValue(const Value& v, const std::string& on, const std::string& off) {
    const std::string text = v.IsText() ? std::string(RTrim(v.Text())) : v.ToText();
    // With the plain pair 1 and 0, whatever is not empty and not 0 counts as on, so 5 checks the
    // box; with another pair the value must match the on value.
    if (on == "1" && off == "0")
        return !text.empty() && text != "0";
    return EqualPadded(text, on);
}

} // namespace

// Drops the '&' that marks an access key and turns '&&' into one: "&Save && Exit" becomes "Save &
// Exit". A single '&' at the end goes too.
std::string StripMnemonic(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&')
                out += '&', ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

void Window::Impl::Queue(EventRecord r, bool coalesce) {
    if (!ready || ended)
        return;
    // A waiting event of the same kind for the same control stands for the new one, so a spin box
    // run through ten values before the queue is read leaves one NewSelection. The queue is the
    // thread's and can hold entries of other windows, hence the window test.
    if (coalesce) {
        if (auto* q = detail::Queue(w->thread_))
            for (auto& item : *q)
                if (item.window == w && item.record.event == r.event &&
                    item.record.control == r.control)
                    return;
    }
    detail::Enqueue(w->thread_, {std::move(r), w});
}

void Window::Impl::Queue(Event e, int control, bool coalesce) {
    EventRecord r;
    r.event = e;
    r.control = control;
    Queue(std::move(r), coalesce);
}

Ctl& Window::Impl::Add(int n, ControlType t, Rect r, QWidget* widget) {
    Ctl& c = ctls[n];
    // A number declared again, or a record SetAlert made earlier, starts from nothing here.
    // Callers set the binding and the rest on the returned reference afterwards.
    c = Ctl{};
    c.number = n;
    c.type = t;
    c.rect = r;
    c.widget = widget;
    order.push_back(n);
    if (widget) {
        widget->setProperty("rtControl", n);
        // The font comes before Place, because the size hint used there depends on it.
        widget->setFont(font);
        Place(c);
        widget->show();
        // A waiting prompt becomes the label of the next control with a widget, so its access key
        // leads there. A widget that takes no focus ends the wait without being linked.
        if (pendingBuddy) {
            if (Ctl* p = Find(pendingBuddy))
                if (auto* label = qobject_cast<QLabel*>(p->widget))
                    if (widget->focusPolicy() != Qt::NoFocus)
                        label->setBuddy(widget);
            pendingBuddy = 0;
        }
    }
    return c;
}

void Window::Impl::Place(Ctl& c) {
    if (!c.widget || c.toolbar)
        return;
    const int wpx = c.rect.w > 0 ? w->PixelsX(c.rect.w) : c.widget->sizeHint().width();
    const int hpx = c.rect.h > 0 ? w->PixelsY(c.rect.h) : c.widget->sizeHint().height();
    c.widget->setGeometry(w->PixelsX(c.rect.x), w->PixelsY(c.rect.y), wpx, hpx);
}

// Walks up through the parents, so parent links must not form a ring: the recursion would not end.
bool Window::Impl::EffectivelyHidden(const Ctl& c) const {
    if (c.hidden)
        return true;
    if (!c.parent)
        return false;
    const Ctl* p = Find(c.parent);
    if (!p)
        return false;
    if (p->type == ControlType::Tab) {
        const Ctl* sheet = Find(p->parent);
        if (!sheet || !sheet->tabs)
            return p->hidden;
        if (p->hidden || EffectivelyHidden(*sheet))
            return true;
        // Controls lie on the window's surface and not on the sheet's pages, so this test is what
        // makes them change with the tab: with tab 0 current, a control on tab 1 is hidden.
        return sheet->tabs->currentIndex() != p->tabIndex;
    }
    return EffectivelyHidden(*p);
}

void Window::Impl::UpdateVisibility() {
    for (auto& [n, c] : ctls) {
        if (c.type == ControlType::Tab) {
            if (Ctl* sheet = Find(c.parent); sheet && sheet->tabs)
                sheet->tabs->setTabVisible(c.tabIndex, !c.hidden);
            continue;
        }
        // In a toolbar Qt shows and hides a widget through its action; setting the widget's own
        // visibility does not work there.
        if (c.action) {
            c.action->setVisible(!c.hidden);
            continue;
        }
        if (c.widget)
            c.widget->setVisible(!EffectivelyHidden(c));
    }
}

// The text a control shows for its variable.
std::string Window::Impl::DisplayText(const Ctl& c) const {
    const Value v = c.binding.get();
    // When show returns nothing for a value, the picture formats it as usual.
    if (c.valueTexts.show)
        if (std::optional<std::string> text = c.valueTexts.show(v))
            return *text;
    if (c.picture.empty())
        return v.ToText();
    return rt::Format(v, c.picture);
}

void Window::Impl::Show(Ctl& c, bool force) {
    if (!c.binding)
        return;
    std::string text;
    switch (c.type) {
    case ControlType::Check:
        text.assign(1, IsOnValue(c.binding.get(), c.on, c.off) ? '1' : '0');
        break;
    case ControlType::Option:
    case ControlType::Spin:
    case ControlType::Progress:
        text = c.binding.get().ToText();
        break;
    default:
        text = DisplayText(c);
    }
    // Compares with the text last shown, not with what the widget holds now, so an unforced
    // refresh leaves typing alone as long as the variable stays the same.
    if (!force && c.shownValid && text == c.shown)
        return;
    c.shown = text;
    c.shownValid = true;
    // setValue emits valueChanged just as a user's change would; the handler in Spin looks at this
    // flag and queues nothing.
    c.programmatic = true;
    switch (c.type) {
    case ControlType::Entry:
        if (auto* e = qobject_cast<QLineEdit*>(c.widget)) {
            e->setText(Q(text));
            e->setModified(false);
        }
        break;
    case ControlType::String:
        if (auto* l = qobject_cast<QLabel*>(c.widget))
            l->setText(Q(text));
        break;
    case ControlType::Text:
        if (auto* t = qobject_cast<QPlainTextEdit*>(c.widget)) {
            t->setPlainText(Q(text));
            t->document()->setModified(false);
        }
        break;
    case ControlType::Check:
        if (auto* b = qobject_cast<QCheckBox*>(c.widget))
            b->setChecked(text == "1");
        break;
    case ControlType::Option: {
        const Value v = c.binding.get();
        const std::string want = v.IsText() ? std::string(RTrim(v.Text())) : v.ToText();
        // An exclusive group does not let its checked button be unchecked, so it is opened for the
        // loop; a value that fits no button then leaves them all off.
        c.group->setExclusive(false);
        for (int r : c.radios)
            if (Ctl* rc = Find(r))
                if (auto* b = qobject_cast<QRadioButton*>(rc->widget))
                    b->setChecked(EqualPadded(rc->value, want));
        c.group->setExclusive(true);
        break;
    }
    case ControlType::Spin:
        if (auto* s = qobject_cast<QSpinBox*>(c.widget))
            s->setValue(c.binding.get().ToInt());
        break;
    case ControlType::Progress:
        if (auto* p = qobject_cast<QProgressBar*>(c.widget))
            p->setValue(static_cast<int>(c.binding.get().ToInt()));
        break;
    case ControlType::DropList:
    case ControlType::DropCombo:
    case ControlType::Combo:
        if (auto* cb = qobject_cast<QComboBox*>(c.widget)) {
            const int i = cb->findText(Q(std::string(RTrim(text))));
            if (cb->isEditable())
                cb->setEditText(Q(text));
            else
                cb->setCurrentIndex(i);
        }
        break;
    default:
        break;
    }
    c.programmatic = false;
}

void Window::Impl::Refresh(bool force, int only) {
    for (auto& [n, c] : ctls)
        if (only == 0 || only == n)
            Show(c, force);
}

// Control to variable. False when the picture refuses the text.
bool Window::Impl::Commit(Ctl& c) {
    // Without a variable there is nothing to refuse, so an accept-all pass goes on.
    if (!c.binding)
        return true;
    std::optional<Value> v;
    switch (c.type) {
    case ControlType::Entry: {
        auto* e = qobject_cast<QLineEdit*>(c.widget);
        const std::string text = S(e->text());
        // Counted in characters without trailing blanks: with a width of 5, "abcde  " passes and
        // "abcdef" is refused.
        if (c.binding.width > 0 && CharCount(RTrim(text)) > std::size_t(c.binding.width))
            return false;
        if (c.valueTexts.read)
            v = c.valueTexts.read(text);
        // Also reached when read returned nothing. With no picture the text is taken as it is.
        if (!v)
            v = c.picture.empty() ? std::optional<Value>(Value(text)) : Deformat(text, c.picture);
        if (!v)
            return false;
        // Cleared once the text is taken: a refused text stays modified, so the editingFinished
        // handler can report it again.
        e->setModified(false);
        break;
    }
    case ControlType::Text:
        v = Value(S(qobject_cast<QPlainTextEdit*>(c.widget)->toPlainText()));
        qobject_cast<QPlainTextEdit*>(c.widget)->document()->setModified(false);
        break;
    case ControlType::Check:
        v = Value(qobject_cast<QCheckBox*>(c.widget)->isChecked() ? c.on : c.off);
        break;
    case ControlType::Option: {
        v = Value(std::string());
        for (int r : c.radios)
            if (Ctl* rc = Find(r))
                if (qobject_cast<QRadioButton*>(rc->widget)->isChecked())
                    v = Value(rc->value);
        break;
    }
    case ControlType::Spin: {
        auto* s = qobject_cast<QSpinBox*>(c.widget);
        // Takes in text typed but not yet interpreted by the spin box, which value() could miss.
        s->interpretText();
        v = Value(static_cast<std::int64_t>(s->value()));
        break;
    }
    case ControlType::DropList:
    case ControlType::DropCombo:
    case ControlType::Combo: {
        auto* cb = qobject_cast<QComboBox*>(c.widget);
        const std::string text = S(cb->currentText());
        v = c.picture.empty() ? std::optional<Value>(Value(text)) : Deformat(text, c.picture);
        if (!v)
            return false;
        break;
    }
    default:
        return true;
    }
    // A numeric variable gets a number: "12.50" is read as a real, "12" as an integer.
    if (c.binding.numeric && v->IsText()) {
        const std::string t(Trim(v->Text()));
        v = Value(t.find('.') != std::string::npos ? Value(TextToReal(t)) : Value(TextToInt(t)));
    }
    c.binding.set(*v);
    // The variable is read back so that the control shows its formatted value. The cache must go
    // first: if the control last showed 5.00 and the user typed 5 over it, the new text equals the
    // cached one and Show would leave the typed 5 standing.
    c.shownValid = false;
    Show(c, false);
    return true;
}

// These are the kinds Commit can read a value from, so the two switches must stay alike. A radio
// button is absent because its option commits for it.
bool Window::Impl::IsEditable(const Ctl& c) const {
    switch (c.type) {
    case ControlType::Entry:
    case ControlType::Text:
    case ControlType::Check:
    case ControlType::Option:
    case ControlType::Spin:
    case ControlType::DropList:
    case ControlType::DropCombo:
    case ControlType::Combo:
        return true;
    default:
        return false;
    }
}

bool Window::Impl::IsTop() const {
    Window* top = TopWindow(w->thread_);
    return top == w;
}

bool Window::Impl::HasWork() const {
    if (detail::ClosingDown(w->thread_) && !gotCloseDown)
        return true;
    if (passActive)
        return true;
    if (auto* q = detail::Queue(w->thread_)) {
        const bool top = IsTop();
        // An entry without a window goes to the top window. The test must match the one in
        // TakeQueued, or work would be reported that is not handed out.
        for (auto& item : *q)
            if (item.window == w || (!item.window && top))
                return true;
    }
    return false;
}

std::optional<EventRecord> Window::Impl::TakeQueued() {
    auto* q = detail::Queue(w->thread_);
    if (!q)
        return std::nullopt;
    const bool top = IsTop();
    for (auto it = q->begin(); it != q->end(); ++it)
        if (it->window == w || (!it->window && top)) {
            // Moved out before erase, which destroys the entry.
            EventRecord r = std::move(it->record);
            q->erase(it);
            return r;
        }
    return std::nullopt;
}

void Window::Impl::DropQueued() {
    if (auto* q = detail::Queue(w->thread_))
        q->erase(std::remove_if(q->begin(), q->end(),
                                [this](const detail::Queued& i) { return i.window == w; }),
                 q->end());
}

void Window::Impl::StartPass() {
    passOrder.clear();
    // The list is fixed at the start, in declaration order. Controls that are disabled, hidden or
    // on a tab that is not current are left out and so are not committed by the pass.
    for (int n : order)
        if (const Ctl* c = Find(n);
            c && IsEditable(*c) && !EffectivelyHidden(*c) && c->widget && c->widget->isEnabled())
            passOrder.push_back(n);
    passNext = 0;
    // The pass puts nothing in the queue; this flag is how HasWork learns of it.
    passActive = true;
    detail::Wake();
}

// Commits one control a call and returns Accepted for it, so the program can act between two
// controls. A refusal ends the pass with Rejected, and no Completed follows: with three controls
// and the second refused, the events are Accepted, Rejected. Otherwise the last call returns
// Completed with control 0.
std::optional<EventRecord> Window::Impl::NextOfPass() {
    EventRecord r;
    r.inAcceptAll = true;
    while (passNext < passOrder.size()) {
        Ctl* c = Find(passOrder[passNext++]);
        if (!c)
            continue;
        r.control = c->number;
        if (!Commit(*c)) {
            passActive = false;
            r.event = Event::Rejected;
            return r;
        }
        r.event = Event::Accepted;
        return r;
    }
    passActive = false;
    r.event = Event::Completed;
    r.control = 0;
    return r;
}

void Window::Impl::KeyAlert(int n, int code) {
    EventRecord r;
    r.event = Event::AlertKey;
    r.control = n;
    r.keyCode = code;
    Queue(std::move(r));
}

} // namespace rt
