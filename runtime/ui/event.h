// Events of windows and threads, and the key codes that alert keys report.
#pragma once

#include <string>

namespace rt {

enum class Event {
    None,
    // Field events: `control` names the control (or menu item) concerned.
    Accepted,     // button pressed, menu item chosen, entry completed, check or radio changed
    Selected,     // a control received the focus
    NewSelection, // a list or drop list highlighted another row; a sheet changed its tab
    Rejected,     // an entry refused its text (the picture did not take it)
    AlertKey,     // an alerted key or mouse button on a control (or the window: control 0)
    ScrollUp,     // immediate-mode list: the program answers these
    ScrollDown,
    PageUp,
    PageDown,
    ScrollTop,
    ScrollBottom,
    ScrollDrag,  // the user let go of the thumb; ThumbPosition() has its place (0..100)
    TabChanging, // a sheet is about to leave its tab
    Drag,        // a drag from this list ended on a list that takes its drag id
    Drop,        // something was dropped on this list; the event's `text` is the value
    // Window events (`control` is 0).
    OpenWindow,
    CloseWindow,
    CloseDown,
    GainFocus,
    LoseFocus,
    Sized,
    Moved,
    Timer,
    HeaderPressed, // a list's column header was clicked; keyCode: the column, 1-based
    Completed,     // the accept-all pass found every control valid
};

// Key codes: a Qt key combined with its modifiers (QKeyCombination::toCombined),
// plus the mouse codes below.
namespace key {
constexpr int MouseLeft = 0x7f000001;
constexpr int MouseLeft2 = 0x7f000002; // double click
constexpr int MouseRight = 0x7f000003;
constexpr int MouseRight2 = 0x7f000004;
// Alerting this reports every typed character (no Ctrl or Alt) as AlertKey
// with the character's code point in keyCode and its text in `text`
// (the locator of a browse).
constexpr int AnyCharacter = 0x7f000010;
constexpr int Insert = 0x01000006;            // Qt::Key_Insert
constexpr int Delete = 0x01000007;            // Qt::Key_Delete
constexpr int Enter = 0x01000004;             // Qt::Key_Return
constexpr int CtrlEnter = 0x04000000 | Enter; // Qt::ControlModifier
constexpr int Escape = 0x01000000;
// The ditto key: Ctrl with the key left of 1 or the quote key, whichever the
// keyboard layout gives.
constexpr int CtrlQuoteLeft = 0x04000000 | 0x60;
constexpr int CtrlApostrophe = 0x04000000 | 0x27;
} // namespace key

struct EventRecord {
    Event event = Event::None;
    int control = 0;          // control or menu number; 0 for window events
    int keyCode = 0;          // AlertKey: the key; NewSelection of a list: the mouse code
    bool rightButton = false; // NewSelection of a list caused by the right mouse button
    std::string text{};       // Drop: the value the source gave; AlertKey: a typed character
    std::string dragId{};
    bool inAcceptAll = false; // Accepted produced by the accept-all pass

    bool Is(Event e, int c) const { return event == e && control == c; }
};

const char* EventName(Event e);

} // namespace rt
