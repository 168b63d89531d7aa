// The key codes of the contents window's selection rules: a mouse button or key code plus 256
// with Shift and 512 with Ctrl, and how the list's reported gestures map onto them.
#pragma once

namespace tdp {

namespace selkey {
constexpr int MouseLeft = 1;
constexpr int MouseRight = 2;
constexpr int MouseLeft2 = 5; // double click
constexpr int PageUp = 33, PageDown = 34, End = 35, Home = 36, Up = 38, Down = 40;
constexpr int ShiftKey = 16, CtrlKey = 17;
constexpr int Shift = 256, Ctrl = 512;
constexpr int ShiftMouseLeft = Shift + MouseLeft; // 257
constexpr int ShiftAlone = Shift + ShiftKey;      // 272
constexpr int CtrlMouseLeft = Ctrl + MouseLeft;   // 513
constexpr int CtrlMouseLeft2 = Ctrl + MouseLeft2; // 517
constexpr int CtrlAlone = Ctrl + CtrlKey;         // 529
} // namespace selkey

// The selection key code of a gesture the list reported with a runtime key code; 0 for none.
int SelectionKey(int keyCode);

// Whether a key code stretches a Shift range.
bool IsShiftRange(int key);

} // namespace tdp
