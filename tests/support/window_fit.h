// Offscreen checks of a window's look: every icon-only button shows an icon, every caption,
// prompt and title fits its room, every list column is wide enough for the values it shows,
// a list that cannot scroll shows no half row, a radio button sits inside its group's frame, a
// window shows one status bar, whole, a window of its own is the transient of the window it
// was opened over from the moment it shows, one that cannot be resized shows fixed in size, and
// an Alt letter reaches one control. Each fault is one line naming the window.
#pragma once

#include "runtime/ui/listformat.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/push_button.h"
#include "runtime/ui/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace windowfit {

using Faults = std::vector<std::string>;

// The text as drawn: mnemonic marks gone, and trailing blanks, which show nothing.
inline QString Caption(const QString& text) {
    QString out = text;
    out.replace("&&", "\x01").remove('&').replace('\x01', '&');
    while (out.endsWith(' '))
        out.chop(1);
    return out;
}

inline std::string Pixels(int needed, int room) {
    return " (" + std::to_string(needed) + " pixels in " + std::to_string(room) + ")";
}

// Room a title bar keeps beside the title: the window's icon, its boxes and the gaps (as an
// inner window's title bar and the window manager's both take it).
inline constexpr int kTitleBarReserve = 72;

inline void CheckButton(QAbstractButton* b, const std::string& where, Faults& faults) {
    const QString text = Caption(b->text());
    if (auto* push = dynamic_cast<rt::PushButton*>(b)) {
        if (text.isEmpty()) {
            if (!push->PaintedIconSize().isValid())
                faults.push_back(where + ": a button without a caption shows no icon");
            return;
        }
        QStyleOptionButton option;
        option.initFrom(push);
        const int margins =
            push->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, push) +
            2 * push->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, push);
        const int needed = push->fontMetrics().horizontalAdvance(text) + margins;
        if (needed > push->width())
            faults.push_back(where + ": the button \"" + text.toStdString() + "\" is cut" +
                             Pixels(needed, push->width()));
    } else if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
        if (!text.isEmpty() && b->sizeHint().width() > b->width())
            faults.push_back(where + ": \"" + text.toStdString() + "\" is cut" +
                             Pixels(b->sizeHint().width(), b->width()));
    } else if (auto* tool = qobject_cast<QToolButton*>(b);
               tool && qobject_cast<QToolBar*>(tool->parentWidget()) && text.isEmpty() &&
               tool->icon().isNull() && tool->arrowType() == Qt::NoArrow) {
        faults.push_back(where + ": a toolbar button shows no icon");
    }
}

inline void CheckPrompt(QLabel* label, const std::string& where, Faults& faults) {
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
        Qt::mightBeRichText(label->text()))
        return;
    const QString text = Caption(label->text());
    const QRect room = label->contentsRect();
    if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height())
            faults.push_back(where + ": the prompt \"" + text.toStdString() + "\" is cut");
        return;
    }
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    if (widest > room.width())
        faults.push_back(where + ": the prompt \"" + text.toStdString() + "\" is cut" +
                         Pixels(widest, room.width()));
}

// A drop list shows its present choice whole beside its arrow.
inline void CheckDropList(QComboBox* combo, const std::string& where, Faults& faults) {
    if (combo->isEditable() || combo->currentText().isEmpty())
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    const int needed = combo->fontMetrics().horizontalAdvance(combo->currentText());
    if (needed > field.width())
        faults.push_back(where + ": the choice \"" + combo->currentText().toStdString() +
                         "\" is cut" + Pixels(needed, field.width()));
}

// Whether the list shows a cell's text cut; `needed` is the width its column would need.
inline bool CellCut(const QTreeView* view, const rt::ListModel* model, int row, int column,
                    int& needed) {
    const QHeaderView* header = view->header();
    const int offset = model->data(model->index(0, column), rt::ListModel::OffsetRole).toInt();
    const QString text = model->CellText(row, column);
    // The list elides by the text's exact width, which a rounded advance may hide.
    needed = offset +
             static_cast<int>(std::ceil(QFontMetricsF(view->font()).horizontalAdvance(text))) +
             2 * rt::ListModel::kTextMargin;
    const int room = header->sectionSize(column) - offset - 2 * rt::ListModel::kTextMargin;
    return needed > header->sectionSize(column) ||
           view->fontMetrics().elidedText(text, Qt::ElideRight, room) != text;
}

