#include "runtime/ui/window.h"

#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/listmodel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace rt {

namespace {

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}
std::string S(const QString& s) {
    return s.toUtf8().toStdString();
}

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

// The program's own directory and its "art" folder come first; programs and
// tests add others.
std::vector<std::string>& ImageFolders() {
    static std::vector<std::string> folders = [] {
        std::vector<std::string> f;
        if (QCoreApplication::instance()) {
            const std::string dir = QCoreApplication::applicationDirPath().toStdString();
            f.push_back(dir);
            f.push_back(dir + "/art");
        }
        return f;
    }();
    return folders;
}

int g_beeps = 0;
int g_keyCode = 0;
int g_autoMenu = 0;
std::vector<Window*> g_windows; // open windows in opening order

struct PendingDrop {
    Window* source = nullptr;
    Window* target = nullptr;
    int targetControl = 0;
    std::string id;
};
PendingDrop g_drop;

bool IsOpenWindow(const Window* w) {
    return std::find(g_windows.begin(), g_windows.end(), w) != g_windows.end();
}

// "Ctrl-Shift-B", "CtrlShiftL", "F10" -> a key sequence.
QKeySequence ShortcutSequence(const std::string& text) {
    std::string t = text, out;
    for (const char* mod : {"Ctrl", "Shift", "Alt"}) {
        std::size_t p = t.find(mod);
        if (p != std::string::npos) {
            out += std::string(mod) + "+";
            t.erase(p, std::strlen(mod));
        }
    }
    t.erase(std::remove(t.begin(), t.end(), '-'), t.end());
    t.erase(std::remove(t.begin(), t.end(), '+'), t.end());
    return QKeySequence(Q(out + t));
}

// The key code of a key press; the keypad's Enter counts as Enter.
int KeyCodeOf(const QKeyEvent* k) {
    const int key = k->key() == Qt::Key_Enter ? int(Qt::Key_Return) : k->key();
    return key | int(k->modifiers() & ~Qt::KeypadModifier);
}

// The key code of a mouse press or double click; 0 for other buttons.
int MouseCodeOf(const QMouseEvent* m) {
    const bool dbl = m->type() == QEvent::MouseButtonDblClick;
    if (m->button() == Qt::LeftButton)
        return dbl ? key::MouseLeft2 : key::MouseLeft;
    if (m->button() == Qt::RightButton)
        return dbl ? key::MouseRight2 : key::MouseRight;
    return 0;
}

// A spin box that shows and reads its value through a picture.
class PictureSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    std::string picture;
    void Refresh() { lineEdit()->setText(textFromValue(value())); }

protected:
    QString textFromValue(int value) const override {
        if (picture.empty())
            return QSpinBox::textFromValue(value);
        return Q(std::string(Trim(Format(Value(value), picture))));
    }
    int valueFromText(const QString& text) const override {
        if (picture.empty())
            return QSpinBox::valueFromText(text);
        auto v = Deformat(S(text), picture);
        return v ? static_cast<int>(v->ToInt()) : value();
    }
    QValidator::State validate(QString& text, int&) const override {
        if (picture.empty()) {
            int pos = 0;
            return QSpinBox::validate(text, pos);
        }
        return Deformat(S(text), picture) ? QValidator::Acceptable : QValidator::Intermediate;
    }
};

bool IsOnValue(const Value& v, const std::string& on, const std::string& off) {
    const std::string text = v.IsText() ? std::string(RTrim(v.Text())) : v.ToText();
    if (on == "1" && off == "0")
        return !text.empty() && text != "0";
    return EqualPadded(text, on);
}

} // namespace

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

void AddImageFolder(const std::string& folder) {
    ImageFolders().push_back(folder);
}

std::string FindImage(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty())
        return {};
    std::error_code ec;
    if (fs::exists(name, ec))
        return name;
    const std::string folded = FoldCase(fs::path(name).filename().string());
    for (const std::string& dir : ImageFolders()) {
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            if (FoldCase(it->path().filename().string()) == folded)
                return it->path().string();
    }
    return {};
}

// ---------------------------------------------------------------------------

struct Ctl {
    int number = 0;
    ControlType type = ControlType::None;
    Rect rect;
    QWidget* widget = nullptr; // the placed widget (a list: its frame)
    Binding binding;
    std::string picture;
    std::string shown; // what the last display refresh showed
    bool shownValid = false;
    int parent = 0; // tab, option or sheet
    bool hidden = false;
    bool autoNumber = false;
    std::string on = "1", off = "0"; // check box
    std::string value;               // radio
    std::string caption;             // tab
    QAction* action = nullptr;       // menu item, menu, tool button
    QMenu* menu = nullptr;
    QLabel* toolImage = nullptr;
    bool toolbar = false;
    std::set<int> alerts;
    // lists
    QTreeView* view = nullptr;
    QScrollBar* bar = nullptr;
    bool immediate = false;
    int thumb = 0;
    std::string format;
    std::string dragId, dropId;
    QStringListModel* ownModel = nullptr;
    ListModel* listModel = nullptr;
    // option
    QButtonGroup* group = nullptr;
    std::vector<int> radios;
    // sheet
    QTabWidget* tabs = nullptr;
    int tabIndex = -1;
    bool programmatic = false;
};

class Filter;

struct Window::Impl {
    Window* w = nullptr;
    QMainWindow* main = nullptr;
    QMdiSubWindow* sub = nullptr;
    QWidget* surface = nullptr;
    QMdiArea* mdi = nullptr;
    QToolBar* toolbar = nullptr;
    Filter* filter = nullptr;
    QTimer* timer = nullptr;
    QFont font;
    double baseX = 6, baseY = 13;
    Rect design;
    Rect minimum;
    bool dialog = false, resizable = false, centered = false;
    bool open = false, ready = false, ended = false;
    bool endPending = false, keepOpen = false, gotCloseDown = false;
    Window* below = nullptr; // the window of this thread that this one made modal
    int held = 0;            // windows and dialogs above this one on its thread
    std::uint32_t handle = 0;
    std::map<int, Ctl> ctls;
    std::vector<int> order; // declaration order
    int pendingBuddy = 0;
    // accept-all pass
    bool passActive = false;
    std::size_t passNext = 0;
    std::vector<int> passOrder;
    bool passDelivering = false;

    Ctl* Find(int n) {
        auto it = ctls.find(n);
        return it == ctls.end() ? nullptr : &it->second;
    }
    const Ctl* Find(int n) const {
        auto it = ctls.find(n);
        return it == ctls.end() ? nullptr : &it->second;
    }
    QWidget* Outer() const { return sub ? static_cast<QWidget*>(sub) : main; }
    QWidget* Client() const { return mdi ? static_cast<QWidget*>(mdi) : surface; }

    void Queue(EventRecord r, bool coalesce = false) {
        if (!ready || ended)
            return;
        if (coalesce) {
            if (auto* q = detail::Queue(w->thread_))
                for (auto& item : *q)
                    if (item.window == w && item.record.event == r.event &&
                        item.record.control == r.control)
                        return;
        }
        detail::Enqueue(w->thread_, {std::move(r), w});
    }
    void Queue(Event e, int control = 0, bool coalesce = false) {
        EventRecord r;
        r.event = e;
        r.control = control;
        Queue(std::move(r), coalesce);
    }

