// Windows, controls and the event loop: how every window of the suite is
// written.
//
// A window procedure is one function with three parts, the way the designs
// describe it:
//
//     void UpdateCategories() {
//         rt::Window w("Update Categories", 168, 55);        // design size in dialog units
//         w.Prompt(1, "&Category:", {4, 8, 40, 10});
//         w.Entry(2, CAT.Category, "@s30", {48, 8, 100, 10});  // bound to its variable
//         w.Button(3, "&Ok", {60, 34, 45, 14}).Icon("OK.ICO").Default();
//         w.Button(4, "Cancel", {110, 34, 45, 14});
//         // open routine: files, settings, positions ...
//         w.Open();
//         while (auto ev = w.Accept()) {          // the event loop
//             switch (ev->event) {
//             case rt::Event::OpenWindow: w.Select(2); break;
//             case rt::Event::Accepted:
//                 if (ev->control == 3) w.AcceptAll();        // checks every control,
//                 if (ev->control == 4) w.Post(rt::Event::CloseWindow);
//                 break;
//             case rt::Event::Completed: ... write ...; w.Post(rt::Event::CloseWindow); break;
//             case rt::Event::Rejected: rt::Beep(); w.Display(ev->control); w.Select(ev->control);
//             break; default: break;
//             }
//         }
//         // close routine: save the position, release files ...
//     }                                          // the window closes when `w` goes
//
// Rules the runtime keeps for you:
// - The procedure runs on a cooperative thread (thread.h). Accept() waits for
//   the next event of this window and lets every other thread run meanwhile.
//   Calling another window procedure from inside the loop is a plain call: the
//   callee's window is modal on this thread only, other threads stay live.
//   rt::Start(Procedure, 25000) runs a procedure on a thread of its own; while
//   a frame window is open (Frame()), windows of other threads open inside it.
// - The first event is OpenWindow. After CloseWindow or CloseDown has been
//   handed out, the next Accept() ends the loop (KeepOpen() cancels that for
//   CloseWindow). CloseDown reaches every window of a thread, uppermost first;
//   a frame, before it takes CloseWindow or CloseDown, closes every other
//   thread down one after another and waits until each has ended.
// - Controls bound to variables: before each wait the window shows every
//   variable whose value changed (a display refresh); Display() forces it.
//   When a control is completed (Accepted) its text has already gone into the
//   variable through the picture; a text the picture does not take gives
//   Rejected instead and leaves the variable alone. An entry for text never
//   takes more characters than its picture and its variable hold.
// - AcceptAll() (a form's OK) hands out Accepted (inAcceptAll set) for every
//   visible, enabled editable control in declaration order, then Completed.
//   A check that fails calls Select() on its control: that ends the pass.
//   No display refresh happens while the pass runs.
// - Events: w.Post() queues an event for this window; rt::Post(event,
//   control, thread) for whichever window is uppermost on a thread (the
//   frame's menu commands are posted this way). Timer events come every
//   SetTimer() hundredths; Sized, GainFocus, Moved when the user does so.
//   Alerted keys come as AlertKey with ev->keyCode (event.h: key::...).
//   Esc that nothing alerts closes a window as its close box does
//   (CloseWindow, with KeyCode() Esc). Alt and a letter go to the focused
//   window's own mnemonics before the frame menu's.
// - Lists show rows through the list model (listmodel.h) in a list format;
//   Immediate() lists leave scrolling to the program (ScrollUp ... ScrollDrag,
//   SetThumb, VisibleRows, SetChoice). A right click gives NewSelection with
//   rightButton set; Popup("&Insert|~&Change|-|&Select") returns 1..n or 0.
// - Messages go through rt::Message (runtime/base/message.h): on screen a
//   window of our own, modal to the calling thread only, centred over the
//   window that raised it (or the frame) and its transient. Standard dialogs
//   (dialogs.h) wait the same way. Tests answer both from scripts
//   (ScriptedMessages, ScriptedDialogs), or press the real buttons.
// - Sizes and positions are dialog units of the window font. The design font
//   "MS Sans Serif" 8 is drawn as "Liberation Sans" 8 (see DesignFont), and a
//   horizontal unit is a quarter of the font's average character width, a
//   vertical unit an eighth of its height, as the designs assume.
// - Control numbers are the designs' equates; menu items and toolbar buttons
//   take negative numbers. ControlType gives the type numbers the resizer and
//   the control enumeration report. The window is the ControlLayout of the
//   resizer (resizer.h) and the WindowGeometry of the position store
//   (positions.h): InitResizer(r, w, 2); RestoreWindowPosition(w, ini, sect).
#pragma once

