// A menu written as a table: one row per menu or item, in screen order, built onto a window.
#pragma once

#include <span>

namespace rt {

class Window;

struct MenuRow {
    int number;
    int parent;               // 0: the menu bar
    const char* caption;
    const char* hint = "";     // status-bar text; "" none
    const char* shortcut = ""; // "Ctrl-S", "F10"; "" none
    bool submenu = false;
    bool separatorBefore = false;
};

// Adds every row to `w`'s menu, a parent before its children.
void BuildMenu(Window& w, std::span<const MenuRow> rows);

} // namespace rt
