// Menus, menu items and the toolbar of a window, and popup menus from text.
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window_impl.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <map>
#include <memory>

namespace rt {

namespace {
// Builds menus, items and toolbar entries on Qt actions, each registered as a control under its
// number, and runs popup menus described by a text. Triggering an item or tool button queues
// Accepted for its number. Parents are looked up by number, so a menu must exist before anything
// is put into it. Popup parses its text into a tree, fills a menu from that while numbering the
// choices, and waits until the menu has closed or the thread is closing down.
int g_autoMenu = 0; // numbers of menus declared with number 0
} // namespace

Control Window::Menu(int n, const std::string& caption, int parent) {
    // The first such menu gets -1000001, the next -1000002. The counter is shared by all windows,
    // and any number at or below -1000000 is flagged as automatic further down.
    if (n == 0)
        n = -1000000 - (++g_autoMenu);
    QMenu* m = nullptr;
    if (parent == 0) {
        m = d_->main->menuBar()->addMenu(Q(caption));
    } else if (Ctl* p = d_->Find(parent); p && p->menu) {
        m = p->menu->addMenu(Q(caption));
    } else {
        // A parent that is not found or has no menu does not fail the call; the menu goes onto the
        // menu bar.
        m = d_->main->menuBar()->addMenu(Q(caption));
    }
    // A drop-down menu is a window of its own and would take the desktop's
    // font, not the menu bar's.
    m->setFont(d_->font);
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
    // The action is sender and context at once, so the connection ends with it. The window's data
    // is captured as a plain pointer and must live as long as the action can trigger.
    QObject::connect(a, &QAction::triggered, a, [d, n] { d->Queue(Event::Accepted, n); });
    return Control(this, n);
}

void Window::MenuSeparator(int parent) {
    // Unlike Menu and Item, this has no fallback to the menu bar: without a parent menu nothing is
    // added.
    if (Ctl* p = d_->Find(parent); p && p->menu)
        p->menu->addSeparator();
}

Control Window::ToolButton(int n, const std::string& text, const std::string& icon) {
    // The toolbar is made on first use and shared by tool buttons and tool images.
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
    // The toolbar takes ownership of the label, and the returned action stands for it there.
    QAction* a = d_->toolbar->addWidget(l);
    Ctl& c = d_->Add(n, ControlType::Image, {}, nullptr);
    c.action = a;
    c.toolImage = l;
    c.toolbar = true;
    SetImage(n, file);
    return Control(this, n);
}

namespace {

// One entry of a popup text; a submenu ("&Sort{by &Name|by &Date}") holds its own entries,
// and Popup counts its items in line with the others (the submenu's caption is no choice).
struct PopupEntry {
    std::string caption;
    bool separator = false, greyed = false;
    std::vector<PopupEntry> children;
    bool submenu = false;
};

// Reads entries up to the end of the text or the "}" that closes the current submenu.
std::vector<PopupEntry> ParsePopup(const std::string& text, std::size_t& at) {
    // The position is shared with the recursive calls, so reading goes on just after a submenu's
    // "}". "One|~Two|-|Sort{by Name|by Date}" gives four entries: One, a greyed Two, a separator,
    // and Sort with two children.
    std::vector<PopupEntry> entries;
    std::string item;
    auto finish = [&](bool last) {
        PopupEntry e;
        if (item == "-") {
            e.separator = true;
        } else {
            if (!item.empty() && item[0] == '~') {
                e.greyed = true;
                item.erase(0, 1);
            }
            e.caption = item;
        }
        // An empty piece at the end is dropped if other entries exist: "A|" gives one entry, while
        // "A||B" gives three, the middle one without a caption.
        if (!(item.empty() && last && !entries.empty()))
            entries.push_back(std::move(e));
        item.clear();
    };
    while (at < text.size()) {
        const char ch = text[at++];
        if (ch == '|') {
            finish(false);
        } else if (ch == '{') {
            PopupEntry e;
            e.caption = item;
            if (!e.caption.empty() && e.caption[0] == '~') {
                e.greyed = true;
                e.caption.erase(0, 1);
            }
            e.submenu = true;
            e.children = ParsePopup(text, at);
            entries.push_back(std::move(e));
            item.clear();
            // The submenu's entry is complete; a "|" after its "}" only separates.
            if (at < text.size() && text[at] == '|')
                ++at;
            if (at >= text.size())
                return entries;
        } else if (ch == '}') {
            // The last entry before the brace has no "|" of its own, so it is finished here.
            finish(true);
            return entries;
        } else {
            item += ch;
        }
    }
    finish(true);
    return entries;
}

// Fills `menu`; the choices are counted without separators and submenu captions.
void FillPopup(QMenu* menu, const std::vector<PopupEntry>& entries, int& number,
               std::map<QAction*, int>& numbers) {
    for (const PopupEntry& e : entries) {
        if (e.separator) {
            menu->addSeparator();
        } else if (e.submenu) {
            QMenu* sub = menu->addMenu(Q(e.caption));
            // A submenu is a window of its own, so the font is passed down level by level.
            sub->setFont(menu->font());
            sub->setEnabled(!e.greyed);
            FillPopup(sub, e.children, number, numbers);
        } else {
            QAction* a = menu->addAction(Q(e.caption));
            a->setEnabled(!e.greyed);
            // The counter is shared through the recursion: "Open|-|Sort{by Name|by Date}|Close"
            // numbers Open 1, by Name 2, by Date 3 and Close 4. Greyed entries take a number too,
            // so greying one does not shift the rest.
            numbers[a] = ++number;
        }
    }
}

} // namespace

int Popup(const std::string& text) {
    std::size_t at = 0;
    const std::vector<PopupEntry> entries = ParsePopup(text, at);
    // With a script active no menu is shown; its answer is the result, or 0 if it is not ok.
    if (ScriptedDialogs* script = detail::ActiveScript()) {
        DialogRequest r;
        r.kind = DialogKind::Popup;
        r.value = text;
        const DialogAnswer a = script->Answer(r);
        return a.ok ? a.number : 0;
    }
    auto* menu = new QMenu;
    if (Window* top = TopWindow()) {
        menu->setFont(top->impl()->font);
    } else {
        QFont design(Q(DesignFont("MS Sans Serif")));
        design.setPointSize(8);
        menu->setFont(design);
    }
    int number = 0;
    std::map<QAction*, int> numbers;
    FillPopup(menu, entries, number, numbers);
    struct State {
        int chosen = 0;
        bool done = false;
    };
    // Shared with the handlers, because a queued timer may still run after this function has
    // returned.
    auto state = std::make_shared<State>();
    // The top menu also emits triggered for actions in its submenus, so one connection covers the
    // whole tree.
    QObject::connect(menu, &QMenu::triggered, menu, [state, numbers](QAction* a) {
        auto it = numbers.find(a);
        state->chosen = it == numbers.end() ? 0 : it->second;
        state->done = true;
        detail::Wake();
    });
    // Setting done right here could end the wait before the choice is stored. When the menu is
    // dismissed, chosen stays 0.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [state, menu] {
        // The choice, if any, is reported after the menu hides.
        QTimer::singleShot(0, menu, [state] {
            state->done = true;
            detail::Wake();
        });
    });
    menu->popup(QCursor::pos());
    const Long self = Thread();
    // popup returns at once, unlike exec, so the waiting is done here; a thread that is closing
    // down ends it with the menu still open.
    detail::WaitUntil([state, self] { return state->done || detail::ClosingDown(self); });
    // Disconnected before hiding, so that hide does not set off the aboutToHide handler again.
    QObject::disconnect(menu, nullptr, nullptr, nullptr);
    menu->hide();
    menu->deleteLater();
    const int chosen = state->chosen;
    return chosen;
}

} // namespace rt
