// The message-box service. Every message the suite shows goes through
// rt::Message; the window layer installs the on-screen handler, and tests (or
// programs running without a screen) install a scripted answerer.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace rt {

enum class Icon { None, Stop, Question, Exclamation, Information };

// Standard buttons; a set is the sum of its buttons. The result of a standard
// set is the value of the button pressed.
enum Button : int {
    ButtonOk = 1,
    ButtonYes = 2,
    ButtonNo = 4,
    ButtonAbort = 8,
    ButtonRetry = 16,
    ButtonIgnore = 32,
    ButtonCancel = 64,
    ButtonHelp = 128,
};

struct MessageRequest {
    std::string text;     // "|" and CR break lines
    std::string caption;
    Icon icon = Icon::None;
    int buttons = ButtonOk;            // a set of standard buttons, used when custom is empty
    std::string custom;                // "&Proceed|Cancel": result is the 1-based index
    int defaultButton = 0;             // a button value, or an index for a custom list; 0 = first
};

using MessageHandler = std::function<int(const MessageRequest&)>;

// Shows the message and returns the button pressed.
int Message(const MessageRequest& request);
// Shorthand for the common form.
int Message(std::string text, std::string caption = {}, Icon icon = Icon::None,
            int buttons = ButtonOk, int defaultButton = 0);

// Installs the handler; returns the previous one. With no handler installed a
// message is answered with its default button (or the first button).
MessageHandler SetMessageHandler(MessageHandler handler);

// Adds what runs before any message waits for the user: what must not stay held while a
// person reads a box (a data file's read lock, which keeps other programs from writing) is
// given back there.
void AddBeforeUserWait(std::function<void()> hook);

// The default answer of a request: its default button, else its first one.
int DefaultAnswer(const MessageRequest& request);

// Answers messages from a list, recording every request. Installs itself for
// its lifetime. When the list runs out, the default answer is given.
class ScriptedMessages {
public:
    explicit ScriptedMessages(std::vector<int> answers = {});
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    void Push(int answer) { answers_.push_back(answer); }
    const std::vector<MessageRequest>& Asked() const { return asked_; }
    void ClearAsked() { asked_.clear(); }

private:
    std::deque<int> answers_;
    std::vector<MessageRequest> asked_;
    MessageHandler previous_;
};

}  // namespace rt