    Ctl& Add(int n, ControlType t, Rect r, QWidget* widget) {
        Ctl& c = ctls[n];
        c = Ctl{};
        c.number = n;
        c.type = t;
        c.rect = r;
        c.widget = widget;
        order.push_back(n);
        if (widget) {
            widget->setProperty("rtControl", n);
            widget->setFont(font);
            Place(c);
            widget->show();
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

    void Place(Ctl& c) {
        if (!c.widget || c.toolbar)
            return;
        const int wpx = c.rect.w > 0 ? w->PixelsX(c.rect.w) : c.widget->sizeHint().width();
        const int hpx = c.rect.h > 0 ? w->PixelsY(c.rect.h) : c.widget->sizeHint().height();
        c.widget->setGeometry(w->PixelsX(c.rect.x), w->PixelsY(c.rect.y), wpx, hpx);
    }

    bool EffectivelyHidden(const Ctl& c) const {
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
            return sheet->tabs->currentIndex() != p->tabIndex;
        }
        return EffectivelyHidden(*p);
    }

    void UpdateVisibility() {
        for (auto& [n, c] : ctls) {
            if (c.type == ControlType::Tab) {
                if (Ctl* sheet = Find(c.parent); sheet && sheet->tabs)
                    sheet->tabs->setTabVisible(c.tabIndex, !c.hidden);
                continue;
            }
            if (c.action) {
                c.action->setVisible(!c.hidden);
                continue;
            }
            if (c.widget)
                c.widget->setVisible(!EffectivelyHidden(c));
        }
    }

    // The text a control shows for its variable.
    std::string DisplayText(const Ctl& c) const {
        const Value v = c.binding.get();
        if (c.picture.empty())
            return v.ToText();
        return rt::Format(v, c.picture);
    }

    void Show(Ctl& c, bool force) {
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
        if (!force && c.shownValid && text == c.shown)
            return;
        c.shown = text;
        c.shownValid = true;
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

    void Refresh(bool force, int only = 0) {
        for (auto& [n, c] : ctls)
            if (only == 0 || only == n)
                Show(c, force);
    }

    // Control to variable. False when the picture refuses the text.
    bool Commit(Ctl& c) {
        if (!c.binding)
            return true;
        std::optional<Value> v;
        switch (c.type) {
        case ControlType::Entry: {
            auto* e = qobject_cast<QLineEdit*>(c.widget);
            const std::string text = S(e->text());
            if (c.binding.width > 0 && CharCount(RTrim(text)) > std::size_t(c.binding.width))
                return false;
            v = c.picture.empty() ? std::optional<Value>(Value(text)) : Deformat(text, c.picture);
            if (!v)
                return false;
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
        if (c.binding.numeric && v->IsText()) {
            const std::string t(Trim(v->Text()));
            v = Value(t.find('.') != std::string::npos ? Value(TextToReal(t))
                                                       : Value(TextToInt(t)));
        }
        c.binding.set(*v);
        c.shownValid = false;
        Show(c, false);
        return true;
    }

    bool IsEditable(const Ctl& c) const {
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

    bool IsTop() const {
        Window* top = TopWindow(w->thread_);
        return top == w;
    }

    bool HasWork() const {
        if (detail::ClosingDown(w->thread_) && !gotCloseDown)
            return true;
        if (passActive)
            return true;
        if (auto* q = detail::Queue(w->thread_)) {
            const bool top = IsTop();
            for (auto& item : *q)
                if (item.window == w || (!item.window && top))
                    return true;
        }
        return false;
    }

    std::optional<EventRecord> TakeQueued() {
        auto* q = detail::Queue(w->thread_);
        if (!q)
            return std::nullopt;
        const bool top = IsTop();
        for (auto it = q->begin(); it != q->end(); ++it)
            if (it->window == w || (!it->window && top)) {
                EventRecord r = std::move(it->record);
                q->erase(it);
                return r;
            }
        return std::nullopt;
    }

    void DropQueued() {
        if (auto* q = detail::Queue(w->thread_))
            q->erase(std::remove_if(q->begin(), q->end(),
                                    [this](const detail::Queued& i) { return i.window == w; }),
                     q->end());
    }

    void StartPass() {
        passOrder.clear();
        for (int n : order)
            if (const Ctl* c = Find(n); c && IsEditable(*c) && !EffectivelyHidden(*c) &&
                                        c->widget && c->widget->isEnabled())
                passOrder.push_back(n);
        passNext = 0;
        passActive = true;
        detail::Wake();
    }

    std::optional<EventRecord> NextOfPass() {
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

    void KeyAlert(int n, int code) {
        EventRecord r;
        r.event = Event::AlertKey;
        r.control = n;
        r.keyCode = code;
        Queue(std::move(r));
    }
};

// Turns the widgets' input events into events of the window.
class Filter : public QObject {
public:
    explicit Filter(Window::Impl* d) : d_(d) {}

    bool eventFilter(QObject* o, QEvent* e) override {
        Window::Impl* d = d_;
        if (o == d->Outer()) {
            switch (e->type()) {
            case QEvent::Close:
                if (d->ended)
                    return false;
                e->ignore();
                d->Queue(Event::CloseWindow, 0, true);
                return true;
            case QEvent::Resize:
                d->Queue(Event::Sized, 0, true);
                break;
            case QEvent::Move:
                d->Queue(Event::Moved, 0, true);
                break;
            case QEvent::WindowActivate:
                d->Queue(Event::GainFocus, 0, true);
                break;
            case QEvent::WindowDeactivate:
                d->Queue(Event::LoseFocus, 0, true);
                break;
            case QEvent::KeyPress: {
                auto* k = static_cast<QKeyEvent*>(e);
                const int code = KeyCodeOf(k);
                if (Ctl* c = d->Find(0); c && c->alerts.count(code)) {
                    d->KeyAlert(0, code);
                    return true;
                }
                break;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                const int code = MouseCodeOf(static_cast<QMouseEvent*>(e));
                if (Ctl* c = d->Find(0); c && code && c->alerts.count(code)) {
                    d->KeyAlert(0, code);
                    return true;
                }
                break;
            }
            default:
                break;
            }
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(o);
        if (!widget)
            return false;
        QVariant prop = widget->property("rtControl");
        QWidget* carrier = widget;
        while (!prop.isValid() && carrier->parentWidget()) {
            carrier = carrier->parentWidget();
            prop = carrier->property("rtControl");
        }
        if (!prop.isValid())
            return false;
        Ctl* c = d->Find(prop.toInt());
        if (!c)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            const int code = KeyCodeOf(k);
            if (c->alerts.count(code)) {
                d->KeyAlert(c->number, code);
                return true;
            }
            if (c->alerts.count(key::AnyCharacter) && !k->text().isEmpty() &&
                k->text()[0].isPrint() &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                EventRecord r;
                r.event = Event::AlertKey;
                r.control = c->number;
                r.keyCode = static_cast<int>(k->text().toUcs4().value(0));
                r.text = k->text().toStdString();
                d->Queue(std::move(r));
                return true;
            }
            if (c->view && c->immediate && o == c->view)
                return ImmediateKey(c, k);
            if (code == int(Qt::Key_Return) && c->type != ControlType::Text &&
                c->type != ControlType::Button)
                PressDefaultButton();
            break;
        }
        case QEvent::FocusIn:
            if (d->IsEditable(*c) || c->view)
                d->Queue(Event::Selected, c->number, true);
            break;
        case QEvent::FocusOut:
            if (c->type == ControlType::Text)
                if (auto* t = qobject_cast<QPlainTextEdit*>(c->widget);
                    t && t->document()->isModified())
                    d->Queue(Event::Accepted, c->number, true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return Mouse(c, o, static_cast<QMouseEvent*>(e));
        case QEvent::MouseMove:
            return MouseMove(c, static_cast<QMouseEvent*>(e));
        case QEvent::MouseButtonRelease:
            return MouseRelease(c, static_cast<QMouseEvent*>(e));
        case QEvent::Wheel:
            if (c->view && c->immediate) {
                const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
                if (dy != 0)
                    d->Queue(dy > 0 ? Event::ScrollUp : Event::ScrollDown, c->number);
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Enter in a field presses the window's default button, as in any dialog. Queued, so the
    // field finishes its own Enter (its Accepted) before the button's Accepted follows.
    void PressDefaultButton() {
        for (auto& [n, other] : d_->ctls)
            if (auto* b = qobject_cast<QPushButton*>(other.widget);
                b && b->isDefault() && b->isEnabled() && b->isVisible()) {
                QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
                return;
            }
    }

    bool ImmediateKey(Ctl* c, QKeyEvent* k) {
        Event ev = Event::None;
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        switch (k->key()) {
        case Qt::Key_Up:
            ev = Event::ScrollUp;
            break;
        case Qt::Key_Down:
            ev = Event::ScrollDown;
            break;
        case Qt::Key_PageUp:
            ev = ctrl ? Event::ScrollTop : Event::PageUp;
            break;
        case Qt::Key_PageDown:
            ev = ctrl ? Event::ScrollBottom : Event::PageDown;
            break;
        case Qt::Key_Home:
            ev = Event::ScrollTop;
            break;
        case Qt::Key_End:
            ev = Event::ScrollBottom;
            break;
        default:
            return false;
        }
        d_->Queue(ev, c->number);
        return true;
    }

    bool Mouse(Ctl* c, QObject* o, QMouseEvent* m) {
        const bool dbl = m->type() == QEvent::MouseButtonDblClick;
        const int code = MouseCodeOf(m);
        if (c->view && o == c->view->viewport()) {
            const QModelIndex at = c->view->indexAt(m->position().toPoint());
            if (m->button() == Qt::RightButton) {
                if (at.isValid()) {
                    c->programmatic = true;
                    c->view->setCurrentIndex(at);
                    c->programmatic = false;
                }
                EventRecord r;
                r.event = Event::NewSelection;
                r.control = c->number;
                r.rightButton = true;
                r.keyCode = key::MouseRight;
                d_->Queue(std::move(r));
                return true;
            }
            if (dbl) {
                if (c->alerts.count(code))
                    d_->KeyAlert(c->number, code);
                else
                    d_->Queue(Event::Accepted, c->number);
                return true;
            }
            if (m->button() == Qt::LeftButton) {
                pressAt_ = m->globalPosition().toPoint();
                pressing_ = c->number;
                dragging_ = false;
            }
            if (c->alerts.count(code))
                d_->KeyAlert(c->number, code);
            return false;
        }
        if (code && c->alerts.count(code)) {
            d_->KeyAlert(c->number, code);
            return true;
        }
        if (c->type == ControlType::Image && m->button() == Qt::LeftButton && !dbl) {
            d_->Queue(Event::Accepted, c->number);
            return true;
        }
        return false;
    }

    bool MouseMove(Ctl* c, QMouseEvent* m) {
        if (pressing_ != c->number || c->dragId.empty() || !(m->buttons() & Qt::LeftButton))
            return false;
        if (!dragging_ && (m->globalPosition().toPoint() - pressAt_).manhattanLength() >=
                              QApplication::startDragDistance()) {
            dragging_ = true;
            QApplication::setOverrideCursor(Qt::DragMoveCursor);
        }
        return dragging_;
    }

    bool MouseRelease(Ctl* c, QMouseEvent* m) {
        const bool was = dragging_ && pressing_ == c->number;
        pressing_ = 0;
        if (!was)
            return false;
        dragging_ = false;
        QApplication::restoreOverrideCursor();
        QWidget* under = QApplication::widgetAt(m->globalPosition().toPoint());
        for (Window* target : g_windows) {
            Window::Impl* td = target->impl();
            if (!under || !td->surface->isAncestorOf(under))
                continue;
            for (QWidget* x = under; x; x = x->parentWidget()) {
                QVariant p = x->property("rtControl");
                if (!p.isValid())
                    continue;
                Ctl* tc = td->Find(p.toInt());
                if (tc && tc->dropId == c->dragId)
                    DragBetween(*d_->w, c->number, *target, tc->number);
                break;
            }
        }
        return true;
    }

    Window::Impl* d_;
    QPoint pressAt_;
    int pressing_ = 0;
    bool dragging_ = false;
};

// ---------------------------------------------------------------------------
// Control handle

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
        if (auto* s = qobject_cast<QSpinBox*>(c->widget)) {
            s->setRange(low, high);
            s->setSingleStep(step);
        }
        if (auto* p = qobject_cast<QProgressBar*>(c->widget))
            p->setRange(low, high);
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
        if (Ctl* o = w_->impl()->Find(c->parent))
            o->shownValid = false;
    }
    return *this;
}

Control& Control::Hint(const std::string& hint) {
    if (Ctl* c = w_->impl()->Find(n_); c && c->action) {
        c->action->setStatusTip(Q(hint));
        w_->MainWindow()->statusBar();
    }
    return *this;
}

Control& Control::Shortcut(const std::string& text) {
    if (Ctl* c = w_->impl()->Find(n_); c && c->action) {
        const QKeySequence seq = ShortcutSequence(text);
        if (!seq.isEmpty())
            c->action->setShortcut(seq);
        c->action->setShortcutContext(Qt::WindowShortcut);
    }
    return *this;
}

Control& Control::Immediate(bool on) {
    if (Ctl* c = w_->impl()->Find(n_); c && c->view) {
        c->immediate = on;
        c->view->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        c->bar->setVisible(on);
    }
    return *this;
}

Control& Control::In(int parent) {
    Window::Impl* d = w_->impl();
    if (Ctl* c = d->Find(n_)) {
        c->parent = parent;
        if (c->widget)
            c->widget->raise();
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

// ---------------------------------------------------------------------------
// Window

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

Window& Window::Frame() {
    frame_ = true;
    d_->mdi = new QMdiArea;
    d_->main->setCentralWidget(d_->mdi); // deletes the plain surface
    d_->surface = new QWidget(d_->main); // keeps the control API valid
    d_->surface->hide();
    return *this;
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
    for (auto& [n, c] : d->ctls)
        d->Place(c);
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

Control Window::Prompt(int n, const std::string& text, Rect r) {
    auto* l = new QLabel(Q(text), d_->surface);
    d_->Add(n, ControlType::Prompt, r, l);
    d_->pendingBuddy = n;
    return Control(this, n);
}

Control Window::String(int n, const std::string& text, Rect r) {
    auto* l = new QLabel(d_->surface);
    l->setTextFormat(Qt::PlainText);
    l->setText(Q(text));
    d_->Add(n, ControlType::String, r, l);
    return Control(this, n);
}

Control Window::String(int n, Binding b, const std::string& picture, Rect r) {
    auto* l = new QLabel(d_->surface);
    l->setTextFormat(Qt::PlainText);
    Ctl& c = d_->Add(n, ControlType::String, r, l);
    c.binding = std::move(b);
    c.picture = picture;
    d_->Show(c, true);
    return Control(this, n);
}

Control Window::Entry(int n, Binding b, const std::string& picture, Rect r) {
    auto* e = new QLineEdit(d_->surface);
    Ctl& c = d_->Add(n, ControlType::Entry, r, e);
    c.binding = std::move(b);
    SetPicture(n, picture);
    e->installEventFilter(d_->filter);
    Impl* d = d_.get();
    QObject::connect(e, &QLineEdit::editingFinished, e, [d, n, e] {
        if (e->isModified())
            d->Queue(Event::Accepted, n, true);
    });
    d_->Show(c, true);
    return Control(this, n);
}

Control Window::TextBox(int n, Binding b, Rect r) {
    auto* t = new QPlainTextEdit(d_->surface);
    Ctl& c = d_->Add(n, ControlType::Text, r, t);
    c.binding = std::move(b);
    t->installEventFilter(d_->filter);
    d_->Show(c, true);
    return Control(this, n);
}

Control Window::Check(int n, const std::string& text, Binding b, Rect r) {
    auto* box = new QCheckBox(Q(text), d_->surface);
    Ctl& c = d_->Add(n, ControlType::Check, r, box);
    c.binding = std::move(b);
    box->installEventFilter(d_->filter);
    Impl* d = d_.get();
    QObject::connect(box, &QCheckBox::clicked, box, [d, n] { d->Queue(Event::Accepted, n); });
    d_->Show(c, true);
    return Control(this, n);
}

Control Window::Option(int n, const std::string& caption, Binding b, Rect r) {
    auto* g = new QGroupBox(Q(caption), d_->surface);
    Ctl& c = d_->Add(n, ControlType::Option, r, g);
    c.binding = std::move(b);
    c.group = new QButtonGroup(g);
    Impl* d = d_.get();
    QObject::connect(c.group, &QButtonGroup::idClicked, g,
                     [d, n](int) { d->Queue(Event::Accepted, n); });
    return Control(this, n);
}

Control Window::Radio(int n, int option, const std::string& text, Rect r) {
    auto* b = new QRadioButton(Q(text), d_->surface);
    Ctl& c = d_->Add(n, ControlType::Radio, r, b);
    c.parent = option;
    c.value = StripMnemonic(text);
    b->installEventFilter(d_->filter);
    if (Ctl* o = d_->Find(option); o && o->group) {
        o->group->addButton(b, n);
        o->radios.push_back(n);
        o->shownValid = false;
        d_->Show(*o, false);
    }
    return Control(this, n);
}

Control Window::Spin(int n, Binding b, int low, int high, Rect r, int step) {
    auto* s = new PictureSpin(d_->surface);
    s->setRange(low, high);
    s->setSingleStep(step);
    Ctl& c = d_->Add(n, ControlType::Spin, r, s);
    c.binding = std::move(b);
    s->installEventFilter(d_->filter);
    Impl* d = d_.get();
    QObject::connect(s, &QSpinBox::valueChanged, s, [d, n](int) {
        Ctl* c = d->Find(n);
        if (c && !c->programmatic)
            d->Queue(Event::NewSelection, n, true);
    });
    QObject::connect(s, &QSpinBox::editingFinished, s,
                     [d, n] { d->Queue(Event::Accepted, n, true); });
    d_->Show(c, true);
    return Control(this, n);
}

static Control MakeCombo(Window* w, Window::Impl* d, int n, Binding b, Rect r, bool editable,
                         ControlType type) {
    auto* cb = new QComboBox(d->surface);
    cb->setEditable(editable);
    Ctl& c = d->Add(n, type, r, cb);
    c.binding = std::move(b);
    c.ownModel = new QStringListModel(cb);
    cb->setModel(c.ownModel);
    cb->installEventFilter(d->filter);
    QObject::connect(cb, &QComboBox::activated, cb, [d, n](int) { d->Queue(Event::Accepted, n); });
    if (editable && cb->lineEdit())
        QObject::connect(cb->lineEdit(), &QLineEdit::editingFinished, cb,
                         [d, n] { d->Queue(Event::Accepted, n, true); });
    d->Show(c, true);
    return Control(w, n);
}

Control Window::DropList(int n, Binding b, Rect r) {
    return MakeCombo(this, d_.get(), n, std::move(b), r, false, ControlType::DropList);
}

Control Window::DropCombo(int n, Binding b, Rect r) {
    return MakeCombo(this, d_.get(), n, std::move(b), r, true, ControlType::DropCombo);
}

Control Window::Combo(int n, Binding b, Rect r) {
    return MakeCombo(this, d_.get(), n, std::move(b), r, true, ControlType::Combo);
}

Control Window::Button(int n, const std::string& text, Rect r) {
    auto* b = new QPushButton(Q(text), d_->surface);
    b->setAutoDefault(false);
    d_->Add(n, ControlType::Button, r, b);
    b->installEventFilter(d_->filter);
    Impl* d = d_.get();
    QObject::connect(b, &QPushButton::clicked, b, [d, n] { d->Queue(Event::Accepted, n); });
    return Control(this, n);
}

Control Window::Sheet(int n, Rect r, bool wizard) {
    auto* t = new QTabWidget(d_->surface);
    Ctl& c = d_->Add(n, ControlType::Sheet, r, t);
    c.tabs = t;
    if (wizard)
        t->tabBar()->hide();
    Impl* d = d_.get();
    QObject::connect(t, &QTabWidget::tabBarClicked, t,
                     [d, n](int) { d->Queue(Event::TabChanging, n, true); });
    QObject::connect(t, &QTabWidget::currentChanged, t, [d, n](int) {
        d->UpdateVisibility();
        Ctl* c = d->Find(n);
        if (c && !c->programmatic)
            d->Queue(Event::NewSelection, n, true);
    });
    return Control(this, n);
}

Control Window::Tab(int n, int sheet, const std::string& caption) {
    Ctl& c = d_->Add(n, ControlType::Tab, {}, nullptr);
    c.parent = sheet;
    c.caption = caption;
    if (Ctl* s = d_->Find(sheet); s && s->tabs) {
        s->programmatic = true;
        c.tabIndex = s->tabs->addTab(new QWidget, Q(caption));
        s->programmatic = false;
    }
    d_->UpdateVisibility();
    return Control(this, n);
}

static ListModel* MakeListModel(Window* w, QObject* parent) {
    auto* m = new ListModel([w](int dlu) { return w->PixelsX(dlu); }, parent);
    m->SetIconLoader([](const QString& name) {
        const std::string path = FindImage(name.toStdString());
        return path.empty() ? QIcon() : QIcon(QString::fromStdString(path));
    });
    return m;
}

Control Window::List(int n, Rect r, const std::string& format) {
    auto NewListModel = [this](QObject* parent) { return MakeListModel(this, parent); };
    auto* frame = new QWidget(d_->surface);
    auto* lay = new QHBoxLayout(frame);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* view = new QTreeView(frame);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->header()->setSectionsMovable(true);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsClickable(true);
    auto* bar = new QScrollBar(Qt::Vertical, frame);
    bar->setRange(0, 100);
    bar->setPageStep(10);
    bar->hide();
    lay->addWidget(view);
    lay->addWidget(bar);
    Ctl& c = d_->Add(n, ControlType::List, r, frame);
    c.view = view;
    c.bar = bar;
    c.listModel = NewListModel(view);
    view->setModel(c.listModel);
    view->installEventFilter(d_->filter);
    view->viewport()->installEventFilter(d_->filter);
    view->setProperty("rtControl", n);
    Impl* d = d_.get();
    auto connectSelection = [d, n, view] {
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                         [d, n](const QModelIndex&, const QModelIndex&) {
                             Ctl* c = d->Find(n);
                             if (c && !c->programmatic)
                                 d->Queue(Event::NewSelection, n, true);
                         });
    };
    connectSelection();
    QObject::connect(view->header(), &QHeaderView::sectionClicked, view, [d, n](int logical) {
        EventRecord r;
        r.event = Event::HeaderPressed;
        r.control = n;
        r.keyCode = logical + 1;
        d->Queue(std::move(r));
    });
    view->setProperty("rtConnect", true);
    QObject::connect(bar, &QScrollBar::actionTriggered, bar, [d, n](int action) {
        Ctl* c = d->Find(n);
        if (!c)
            return;
        Event e = Event::None;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            e = Event::ScrollDown;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            e = Event::ScrollUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            e = Event::PageDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            e = Event::PageUp;
            break;
        case QAbstractSlider::SliderToMinimum:
            e = Event::ScrollTop;
            break;
        case QAbstractSlider::SliderToMaximum:
            e = Event::ScrollBottom;
            break;
        default:
            return;
        }
        d->Queue(e, n);
        // The program places the thumb itself.
        QTimer::singleShot(0, c->bar, [c] { c->bar->setValue(c->thumb); });
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, bar, [d, n] {
        Ctl* c = d->Find(n);
        if (!c)
            return;
        c->thumb = c->bar->value();
        d->Queue(Event::ScrollDrag, n);
    });
    if (!format.empty())
        SetFormat(n, format);
    return Control(this, n);
}

Control Window::Progress(int n, Rect r, Binding b) {
    auto* p = new QProgressBar(d_->surface);
    p->setRange(0, 100);
    p->setValue(0);
    Ctl& c = d_->Add(n, ControlType::Progress, r, p);
    c.binding = std::move(b);
    d_->Show(c, true);
    return Control(this, n);
}

Control Window::Image(int n, const std::string& file, Rect r) {
    auto* l = new QLabel(d_->surface);
    l->setScaledContents(r.w > 0 && r.h > 0);
    d_->Add(n, ControlType::Image, r, l);
    l->installEventFilter(d_->filter);
    SetImage(n, file);
    return Control(this, n);
}

Control Window::Box(int n, Rect r) {
    auto* f = new QFrame(d_->surface);
    f->setFrameShape(QFrame::Box);
    d_->Add(n, ControlType::Box, r, f);
    f->lower();
    return Control(this, n);
}

Control Window::Line(int n, Rect r) {
    auto* f = new QFrame(d_->surface);
    f->setFrameShape(r.w >= r.h ? QFrame::HLine : QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    d_->Add(n, ControlType::Line, r, f);
    return Control(this, n);
}

Control Window::Group(int n, const std::string& caption, Rect r) {
    auto* g = new QGroupBox(Q(caption), d_->surface);
    d_->Add(n, ControlType::Group, r, g);
    g->lower();
    return Control(this, n);
}

Control Window::Region(int n, Rect r) {
    auto* w = new QWidget(d_->surface);
    w->setAttribute(Qt::WA_TranslucentBackground);
    d_->Add(n, ControlType::Region, r, w);
    w->installEventFilter(d_->filter);
    return Control(this, n);
}

Control Window::Menu(int n, const std::string& caption, int parent) {
    if (n == 0)
        n = -1000000 - (++g_autoMenu);
    QMenu* m = nullptr;
    if (parent == 0) {
        m = d_->main->menuBar()->addMenu(Q(caption));
    } else if (Ctl* p = d_->Find(parent); p && p->menu) {
        m = p->menu->addMenu(Q(caption));
    } else {
        m = d_->main->menuBar()->addMenu(Q(caption));
    }
    Ctl& c = d_->Add(n, ControlType::Menu, {}, nullptr);
    c.menu = m;
    c.action = m->menuAction();
    c.autoNumber = n <= -1000000;
    return Control(this, n);
}

Control Window::Item(int n, const std::string& caption, int parent) {
    QMenu* m = nullptr;
    if (Ctl* p = d_->Find(parent); p && p->menu)
        m = p->menu;
    QAction* a = m ? m->addAction(Q(caption)) : d_->main->menuBar()->addAction(Q(caption));
    Ctl& c = d_->Add(n, ControlType::Item, {}, nullptr);
    c.action = a;
    Impl* d = d_.get();
    QObject::connect(a, &QAction::triggered, a, [d, n] { d->Queue(Event::Accepted, n); });
    return Control(this, n);
}

void Window::MenuSeparator(int parent) {
    if (Ctl* p = d_->Find(parent); p && p->menu)
        p->menu->addSeparator();
}

Control Window::ToolButton(int n, const std::string& text, const std::string& icon) {
    if (!d_->toolbar)
        d_->toolbar = d_->main->addToolBar(QStringLiteral("Tools"));
    QAction* a = d_->toolbar->addAction(Q(StripMnemonic(text)));
    Ctl& c = d_->Add(n, ControlType::Button, {}, nullptr);
    c.action = a;
    c.toolbar = true;
    Impl* d = d_.get();
    QObject::connect(a, &QAction::triggered, a, [d, n] { d->Queue(Event::Accepted, n); });
    if (!icon.empty())
        SetIcon(n, icon);
    return Control(this, n);
}

Control Window::ToolImage(int n, const std::string& file) {
    if (!d_->toolbar)
        d_->toolbar = d_->main->addToolBar(QStringLiteral("Tools"));
    auto* l = new QLabel;
    QAction* a = d_->toolbar->addWidget(l);
    Ctl& c = d_->Add(n, ControlType::Image, {}, nullptr);
    c.action = a;
    c.toolImage = l;
    c.toolbar = true;
    SetImage(n, file);
    return Control(this, n);
}

// ---- the loop ----

void Window::Open() {
    Impl* d = d_.get();
    if (d->open)
        return;
    thread_ = Thread();
    d->below = TopWindow(thread_);
    if (d->below && d->below != this)
        d->below->SetHeld(true);
    Window* frame = FrameWindow();
    g_windows.push_back(this);
    static std::uint32_t handles = 0;
    d->handle = ++handles;
    d->open = true;
    if (!frame_ && !d->dialog && frame && frame != this && frame->impl()->mdi) {
        d->sub = frame->impl()->mdi->addSubWindow(d->main);
        d->sub->setAttribute(Qt::WA_DeleteOnClose, false);
        d->sub->installEventFilter(d->filter);
        d->main->removeEventFilter(d->filter);
        QObject::connect(d->sub, &QMdiSubWindow::aboutToActivate, d->sub,
                         [d] { d->Queue(Event::GainFocus, 0, true); });
        d->sub->show();
    } else {
        if (d->below)
            d->main->setWindowModality(Qt::NonModal);
        d->main->show();
    }
    SetWindowRect({0, 0, d->design.w, d->design.h});
    if (d->centered || (!d->sub && !frame_)) {
        QWidget* outer = d->Outer();
        QRect area =
            outer->screen() ? outer->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        if (d->below)
            area = d->below->Root()->frameGeometry();
        outer->move(area.center() - QPoint(outer->width() / 2, outer->height() / 2));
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

// Takes a child window out of the frame's workspace; it goes on as a window
// of its own when it is still open.
static void Detach(Window::Impl* d, bool keepOpen) {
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

void Window::Close() {
    Impl* d = d_.get();
    if (!d->open)
        return;
    d->ended = true;
    d->open = false;
    d->timer->stop();
    d->DropQueued();
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), this), g_windows.end());
    if (g_drop.source == this || g_drop.target == this)
        g_drop = {};
    if (d->below && IsOpenWindow(d->below))
        d->below->SetHeld(false);
    if (d->mdi)
        for (Window* other : g_windows)
            if (other->impl()->sub && other->impl()->sub->mdiArea() == d->mdi)
                Detach(other->impl(), true);
    Detach(d, false);
    d->main->removeEventFilter(d->filter);
    d->main->hide();
}

// ---- run-time control access ----

void Window::Display(int n) {
    d_->Refresh(true, n);
}

void Window::Update(int n) {
    for (auto& [k, c] : d_->ctls)
        if (n == 0 || n == k)
            d_->Commit(c);
}

void Window::Select(int n) {
    d_->passActive = false;
    if (Ctl* c = d_->Find(n)) {
        if (c->type == ControlType::Tab) {
            SetChoice(c->parent, c->tabIndex + 1);
            return;
        }
        QWidget* target = c->view ? c->view : c->widget;
        if (c->type == ControlType::Option && !c->radios.empty())
            if (Ctl* r = d_->Find(c->radios.front()))
                target = r->widget;
        if (target) {
            target->setFocus(Qt::OtherFocusReason);
            if (auto* e = qobject_cast<QLineEdit*>(target))
                e->selectAll();
        }
    }
}

int Window::Focus() const {
    QWidget* f = QApplication::focusWidget();
    for (QWidget* x = f; x; x = x->parentWidget()) {
        QVariant p = x->property("rtControl");
        if (p.isValid() && d_->surface->isAncestorOf(x))
            return p.toInt();
    }
    return 0;
}

void Window::Hide(int n, bool hidden) {
    if (Ctl* c = d_->Find(n)) {
        c->hidden = hidden;
        d_->UpdateVisibility();
    }
}

bool Window::Hidden(int n) const {
    const Ctl* c = d_->Find(n);
    return !c || d_->EffectivelyHidden(*c);
}

void Window::Enable(int n, bool on) {
    if (Ctl* c = d_->Find(n)) {
        if (c->action)
            c->action->setEnabled(on);
        if (c->widget)
            c->widget->setEnabled(on);
        if (c->type == ControlType::Option)
            for (int r : c->radios)
                if (Ctl* rc = d_->Find(r))
                    rc->widget->setEnabled(on);
        if (c->type == ControlType::Tab)
            if (Ctl* s = d_->Find(c->parent); s && s->tabs)
                s->tabs->setTabEnabled(c->tabIndex, on);
    }
}

bool Window::Disabled(int n) const {
    const Ctl* c = d_->Find(n);
    if (!c)
        return true;
    if (c->action)
        return !c->action->isEnabled();
    if (c->widget)
        return !c->widget->isEnabled();
    return false;
}

void Window::SetText(int n, const std::string& text) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    if (c->type == ControlType::Tab) {
        SetTabCaption(n, text);
        return;
    }
    if (c->action && !c->toolImage) {
        c->action->setText(Q(c->toolbar ? StripMnemonic(text) : text));
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget))
        b->setText(Q(text));
    else if (auto* l = qobject_cast<QLabel*>(c->widget))
        l->setText(Q(text));
    else if (auto* e = qobject_cast<QLineEdit*>(c->widget)) {
        e->setText(Q(text));
        e->setModified(true);
    } else if (auto* g = qobject_cast<QGroupBox*>(c->widget))
        g->setTitle(Q(text));
    else if (auto* t = qobject_cast<QPlainTextEdit*>(c->widget)) {
        t->setPlainText(Q(text));
        t->document()->setModified(true);
    } else if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        if (cb->isEditable())
            cb->setEditText(Q(text));
        else
            cb->setCurrentIndex(cb->findText(Q(text)));
    }
}

std::string Window::GetText(int n) const {
    const Ctl* c = d_->Find(n);
    if (!c)
        return {};
    if (c->type == ControlType::Tab)
        return c->caption;
    if (c->action && !c->toolImage)
        return S(c->action->text());
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget))
        return S(b->text());
    if (auto* l = qobject_cast<QLabel*>(c->widget))
        return S(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(c->widget))
        return S(e->text());
    if (auto* g = qobject_cast<QGroupBox*>(c->widget))
        return S(g->title());
    if (auto* t = qobject_cast<QPlainTextEdit*>(c->widget))
        return S(t->toPlainText());
    if (auto* cb = qobject_cast<QComboBox*>(c->widget))
        return S(cb->currentText());
    return {};
}

void Window::SetPicture(int n, const std::string& picture) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    c->picture = picture;
    if (auto* spin = dynamic_cast<PictureSpin*>(c->widget)) {
        spin->picture = picture;
        spin->Refresh();
    }
    if (auto* e = qobject_cast<QLineEdit*>(c->widget)) {
        int width = c->binding.width;
        if (auto p = ParsePicture(picture); p && p->kind == PictureKind::Text)
            width = width > 0 ? std::min(width, p->width) : p->width;
        e->setMaxLength(width > 0 ? width : 32767);
    }
    c->shownValid = false;
    d_->Show(*c, false);
}

std::string Window::GetPicture(int n) const {
    const Ctl* c = d_->Find(n);
    return c ? c->picture : std::string();
}

void Window::SetDefault(int n) {
    for (auto& [k, c] : d_->ctls)
        if (auto* b = qobject_cast<QPushButton*>(c.widget))
            b->setDefault(k == n);
}

void Window::SetIcon(int n, const std::string& file) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    const QIcon icon(Q(FindImage(file)));
    if (c->action)
        c->action->setIcon(icon);
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget))
        b->setIcon(icon);
}

void Window::SetImage(int n, const std::string& file) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    QLabel* l = c->toolImage ? c->toolImage : qobject_cast<QLabel*>(c->widget);
    if (!l)
        return;
    const std::string path = FindImage(file);
    QPixmap pm;
    if (!path.empty())
        pm.load(Q(path));
    l->setPixmap(pm);
    l->setProperty("rtImage", Q(file));
    if (!c->toolbar && (c->rect.w <= 0 || c->rect.h <= 0) && !pm.isNull())
        l->resize(pm.size());
}

