// List boxes: a tree view over the list model in a list format, with the
// scroll bar of immediate lists that the program scrolls itself; and the
// rows, formats and choices of lists and drop lists at run time.
#include "runtime/ui/event_filter.h"
#include "runtime/ui/list_view.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/window_impl.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace rt {

// Builds list boxes from a tree view and a separate scroll bar, and turns what the user does there
// into queued window events. List makes the widgets, the model and the connections; SetFormat
// hands a format to the model and sizes the header from it, and Format reads the user's
// arrangement back. Calls that replace rows raise the control's programmatic flag meanwhile, which
// keeps selection changes from being queued as the user's. Controls are looked up by number on
// each call, and an unknown number is ignored or gives an empty result.
static ListModel* MakeListModel(Window* w, QObject* parent) {
    auto* m = new ListModel([w](int dlu) { return w->PixelsX(dlu); }, parent);
    // A name without an image file gives a null icon, which the model shows as no icon.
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
    view->setHeader(new ListHeader(view));
    view->setItemDelegate(new ListDelegate(view));
    view->setRootIsDecorated(false);
    // Lets the view take one row's height for all rows instead of measuring each, so every row
    // must be equally high.
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->header()->setSectionsMovable(true);
    // A stretched last section would differ from its designed width, and Format would report that
    // as a resize by the user.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsClickable(true);
    // A column may be designed narrower than the style's smallest section ("(1)" in ten
    // units): clamped, it would read back wider and change the stored format unasked.
    view->header()->setMinimumSectionSize(1);
    auto* bar = new QScrollBar(Qt::Vertical, frame);
    // Thumb positions run from 0 to 100 whatever the number of rows. The bar stays hidden until
    // ShowScrollBar shows it for an immediate list.
    bar->setRange(0, 100);
    bar->setPageStep(10);
    bar->hide();
    lay->addWidget(view);
    lay->addWidget(bar);
    Ctl& c = d_->Add(n, ControlType::List, r, frame);
    c.view = view;
    c.bar = bar;
    c.listModel = NewListModel(view);
    // The exact width, rounded up: the cell elides a text wider than its room by any
    // fraction of a pixel.
    c.listModel->SetTextWidth([view](const QString& text) {
        return static_cast<int>(std::ceil(QFontMetricsF(view->font()).horizontalAdvance(text)));
    });
    view->setModel(c.listModel);
    // Qt delivers key events to the view but mouse events to its viewport, so the filter has to
    // sit on both.
    view->installEventFilter(d_->filter);
    view->viewport()->installEventFilter(d_->filter);
    view->setProperty("rtControl", n);
    Impl* d = d_.get();
    auto connectSelection = [d, n, view] {
        // Listens to the current row rather than the selection. A change made while programmatic
        // is set queues nothing.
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
        // The column number counts from 1 and is the logical one, so it stays with its column
        // after the user drags it: the format's first column reports 1 wherever it stands.
        r.keyCode = logical + 1;
        d->Queue(std::move(r));
    });
    view->setProperty("rtConnect", true);
    // Steps, pages and jumps to either end only queue an event; moving the rows is left to the
    // program. Dragging the thumb falls to the default case and is reported once, on release, by
    // the handler below.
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
        // Stored before the event is queued, so that Thumb already gives the new position when the
        // program handles ScrollDrag.
        c->thumb = c->bar->value();
        d->Queue(Event::ScrollDrag, n);
    });
    if (!format.empty())
        SetFormat(n, format);
    else
        view->setHeaderHidden(true);
    return Control(this, n);
}

void Window::SetModel(int n, QAbstractItemModel* model, int column) {
    Ctl* c = d_->Find(n);
    if (!c)
        return;
    if (c->view) {
        // A null model brings back the control's own list model.
        c->view->setModel(model ? model : static_cast<QAbstractItemModel*>(c->listModel));
        Impl* d = d_.get();
        QTreeView* view = c->view;
        // A view makes a new selection model for each new model, so the connection made in List
        // does not cover this one.
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                         [d, n](const QModelIndex&, const QModelIndex&) {
                             Ctl* c = d->Find(n);
                             if (c && !c->programmatic)
                                 d->Queue(Event::NewSelection, n, true);
                         });
        // Section widths and resize modes belong to the header's present sections, so the format
        // is applied again after the model changes.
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
        // Each item becomes a row with a single field, so only a column showing field 1 finds
        // text; a higher field number reads a default Value.
        auto rows = std::make_shared<QueueRows>();
        for (const auto& s : items)
            rows->rows.push_back({Value(s)});
        c->listModel->SetRows(rows);
    } else if (c->ownModel) {
        QStringList list;
        for (const auto& s : items)
            list << Q(s);
        c->ownModel->setStringList(list);
        // Brings back the control's own model in case SetModel had put another one in the drop
        // list.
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
    // The flag must span the whole replacement, because views react to the model's reset while
    // SetRows is still running.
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
    // Without rows the view has no size hint and returns a negative number; the font height plus 2
    // pixels then stands in for a row.
    int rowHeight = c->view->sizeHintForRow(0);
    if (rowHeight <= 0)
        rowHeight = QFontMetrics(c->view->font()).height() + 2;
    const int height = c->view->viewport()->height();
    // Rows cut off at the bottom do not count: 105 pixels with rows of 20 give 5. The result is at
    // least 1, so a caller can page by it even when the list is very low.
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
            // Made once, on the first format; later formats reuse the model and its popup. The
            // combo box owns the model as parent and takes over the popup through setView.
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
    // A format without any header text is a plain list box: no empty header line.
    auto hasText = [](const auto& part) { return part.header && !part.header->empty(); };
    // Group headers count too: the line is shown as soon as one column or one group has a text.
    c->view->setHeaderHidden(std::none_of(f.columns.begin(), f.columns.end(), hasText) &&
                             std::none_of(f.groups.begin(), f.groups.end(), hasText));
    // Runs after the model has its new format, because the reset is what gives the header its
    // sections. The sizes must come from ColumnWidthPixels, against which PresentFormat later
    // checks for a resize. Fixed only stops the user from dragging; resizeSection still works on
    // such a section.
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
    // The header tells about this format only while the view shows the list model. Drop lists and
    // views with a model from SetModel return the text last set.
    if (!c->view || !c->listModel || c->view->model() != c->listModel)
        return c->format;
    return c->listModel->PresentFormat(*c->view->header(), [this](int px) { return UnitsX(px); });
}

void Window::SetThumb(int n, int position) {
    if (Ctl* c = d_->Find(n); c && c->bar) {
        // Kept apart from the bar's own value, since the handler in List sets the bar back to it
        // after each step.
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
        // An immediate list uses the separate bar, which the program drives. Other lists use the
        // view's built-in one, which on shows only when the rows do not fit and off hides even
        // then.
        if (c->immediate)
            c->bar->setVisible(on);
        else
            c->view->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
    }
}

} // namespace rt
