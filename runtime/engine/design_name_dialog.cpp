// The design name window.
#include "runtime/engine/design_name_dialog.h"

#include "runtime/base/text.h"
#include "runtime/ui/window.h"

namespace rt::engine {

std::optional<std::string> AskDesignName(const std::string& title, std::string_view proposed) {
    // Longer than a name may be, so that a name too long is seen and refused with its reason.
    rt::FixedText<64> name;
    name = proposed;
    rt::Window w(title, 200, 46);
    w.Dialog();
    w.Centered();
    w.SetFont("MS Sans Serif", 8);
    w.Prompt(kNamePrompt, "Design &Name:", {6, 8, 50, 10});
    w.Entry(kNameEntry, name, "@s64", {58, 6, 136, 12});
    w.Button(kNameOk, "OK", {88, 26, 50, 14}).Default();
    w.Button(kNameCancel, "Cancel", {144, 26, 50, 14});
    std::optional<std::string> out;
    w.Open();
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow)
            w.Select(kNameEntry);
        if (ev->event != rt::Event::Accepted)
            continue;
        if (ev->control == kNameOk) {
            w.Update();
            out = std::string(rt::RTrim(name.str()));
            w.Post(rt::Event::CloseWindow);
        } else if (ev->control == kNameCancel) {
            w.Post(rt::Event::CloseWindow);
        }
    }
    return out;
}

} // namespace rt::engine