void Window::SetReadOnly(int n, bool on) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget))
        e->setReadOnly(on);
    if (auto* t = qobject_cast<QPlainTextEdit*>(c->widget))
        t->setReadOnly(on);
    if (auto* s = qobject_cast<QSpinBox*>(c->widget))
        s->setReadOnly(on);
}

void Window::SetFont(int n, const std::string& family, int points, bool bold) {
    Ctl* c = d_->Find(n);
    if (!c || !c->widget)
        return;
    QFont f(Q(DesignFont(family)));
    f.setPointSize(points);
    f.setBold(bold);
    c->widget->setFont(f);
}

void Window::SetProgress(int n, int value) {
    if (Ctl* c = d_->Find(n))
        if (auto* p = qobject_cast<QProgressBar*>(c->widget))
            p->setValue(value);
}

int Window::GetProgress(int n) const {
    const Ctl* c = d_->Find(n);
    auto* p = c ? qobject_cast<QProgressBar*>(c->widget) : nullptr;
    return p ? p->value() : 0;
}

ControlType Window::Type(int n) const {
    const Ctl* c = d_->Find(n);
    return c ? c->type : ControlType::None;
}

Rect Window::Position(int n) const {
    const Ctl* c = d_->Find(n);
    if (!c)
        return {};
    if (c->widget && !c->toolbar) {
        const QRect g = c->widget->geometry();
        return {UnitsX(g.x()), UnitsY(g.y()), UnitsX(g.width()), UnitsY(g.height())};
    }
    return c->rect;
}

