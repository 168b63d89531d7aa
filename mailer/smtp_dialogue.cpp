// The SMTP dialogue's stage machine over a QTcpSocket.
#include "mailer/smtp_dialogue.h"

#include "mailer/encoding.h"

#include <QTcpSocket>
#include <QTimer>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>

namespace tdp {
namespace {

// What the dialogue waits for after each command.
enum StageValue : int {
    kWelcome = 0,
    kHelo = 3,
    kMailFrom = 4,
    kRecipient = 5,
    kData = 6,
    kMessage = 7,
    kQuit = 8,
};

// The error number the system gives for a failure Qt reports by kind.
int ErrorNumber(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return ECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError:
        return ECONNRESET;
    case QAbstractSocket::HostNotFoundError:
        return EHOSTUNREACH;
    case QAbstractSocket::SocketAccessError:
        return EACCES;
    case QAbstractSocket::SocketResourceError:
        return ENOBUFS;
    case QAbstractSocket::SocketTimeoutError:
        return ETIMEDOUT;
    case QAbstractSocket::NetworkError:
        return ENETUNREACH;
    case QAbstractSocket::AddressInUseError:
        return EADDRINUSE;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return EOPNOTSUPP;
    default:
        return EIO;
    }
}

// The last line of a reply, without its line end.
std::string LastLine(const std::string& reply) {
    std::string body = reply;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
        body.pop_back();
    const std::size_t lf = body.rfind('\n');
    return lf == std::string::npos ? body : body.substr(lf + 1);
}

// A server's reply as the status shows (and the trace records) it: no more
// than the longest line the protocol allows, cut between characters.
std::string Shortened(const std::string& reply) {
    constexpr std::size_t kShown = 512;
    if (reply.size() <= kShown)
        return reply;
    std::size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(reply[end]) & 0xC0) == 0x80)
        --end;
    return reply.substr(0, end) + "...";
}

// An address as an error message may show it: control characters as "?".
std::string Shown(const std::string& address) {
    std::string s = address;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    return s;
}

std::string Unusable(const std::string& address) {
    return "The mail address \"" + Shown(address) +
           "\" holds a control character, \"<\", \">\" or a blank and cannot be used.";
}

} // namespace

std::uint16_t SmtpPort() {
    if (const servent* s = ::getservbyname("smtp", "tcp"))
        return ntohs(static_cast<std::uint16_t>(s->s_port));
    return 25;
}

std::string HeloName(const std::string& hostName) {
    std::string name;
    for (char c : hostName) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ')
            name += '.';
        else if (u >= 32 && u != 127)
            name += c;
    }
    return name;
}

bool UsableAddress(const std::string& address) {
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '<' || c == '>' || c == ' ')
            return false;
    }
    return true;
}

SmtpDialogue::SmtpDialogue(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &SmtpDialogue::TimedOut);
}

