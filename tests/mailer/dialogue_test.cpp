// The SMTP dialogue engine against a scripted server on loopback.
#include "mailer/smtp_dialogue.h"
#include "script_server.h"
#include "tests/runtime/ui/ui_harness.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using fixture::Answer;
using fixture::Reply;
using fixture::ScriptServer;
using fixture::SpinUntil;
using tdp::SmtpDialogue;

// The text carries its own ending, the line with a single dot that closes the DATA part in SMTP.
// The tests compare the received message with this whole string, so the dot must arrive exactly
// once.
const std::string kMessage = "Subject: cddb rock 1\r\n\r\nDISCID=3D1\r\n.\r\n";

// One engine with its hooks recorded.
struct Engine {
    // The hooks capture this and write into these members, so an Engine must stay where it was
    // built; a copy or move would leave them pointing at the old object.
    std::vector<SmtpDialogue::Status> statuses;
    std::vector<std::string> failures;
    bool done = false;
    std::string sender = "me@example.org";
    // Setting this to nullopt makes the message hook report a missing file.
    std::optional<std::string> message = kMessage;
    // Declared last, so it is destroyed first, while the vectors and strings its hooks use still
    // exist.
    std::unique_ptr<SmtpDialogue> dialogue;

    Engine() {
        SmtpDialogue::Hooks h;
        h.status = [this](const SmtpDialogue::Status& s) { statuses.push_back(s); };
        h.failure = [this](const std::string& f) { failures.push_back(f); };
        h.done = [this] { done = true; };
        // Reads the member at the time of the call, so a test can change the sender after
        // construction and before Start.
        h.sender = [this] { return sender; };
        h.message = [this](std::string& error) {
            if (!message)
                error = "File not found: cddbsubm.txt";
            return message;
        };
        dialogue = std::make_unique<SmtpDialogue>(std::move(h));
    }
    // The default list has three recipients, the sender among them, which makes a full dialogue
    // seven commands long: HELO, MAIL FROM, three RCPT TO, DATA and QUIT.
    void Start(quint16 port, std::vector<std::string> recipients = {"a@x", "b@x", "me@example.org"},
               std::string host = "127.0.0.1") {
        dialogue->Start(host, port, std::move(recipients), "my.pc");
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& s : statuses)
            t.push_back(s.text);
        return t;
    }
    // Gives an empty string before the first status, so a failing test can still print it.
    std::string Last() const { return statuses.empty() ? std::string() : statuses.back().text; }
    // Until the dialogue has ended one way or the other.
    bool Ended(int ms = 5000) {
        // Success and failure both make the dialogue inactive, so the caller has to check done or
        // failures afterwards. False means that the time in milliseconds ran out first.
        return SpinUntil([this] { return !dialogue->Active(); }, ms);
    }
};

class SmtpDialogueTest : public ::testing::Test {
protected:
    // The sockets and timers used here need Qt's application object and event loop, so it is set
    // up once before the first test.
    static void SetUpTestSuite() { uitest::App(); }
};

TEST_F(SmtpDialogueTest, DeliversToEveryRecipientInOrderAndEndsWithDone) {
    ScriptServer server;
    Engine run;
    run.Start(server.Port());
    ASSERT_TRUE(run.Ended());
    EXPECT_TRUE(run.done);
    EXPECT_TRUE(run.failures.empty());
    EXPECT_EQ(server.commands, (std::vector<std::string>{
                                   "HELO my.pc", "MAIL FROM:<me@example.org>", "RCPT TO:<a@x>",
                                   "RCPT TO:<b@x>", "RCPT TO:<me@example.org>", "DATA", "QUIT"}));
    EXPECT_EQ(server.message, kMessage);
    // Three connection texts, one for each of the seven commands, and "Done" at the end: eleven in
    // all. A changed wording or an extra status fails the comparison.
    const std::vector<std::string> expected = {"Looking up host address...",
                                               "Connecting to server...",
                                               "Connected.  Waiting for welcome message...",
                                               "HELO",
                                               "MAIL FROM:<me@example.org>",
                                               "RCPT TO:<a@x>",
                                               "RCPT TO:<b@x>",
                                               "RCPT TO:<me@example.org>",
                                               "DATA",
                                               "QUIT",
                                               "Done"};
    EXPECT_EQ(run.Texts(), expected);
    // Checks both directions: each RCPT status carries the Recipient trace, and no other status
    // does.
    for (const auto& s : run.statuses)
        EXPECT_EQ(s.trace == SmtpDialogue::Trace::Recipient, s.text.rfind("RCPT", 0) == 0)
            << s.text;
    EXPECT_EQ(run.dialogue->Stage(), 0);
}

