// The picture window of the exchange field lists.
#include "exchange/enter_picture.h"

#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/base/value.h"
#include "runtime/ui/window.h"

namespace tdp {


// Shows the picture in a small window and hands back what was typed, trimmed, once OK takes it.
// The entry is bound to `text`, which holds 30 characters, so Update() has to run before `text` is
// read. Closing the window without an accepted OK leaves `answer` empty, and so does OK on a blank
// entry: to the caller both mean no new picture.
std::string EnterPicture(const std::string& picture) {
    rt::FixedText<30> text;
    text = picture;
    rt::Window w("Enter Picture...", 150, 50);
    w.SetFont("MS Sans Serif", 8);
    w.Centered();
    w.Prompt(kPicturePrompt, "Picture:", {6, 8, 34, 10});
    w.Entry(kPictureEntry, text, "@s30", {42, 7, 100, 11});
    w.Button(kPictureOk, "&OK", {38, 28, 50, 14}).Default();
    w.Button(kPictureCancel, "&Cancel", {92, 28, 50, 14});
    std::string answer;
    w.Open();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            w.Select(kPictureEntry);
            break;
        case rt::Event::Accepted:
            if (ev->control == kPictureEntry || ev->control == kPictureOk) {
                w.Update(kPictureEntry);
                const std::string_view typed = rt::Trim(text.str());
                if (!typed.empty() && typed.front() != '@') {
                    rt::Message("Pictures must begin with \"@\"", "Invalid Picture!",
                                rt::Icon::Information);
                    w.Select(kPictureEntry);
                    // Leaves only the switch, not the accept loop: the window stays open with the
                    // entry selected, and `answer` is still empty.
                    break;
                }
                if (ev->control == kPictureOk) {
                    answer = std::string(typed);
                    w.Post(rt::Event::CloseWindow);
                }
            } else if (ev->control == kPictureCancel) {
                w.Post(rt::Event::CloseWindow);
            }
            break;
        default:
            break;
        }
    }
    return answer;
}

} // namespace tdp
