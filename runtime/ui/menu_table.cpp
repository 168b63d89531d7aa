// Building a window's menu from its table.
#include "runtime/ui/menu_table.h"

#include "runtime/ui/window.h"

namespace rt {

// Adds each row in order, with its separator first; parents must precede children, which are
// attached by the parent's number. Hint and shortcut are dereferenced, so neither may be null.
void BuildMenu(Window& w, std::span<const MenuRow> rows) {
    for (const MenuRow& e : rows) {
        if (e.separatorBefore)
            w.MenuSeparator(e.parent);
        Control c = e.submenu ? w.Menu(e.number, e.caption, e.parent)
                              : w.Item(e.number, e.caption, e.parent);
        if (*e.hint)
            c.Hint(e.hint);
        if (*e.shortcut)
            c.Shortcut(e.shortcut);
    }
}

} // namespace rt