// In SMTP a dash after the code means that more lines follow, and a blank marks the last line. The
// greeting is also cut in the middle of lines, so neither the end of a piece nor the end of a line
// may count as the end of the reply.
TEST_F(SmtpDialogueTest, AReplyInPiecesOrOfSeveralLinesIsAnsweredOnceItIsWhole) {
    ScriptServer server;
    server.greeting =
        Answer{{"220-mail.example", ".org ESMTP\r\n220-be ", "nice\r\n220 ready\r\n"}};
    server.respond = [](const std::string& c) {
        if (c.rfind("HELO", 0) == 0)
            return Answer{{"250-hello\r\n", "250-SIZE 1000\r\n", "250 HELP\r\n"}};
        // The go-ahead for the message comes in two lines as well; sending after "354-go" would be
        // too early.
        if (c == "DATA")
            return Answer{{"354-go\r\n", "354 ahead\r\n"}};
        return fixture::Accepting(c);
    };
    Engine run;
    run.Start(server.Port());
    ASSERT_TRUE(run.Ended());
    EXPECT_TRUE(run.done) << run.Last();
    ASSERT_EQ(server.commands.size(), 7u);
    // HELO only after the greeting's last piece (3), MAIL FROM only after
    // the HELO reply's last line (3 + 3).
    EXPECT_EQ(server.piecesBeforeCommand[0], 3);
    EXPECT_EQ(server.piecesBeforeCommand[1], 6);
    EXPECT_EQ(server.message, kMessage);
}

// A refusal by the server is reported as a status, "Error " plus the reply with its line end and
// failedReply set; the failure hook stays silent. The connection tests below expect the opposite
// split.
TEST_F(SmtpDialogueTest, ARefusingReplyEndsTheDialogueWithTheServersText) {
    struct Case {
        const char* what;
        Answer greeting;
        std::string refusedCommand; // answered with 5xx
        // Counts the refused command too: a refusal of the second recipient follows HELO, MAIL
        // FROM and two RCPT TO, which makes 4. A refusal of DATA or of the message makes 6, as no
        // QUIT follows.
        std::size_t commandsSent;
        std::string status;
    } cases[] = {
        {"421 greeting", Reply("421 busy\r\n"), "", 0, "Error 421 busy\r\n"},
        {"550 on the second recipient", Reply("220 ok\r\n"), "RCPT TO:<b@x>", 4,
         "Error 550 no such user\r\n"},
        {"5xx after the message", Reply("220 ok\r\n"), "<DATA>", 6, "Error 550 no such user\r\n"},
        {"a go-ahead that is not a token of its own", Reply("220 ok\r\n"), "DATA", 6,
         "Error 354go ahead\r\n"},
    };
    for (const Case& c : cases) {
        ScriptServer server;
        server.greeting = c.greeting;
        const std::string refused = c.refusedCommand;
        // The server passes the finished message to this callback as "<DATA>", which is how a case
        // can refuse the message and not the DATA command. In "354go ahead" the right digits run
        // into the text, so it must not count as a go-ahead.
        server.respond = [refused](const std::string& cmd) {
            if (cmd == refused)
                return Reply(cmd == "DATA" ? "354go ahead\r\n" : "550 no such user\r\n");
            return fixture::Accepting(cmd);
        };
        Engine run;
        run.Start(server.Port());
        ASSERT_TRUE(run.Ended()) << c.what;
        // The connection is closed, nothing more is sent and no old reply
        // waits for the next start.
        ASSERT_TRUE(SpinUntil([&] { return !server.PeerConnected(); })) << c.what;
        EXPECT_FALSE(run.done) << c.what;
        EXPECT_EQ(server.commands.size(), c.commandsSent) << c.what;
        EXPECT_EQ(run.Last(), c.status) << c.what;
        EXPECT_TRUE(run.statuses.back().failedReply) << c.what;
        EXPECT_TRUE(run.failures.empty()) << c.what;
        EXPECT_EQ(run.dialogue->Stage(), 0) << c.what;
    }
}

