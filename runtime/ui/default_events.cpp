// The handling every window gives the events it leaves alone.
#include "runtime/ui/default_events.h"

#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace rt {

// Answers events a window did not claim, from one switch: a rejected control is redisplayed before
// it is selected, and Esc only posts CloseWindow, so closing still passes through the window's
// event queue.
void DefaultEvent(Window& w, const EventRecord& ev, FocusRefresh onFocus) {
    switch (ev.event) {
    case Event::GainFocus:
        if (onFocus == FocusRefresh::Redisplay)
            w.Display();
        break;
    case Event::Rejected:
        Beep();
        w.Display(ev.control);
        w.Select(ev.control);
        break;
    case Event::AlertKey:
        if (ev.keyCode == key::Escape)
            w.Post(Event::CloseWindow);
        break;
    default:
        break;
    }
}

} // namespace rt
