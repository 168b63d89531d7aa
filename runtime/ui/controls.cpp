// Declaring a window's controls: each kind of control on its Qt widget,
// bound to its variable and wired to the window's events. Lists are in
// lists.cpp, menus and the toolbar in menus.cpp.
#include "runtime/ui/event_filter.h"
#include "runtime/ui/group_frame.h"
#include "runtime/ui/picture_spin.h"
#include "runtime/ui/push_button.h"
#include "runtime/ui/window_impl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>

namespace rt {

Control Window::Prompt(int n, const std::string& text, Rect r) {
    auto* l = new QLabel(Q(text), d_->surface);
    d_->Add(n, ControlType::Prompt, r, l);
    // Set after Add, which uses up any waiting prompt: set before, the new label itself would end
    // the wait.
    d_->pendingBuddy = n;
    return Control(this, n);
}

Control Window::String(int n, const std::string& text, Rect r) {
    auto* l = new QLabel(d_->surface);
    // Keeps Qt from reading a text with tags as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setText(Q(text));
    // A static text given room for more than one line wraps at word breaks, as the designs
    // expect of it.
    l->setWordWrap(r.h > 12);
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
    // The binding has to be in place by now, because SetPicture takes the length limit from its
    // width.
    SetPicture(n, picture);
    e->installEventFilter(d_->filter);
    Impl* d = d_.get();
    // editingFinished comes on Enter and can come again on leaving the field. The modified test
    // keeps a field just passed through quiet, and coalescing folds a second Accepted into one
    // that still waits.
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
    // clicked answers to the user and not to setChecked, so Show raises no Accepted.
    QObject::connect(box, &QCheckBox::clicked, box, [d, n] { d->Queue(Event::Accepted, n); });
    d_->Show(c, true);
    return Control(this, n);
}

Control Window::Option(int n, const std::string& caption, Binding b, Rect r) {
    auto* g = new QGroupBox(Q(caption), d_->surface);
    g->setStyle(detail::GroupFrameStyle());
    Ctl& c = d_->Add(n, ControlType::Option, r, g);
    c.binding = std::move(b);
    c.group = new QButtonGroup(g);
    Impl* d = d_.get();
    QObject::connect(c.group, &QButtonGroup::idClicked, g,
                     [d, n](int) { d->Queue(Event::Accepted, n); });
    // There is no Show yet: the radio buttons that could carry the value are declared later, and
    // Radio shows the option again as it adds them.
    return Control(this, n);
}

Control Window::Radio(int n, int option, const std::string& text, Rect r) {
    auto* b = new QRadioButton(Q(text), d_->surface);
    Ctl& c = d_->Add(n, ControlType::Radio, r, b);
    c.parent = option;
    // The caption is also the value: "&Yes" stores "Yes", so a changed caption changes what Commit
    // writes to the variable.
    c.value = StripMnemonic(text);
    b->installEventFilter(d_->filter);
    // The option must be declared before its buttons; otherwise the button joins no group and
    // Commit does not look at it.
    if (Ctl* o = d_->Find(option); o && o->group) {
        o->group->addButton(b, n);
        o->radios.push_back(n);
        // The variable has not changed, so without this Show would stop at the cached text and
        // leave a matching new button unchecked.
        o->shownValid = false;
        d_->Show(*o, false);
    }
    return Control(this, n);
}

Control Window::Spin(int n, Binding b, int low, int high, Rect r, int step) {
    auto* s = new PictureSpin(d_->surface);
    // Set before Show, because the default range of 0 to 99 would cut a larger value.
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
    // Owned by the combo box through its parent. The model is still empty when Show runs below, so
    // a fixed list starts without a selection.
    c.ownModel = new QStringListModel(cb);
    cb->setModel(c.ownModel);
    cb->installEventFilter(d->filter);
    QObject::connect(cb, &QComboBox::activated, cb, [d, n](int) { d->Queue(Event::Accepted, n); });
    // Typed text does not raise activated, so an editable box needs this signal too; its Accepted
    // is dropped if one for the same control still waits.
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
    auto* b = new PushButton(Q(text), d_->surface);
    // Keeps Enter in a dialog from pressing whichever button has the focus; SetDefault picks the
    // default button.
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
    // Without its bar the sheet is turned by the program, through SetChoice or Select.
    if (wizard)
        t->tabBar()->hide();
    Impl* d = d_.get();
    // Qt emits this before it changes the page, so TabChanging enters the queue ahead of
    // NewSelection. A click on the tab already current raises it too.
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
        // The first tab added becomes current and fires currentChanged; the flag keeps that from
        // counting as a choice by the user.
        s->programmatic = true;
        // The page is an empty widget, as controls lie on the surface and follow the tab through
        // UpdateVisibility. The sheet must be declared first, or tabIndex is not set.
        c.tabIndex = s->tabs->addTab(new QWidget, Q(caption));
        s->programmatic = false;
    }
    // Needed after addTab as well, because its currentChanged can fire before tabIndex is known.
    d_->UpdateVisibility();
    return Control(this, n);
}

Control Window::Progress(int n, Rect r, Binding b) {
    auto* p = new QProgressBar(d_->surface);
    p->setRange(0, 100);
    // A new QProgressBar stands below its minimum; this makes it start at 0 even without a
    // variable.
    p->setValue(0);
    Ctl& c = d_->Add(n, ControlType::Progress, r, p);
    c.binding = std::move(b);
    d_->Show(c, true);
    return Control(this, n);
}

Control Window::Image(int n, const std::string& file, Rect r) {
    auto* l = new QLabel(d_->surface);
    // The picture is stretched to a rectangle given in full; otherwise SetImage fits the label to
    // the picture.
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
    // Goes behind the other controls, which are its siblings, so that it does not cover those
    // declared before it.
    f->lower();
    return Control(this, n);
}

Control Window::Line(int n, Rect r) {
    auto* f = new QFrame(d_->surface);
    // The longer side sets the direction; equal sides give a horizontal line.
    f->setFrameShape(r.w >= r.h ? QFrame::HLine : QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    d_->Add(n, ControlType::Line, r, f);
    return Control(this, n);
}

Control Window::Group(int n, const std::string& caption, Rect r) {
    auto* g = new QGroupBox(Q(caption), d_->surface);
    g->setStyle(detail::GroupFrameStyle());
    d_->Add(n, ControlType::Group, r, g);
    // The framed controls are siblings, not children, so the frame has to go behind them.
    g->lower();
    return Control(this, n);
}

Control Window::Region(int n, Rect r) {
    auto* w = new QWidget(d_->surface);
    // The region paints no background, yet it is a real widget, so the event filter installed
    // below sees the mouse events over its rectangle.
    w->setAttribute(Qt::WA_TranslucentBackground);
    d_->Add(n, ControlType::Region, r, w);
    w->installEventFilter(d_->filter);
    return Control(this, n);
}

} // namespace rt