inline void CheckList(QTreeView* view, const std::string& where, Faults& faults) {
    const auto* model = qobject_cast<const rt::ListModel*>(view->model());
    if (!model)
        return;
    const QHeaderView* header = view->header();
    for (int column = 0; column < model->columnCount(); ++column) {
        const rt::ListColumn& f = model->Format().columns[static_cast<std::size_t>(column)];
        if (header->isSectionHidden(column) || rt::WidestShownValue(f.picture.value_or("")).empty())
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            int needed = 0;
            if (CellCut(view, model, row, column, needed)) {
                faults.push_back(where + ": column " + std::to_string(column + 1) + " cuts \"" +
                                 model->CellText(row, column).toStdString() + "\"" +
                                 Pixels(needed, header->sectionSize(column)));
                break;
            }
        }
    }
    // A list the user cannot scroll shows each of its rows whole.
    const bool scrolls = view->verticalScrollBar()->isVisible();
    if (!scrolls && model->rowCount() > 0) {
        const QRect last = view->visualRect(model->index(model->rowCount() - 1, 0));
        if (last.isValid() && last.bottom() >= view->viewport()->height())
            faults.push_back(where + ": the bottom row is cut");
    }
}

// A list of the program's own texts (field names, choices) shows every one whole, its columns
// side by side within the list, nothing to scroll sideways for.
inline void CheckWholeTexts(QTreeView* view, const std::string& where, Faults& faults) {
    const auto* model = qobject_cast<const rt::ListModel*>(view->model());
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column)
        for (int row = 0; row < model->rowCount(); ++row) {
            int needed = 0;
            if (!view->header()->isSectionHidden(column) && CellCut(view, model, row, column, needed)) {
                faults.push_back(where + ": column " + std::to_string(column + 1) + " cuts \"" +
                                 model->CellText(row, column).toStdString() + "\"" +
                                 Pixels(needed, view->header()->sectionSize(column)));
                break;
            }
        }
    if (view->horizontalScrollBar()->maximum() > 0)
        faults.push_back(where + ": the columns run " +
                         std::to_string(view->horizontalScrollBar()->maximum()) +
                         " pixels past the list");
}

inline void CheckWidgets(QWidget* root, const std::string& where, Faults& faults) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            CheckButton(b, where, faults);
        else if (auto* l = qobject_cast<QLabel*>(w))
            CheckPrompt(l, where, faults);
        else if (auto* v = qobject_cast<QTreeView*>(w))
            CheckList(v, where, faults);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            CheckDropList(c, where, faults);
    }
}

// A radio button shows below the line its group's frame draws under the title, not across it.
inline void CheckRadios(QWidget* root, const std::string& where, Faults& faults) {
    for (QGroupBox* g : root->findChildren<QGroupBox*>()) {
        if (!g->isVisibleTo(root) || g->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.text = g->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.lineWidth = 1;
        // Where the style draws the frame's top line: the contents start a margin below it.
        const QRect contents =
            g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, g);
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
        const int line = g->mapTo(root, QPoint(0, std::max(label.bottom(), contents.top() - 3))).y();
        const QRect box(g->mapTo(root, QPoint(0, 0)), g->size());
        for (QRadioButton* r : root->findChildren<QRadioButton*>()) {
            const QRect at(r->mapTo(root, QPoint(0, 0)), r->size());
            if (!r->isVisibleTo(root) || !box.contains(at.center()))
                continue;
            QStyleOptionButton ro;
            ro.initFrom(r);
            ro.text = r->text();
            const QRect indicator =
                r->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &ro, r);
            const int textTop = (r->height() - r->fontMetrics().height()) / 2;
            const int top = at.top() + std::min(indicator.top(), textTop);
            // The line is two pixels deep: a dark one and a light one under it.
            if (top <= line + 1)
                faults.push_back(where + ": the radio button \"" +
                                 Caption(r->text()).toStdString() + "\" overlaps the frame of \"" +
                                 Caption(g->title()).toStdString() + "\" (" +
                                 std::to_string(line + 2 - top) + " pixels)");
        }
    }
}