void Window::SetPosition(int n, Rect r) {
    if (Ctl* c = d_->Find(n)) {
        c->rect = r;
        d_->Place(*c);
    }
}

std::vector<int> Window::ControlNumbers() const {
    std::vector<int> out;
    for (auto& [n, c] : d_->ctls)
        if (!c.autoNumber)
            out.push_back(n);
    return out;
}

QWidget* Window::Widget(int n) const {
    const Ctl* c = d_->Find(n);
    if (!c)
        return nullptr;
    if (c->view)
        return c->view;
    if (c->toolImage)
        return c->toolImage;
    return c->widget;
}

void Window::SetAlert(int n, int keyCode, bool on) {
    Ctl& c = d_->ctls[n]; // n = 0: the window; made on demand
    if (n == 0)
        c.number = 0;
    if (on)
        c.alerts.insert(keyCode);
    else
        c.alerts.erase(keyCode);
    if (c.widget)
        c.widget->installEventFilter(d_->filter);
}

int Window::Choice(int n) const {
    const Ctl* c = d_->Find(n);
    if (!c)
        return 0;
    if (c->view) {
        const QModelIndex i = c->view->currentIndex();
        return i.isValid() ? i.row() + 1 : 0;
    }
    if (c->tabs)
        return c->tabs->currentIndex() + 1;
    if (auto* cb = qobject_cast<QComboBox*>(c->widget))
        return cb->currentIndex() + 1;
    if (c->type == ControlType::Option)
        for (std::size_t i = 0; i < c->radios.size(); ++i)
            if (const Ctl* r = d_->Find(c->radios[i]))
                if (qobject_cast<QRadioButton*>(r->widget)->isChecked())
                    return int(i) + 1;
    return 0;
}

