// SelectAddMode: asks how a new album is entered (compilation, single artist or normal).
#include "catalogue/songs/update_song.h"
#include "core/procedures.h"
#include "runtime/base/text.h"
#include "runtime/ui/window.h"

namespace tdp {

std::string SelectAddMode() {
    ProcedureScope scope;
    rt::FixedText<20> choice("Compilation");
    rt::Window w("Select Add Mode", 124, 78);
    w.SetFont("MS Sans Serif", 8);
    w.Option(kAddModeOption, "Mode", choice, {6, 4, 112, 50});
    w.Radio(kAddModeCompilation, kAddModeOption, "Compilation", {14, 15, 96, 10})
        .Value("Compilation");
    w.Radio(kAddModeSingle, kAddModeOption, "Single Artist", {14, 27, 96, 10})
        .Value("Single Artist");
    w.Radio(kAddModeNormal, kAddModeOption, "Normal", {14, 39, 96, 10}).Value("Normal");
    w.Button(kAddModeOk, "&Ok", {38, 59, 48, 14}).Icon("OK.ICO").Default();
    w.Open();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            w.Select(kAddModeCompilation);
            break;
        case rt::Event::Accepted:
            if (ev->control == kAddModeOk) {
                w.Update(kAddModeOption);
                w.Post(rt::Event::CloseWindow);
            }
            break;
        default:
            break;
        }
    }
    // Leaving by the close box or Esc keeps the choice the window started with.
    return choice.str();
}

} // namespace tdp
