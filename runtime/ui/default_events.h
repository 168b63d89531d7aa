// The handling every window gives the events it leaves alone.
//
// An event loop handles the events it has work for and hands every other one here:
//
//     while (auto ev = w.Accept()) {
//         switch (ev->event) {
//         case rt::Event::OpenWindow: w.Select(2); break;
//         case rt::Event::Accepted: ... break;
//         default: rt::DefaultEvent(w, *ev); break;
//         }
//     }
//
// A window that departs from it handles that event itself (a form that refreshes with more
// care), and the rest still comes here. A window that is not to be redisplayed when it comes
// back to the front says so (FocusRefresh::None): an entry keeps the text typed into it.
#pragma once

namespace rt {

class Window;
struct EventRecord;

// What gaining the focus does: redisplay every control from its variable, or nothing.
enum class FocusRefresh { Redisplay, None };

// Gaining the focus redisplays every control (unless `onFocus` says not to); a control that
// rejected its input beeps, shows its variable again and takes the focus back; Esc alerted
// on the window closes it as its close box does. Every other event is left as it is.
void DefaultEvent(Window& w, const EventRecord& ev, FocusRefresh onFocus = FocusRefresh::Redisplay);

} // namespace rt
