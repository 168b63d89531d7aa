// Internal to runtime/ui: its own sources (and their tests) include it, no other library.
// Where a window of its own opens (a message box, a standard dialog, a
// window over another of its thread): centred over the window that raised
// it, wholly on the screen, and a transient of that window's top-level
// window, so that the window manager keeps it above and treats it as its
// dialog rather than as a window of its own.
#pragma once

class QRect;
class QWidget;

namespace rt {

// The widget's outer rectangle on the screen: a top-level window's frame, or
// a child widget's (a child window in the frame's workspace) own rectangle.
QRect ScreenRect(const QWidget* w);

// A window manager places and frames a new top-level window only once it is mapped: a box
// raised right after its owner opened (the first start's question, right after the frame)
// waits for that, up to a second, before it is shown, so that it centres over where the owner
// really is. Only a thread waits (the main fiber runs the event loop).
void AwaitPlacement(const QWidget* owner);

// Makes owner's top-level window the transient parent of the top-level `window`. The window
// manager reads it when the window is mapped, so this comes before the window is first shown.
void SetOwner(QWidget* window, const QWidget* owner);

// Moves the top-level `window` so that its frame is centred over `owner`
// (over the screen when there is no owner) and lies within the screen's
// available area, and makes owner's top-level window its transient parent.
void PlaceOver(QWidget* window, const QWidget* owner);

} // namespace rt
