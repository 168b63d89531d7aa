// Drag and drop between lists, in process: the source list gets Drag and
// answers with the value to drop (SetDropValue); the target then gets Drop.
#include "runtime/ui/window_impl.h"

namespace rt {

namespace {

struct PendingDrop {
    Window* source = nullptr;
    Window* target = nullptr;
    int targetControl = 0;
    std::string id;
};
PendingDrop g_drop;

} // namespace

namespace detail {
void ForgetDrop(const Window* w) {
    if (g_drop.source == w || g_drop.target == w)
        g_drop = {};
}
} // namespace detail

void DragBetween(Window& from, int fromControl, Window& to, int toControl) {
    const Ctl* src = from.impl()->Find(fromControl);
    const Ctl* dst = to.impl()->Find(toControl);
    if (!src || !dst || src->dragId.empty() || src->dragId != dst->dropId)
        return;
    g_drop = {&from, &to, toControl, src->dragId};
    EventRecord r;
    r.event = Event::Drag;
    r.control = fromControl;
    r.dragId = src->dragId;
    from.Post(r);
}

void Window::SetDropValue(const std::string& value) {
    if (g_drop.source != this || !g_drop.target || !detail::IsOpenWindow(g_drop.target))
        return;
    EventRecord r;
    r.event = Event::Drop;
    r.control = g_drop.targetControl;
    r.text = value;
    r.dragId = g_drop.id;
    Window* target = g_drop.target;
    g_drop = {};
    target->Post(r);
}

} // namespace rt