// A window shows its status bar whole, and no second one under it.
inline void CheckStatusBars(QWidget* root, const std::string& where, Faults& faults) {
    std::vector<QStatusBar*> bars;
    for (QStatusBar* b : root->findChildren<QStatusBar*>())
        if (b->isVisibleTo(root))
            bars.push_back(b);
    int lowest = -1;
    for (QStatusBar* b : bars) {
        if (b->height() < b->minimumSizeHint().height())
            faults.push_back(where + ": a status bar is cut" +
                             Pixels(b->minimumSizeHint().height(), b->height()));
        if (b->window() == root->window())
            lowest = std::max(lowest, b->mapTo(root, QPoint(0, 0)).y());
    }
    for (QStatusBar* b : bars)
        if (lowest >= 0 && b->mapTo(root, QPoint(0, 0)).y() > lowest)
            faults.push_back(where + ": a second status bar lies under the window's own");
}

// The transient parent each top-level window had as it first showed: the window manager reads
// it when the window is mapped, so one set later leaves the window a stranger to its owner.
class ShownOwners : public QObject {
public:
    ShownOwners() { qApp->installEventFilter(this); }
    ~ShownOwners() override { qApp->removeEventFilter(this); }
    ShownOwners(const ShownOwners&) = delete;
    ShownOwners& operator=(const ShownOwners&) = delete;
    std::map<const QWidget*, QWindow*> owners;
    std::map<std::string, QWindow*> byTitle;
    // Whether the window's smallest size was its largest as it first showed: the window manager
    // decides then whether to frame it with a resize handle and let it be maximized.
    std::map<const QWidget*, bool> fixed;
    std::map<std::string, bool> fixedByTitle;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && w && w->isWindow() && w->windowHandle()) {
            // A window gone leaves its address to the next one made.
            if (owners.try_emplace(w, w->windowHandle()->transientParent()).second)
                connect(w, &QObject::destroyed, this, [this, w] {
                    owners.erase(w);
                    fixed.erase(w);
                });
            byTitle.try_emplace(w->windowTitle().toStdString(),
                                w->windowHandle()->transientParent());
            const bool same = w->minimumSize() == w->maximumSize();
            fixed.try_emplace(w, same);
            fixedByTitle.try_emplace(w->windowTitle().toStdString(), same);
        }
        return false;
    }
};

// A box or window of its own (not the frame, not a child window inside it) showed as the
// transient of a window of the program.
inline void CheckOwner(rt::Window* window, const std::string& name, const ShownOwners& shown,
                       Faults& faults) {
    QWidget* root = window->Root();
    if (window->IsFrame() || !root->isWindow())
        return;
    // Only a window with one to go over: the frame, or a window of its thread opened before it.
    bool over = rt::FrameWindow() != nullptr;
    for (const rt::WindowInfo& i : rt::OpenWindows()) {
        if (i.window == window)
            break;
        over = over || i.thread == window->OwnerThread();
    }
    if (!over)
        return;
    const auto it = shown.owners.find(root);
    if (it != shown.owners.end() && it->second == nullptr)
        faults.push_back(name + " \"" + window->Title() +
                         "\": shows as a window of its own, not above the window it belongs to");
}

// A window of its own that cannot be resized was fixed in size as it first showed: fixed later,
// the window manager still frames it with a resize handle.
inline void CheckShownFixed(rt::Window* window, const std::string& name, const ShownOwners& shown,
                            Faults& faults) {
    QWidget* root = window->Root();
    if (window->IsFrame() || window->IsResizable() || !root->isWindow())
        return;
    const auto it = shown.fixed.find(root);
    if (it != shown.fixed.end() && !it->second)
        faults.push_back(name + " \"" + window->Title() +
                         "\": showed resizable, fixed in size only after it was framed");
}