#include "runtime/base/value.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/event.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/resizer.h"
#include "runtime/ui/thread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QWidget;
class QAbstractItemModel;
class QMainWindow;

namespace rt {

class ListModel;
class ListRows;

enum class ControlType : int {
    None = 0,
    Region = 1,
    String = 2,
    Image = 3,
    Line = 5,
    Box = 6,
    Entry = 8,
    Button = 9,
    Prompt = 10,
    Option = 11,
    Check = 12,
    Group = 13,
    List = 14,
    Combo = 15,
    Spin = 16,
    Text = 17,
    Menu = 19,
    Item = 20,
    Radio = 21,
    DropList = 33,
    DropCombo = 34,
    Progress = 35,
    Sheet = 36,
    Tab = 37,
};

// Position and size in dialog units.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The family a design names drawn with the fonts every machine has.
std::string DesignFont(const std::string& family);

class Window;

// An entry's own texts for values its picture cannot stand for; each answers nullopt for
// what the picture handles.
struct ValueTexts {
    std::function<std::optional<std::string>(const Value&)> show;
    std::function<std::optional<Value>(std::string_view)> read;
};

// A handle on one control of a window, for chaining settings at declaration
// (w.Button(3, "&Ok", r).Icon("OK.ICO").Default()) and later use.
class Control {
public:
    Control(Window* w, int number) : w_(w), n_(number) {}
    int Number() const { return n_; }
    ControlType Type() const;
    QWidget* Widget() const;

    Control& Text(const std::string& text);
    Control& Icon(const std::string& file);
    Control& Tip(const std::string& tip);
    Control& Default(bool on = true);
    Control& Hide(bool hidden = true);
    Control& Disable(bool disabled = true);
    Control& ReadOnly(bool on = true);
    Control& Font(const std::string& family, int points, bool bold = false);
    Control& Picture(const std::string& picture);
    Control& Range(int low, int high, int step = 1);  // spin, progress
    Control& Values(std::string on, std::string off); // check box: values it stores
    Control& Value(std::string value);                // radio: value it stands for
    Control& Hint(const std::string& hint);           // menu item: status-bar text
    Control& Shortcut(const std::string& text);       // menu item: "Ctrl-S", "F10"
    Control& Immediate(bool on = true);               // list: the program scrolls it
    Control& In(int parent);                          // put on a tab (or in an option)
    Control& Alert(int keyCode);                      // report this key as AlertKey
    Control& DragId(const std::string& id);           // list: drags carry this id
    Control& DropId(const std::string& id);           // list: takes drops of this id

private:
    Window* w_;
    int n_;
};

struct WindowInfo {
    Long thread = 0;
    std::string title;
    bool frame = false;
    bool modal = false;       // a dialog over another window of its thread
    std::uint32_t handle = 0; // a number of its own, never reused in the run
    Window* window = nullptr;
};

class Window : public ControlLayout, public WindowGeometry {
public:
    // Title and design size in dialog units.
    Window(std::string title, int width, int height);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // ---- declaration (before or after Open) ----
    Window& Frame();  // the application frame: child windows of other threads live in it
    Window& Dialog(); // a top-level dialog, never a child of the frame
    Window& Resizable(bool on = true);
    Window& SetFont(const std::string& family, int points);
    Window& Centered();

