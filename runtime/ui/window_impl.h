// Internal to runtime/ui: its own sources (and their tests) include it, no other library.
// The inside of a window, shared by the files that make up the window layer:
// one record per control (Ctl), the window's own state (Window::Impl) and the
// list of open windows. Nothing outside runtime/ui includes this header.
#pragma once

#include "runtime/ui/window.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QLabel;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QScrollBar;
class QStringListModel;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeView;

namespace rt {

inline QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}
inline std::string S(const QString& s) {
    return s.toUtf8().toStdString();
}

// A caption without its mnemonic marks ("&&" stays one "&").
std::string StripMnemonic(const std::string& s);

struct Ctl {
    int number = 0;
    ControlType type = ControlType::None;
    Rect rect;
    QWidget* widget = nullptr; // the placed widget (a list: its frame)
    Binding binding;
    std::string picture;
    ValueTexts valueTexts; // values the picture cannot stand for
    std::string shown;     // what the last display refresh showed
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
    // A frame: the menus and items of the active child window that joined its menu bar (or
    // one of its menus), and the separators put in for them.
    struct Joined {
        QPointer<QAction> action;
        QPointer<QWidget> in;
        bool separator = false;
    };
    std::vector<Joined> joinedMenus;
    Filter* filter = nullptr;
    QTimer* timer = nullptr;
    QFont font;
    double baseX = 6, baseY = 13;
    Rect design;
    Rect minimum;
    // A child window's place in the workspace while last neither maximized
    // nor minimized: the workspace keeps no normal geometry of its own.
    QRect normal;
    bool dialog = false, resizable = false, centered = false;
    bool open = false, ready = false, ended = false;
    bool endPending = false, keepOpen = false, gotCloseDown = false;
    Window* below = nullptr;       // the window of this thread that this one made modal
    int held = 0;                  // windows and dialogs above this one on its thread
    QPointer<QWidget> resumeFocus; // the control that had the focus when it was held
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

    // Queues an event for this window's thread; coalesce: not again while the
    // same event for the same control still waits.
    void Queue(EventRecord r, bool coalesce = false);
    void Queue(Event e, int control = 0, bool coalesce = false);
    // Records a declared control and places its widget.
    Ctl& Add(int n, ControlType t, Rect r, QWidget* widget);
    void Place(Ctl& c); // its dialog-unit rectangle in pixels

    bool EffectivelyHidden(const Ctl& c) const;
    void UpdateVisibility();
    // The text a control shows for its variable.
    std::string DisplayText(const Ctl& c) const;
    void Show(Ctl& c, bool force);
    void Refresh(bool force, int only = 0);
    // Control to variable. False when the picture refuses the text.
    bool Commit(Ctl& c);
    bool IsEditable(const Ctl& c) const;
    bool IsTop() const;   // uppermost on its thread
    bool HasWork() const; // an event, a pass step or the close-down waits
    std::optional<EventRecord> TakeQueued();
    void DropQueued();
    void StartPass();
    std::optional<EventRecord> NextOfPass();
    void KeyAlert(int n, int code);
    void NoteNormalPlace(); // after a move or resize of the outer window
    // A child window shown normal: moved (and, resizable, shrunk) into the workspace.
    void FitWorkspace();
    // The keyboard when a window above it on its thread goes: this window is
    // activated again, on the control that had the focus.
    void KeepFocus();
    void ResumeFocus();
};

namespace detail {
// Every open window of the program, in the order they opened.
std::vector<Window*>& OpenWindowList();
bool IsOpenWindow(const Window* w);
// Takes a child window out of the frame's workspace; it goes on as a window
// of its own when it is still open.
void Detach(Window::Impl* d, bool keepOpen);
// A frame's menu bar takes the menus of the child window just activated (`sub`) and gives
// back those of the one before.
void JoinChildMenus(Window::Impl* frame, QMdiSubWindow* sub);
// Whether the keyboard is with this window, or with nobody.
bool HasKeyboard(const QWidget* outer);
// A drag that involves a closing window is forgotten.
void ForgetDrop(const Window* w);
} // namespace detail

} // namespace rt
