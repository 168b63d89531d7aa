// The "CDDB Submission" dialog over the SMTP dialogue.
#include "mailer/submit_form.h"

#include "mailer/smtp_dialogue.h"
#include "mailer/submission_input.h"
#include "runtime/base/message.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/window.h"

#include <QFrame>
#include <QHostInfo>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <deque>
#include <string>

namespace tdp {
namespace {

constexpr const char* kStatusFont = "MS Sans Serif";

// Failures reach the window's thread through this queue: the dialogue's
// hooks run from the socket's signals, where no message box may wait.
struct Inbox {
    rt::Window* w = nullptr;
    std::deque<std::string> failures;
    bool traceFailed = false;

    void Report(std::string text) {
        failures.push_back(std::move(text));
        // The dialog keeps no timer of its own, so a Timer event is the knock.
        w->Post(rt::Event::Timer);
    }
};

std::string UnableToWrite() {
    return "Unable to write to " + rt::IniFilePath(kMailerIni).string();
}

// The standard error box: the failure is shown and the program goes on.
void ShowFailure(const std::string& text) {
    rt::Message(text, "DiscPost", rt::Icon::Stop);
}

void StylePanel(rt::Window& w) {
    auto* panel = qobject_cast<QLabel*>(w.Widget(kSubmitStatusBar));
    if (!panel)
        return;
    panel->setAlignment(Qt::AlignCenter);
    panel->setWordWrap(true);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::blue);
    p.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(p);
}

// The status of a dialogue step: the panel's caption, then the trace.
void ShowStatus(rt::Window& w, Inbox& inbox, const SmtpDialogue::Status& s) {
    // The panel is one line high: a server's reply shows without its line
    // ends, wrapped into the panel when it is long.
    w.SetText(kSubmitStatusBar, OneLine(s.text));
    if (s.failedReply)
        w.SetFont(kSubmitStatusBar, kStatusFont, 8, true);
    const char* key = s.trace == SmtpDialogue::Trace::Recipient ? "Recipient" : "Caption";
    // One box for a trace that cannot be written is enough: the dialogue
    // goes on without it.
    if (!rt::PutIni(kMailerIni, "Debug", key, OneLine(s.text)) && !inbox.traceFailed) {
        inbox.traceFailed = true;
        inbox.Report(UnableToWrite());
    }
}

// Begins the submission; false (and the box) when the trace cannot be
// written, and then nothing more of it runs.
bool FormActivate(rt::Window& w, SmtpDialogue& dialogue, int replyTimeoutMs) {
    w.SetText(kSubmitStatusBar, "Ready");
    dialogue.ResetConnection();
    if (!rt::PutIni(kMailerIni, "Debug", "Stage", "Form Open"))
        return false;
    std::vector<std::string> recipients = SubmissionRecipients();
    if (!rt::PutIni(kMailerIni, "Debug", "Stage", "Recipients Added"))
        return false;
    if (replyTimeoutMs > 0)
        dialogue.SetReplyTimeout(replyTimeoutMs);
    if (!rt::PutIni(kMailerIni, "Debug", "Stage", "SMTP Initialized"))
        return false;
    dialogue.Start(MailServer(), SmtpPort(), std::move(recipients),
                   HeloName(QHostInfo::localHostName().toStdString()));
    return true;
}

} // namespace

void CDDBSubmit(int replyTimeoutMs) {
    rt::Window w("CDDB Submission", 237, 52);
    w.Dialog();
    w.Centered();
    w.SetFont("MS Sans Serif", 8);
    w.SetWindowIcon("SMCD.ICO");
    w.Button(kSubmitExit, "E&xit", {178, 30, 48, 15}).Default();
    w.String(kSubmitStatusBar, "Status", {8, 9, 219, 17}).Font(kStatusFont, 10, true);
    StylePanel(w);
    // Of the title bar's buttons only the system menu's close.
    w.Root()->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    w.SetAlert(0, rt::key::Escape);

    Inbox inbox;
    inbox.w = &w;
    SmtpDialogue::Hooks hooks;
    hooks.status = [&](const SmtpDialogue::Status& s) { ShowStatus(w, inbox, s); };
    hooks.failure = [&](const std::string& text) { inbox.Report(text); };
    // As the Exit button's click: the dialog closes once the handling of the
    // last reply has returned.
    hooks.done = [&] { w.Post(rt::Event::Accepted, kSubmitExit); };
    hooks.sender = [] { return SenderAddress(); };
    hooks.message = [](std::string& error) { return ReadSubmission(error); };
    // Declared after the window, so it goes first: closing the dialog drops
    // the connection at once.
    SmtpDialogue dialogue(std::move(hooks));

    w.Open();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            // Once, on the first showing: a later activation (after an error
            // box, say) must not send the submission again.
            w.Select(kSubmitExit);
            if (!FormActivate(w, dialogue, replyTimeoutMs))
                ShowFailure(UnableToWrite());
            break;
        case rt::Event::Timer:
            while (!inbox.failures.empty()) {
                const std::string text = std::move(inbox.failures.front());
                inbox.failures.pop_front();
                ShowFailure(text);
            }
            break;
        case rt::Event::Accepted:
            if (ev->control == kSubmitExit)
                w.Post(rt::Event::CloseWindow);
            break;
        default:
            rt::DefaultEvent(w, *ev); // Esc closes
            break;
        }
    }
}

} // namespace tdp