void Window::SetChoice(int n, int choice) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    c->programmatic = true;
    if (c->view && c->view->model()) {
        QAbstractItemModel* m = c->view->model();
        if (choice >= 1 && choice <= m->rowCount())
            c->view->setCurrentIndex(m->index(choice - 1, 0));
        else
            c->view->selectionModel()->clearCurrentIndex(), c->view->clearSelection();
    } else if (c->tabs) {
        c->tabs->setCurrentIndex(choice - 1);
        d_->UpdateVisibility();
    } else if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        cb->setCurrentIndex(choice - 1);
    } else if (c->type == ControlType::Option && choice >= 1 && choice <= int(c->radios.size())) {
        if (Ctl* r = d_->Find(c->radios[choice - 1]))
            qobject_cast<QRadioButton*>(r->widget)->setChecked(true);
    }
    c->programmatic = false;
}

void Window::SetModel(int n, QAbstractItemModel* model, int column) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    if (c->view) {
        c->view->setModel(model ? model : static_cast<QAbstractItemModel*>(c->listModel));
        Impl* d = d_.get();
        QTreeView* view = c->view;
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                         [d, n](const QModelIndex&, const QModelIndex&) {
                             Ctl* c = d->Find(n);
                             if (c && !c->programmatic)
                                 d->Queue(Event::NewSelection, n, true);
                         });
        if (!c->format.empty())
            SetFormat(n, c->format);
    } else if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        cb->setModel(model ? model : c->ownModel);
        cb->setModelColumn(column);
        c->shownValid = false;
        d_->Show(*c, false);
    }
}

