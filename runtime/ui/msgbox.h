// The on-screen message box: our own window, modal to the calling thread only.
// Installed as the handler of rt::Message (runtime/base/message.h) when the
// program runs (rt::Run), unless a handler (a test's script) is already there.
#pragma once

#include "runtime/base/message.h"

namespace rt {

// Shows the request as a window on the current thread and waits for a button.
// Outside every thread it gives the default answer.
int ShowMessageBox(const MessageRequest& request);

// Installs ShowMessageBox unless another handler is installed already.
void InstallMessageBoxes();

// Captions of a request's buttons in their order on screen, and the result
// each gives.
struct MessageButton {
    std::string caption;
    int result = 0;
};
std::vector<MessageButton> MessageButtons(const MessageRequest& request);

// The lines of a message text: "|" and CR (with or without LF) break lines.
std::string MessageText(const std::string& text);

// Control numbers inside a message box window: buttons are 1..n in screen
// order, the text is kMessageTextControl.
constexpr int kMessageTextControl = 100;
constexpr int kMessageIconControl = 101;

} // namespace rt
