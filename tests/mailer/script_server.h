// A mail server played from a script, on loopback, for the fault cases of
// the SMTP dialogue: it records every command line and the message, and
// answers each command through a responder that a test may replace.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace fixture {

// What the server does after a command (or after the message, "<DATA>").
struct Answer {
    std::vector<std::string> pieces; // written one by one, a little apart
    bool drop = false;               // then closes the connection
};

inline Answer Reply(std::string text) {
    return Answer{{std::move(text)}, false};
}

// The answers of a server that accepts everything.
inline Answer Accepting(const std::string& command) {
    if (command.rfind("HELO", 0) == 0)
        return Reply("250 hello\r\n");
    if (command == "DATA")
        return Reply("354 go ahead\r\n");
    if (command == "QUIT")
        return Reply("221 bye\r\n");
    return Reply("250 ok\r\n");
}

class ScriptServer {
public:
    Answer greeting = Reply("220 ready\r\n");
    std::function<Answer(const std::string&)> respond = Accepting;

    std::vector<std::string> commands; // every command line, without CR LF
    std::string message;               // the bytes after 354 up to and with the end line
    int connections = 0;
    int piecesWritten = 0;                // over the whole run
    std::vector<int> piecesBeforeCommand; // piecesWritten when each command arrived

    explicit ScriptServer(quint16 port = 0) {
        server_.listen(QHostAddress::LocalHost, port);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
    }
    quint16 Port() const { return server_.serverPort(); }
    bool Listening() const { return server_.isListening(); }
    bool PeerConnected() const {
        return peer_ && peer_->state() == QAbstractSocket::ConnectedState;
    }

private:
    void Accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            ++connections;
            peer_ = s;
            buffer_.clear();
            inData_ = false;
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Read(s); });
            Play(s, greeting);
        }
    }

    void Read(QTcpSocket* s) {
        if (s != peer_)
            return;
        buffer_ += s->readAll().toStdString();
        for (;;) {
            if (inData_) {
                const std::size_t end = buffer_.find("\r\n.\r\n");
                if (end == std::string::npos)
                    return;
                message = buffer_.substr(2, end + 3); // without the CR LF put in front
                buffer_.erase(0, end + 5);
                inData_ = false;
                Play(s, respond("<DATA>"));
                continue;
            }
            const std::size_t lf = buffer_.find("\r\n");
            if (lf == std::string::npos)
                return;
            const std::string line = buffer_.substr(0, lf);
            buffer_.erase(0, lf + 2);
            commands.push_back(line);
            piecesBeforeCommand.push_back(piecesWritten);
            const Answer a = respond(line);
            if (line == "DATA" && !a.pieces.empty() && a.pieces.back().rfind("354", 0) == 0) {
                inData_ = true;
                buffer_.insert(0, "\r\n"); // the message may end right after the go-ahead
            }
            Play(s, a);
        }
    }

    // Pieces go out 30 ms apart, so that each arrives in a read of its own.
    void Play(QTcpSocket* s, const Answer& a) {
        int delay = 0;
        for (const std::string& p : a.pieces) {
            QTimer::singleShot(delay, s, [this, s, p] {
                s->write(p.data(), static_cast<qint64>(p.size()));
                s->flush();
                ++piecesWritten;
            });
            delay += 30;
        }
        if (a.drop)
            QTimer::singleShot(delay, s, [s] { s->disconnectFromHost(); });
    }

    QTcpServer server_;
    QTcpSocket* peer_ = nullptr;
    std::string buffer_;
    bool inData_ = false;
};

// Runs the event loop until `ready` holds or `ms` have passed.
inline bool SpinUntil(const std::function<bool()>& ready, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for `ms`.
inline void Spin(int ms) {
    SpinUntil([] { return false; }, ms);
}

} // namespace fixture