    Control Prompt(int n, const std::string& text, Rect r);
    Control String(int n, const std::string& text, Rect r);
    Control String(int n, Binding b, const std::string& picture, Rect r);
    Control Entry(int n, Binding b, const std::string& picture, Rect r);
    Control TextBox(int n, Binding b, Rect r); // multi-line text
    Control Check(int n, const std::string& text, Binding b, Rect r);
    Control Option(int n, const std::string& caption, Binding b, Rect r);
    Control Radio(int n, int option, const std::string& text, Rect r);
    Control Spin(int n, Binding b, int low, int high, Rect r, int step = 1);
    Control DropList(int n, Binding b, Rect r);
    Control DropCombo(int n, Binding b, Rect r);
    Control Combo(int n, Binding b, Rect r); // an entry with a list to pick from
    Control Button(int n, const std::string& text, Rect r);
    Control Sheet(int n, Rect r, bool wizard = false); // wizard: tabs hidden
    Control Tab(int n, int sheet, const std::string& caption);
    Control List(int n, Rect r, const std::string& format = {});
    Control Progress(int n, Rect r, Binding b = {});
    Control Image(int n, const std::string& file, Rect r);
    Control Box(int n, Rect r);
    Control Line(int n, Rect r); // horizontal when wider than high
    Control Group(int n, const std::string& caption, Rect r);
    Control Region(int n, Rect r);
    // Menus: parent 0 is the menu bar. A menu number of 0 gets one of its own.
    Control Menu(int n, const std::string& caption, int parent = 0);
    Control Item(int n, const std::string& caption, int parent);
    void MenuSeparator(int parent);
    Control ToolButton(int n, const std::string& text, const std::string& icon = {});
    Control ToolImage(int n, const std::string& file);
    template <class T> Control Entry(int n, T& var, const std::string& picture, Rect r) {
        return Entry(n, Bind(var), picture, r);
    }
    template <class T> Control Check(int n, const std::string& text, T& var, Rect r) {
        return Check(n, text, Bind(var), r);
    }
    template <class T> Control Option(int n, const std::string& caption, T& var, Rect r) {
        return Option(n, caption, Bind(var), r);
    }
    template <class T> Control Spin(int n, T& var, int low, int high, Rect r, int step = 1) {
        return Spin(n, Bind(var), low, high, r, step);
    }
    template <class T> Control TextBox(int n, T& var, Rect r) { return TextBox(n, Bind(var), r); }

    Control operator[](int n) { return Control(this, n); }
    bool Has(int n) const;

    // ---- the event loop ----
    void Open();
    std::optional<EventRecord> Accept();
    void KeepOpen(); // while handling CloseWindow: stay open
    void Post(Event e, int control = 0);
    void Post(const EventRecord& r);
    // Runs the accepted handling of every entry-like control in turn; the
    // first one that fails (Rejected, or the program calls Select) ends the
    // pass; Completed follows when all passed.
    void AcceptAll();
    bool InAcceptAll() const;
    void Close(); // also done by the destructor
    bool IsOpen() const;
    // A window is held (takes no input) while a window or dialog above it on
    // its thread is open. A held frame keeps its child windows live.
    void SetHeld(bool held);
    bool Held() const;

    // ---- controls at run time ----
    void Display(int n = 0); // variables to controls (0: all)
    void Update(int n = 0);  // controls to variables (0: all)
    void Select(int n);      // focus
    int Focus() const;       // number of the focused control, 0 none
    void Hide(int n, bool hidden = true);
    void Unhide(int n) { Hide(n, false); }
    bool Hidden(int n) const;
    void Enable(int n, bool on = true);
    void Disable(int n) { Enable(n, false); }
    bool Disabled(int n) const;
    void SetText(int n, const std::string& text); // caption, or an entry's shown text
    std::string GetText(int n) const;
    void SetPicture(int n, const std::string& picture);
    std::string GetPicture(int n) const;
    // Values an entry's picture cannot stand for (a bare year in a date field): shown as the
    // texts `texts.show` gives and read back through `texts.read`, ahead of the picture.
    void SetValueTexts(int n, ValueTexts texts);
    void SetDefault(int n);
    void SetIcon(int n, const std::string& file);
    void SetImage(int n, const std::string& file);
    void SetReadOnly(int n, bool on);
    void SetFont(int n, const std::string& family, int points, bool bold = false);
    void SetProgress(int n, int value);
    int GetProgress(int n) const;
    ControlType Type(int n) const;
    Rect Position(int n) const;
    void SetPosition(int n, Rect r);
    std::vector<int> ControlNumbers() const; // ascending
    QWidget* Widget(int n) const;
    void SetAlert(int n, int keyCode, bool on = true); // n = 0: the window itself

    // Lists, drop lists, sheets and option groups.
    int Choice(int n) const; // 1-based highlighted row / tab / radio; 0 none
    void SetChoice(int n, int choice);
    // A list (and a drop list given a format) shows its rows through the
    // list model of listmodel.h; the program changes rows through Model(n)
    // so the view follows.
    ListModel* Model(int n) const;
    void SetRows(int n, std::shared_ptr<const ListRows> rows);
    void SetModel(int n, QAbstractItemModel* model, int column = 0); // any other model
    void SetItems(int n, const std::vector<std::string>& items);     // one text per row
    int VisibleRows(int n) const; // lines a list shows at its height
    void SetFormat(int n, const std::string& format);
    std::string Format(int n) const;    // the present format, with the user's changes
    void SetThumb(int n, int position); // immediate list: 0..100
    int Thumb(int n) const;
    void ShowScrollBar(int n, bool on);
    void SetTabCaption(int tab, const std::string& caption);
    void SetTabBold(int tab, bool bold);
    // Drag and drop: while handling Drag, give the value the target receives.
    void SetDropValue(const std::string& value);