TEST_F(SmtpDialogueTest, FailuresOfTheConnectionAreReportedNotWaitedOn) {
    quint16 closedPort = 0;
    {
        // Takes a free port and gives it up at the end of the block, which leaves a port number
        // with no listener for the refused case.
        ScriptServer gone;
        closedPort = gone.Port();
    }
    struct Case {
        const char* what;
        std::function<Answer(const std::string&)> respond;
        bool useClosedPort;
        std::string failure; // the start of the box text
    } cases[] = {
        {"drop after the message",
         [](const std::string& c) {
             // The second member makes the server drop the connection, here with no reply text
             // before it; the empty Answer in the next case keeps the connection open and says
             // nothing.
             return c == "<DATA>" ? Answer{{}, true} : fixture::Accepting(c);
         },
         false, "The mail server closed the connection"},
        {"silence after DATA",
         [](const std::string& c) { return c == "DATA" ? Answer{} : fixture::Accepting(c); }, false,
         "The mail server did not answer in time."},
        {"refused port", fixture::Accepting, true, "Asynchronous socket error 111|"},
    };
    for (const Case& c : cases) {
        ScriptServer server;
        server.respond = c.respond;
        Engine run;
        // The 300 ms limit lets the silent case time out well within the 3000 ms that the test
        // waits.
        run.dialogue->SetReplyTimeout(300);
        run.Start(c.useClosedPort ? closedPort : server.Port());
        ASSERT_TRUE(run.Ended(3000)) << c.what;
        EXPECT_FALSE(run.done) << c.what;
        EXPECT_EQ(run.Last(), "Error") << c.what;
        ASSERT_EQ(run.failures.size(), 1u) << c.what;
        // rfind with position 0 matches only at the start, so the text after the expected words
        // may differ.
        EXPECT_EQ(run.failures[0].rfind(c.failure, 0), 0u) << c.what << ": " << run.failures[0];
    }
}

TEST_F(SmtpDialogueTest, NothingIsSentWhenTheServerNameOrAnAddressCannotBeUsed) {
    ScriptServer server;
    {
        Engine run;
        // An empty host name fails inside Start, so status and failure can be checked at once
        // without spinning the event loop.
        run.Start(server.Port(), {"a@x"}, "");
        EXPECT_EQ(run.Texts(), std::vector<std::string>{"Looking up host address..."});
        EXPECT_EQ(run.failures, std::vector<std::string>{"No address specified"});
    }
    {
        Engine run;
        // The third address would smuggle in a command line of its own. It is refused before a
        // connection is opened, although the two before it are fine, and the box shows the
        // carriage return and the line feed as one question mark each.
        run.Start(server.Port(), {"a@x", "b@x", "me@x>\r\nRCPT TO:<evil@x"});
        EXPECT_EQ(run.Last(), "Error");
        ASSERT_EQ(run.failures.size(), 1u);
        EXPECT_NE(run.failures[0].find("me@x>??RCPT"), std::string::npos) << run.failures[0];
    }
    // Leaves time for a connection opened by mistake to reach the server before the count is
    // checked.
    fixture::Spin(100);
    EXPECT_EQ(server.connections, 0);
    {
        // The sender is read again for MAIL FROM, and checked again.
        Engine run;
        // The recipients are valid here, so the dialogue does connect and sends HELO; the line
        // break in the sender stops it before MAIL FROM goes out.
        run.sender = "me@x\r\nRSET";
        run.Start(server.Port());
        ASSERT_TRUE(run.Ended());
        EXPECT_EQ(server.commands, std::vector<std::string>{"HELO my.pc"});
        EXPECT_EQ(run.failures.size(), 1u);
    }
}

TEST_F(SmtpDialogueTest, AnUnreadableMessageEndsTheDialogueWithoutSendingAnything) {
    ScriptServer server;
    Engine run;
    run.message = std::nullopt;
    run.Start(server.Port());
    ASSERT_TRUE(run.Ended());
    ASSERT_TRUE(SpinUntil([&] { return !server.PeerConnected(); }));
    // The failure shows up only at the DATA stage: the envelope commands have gone out by then,
    // but neither a message nor QUIT follows.
    EXPECT_EQ(server.commands.back(), "DATA");
    EXPECT_EQ(server.message, "");
    EXPECT_EQ(run.failures, std::vector<std::string>{"File not found: cddbsubm.txt"});
}