void Window::SetItems(int n, const std::vector<std::string>& items) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    c->programmatic = true;
    if (c->listModel) {
        auto rows = std::make_shared<QueueRows>();
        for (const auto& s : items)
            rows->rows.push_back({Value(s)});
        c->listModel->SetRows(rows);
    } else if (c->ownModel) {
        QStringList list;
        for (const auto& s : items)
            list << Q(s);
        c->ownModel->setStringList(list);
        if (auto* cb = qobject_cast<QComboBox*>(c->widget))
            cb->setModel(c->ownModel);
    }
    c->programmatic = false;
    c->shownValid = false;
    d_->Show(*c, false);
}

ListModel* Window::Model(int n) const {
    const Ctl* c = d_->Find(n);
    return c ? c->listModel : nullptr;
}

void Window::SetRows(int n, std::shared_ptr<const ListRows> rows) {
    Ctl* c = d_->Find(n);
    if (!c || !c->listModel)
        return;
    c->programmatic = true;
    c->listModel->SetRows(std::move(rows));
    c->programmatic = false;
    c->shownValid = false;
    d_->Show(*c, false);
}

int Window::VisibleRows(int n) const {
    const Ctl* c = d_->Find(n);
    if (!c || !c->view)
        return 0;
    int rowHeight = c->view->sizeHintForRow(0);
    if (rowHeight <= 0)
        rowHeight = QFontMetrics(c->view->font()).height() + 2;
    const int height = c->view->viewport()->height();
    return std::max(1, height / rowHeight);
}

