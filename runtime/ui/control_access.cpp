// A window's controls at run time: showing and taking their values, focus,
// hiding and enabling, texts, pictures, icons, fonts, positions, alerted
// keys, choices and the tabs of sheets.
#include "runtime/ui/event_filter.h"
#include "runtime/ui/picture_spin.h"
#include "runtime/ui/window_impl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

namespace rt {

// n = 0 stands for all controls. The refresh is forced, so a control is written again even when
// its variable has not changed, and text typed but not yet committed is lost.
void Window::Display(int n) {
    d_->Refresh(true, n);
}

// Commits control n, or all of them for 0, including the hidden and disabled ones that StartPass
// leaves out. The result is dropped: a refused text leaves its variable as it was and raises no
// event here.
void Window::Update(int n) {
    for (auto& [k, c] : d_->ctls)
        if (n == 0 || n == k)
            d_->Commit(c);
}

void Window::Select(int n) {
    // With passActive off, HasWork no longer reports the accept-all pass, so choosing a focus from
    // the program ends it.
    d_->passActive = false;
    d_->resumeFocus = nullptr; // the program's choice, not the one before a box
    if (Ctl* c = d_->Find(n)) {
        if (c->type == ControlType::Tab) {
            // A tab has no widget to focus, so its sheet is turned to it; tabIndex counts from 0,
            // choices from 1.
            SetChoice(c->parent, c->tabIndex + 1);
            return;
        }
        QWidget* target = c->view ? c->view : c->widget;
        // Focus goes to the first radio button rather than to the group box, whichever button is
        // checked.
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

// Climbs from the focused widget through its parents to the first one carrying the number set by
// Add, so the inner line edit of a combo box gives the combo's number. The widget must lie inside
// this window's surface; focus in another window gives 0.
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
        // What shows also depends on tabs and other parents, so after the flag changes the whole
        // window is worked out again.
        c->hidden = hidden;
        d_->UpdateVisibility();
    }
}

// An unknown number counts as hidden, and so does a control whose tab is not the current one.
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
        // Radio buttons are children of the window's surface, not of the group box, so Qt does not
        // pass the box's state on to them.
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
        // setText clears the modified flag, so it is set again afterwards; without it the
        // editingFinished handler of Entry would queue no Accepted for this text.
        e->setModified(true);
    } else if (auto* g = qobject_cast<QGroupBox*>(c->widget))
        g->setTitle(Q(text));
    else if (auto* t = qobject_cast<QPlainTextEdit*>(c->widget)) {
        t->setPlainText(Q(text));
        t->document()->setModified(true);
    } else if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        // A fixed list can show just its own items: findText gives -1 for a text it lacks, and
        // that clears the selection.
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
    // Read from the record, because the tab bar holds an empty text while SetTabBold shows the
    // caption in a label.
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
        // The limit is the smaller of the variable's width and a text picture's width: 30 and 20
        // give 20. With neither known it is 32767, the default of QLineEdit.
        int width = c->binding.width;
        if (auto p = ParsePicture(picture); p && p->kind == PictureKind::Text)
            width = width > 0 ? std::min(width, p->width) : p->width;
        e->setMaxLength(width > 0 ? width : 32767);
    }
    // Makes Show write the text again even when it formats as before: an earlier, shorter limit
    // may have cut the text in the edit, and a longer one has to bring it back.
    c->shownValid = false;
    d_->Show(*c, false);
}

void Window::SetValueTexts(int n, ValueTexts texts) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    // In DisplayText and for an entry in Commit these functions come before the picture; when one
    // returns nothing, the picture decides.
    c->valueTexts = std::move(texts);
    c->shownValid = false;
    d_->Show(*c, false);
}

std::string Window::GetPicture(int n) const {
    const Ctl* c = d_->Find(n);
    return c ? c->picture : std::string();
}

void Window::SetDefault(int n) {
    // Runs over all push buttons so that the old default loses the mark; a number that is no push
    // button, such as 0, leaves the window without a default.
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
    // Stays null when the picture is not found or cannot be loaded, which clears the label.
    QPixmap pm;
    if (!path.empty())
        pm.load(Q(path));
    l->setPixmap(pm);
    l->setProperty("rtImage", Q(file));
    // One missing dimension is enough for the picture to set both: a 32 by 32 picture in a
    // rectangle of width 100 and height 0 gives a 32 by 32 label.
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
    // The live geometry is turned back into design units, so a size declared as 0 comes back as
    // the size the widget really got. Toolbar controls return the stored rectangle, which Place
    // does not apply to them.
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

// Call this after the control is declared: Add starts the record afresh and would drop alerts set
// before it.
void Window::SetAlert(int n, int keyCode, bool on) {
    Ctl& c = d_->ctls[n]; // n = 0: the window; made on demand
    if (n == 0)
        c.number = 0;
    if (on)
        c.alerts.insert(keyCode);
    else
        c.alerts.erase(keyCode);
    // Some kinds of control get no filter when declared. A second install does not deliver events
    // twice, as Qt then just moves the same filter to the front.
    if (c.widget)
        c.widget->installEventFilter(d_->filter);
}

// Counts from 1, with 0 for no choice: Qt's -1 for no current item becomes 0 through the same + 1.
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
    // While this is set, the valueChanged and currentChanged handlers queue no NewSelection. It
    // has to be cleared on every path, so no return may be added between here and the end.
    c->programmatic = true;
    if (c->view && c->view->model()) {
        QAbstractItemModel* m = c->view->model();
        if (choice >= 1 && choice <= m->rowCount())
            c->view->setCurrentIndex(m->index(choice - 1, 0));
        else
            c->view->selectionModel()->clearCurrentIndex(), c->view->clearSelection();
    } else if (c->tabs) {
        c->tabs->setCurrentIndex(choice - 1);
        // currentChanged does not fire when the tab was already current, so visibility is brought
        // up to date here as well.
        d_->UpdateVisibility();
    } else if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        cb->setCurrentIndex(choice - 1);
    } else if (c->type == ControlType::Option && choice >= 1 && choice <= int(c->radios.size())) {
        if (Ctl* r = d_->Find(c->radios[choice - 1]))
            qobject_cast<QRadioButton*>(r->widget)->setChecked(true);
    }
    c->programmatic = false;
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
    // A bold tab shows its caption in a label beside an empty tab text; filling the tab text as
    // well would show the caption twice.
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
    // The font of a tab bar applies to all its tabs, so a bold caption is drawn by a label in the
    // place of a left-side tab button, with the tab's own text emptied.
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
        // setTabButton hides the former widget but does not delete it, so that is done here, after
        // the tab has let go of it.
        bar->setTabButton(c->tabIndex, QTabBar::LeftSide, nullptr);
        delete old;
        s->tabs->setTabText(c->tabIndex, Q(c->caption));
    }
}

} // namespace rt