TEST_F(SmtpDialogueTest, AFreshStartDropsTheOldConnectionAndWhatItHadReceived) {
    ScriptServer server;
    // The first connection leaves half a reply behind; were it kept, the
    // second greeting would be taken as the rest of a 421.
    server.greeting = Answer{{"421-closing soon\r\n"}};
    Engine run;
    run.Start(server.Port());
    ASSERT_TRUE(SpinUntil([&] { return server.piecesWritten == 1; }));
    // piecesWritten only tells that the server has written; the extra 50 ms let the half reply
    // reach the engine before the restart.
    fixture::Spin(50);
    server.greeting = Reply("220 ok\r\n");
    // A single new recipient tells the two dialogues apart: the five commands expected below all
    // belong to the second start, as the first never got a whole greeting to answer.
    run.Start(server.Port(), {"c@x"});
    ASSERT_TRUE(run.Ended());
    EXPECT_TRUE(run.done) << run.Last();
    EXPECT_EQ(server.connections, 2);
    EXPECT_EQ(server.commands, (std::vector<std::string>{"HELO my.pc", "MAIL FROM:<me@example.org>",
                                                         "RCPT TO:<c@x>", "DATA", "QUIT"}));
}

// A server that sends `bytes` as its greeting, over and over while `again`.
class Flooding {
public:
    // Port 0 lets the system choose a free port, which Port() then reports. The callback keeps its
    // own copy of bytes because it runs after the constructor has returned.
    Flooding(std::string bytes, bool again) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, bytes, again] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->write(bytes.data(), static_cast<qint64>(bytes.size()));
                // A single greeting is written once and the connection is left open, so it is up
                // to the engine to end the dialogue.
                if (!again)
                    continue;
                // The socket owns the timer and is also the context of the connection, so the
                // repeated writing ends when the socket is destroyed.
                auto* timer = new QTimer(s);
                // Writes again only while less than 1 MB (1 << 20 bytes) waits unsent; otherwise
                // the buffer would keep growing once the engine stops reading.
                QObject::connect(timer, &QTimer::timeout, s, [s, bytes] {
                    if (s->state() == QAbstractSocket::ConnectedState &&
                        s->bytesToWrite() < (1 << 20))
                        s->write(bytes.data(), static_cast<qint64>(bytes.size()));
                });
                timer->start(1);
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
};

// The first two greetings never finish a reply, and the third is one line of over 10 MB, so all
// three must hit the 64 KB limit. The fourth has 4 + 2000 + 2 = 2006 bytes, fits, and is handled
// as an ordinary refusal.
TEST_F(SmtpDialogueTest, RepliesWithoutEndStopTheDialogueAndWhatIsShownStaysShort) {
    const std::string tooLong =
        "The mail server sent a reply longer than 64 KB; the submission was stopped.";
    struct Case {
        const char* what;
        std::string bytes;
        bool again;
        std::string failure; // empty: the reply is refused as the server's own
    } cases[] = {
        {"endless lines", "220-hello there\r\n", true, tooLong},
        {"no line end", std::string(4096, 'x'), true, tooLong},
        {"a 10 MB line", "220 " + std::string(10 << 20, 'x') + "\r\n", false, tooLong},
        {"a long refusal", "421 " + std::string(2000, 'x') + "\r\n", false, ""},
    };
    for (const Case& c : cases) {
        Flooding server(c.bytes, c.again);
        Engine run;
        run.Start(server.Port());
        // The wait is longer than the usual 5 seconds because megabytes may have to pass through
        // the loopback connection.
        ASSERT_TRUE(run.Ended(20000)) << c.what;
        EXPECT_FALSE(run.done) << c.what;
        // The longest status allowed is "Error " with 6 characters, 512 of the reply and 3 dots,
        // 521 in all.
        EXPECT_LE(run.Last().size(), 6u + 512 + 3) << c.what;
        if (c.failure.empty()) {
            // The cut comes after 512 characters counted from the code: "421 " and 508 of the 2000
            // x, then the dots in place of the rest and the line end.
            EXPECT_EQ(run.Last(), "Error " + c.bytes.substr(0, 512) + "...") << c.what;
            EXPECT_TRUE(run.failures.empty()) << c.what;
        } else {
            EXPECT_EQ(run.Last(), "Error") << c.what;
            EXPECT_EQ(run.failures, std::vector<std::string>{c.failure}) << c.what;
        }
    }
}

} // namespace
