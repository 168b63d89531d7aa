// The client side of DiscPost's mail dialogue, after RFC 821: greeting, HELO,
// MAIL FROM, one RCPT TO per recipient, DATA, the message, QUIT.
//
// An engine over a QTcpSocket that runs without a window: it reports every
// step through its hooks (status text and trace key, failures for the error
// box, the end) and asks its hooks for the sender address and the message
// when it needs them. Every command goes out as soon as the reply before it
// has arrived whole; a reply that fails its stage's test ends the dialogue
// with the connection closed, as do a socket error, a dropped connection and
// a server that stays silent longer than the reply time-out.
#pragma once

#include "mailer/reply_reader.h"

#include <QAbstractSocket>
#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QTcpSocket;
class QTimer;

namespace tdp {

// The port of the service "smtp" over TCP, 25 when the lookup fails.
std::uint16_t SmtpPort();
// The HELO argument made from the local host name: blanks become full stops;
// control characters, which would break the command line, are left out.
std::string HeloName(const std::string& hostName);
// An address may go between "<" and ">" of a command only when it holds no
// control character, "<", ">" or blank.
bool UsableAddress(const std::string& address);

class SmtpDialogue : public QObject {
    Q_OBJECT
public:
    // Where a status text goes in the [Debug] trace.
    enum class Trace { Caption, Recipient };
    struct Status {
        std::string text;
        Trace trace = Trace::Caption;
        bool failedReply = false; // the server's reply failed its test: the panel's font shrinks
    };
    struct Hooks {
        std::function<void(const Status&)> status;
        std::function<void(const std::string&)> failure; // for the error box
        std::function<void()> done;                      // the server accepted the QUIT
        std::function<std::string()> sender;             // read when MAIL FROM goes out
        // The DATA payload, asked for on the go-ahead; nullopt and an error
        // text when it cannot be made.
        std::function<std::optional<std::string>(std::string& error)> message;
    };

    static constexpr int kDefaultReplyTimeoutMs = 5 * 60 * 1000;

    explicit SmtpDialogue(Hooks hooks, QObject* parent = nullptr);
    ~SmtpDialogue() override;

    void SetReplyTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

    // Starts a fresh submission: drops any dialogue under way, then connects
    // to host:port and announces the recipients in order.
    void Start(const std::string& host, std::uint16_t port, std::vector<std::string> recipients,
               std::string heloName);
    // Closes the connection at once (no QUIT) and forgets the dialogue.
    void ResetConnection();

    int Stage() const { return stage_; }
    bool Active() const { return active_; }

private:
    void SMTPLookup();
    void SMTPConnecting();
    void SMTPConnect();
    void SMTPRead();
    void SMTPDisconnect();
    void SMTPError(QAbstractSocket::SocketError error);
    void TimedOut();

    void Handle(const std::string& reply);
    void Send(const std::string& command);
    void SendMessage();
    void ReplyFailed(const std::string& reply);
    void Fail(const std::string& message);
    void Show(std::string text, Trace trace = Trace::Caption, bool failedReply = false);
    void Wait();

    Hooks hooks_;
    QTcpSocket* socket_ = nullptr;
    QTimer* timer_ = nullptr;
    ReplyReader replies_;
    std::deque<std::string> recipients_;
    std::string helo_;
    int stage_ = 0;
    bool active_ = false; // a dialogue is under way on the connection
    int timeoutMs_ = kDefaultReplyTimeoutMs;
};

} // namespace tdp
