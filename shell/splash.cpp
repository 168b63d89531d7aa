// The splash window and the start-up sequence.
#include "shell/splash.h"

#include "core/calling.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "runtime/base/message.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/window.h"
#include "shell/about.h"
#include "shell/main_frame.h"

#include <QWidget>

namespace tdp {

void CloseSplash(rt::Long thread) {
    if (rt::Window* top = rt::TopWindow(thread); top && top->Title() == kSplashTitle)
        rt::Post(rt::Event::CloseWindow, 0, thread);
}

void SplashWindow() {
    ProcedureScope scope;
    {
        rt::Window w(std::string(kSplashTitle), 216, 56);
        w.Dialog().Centered();
        w.SetFont("MS Sans Serif", 8);
        w.Image(kSplashPicture, "tdp2000a.gif", {4, 4, 208, 39});
        w.String(kSplashVersion, rt::Bind(VersionText), "@s50", {4, 45, 208, 9});
        w.SetTimer(100);
        for (int key : {rt::key::MouseLeft, rt::key::MouseLeft2, rt::key::MouseRight}) {
            w.SetAlert(0, key);
            w.SetAlert(kSplashPicture, key);
        }
        w.Open();
        // No caption: the picture is the whole window.
        if (QWidget* top = w.Root() ? w.Root()->window() : nullptr) {
            top->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
            top->show();
        }
        while (auto ev = w.Accept()) {
            switch (ev->event) {
            case rt::Event::OpenWindow:
                w.Display();
                w.Select(kSplashPicture);
                break;
            case rt::Event::AlertKey:
                if (ev->keyCode == rt::key::MouseLeft || ev->keyCode == rt::key::MouseLeft2 ||
                    ev->keyCode == rt::key::MouseRight)
                    w.Post(rt::Event::CloseWindow);
                break;
            case rt::Event::Timer:
                w.Post(rt::Event::CloseWindow);
                break;
            default:
                rt::DefaultEvent(w, *ev);
                break;
            }
        }
    }
    StartupSequence();
}

void StartupSequence() {
    // The wizard edits the settings globals itself: what follows sees the user's choices,
    // also those of a wizard that was cancelled.
    if (SetupWizardComplete == 0)
        CallProcedure(kSetupWizard);

    if (ShowTips != 0) {
        if (DbgMode != 0) {
            rt::Message("Add Tips", "Introduction", rt::Icon::None, rt::ButtonOk);
            CallProcedure(kBrowseTDPTips);
        } else {
            CallRequest = ChangeRequest;
            CallProcedure(kUpdateTDPTips);
        }
    }

    // The frame opens each as if its menu item had been chosen. A number the frame has not
    // published would be no command at all.
    if (FrameThread != 0) {
        const struct {
            rt::Byte chosen;
            rt::Long command;
        } browses[] = {
            {SU_Songs, FrameMenu.Songs},
            {SU_Albums, FrameMenu.Albums},
            {SU_Playlists, FrameMenu.PlayLists},
            {SU_Labels, FrameMenu.Labels},
        };
        for (const auto& b : browses)
            if (b.chosen != 0 && b.command != 0)
                rt::Post(rt::Event::Accepted, static_cast<int>(b.command), FrameThread);
    }
}

} // namespace tdp