// Turns each sheet of the window's own to each page not in front, as the program would,
// calls `visit` with the page's name (' page "Songs"'), then turns the sheet back.
template <typename Visit>
void ForOtherSheetPages(rt::Window* window, Visit&& visit) {
    QWidget* root = window->Root();
    for (int n : window->ControlNumbers()) {
        auto* t = qobject_cast<QTabWidget*>(window->Widget(n));
        if (window->Type(n) != rt::ControlType::Sheet || !t || !t->isVisibleTo(root))
            continue;
        const int front = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
            if (i == front || !t->isTabVisible(i))
                continue;
            window->SetChoice(n, i + 1);
            visit(" page \"" + Caption(t->tabText(i)).toStdString() + "\"");
        }
        window->SetChoice(n, front + 1);
    }
}

inline void CheckWindow(rt::Window* window, const std::string& name, Faults& faults) {
    const std::string where = name + " \"" + window->Title() + "\"";
    QWidget* root = window->Root();
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int title =
        QFontMetrics(titleFont).horizontalAdvance(QString::fromStdString(window->Title()));
    if (title + kTitleBarReserve > root->width())
        faults.push_back(where + ": the title is cut (" + std::to_string(title) + " pixels in " +
                         std::to_string(root->width()) + ")");
    Faults found;
    CheckWidgets(root, where, found);
    CheckRadios(root, where, found);
    CheckStatusBars(root, where, found);
    std::set<std::string> told(found.begin(), found.end());
    faults.insert(faults.end(), found.begin(), found.end());
    // The other pages of a sheet of the window's own, turned to in turn as the program would
    // and back: what they show that the front did not.
    ForOtherSheetPages(window, [&](const std::string& page) {
        Faults more;
        CheckWidgets(root, where, more);
        CheckRadios(root, where, more);
        for (std::string& f : more)
            if (told.insert(f).second)
                faults.push_back(f.insert(where.size(), page));
    });
    // The pages of a sheet of plain widgets other than the one in front.
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(root))
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            if (i != tabs->currentIndex() && tabs->isTabVisible(i)) {
                const std::string page =
                    where + " page \"" + Caption(tabs->tabText(i)).toStdString() + "\"";
                CheckWidgets(tabs->widget(i), page, faults);
                CheckRadios(tabs->widget(i), page, faults);
            }
    }
}

// Alt and a letter reaches one control: a letter two captions share only moves the focus
// between them. Disabled controls count, as they are enabled later; a prompt counts only when
// it leads to a control. A sheet's tabs are always there: each page is judged with them and
// with the controls outside the sheet, turned to in turn as the program would and back.
inline void CheckMnemonics(rt::Window* window, const std::string& name, Faults& faults) {
    QWidget* root = window->Root();
    std::set<std::string> told;
    auto judge = [&](const std::string& where) {
        std::map<int, std::vector<QString>> byKey;
        auto note = [&byKey](const QString& text) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty())
                byKey[key[0].key()].push_back(Caption(text));
        };
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(root))
                continue;
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                note(b->text());
            else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
                note(l->text());
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                note(g->title());
            else if (auto* t = qobject_cast<QTabWidget*>(w); t && t->tabBar()->isVisibleTo(root))
                for (int i = 0; i < t->count(); ++i)
                    if (t->isTabVisible(i))
                        note(t->tabText(i));
        }
        for (const auto& [key, captions] : byKey) {
            if (captions.size() < 2)
                continue;
            std::string list;
            for (const QString& c : captions)
                list += (list.empty() ? "\"" : ", \"") + c.toStdString() + "\"";
            const std::string letter = QKeySequence(key).toString().toStdString();
            if (told.insert(letter + list).second)
                faults.push_back(name + " \"" + window->Title() + "\"" + where + ": Alt+" + letter +
                                 " is shared by " + list);
        }
    };
    judge("");
    ForOtherSheetPages(window, judge);
}

} // namespace windowfit
