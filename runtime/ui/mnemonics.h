// Internal to runtime/ui: its own sources (and their tests) include it, no other library.
// Alt and a letter. A child window lives inside the frame's top-level window,
// so the toolkit sees its mnemonics and the frame menu's side by side, and
// two that share a letter cancel each other. The window that holds the
// focus comes first: when one of its visible, enabled controls (or its own
// menus) has the letter, it takes the key; otherwise the key goes on to the
// frame's menu.
#pragma once

namespace rt {

// Puts the program-wide keyboard watch in place; calling it again does
// nothing. Windows do it when they open.
void WatchMnemonics();

} // namespace rt
