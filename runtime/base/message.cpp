// The message-box service every message of the suite goes through.
#include "runtime/base/message.h"

#include <utility>

namespace rt {
namespace {

// A static inside the function is built at its first use, so a handler can be installed during
// static initialisation of another source file.
MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}

int CountCustom(const std::string& custom) {
    int n = 1;
    for (char c : custom)
        if (c == '|')
            ++n;
    return n;
}

}  // namespace

int DefaultAnswer(const MessageRequest& r) {
    // A custom list takes precedence over the standard buttons, and its answers are 1-based
    // positions instead of button values.
    if (!r.custom.empty()) {
        int n = CountCustom(r.custom);
        return (r.defaultButton >= 1 && r.defaultButton <= n) ? r.defaultButton : 1;
    }
    if (r.defaultButton != 0 && (r.buttons & r.defaultButton))
        return r.defaultButton;
    // Button values are single bits, so the lowest one set wins: Yes + No + Cancel (70) gives Yes
    // (2).
    for (int b = ButtonOk; b <= ButtonHelp; b <<= 1)
        if (r.buttons & b)
            return b;
    return ButtonOk;
}

namespace {
std::vector<std::function<void()>>& BeforeUserWait() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
} // namespace

void AddBeforeUserWait(std::function<void()> hook) {
    BeforeUserWait().push_back(std::move(hook));
}

int Message(const MessageRequest& request) {
    // The hooks run in the order they were added, even when no handler is installed and the
    // default answer follows at once.
    for (const auto& hook : BeforeUserWait())
        hook();
    const MessageHandler& h = Handler();
    return h ? h(request) : DefaultAnswer(request);
}

int Message(std::string text, std::string caption, Icon icon, int buttons, int defaultButton) {
    MessageRequest r;
    r.text = std::move(text);
    r.caption = std::move(caption);
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return Message(r);
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

ScriptedMessages::ScriptedMessages(std::vector<int> answers)
    : answers_(answers.begin(), answers.end()) {
    // The handler captures this, so the object must stay at its address while installed. Nested
    // instances have to end in reverse order, because each destructor puts back the handler it
    // replaced.
    previous_ = SetMessageHandler([this](const MessageRequest& r) {
        asked_.push_back(r);
        if (answers_.empty())
            return DefaultAnswer(r);
        int a = answers_.front();
        answers_.pop_front();
        return a;
    });
}

ScriptedMessages::~ScriptedMessages() { SetMessageHandler(std::move(previous_)); }

}  // namespace rt