void Window::SetFormat(int n, const std::string& format) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    c->format = format;
    if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        // A drop list with a format of its own shows its rows in columns.
        if (!c->listModel) {
            c->listModel = MakeListModel(this, cb);
            auto* popup = new QTreeView;
            popup->setRootIsDecorated(false);
            popup->header()->hide();
            cb->setView(popup);
            cb->setModel(c->listModel);
        }
        c->listModel->SetFormat(format);
        return;
    }
    if (!c->view || !c->listModel)
        return;
    c->listModel->SetFormat(format);
    QHeaderView* h = c->view->header();
    const ListFormat& f = c->listModel->Format();
    for (std::size_t i = 0; i < f.columns.size(); ++i) {
        h->resizeSection(int(i), c->listModel->ColumnWidthPixels(int(i)));
        h->setSectionResizeMode(int(i), f.columns[i].Has(kListResizable) ? QHeaderView::Interactive
                                                                         : QHeaderView::Fixed);
    }
}

std::string Window::Format(int n) const {
    const Ctl* c = d_->Find(n);
    if (!c)
        return {};
    if (!c->view || !c->listModel || c->view->model() != c->listModel)
        return c->format;
    return c->listModel->PresentFormat(*c->view->header(), [this](int px) { return UnitsX(px); });
}