SmtpDialogue::~SmtpDialogue() {
    // Closing the form drops the connection at once, without QUIT.
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

void SmtpDialogue::Start(const std::string& host, std::uint16_t port,
                         std::vector<std::string> recipients, std::string heloName) {
    ResetConnection();
    recipients_.assign(recipients.begin(), recipients.end());
    helo_ = std::move(heloName);
    if (!socket_) {
        socket_ = new QTcpSocket(this);
        connect(socket_, &QAbstractSocket::stateChanged, this,
                [this](QAbstractSocket::SocketState s) {
                    if (s == QAbstractSocket::HostLookupState)
                        SMTPLookup();
                    else if (s == QAbstractSocket::ConnectingState)
                        SMTPConnecting();
                });
        connect(socket_, &QAbstractSocket::connected, this, &SmtpDialogue::SMTPConnect);
        connect(socket_, &QIODevice::readyRead, this, &SmtpDialogue::SMTPRead);
        connect(socket_, &QAbstractSocket::disconnected, this, &SmtpDialogue::SMTPDisconnect);
        connect(socket_, &QAbstractSocket::errorOccurred, this, &SmtpDialogue::SMTPError);
    }
    if (host.empty()) {
        Show("Looking up host address...");
        Fail("No address specified");
        return;
    }
    // Addresses go into command lines: one that could end a line or the
    // angle brackets early is never sent.
    for (const std::string& a : recipients_) {
        if (!UsableAddress(a)) {
            Show("Error");
            Fail(Unusable(a));
            return;
        }
    }
    active_ = true;
    Wait();
    socket_->connectToHost(QString::fromStdString(host), port);
}

void SmtpDialogue::ResetConnection() {
    active_ = false;
    stage_ = kWelcome;
    replies_.Clear();
    timer_->stop();
    // abort() discards whatever of the message is still unsent.
    if (socket_)
        socket_->abort();
}

void SmtpDialogue::SMTPLookup() {
    if (active_)
        Show("Looking up host address...");
}

void SmtpDialogue::SMTPConnecting() {
    if (active_)
        Show("Connecting to server...");
}

void SmtpDialogue::SMTPConnect() {
    if (!active_)
        return;
    Show("Connected.  Waiting for welcome message...");
    Wait();
}

void SmtpDialogue::SMTPRead() {
    if (!active_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray bytes = socket_->readAll();
    replies_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Each whole reply answers the command before it; the dialogue may end
    // on any of them, and then the rest is not looked at.
    while (active_) {
        std::optional<std::string> reply = replies_.Next();
        if (!reply)
            break;
        Handle(*reply);
    }
    if (active_ && replies_.TooLong()) {
        ResetConnection();
        Show("Error");
        Fail("The mail server sent a reply longer than " +
             std::to_string(ReplyReader::kMaxReply / 1024) + " KB; the submission was stopped.");
    }
}

void SmtpDialogue::SMTPDisconnect() {
    if (!active_)
        return;
    ResetConnection();
    Show("Error");
    Fail("The mail server closed the connection before the submission was delivered.");
}

void SmtpDialogue::SMTPError(QAbstractSocket::SocketError error) {
    if (!active_)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        SMTPDisconnect();
        return;
    }
    const std::string reason = socket_->errorString().toStdString();
    ResetConnection();
    Show("Error");
    Fail("Asynchronous socket error " + std::to_string(ErrorNumber(error)) + "|" + reason);
}

void SmtpDialogue::TimedOut() {
    if (!active_)
        return;
    ResetConnection();
    Show("Error");
    Fail("The mail server did not answer in time.");
}

void SmtpDialogue::Handle(const std::string& reply) {
    const bool positive = !reply.empty() && reply.front() == '2';
    switch (stage_) {
    case kWelcome:
        if (!positive)
            return ReplyFailed(reply);
        Send("HELO " + helo_);
        stage_ = kHelo;
        Show("HELO");
        break;
    case kHelo: {
        if (!positive)
            return ReplyFailed(reply);
        // The sender is read now, so that a change since the start counts.
        const std::string sender = hooks_.sender ? hooks_.sender() : std::string();
        if (!UsableAddress(sender)) {
            ResetConnection();
            Show("Error");
            Fail(Unusable(sender));
            return;
        }
        const std::string command = "MAIL FROM:<" + sender + ">";
        Send(command);
        stage_ = kMailFrom;
        Show(command);
        break;
    }
    case kMailFrom:
    case kRecipient:
        if (!positive)
            return ReplyFailed(reply);
        if (!recipients_.empty()) {
            const std::string command = "RCPT TO:<" + recipients_.front() + ">";
            recipients_.pop_front();
            Send(command);
            stage_ = kRecipient;
            Show(command, Trace::Recipient);
        } else {
            Send("DATA");
            stage_ = kData;
            Show("DATA");
        }
        break;
    case kData: {
        // Only the go-ahead itself counts: "354" as a token of its own.
        const std::string last = LastLine(reply);
        std::size_t pos = 0;
        if (FirstToken(last, pos) != "354")
            return ReplyFailed(reply);
        stage_ = kMessage;
        SendMessage();
        break;
    }
    case kMessage:
        if (!positive)
            return ReplyFailed(reply);
        Send("QUIT");
        stage_ = kQuit;
        Show("QUIT");
        break;
    case kQuit:
        if (!positive)
            return ReplyFailed(reply);
        ResetConnection();
        Show("Done");
        if (hooks_.done)
            hooks_.done();
        break;
    default:
        break;
    }
}

void SmtpDialogue::Send(const std::string& command) {
    const std::string line = command + "\r\n";
    socket_->write(line.data(), static_cast<qint64>(line.size()));
    Wait();
}

// The whole message goes into the socket's buffer at once: nothing waits for
// it to drain, and a reset (abort) throws away whatever is still unsent.
void SmtpDialogue::SendMessage() {
    std::string error;
    std::optional<std::string> message = hooks_.message ? hooks_.message(error) : std::nullopt;
    if (!message) {
        ResetConnection();
        Show("Error");
        Fail(error.empty() ? std::string("The submission could not be read.") : error);
        return;
    }
    socket_->write(message->data(), static_cast<qint64>(message->size()));
    Wait();
}

void SmtpDialogue::ReplyFailed(const std::string& reply) {
    ResetConnection();
    Show("Error " + Shortened(reply), Trace::Caption, true);
}

void SmtpDialogue::Fail(const std::string& message) {
    if (hooks_.failure)
        hooks_.failure(message);
}

void SmtpDialogue::Show(std::string text, Trace trace, bool failedReply) {
    if (hooks_.status)
        hooks_.status(Status{std::move(text), trace, failedReply});
}

void SmtpDialogue::Wait() {
    timer_->start(timeoutMs_);
}

} // namespace tdp