    // ---- the window itself ----
    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }
    void SetWindowIcon(const std::string& file);
    void SetHelp(const std::string& keyword) { help_ = keyword; }
    const std::string& Help() const { return help_; }
    void SetMinimumSize(int width, int height);
    void SetTimer(int hundredths); // 0 stops it
    int TimerInterval() const { return timer_; }
    Rect GetWindowRect() const;
    void SetWindowRect(Rect r);
    bool Maximized() const;
    void SetMaximized(bool on) override;
    bool Minimized() const;
    void SetDeferMoves(int count); // > 0: moves are applied together; < 0 or 0: at once
    int DeferMoves() const { return defer_; }
    Long OwnerThread() const { return thread_; }
    bool IsFrame() const { return frame_; }
    QWidget* Root() const;
    QMainWindow* MainWindow() const;
    // Dialog units of this window's font.
    int PixelsX(int dlu) const;
    int PixelsY(int dlu) const;
    int UnitsX(int pixels) const;
    int UnitsY(int pixels) const;

    // ControlLayout, for the resizer (dialog units).
    ResizerRect WindowRect() const override;
    std::vector<LayoutControl> Controls() const override;
    void PlaceControls(std::span<const ControlMove> moves) override;
    // WindowGeometry, for the position store (pixels of the outer window).
    WindowPlacement NormalGeometry() const override;
    void SetNormalGeometry(const WindowPlacement& r) override;
    bool IsMaximized() const override { return Maximized(); }
    bool IsMinimized() const override { return Minimized(); }
    bool IsResizable() const override;

    struct Impl;
    Impl* impl() const { return d_.get(); }

private:
    friend class Control;
    friend struct Impl;
    std::unique_ptr<Impl> d_;
    std::string title_;
    std::string help_;
    int timer_ = 0;
    int defer_ = 0;
    Long thread_ = 0;
    bool frame_ = false;
};

// Every open window of this program, in the order they opened.
std::vector<WindowInfo> OpenWindows();
// The uppermost window of a thread (0: the current one), or nullptr.
Window* TopWindow(Long thread = 0);
// The frame window, or nullptr.
Window* FrameWindow();
// The window a box or window a thread (0: the current one) opens goes over, and stays above:
// its uppermost window on screen, never a hidden or minimized one; else the frame; else
// nullptr.
Window* OwnerWindow(Long thread = 0);

// The desktop session. Asked whether it may end, the program says yes at
// once and goes on: another program may still call the end off. When the
// session really ends, SessionEnds() posts CloseDown to the frame's thread,
// and the frame closes every other thread down before itself; false when no
// frame is open.
bool SessionEnds();
// From now on the session manager's order to quit reaches SessionEnds()
// while a frame is open, instead of stopping the event loop under every
// window; without a frame it goes on to the toolkit as before. Calling it
// again does nothing.
void CloseDownOnSessionEnd();

// The frame's Window menu: arrange the child windows. ArrangeIcons lines the
// minimized ones up along the bottom, in rows when they do not fit in one.
void TileWindows();
void CascadeWindows();
void ArrangeIcons();
// The thread of the frame's active child window (the one last activated when the frame
// itself is not active), or 0 when the frame has none.
Long ActiveChildThread();

// A drag from one list onto another, as the mouse does it: the source gets
// Drag; when it answers with SetDropValue the target gets Drop.
void DragBetween(Window& from, int fromControl, Window& to, int toControl);

// Popup menu from text: "&Insert|~&Change|-|&Select" ("~" greyed, "-" a
// separator). Returns the chosen item counted without separators, 0 for none.
int Popup(const std::string& text);

// The key code of the last key or mouse event any window reported (AlertKey,
// a right-button NewSelection); SetKeyCode(0) forgets it, so that a click
// meant for one window is not taken up by the next.
int KeyCode();
void SetKeyCode(int code);

// Sounds the bell; Beeps() counts them (tests).
void Beep();
int Beeps();
// The busy cursor over every window of the program while held.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Clipboard text, and the edit actions on the focused control.
std::string ClipboardText();
void SetClipboardText(const std::string& text);
void EditCut();
void EditCopy();
void EditPaste();

// Where images and icons named by the designs are looked for, besides the
// current directory.
void AddImageFolder(const std::string& folder);
std::string FindImage(const std::string& name);

} // namespace rt