void Window::SetThumb(int n, int position) {
    if (Ctl* c = d_->Find(n); c && c->bar) {
        c->thumb = position;
        c->bar->setValue(position);
    }
}

int Window::Thumb(int n) const {
    const Ctl* c = d_->Find(n);
    return c ? c->thumb : 0;
}

void Window::ShowScrollBar(int n, bool on) {
    if (Ctl* c = d_->Find(n); c && c->bar) {
        if (c->immediate)
            c->bar->setVisible(on);
        else
            c->view->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
    }
}

void Window::SetTabCaption(int tab, const std::string& caption) {
    Ctl* c = d_->Find(tab);
    if (!c || c->type != ControlType::Tab)
        return;
    c->caption = caption;
    Ctl* s = d_->Find(c->parent);
    if (!s || !s->tabs)
        return;
    QTabBar* bar = s->tabs->tabBar();
    if (auto* l = qobject_cast<QLabel*>(bar->tabButton(c->tabIndex, QTabBar::LeftSide)))
        l->setText(Q(StripMnemonic(caption)));
    else
        s->tabs->setTabText(c->tabIndex, Q(caption));
}

void Window::SetTabBold(int tab, bool bold) {
    Ctl* c = d_->Find(tab);
    if (!c || c->type != ControlType::Tab)
        return;
    Ctl* s = d_->Find(c->parent);
    if (!s || !s->tabs)
        return;
    QTabBar* bar = s->tabs->tabBar();
    QWidget* old = bar->tabButton(c->tabIndex, QTabBar::LeftSide);
    if (bold) {
        auto* l = qobject_cast<QLabel*>(old);
        if (!l) {
            l = new QLabel(Q(StripMnemonic(c->caption)));
            bar->setTabButton(c->tabIndex, QTabBar::LeftSide, l);
            s->tabs->setTabText(c->tabIndex, QString());
        }
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    } else if (old) {
        bar->setTabButton(c->tabIndex, QTabBar::LeftSide, nullptr);
        delete old;
        s->tabs->setTabText(c->tabIndex, Q(c->caption));
    }
}

void Window::SetDropValue(const std::string& value) {
    if (g_drop.source != this || !g_drop.target || !IsOpenWindow(g_drop.target))
        return;
    EventRecord r;
    r.event = Event::Drop;
    r.control = g_drop.targetControl;
    r.text = value;
    r.dragId = g_drop.id;
    Window* target = g_drop.target;
    g_drop = {};
    target->Post(r);
}

// ---- the window itself ----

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

void Window::SetTimer(int hundredths) {
    timer_ = hundredths;
    if (hundredths <= 0)
        d_->timer->stop();
    else if (d_->open && !d_->ended)
        d_->timer->start(hundredths * 10);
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
    if (on)
        d_->Outer()->showMaximized();
    else
        d_->Outer()->showNormal();
}

WindowPlacement Window::NormalGeometry() const {
    QWidget* outer = d_->Outer();
    const QRect g = (outer->isMaximized() || outer->isMinimized()) ? outer->normalGeometry()
                                                                   : outer->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void Window::SetNormalGeometry(const WindowPlacement& r) {
    QWidget* outer = d_->Outer();
    if (outer->minimumSize() == outer->maximumSize() && !d_->resizable && !frame_)
        outer->setFixedSize(r.width, r.height);
    outer->setGeometry(r.x, r.y, r.width, r.height);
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

Window* FrameWindow() {
    for (Window* w : g_windows)
        if (w->IsFrame())
            return w;
    return nullptr;
}

bool SessionEnds() {
    Window* frame = FrameWindow();
    if (!frame)
        return false;
    Post(Event::CloseDown, 0, frame->OwnerThread());
    return true;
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
    if (Window* f = FrameWindow(); f && f->impl()->mdi)
        f->impl()->mdi->tileSubWindows();
}

void CascadeWindows() {
    if (Window* f = FrameWindow(); f && f->impl()->mdi)
        f->impl()->mdi->cascadeSubWindows();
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

void DragBetween(Window& from, int fromControl, Window& to, int toControl) {
    const Ctl* src = from.impl()->Find(fromControl);
    const Ctl* dst = to.impl()->Find(toControl);
    if (!src || !dst || src->dragId.empty() || src->dragId != dst->dropId)
        return;
    g_drop = {&from, &to, toControl, src->dragId};
    EventRecord r;
    r.event = Event::Drag;
    r.control = fromControl;
    r.dragId = src->dragId;
    from.Post(r);
}

int Popup(const std::string& text) {
    struct Entry {
        std::string caption;
        bool separator = false, greyed = false;
    };
    std::vector<Entry> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        std::string item =
            text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        Entry e;
        if (item == "-") {
            e.separator = true;
        } else {
            if (!item.empty() && item[0] == '~') {
                e.greyed = true;
                item.erase(0, 1);
            }
            e.caption = item;
        }
        if (!(item.empty() && bar == std::string::npos && !entries.empty()))
            entries.push_back(e);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    if (ScriptedDialogs* script = detail::ActiveScript()) {
        DialogRequest r;
        r.kind = DialogKind::Popup;
        r.value = text;
        const DialogAnswer a = script->Answer(r);
        return a.ok ? a.number : 0;
    }
    auto* menu = new QMenu;
    int number = 0;
    std::map<QAction*, int> numbers;
    for (const Entry& e : entries) {
        if (e.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(Q(e.caption));
        a->setEnabled(!e.greyed);
        numbers[a] = ++number;
    }
    struct State {
        int chosen = 0;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    QObject::connect(menu, &QMenu::triggered, menu, [state, numbers](QAction* a) {
        auto it = numbers.find(a);
        state->chosen = it == numbers.end() ? 0 : it->second;
        state->done = true;
        detail::Wake();
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [state, menu] {
        // The choice, if any, is reported after the menu hides.
        QTimer::singleShot(0, menu, [state] {
            state->done = true;
            detail::Wake();
        });
    });
    menu->popup(QCursor::pos());
    const Long self = Thread();
    detail::WaitUntil([state, self] { return state->done || detail::ClosingDown(self); });
    QObject::disconnect(menu, nullptr, nullptr, nullptr);
    menu->hide();
    menu->deleteLater();
    const int chosen = state->chosen;
    return chosen;
}

int KeyCode() {
    return g_keyCode;
}
void SetKeyCode(int code) {
    g_keyCode = code;
}

void Beep() {
    ++g_beeps;
    QApplication::beep();
}

int Beeps() {
    return g_beeps;
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

std::string ClipboardText() {
    const QString t = QGuiApplication::clipboard()->text();
    return S(t);
}

void SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(Q(FromOutsideText(text)));
}

namespace {
template <class F> void OnFocused(F f) {
    QWidget* w = QApplication::focusWidget();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        f(e);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        f(t);
    else if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit())
        f(cb->lineEdit());
}
} // namespace

void EditCut() {
    OnFocused([](auto* e) { e->cut(); });
}
void EditCopy() {
    OnFocused([](auto* e) { e->copy(); });
}
void EditPaste() {
    OnFocused([](auto* e) { e->paste(); });
}

} // namespace rt
