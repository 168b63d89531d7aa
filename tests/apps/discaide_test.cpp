// The lookup program against a small CD-database server of our own on 127.0.0.1.
#include "apps/discaide/cddb_client.h"
#include "apps/discaide/match_list.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QListWidget>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// QApplication keeps references to argc and argv, so both are static and outlive it. The first
// call makes the object and later calls return the same one, since a process may hold just one.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_discaide";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Answers each "cmd" from a table; records the queries it got.
class Server {
public:
    // Port 0 lets the system pick a free port, which Port() then reports. The server works through
    // signals on the test's own thread, so it accepts and answers while that thread runs Qt
    // events: in the loop of Run(), or during an in-process lookup.
    explicit Server(std::map<std::string, std::string> answers) : answers_(std::move(answers)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { Answer(s); });
        });
    }
    int Port() const { return server_.serverPort(); }
    std::vector<std::map<std::string, std::string>> requests;

private:
    // Runs at each readyRead. A request may come in pieces, so its bytes gather per socket until
    // the blank line that ends the headers; until then nothing is recorded or sent.
    void Answer(QTcpSocket* s) {
        buffer_[s] += s->readAll().toStdString();
        const std::string& in = buffer_[s];
        if (in.find("\r\n\r\n") == std::string::npos)
            return;
        // The target lies between the first space and " HTTP/": "GET /~cddb/cddb.cgi?cmd=x
        // HTTP/1.0" gives "/~cddb/cddb.cgi?cmd=x".
        const std::string target =
            in.substr(in.find(' ') + 1, in.find(" HTTP/") - in.find(' ') - 1);
        // QUrlQuery decodes %20 but leaves a '+' as it is, so a command sent with '+' for its
        // spaces would match no key of the table.
        const QUrlQuery q(QString::fromStdString(target.substr(target.find('?') + 1)));
        std::map<std::string, std::string> got;
        for (const auto& [k, v] : q.queryItems(QUrl::FullyDecoded))
            got[k.toStdString()] = v.toStdString();
        got["path"] = target.substr(0, target.find('?'));
        requests.push_back(got);
        // The whole command text has to be equal. An unlisted command gets a 500 in the body under
        // HTTP status 200, so the client has to read the reply's own code.
        const auto it = answers_.find(got["cmd"]);
        const std::string body = it == answers_.end() ? "500 Unknown\r\n" : it->second;
        // Content-Length counts bytes, so the é in "Café" adds two. c_str() ends at the first zero
        // byte, and none of the tables' texts contains one.
        s->write(("HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body)
                     .c_str());
        s->disconnectFromHost();
    }
    QTcpServer server_;
    std::map<std::string, std::string> answers_;
    std::map<QTcpSocket*, std::string> buffer_;
};

const std::string kQuery = "0a01a402 2 150 18150 422";
// The blank after "One", the empty EXTD and the two-byte letters would show any trimming, dropped
// line or change of encoding when the log is compared with this text.
const std::string kEntry = "# xmcd\r\nDISCID=0a01a402\r\nDTITLE=Café Trio / Señor\r\n"
                           "TTITLE0=One \r\nTTITLE1=Two\r\nEXTD=\r\n";
// The reply to a read is a status line, the entry and a line with a single full stop. The log has
// to hold the middle part alone, kEntry.
const std::string kRead =
    "210 jazz 0a01a402 CD database entry follows (until terminating `.')\r\n" + kEntry + ".\r\n";

class DiscAide : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        char pattern[] = "/tmp/tdpdiscaide-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Replaces the whole file, so each call starts without a Category that an earlier run wrote.
    // AutomaticMode=Y keeps the program from asking, as no one is there to answer.
    void Ini(const std::string& query, int port) {
        std::ofstream(dir_ / "DISCAIDE.INI")
            << "[CDDB]\r\nCDDB=" << query << "\r\n[Default]\r\nAutomaticMode=Y\r\n"
            << "[DiscAide]\r\nServer=127.0.0.1\r\nPort=" << port << "\r\nUser=tester\r\n";
    }
    // Runs the program in the folder while the server answers; its exit code.
    int Run() {
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(dir_.string()));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(DISCAIDE_PROGRAM), {});
        // This loop serves two ends: it waits for the program and lets Server answer it. A
        // blocking waitForFinished() would leave the program's requests unanswered.
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        // A program that could not be started sends no finished signal, so the loop is not entered
        // for it.
        if (p.state() != QProcess::NotRunning)
            loop.exec();
        errors_ = p.readAllStandardError().toStdString();
        return p.exitCode();
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Category() {
        const std::string ini = Read("DISCAIDE.INI");
        // "Category=" has 9 characters; in "Category=jazz\r\n" the value runs from there to the \r
        // and gives "jazz". An absent entry gives an empty text.
        const auto at = ini.find("Category=");
        return at == std::string::npos ? "" : ini.substr(at + 9, ini.find('\r', at) - at - 9);
    }
    fs::path dir_;
    std::string errors_; // what the last run wrote to its error output
};

TEST_F(DiscAide, OneMatchIsReadAndWrittenVerbatim) {
    Server server({{"cddb query " + kQuery, "200 jazz 0a01a402 Café Trio / Señor\r\n"},
                   {"cddb read jazz 0a01a402", kRead}});
    Ini(kQuery, server.Port());
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Read("CDDB_LOG.TXT"), kEntry);
    EXPECT_EQ(Category(), "jazz");
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[0]["hello"], "tester localhost DiscAide 2.0");
    EXPECT_EQ(server.requests[0]["proto"], "6");
    EXPECT_EQ(server.requests[0]["path"], "/~cddb/cddb.cgi");
}

TEST_F(DiscAide, SeveralMatchesTakeTheFirstInAutomaticMode) {
    // The list ends with a lone full stop. The table answers the read of the rock entry alone; a
    // program that took jazz would get a 500 and fail the test.
    Server server(
        {{"cddb query " + kQuery, "211 close matches found\r\nrock 0a01a402 Other / Disc\r\n"
                                  "jazz 0a01a402 Café Trio / Señor\r\n.\r\n"},
         {"cddb read rock 0a01a402", "210 rock 0a01a402 entry\r\nDTITLE=Other / Disc\r\n.\r\n"}});
    Ini(kQuery, server.Port());
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Read("CDDB_LOG.TXT"), "DTITLE=Other / Disc\r\n");
    EXPECT_EQ(Category(), "rock");
}

TEST_F(DiscAide, NothingFoundServerDownOrBadQueryLeaveNoLog) {
    {
        Server server({{"cddb query " + kQuery, "202 No match found\r\n"}});
        Ini(kQuery, server.Port());
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(server.requests.size(), 1u);
    }
    int freePort = 0;
    {
        // The system hands the probe a free port, and leaving the block closes it, so the program
        // then meets a port where nothing listens.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        freePort = probe.serverPort();
    }
    Ini(kQuery, freePort);
    EXPECT_EQ(Run(), 2);
    {
        Server server({});
        Ini("Error.  CDDB command line must be rebuilt from details.", server.Port());
        EXPECT_EQ(Run(), 2);
        EXPECT_TRUE(server.requests.empty()) << "nothing is sent";
    }
    EXPECT_FALSE(fs::exists(dir_ / "CDDB_LOG.TXT"));
    EXPECT_EQ(Category(), "");
}

// Started without Tunedeck Pro having read a disc, it says what is missing instead of
// sending anything.
TEST_F(DiscAide, WithoutADiscQueryItSaysSo) {
    Server server({});
    struct Case {
        const char* name;
        const char* cddbSection; // the INI's [CDDB] section
        const char* said;
    };
    const Case cases[] = {
        {"no query at all", "",
         "discaide: No disc to look up: DISCAIDE.INI in this folder holds "
         "no disc query. Look the disc up from Tunedeck Pro, which reads "
         "the CD and leaves its query there before it starts DiscAide.\n"},
        {"an empty query", "[CDDB]\r\nCDDB=  \r\n", "discaide: No disc to look up: "},
        {"TDPI's note that the query did not fit",
         "[CDDB]\r\nCDDB=Error.  CDDB command line must be rebuilt from details.\r\n",
         "discaide: The disc's query text cannot be sent: \"Error.  CDDB command line must be "
         "rebuilt from details.\" is not a CD database query.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir_ / "DISCAIDE.INI")
            << c.cddbSection << "[Default]\r\nAutomaticMode=Y\r\n[DiscAide]\r\n"
            << "Server=127.0.0.1\r\nPort=" << server.Port() << "\r\n";
        EXPECT_EQ(Run(), 2);
        EXPECT_NE(errors_.find(c.said), std::string::npos) << errors_;
    }
    EXPECT_TRUE(server.requests.empty()) << "nothing is sent";
    EXPECT_FALSE(fs::exists(dir_ / "CDDB_LOG.TXT"));

    // Run alone in asking mode: the user is told, and not first asked for a server.
    fs::remove(dir_ / "DISCAIDE.INI");
    // Lookup finds the INI through the working folder, so the test moves there for the call. It
    // moves back before the first check that could leave the function early.
    const fs::path old = fs::current_path();
    fs::current_path(dir_);
    std::vector<std::string> told;
    bool asked = false;
    discaide::Interaction how;
    how.automatic = false;
    how.ask = [&](discaide::ServerSettings&) { return asked = true; };
    how.report = [&](const std::string& text) { told.push_back(text); };
    const int rc = discaide::Lookup(how);
    fs::current_path(old);
    EXPECT_EQ(rc, 2);
    EXPECT_FALSE(asked);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("No disc to look up: ", 0), 0u) << told[0];
}

TEST(DiscAideQuery, OnlyWellFormedQueriesAreSent) {
    // The count decides how many numbers must follow: 2 tracks need two start frames and a length,
    // so "2 150 422" is one short. Text after the length spoils a query, as does a letter within a
    // number.
    struct Case {
        const char* query;
        bool ok;
    } cases[] = {
        {"0a01a402 2 150 18150 422", true},
        {"0a01a402 2 150 422", false}, // a start frame
                                       // missing
        {"0A01A402 1 150 422", false}, // the id is lower case
        {"0a01a402 1 150 422; rm -rf /", false},
        {"0a01a402 1 150 42x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(discaide::ValidQuery(c.query), c.ok) << c.query;
}

// Asking mode, in this process: the user's server and user are kept, and the match the
// user picks is read.
TEST_F(DiscAide, AskingModeUsesTheUsersAnswers) {
    Server server({{"cddb query " + kQuery, "210 exact matches\r\nrock 0a01a402 Other / Disc\r\n"
                                            "jazz 0a01a402 Café Trio / Señor\r\n.\r\n"},
                   {"cddb read jazz 0a01a402", kRead}});
    // Port 1 is not the server's, so the lookup succeeds only if it uses the port that `ask` fills
    // in.
    Ini(kQuery, 1);
    const fs::path old = fs::current_path();
    fs::current_path(dir_);
    std::vector<std::string> offered;
    discaide::Interaction how;
    how.automatic = false;
    how.ask = [&](discaide::ServerSettings& s) {
        EXPECT_EQ(s.server, "127.0.0.1");
        s.port = server.Port();
        s.user = "someone";
        return true;
    };
    how.choose = [&](const std::vector<discaide::Match>& m) {
        for (const auto& x : m)
            offered.push_back(x.category + " " + x.title);
        return 1;
    };
    const int rc = discaide::Lookup(how);
    const discaide::ServerSettings kept = discaide::LoadServerSettings();
    fs::current_path(old);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(offered, (std::vector<std::string>{"rock Other / Disc", "jazz Café Trio / Señor"}));
    EXPECT_EQ(Read("CDDB_LOG.TXT"), kEntry);
    EXPECT_EQ(kept.port, server.Port());
    EXPECT_EQ(kept.user, "someone");
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[1]["hello"], "someone localhost DiscAide 2.0");
}

// A server that misbehaves once it has a request: `act` gets the connection.
class Hostile {
public:
    explicit Hostile(std::function<void(QTcpSocket*)> act) : act_(std::move(act)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                    seen_[s] += s->readAll().toStdString();
                    // readyRead can fire again after the headers are complete; started_ makes act_
                    // run once per connection.
                    if (seen_[s].find("\r\n\r\n") != std::string::npos && !started_[s]) {
                        started_[s] = true;
                        act_(s);
                    }
                });
        });
    }
    int Port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
    std::function<void(QTcpSocket*)> act_;
    std::map<QTcpSocket*, std::string> seen_;
    std::map<QTcpSocket*, bool> started_;
};

// Keeps sending `chunk` every `everyMs` until the client goes.
void Stream(QTcpSocket* s, const std::string& head, const std::string& chunk, int everyMs) {
    s->write(head.c_str());
    auto* timer = new QTimer(s);
    QObject::connect(timer, &QTimer::timeout, s, [s, chunk] {
        // About 1 MiB at most waits in the socket's buffer: once the client stops reading, further
        // ticks add nothing. After it has disconnected they write nothing either.
        if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < (1 << 20))
            s->write(chunk.data(), static_cast<qint64>(chunk.size()));
    });
    timer->start(everyMs);
}

// Replies that never end, never finish or never come stop at a limit, each with its reason.
TEST_F(DiscAide, HostileRepliesStopAtTheirLimitsAndSaySo) {
    App();
    const std::string chunk(64 * 1024, 'x');
    // 2147483648 is 2^31, one more than a signed 32-bit number holds, and must come out whole in
    // the message. In the endless reply 16 chunks of 64 KiB make 1024 KB, so some 16 ticks of the
    // timer reach that limit.
    struct Case {
        const char* name;
        std::function<void(QTcpSocket*)> act;
        const char* said;
    } cases[] = {
        {"announces 2 GiB",
         [&](QTcpSocket* s) {
             Stream(s, "HTTP/1.0 200 OK\r\nContent-Length: 2147483648\r\n\r\n200 ", chunk, 5);
         },
         "announced a reply of 2147483648 bytes"},
        {"never ends",
         [&](QTcpSocket* s) { Stream(s, "HTTP/1.0 200 OK\r\n\r\n211 many\r\n", chunk, 1); },
         "sent a reply of more than 1024 KB"},
        {"drips a byte at a time",
         [&](QTcpSocket* s) { Stream(s, "HTTP/1.0 200 OK\r\n\r\n", "2", 100); },
         "did not finish its reply within 1.5 seconds"},
        {"says nothing", [](QTcpSocket*) {}, "did not answer: nothing came for 0.7 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hostile server(c.act);
        discaide::ServerSettings s;
        s.server = "127.0.0.1";
        s.port = server.Port();
        // The cases tell the two limits apart: a byte each 100 ms keeps the 700 ms of silence from
        // running out, so the 1500 ms deadline ends that one, while the silent server is given up
        // after 700 ms.
        s.silenceMs = 700;
        s.deadlineMs = 1500;
        std::string error;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(discaide::SendCommand(s, "cddb query " + kQuery, error));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
}

// Answers the program cannot use are named, not taken for "nothing found".
TEST_F(DiscAide, UnusableAnswersAreNamed) {
    // A match line without disc id and title, a list with no entries, a page with no reply code,
    // and an error code. The text quoted back is the reply's first line without its line end.
    struct Case {
        const char* reply;
        const char* told;
    } cases[] = {
        {"200 jazz\r\n",
         "The CD database's answer names a match that cannot be read: \"200 jazz\""},
        {"211 close matches\r\n.\r\n",
         "The CD database's answer names a match that cannot be read: \"211 close matches\""},
        {"<html>Welcome</html>\r\n",
         "The server's answer is not a CD database reply: \"<html>Welcome</html>\""},
        {"403 Database entry is corrupt\r\n",
         "The CD database answered \"403 Database entry is corrupt\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Server server({{"cddb query " + kQuery, c.reply}});
        Ini(kQuery, server.Port());
        const fs::path old = fs::current_path();
        fs::current_path(dir_);
        std::vector<std::string> told;
        discaide::Interaction how;
        how.report = [&](const std::string& text) { told.push_back(text); };
        const int rc = discaide::Lookup(how);
        fs::current_path(old);
        EXPECT_EQ(rc, 2);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], c.told);
    }
}

// Two matches that read alike: the one picked is the one read.
TEST_F(DiscAide, TheMatchPickedIsTakenByItsPlace) {
    App();
    // Category and title agree and the disc ids differ, so finding the choice again by its text
    // would give the first match for both.
    const std::vector<discaide::Match> alike = {{"jazz", "0a01a402", "Same / Title"},
                                                {"jazz", "1b02b503", "Same / Title"}};
    for (int row : {1, 0, -1}) {
        // The timer fires inside the dialog's own modal loop, since ChooseMatch does not return
        // until the dialog closes. Row -1 stands for cancelling, which has to come back as -1.
        QTimer::singleShot(50, [row] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            if (row < 0)
                return d->reject();
            d->findChild<QListWidget*>()->setCurrentRow(row);
            d->accept();
        });
        EXPECT_EQ(discaide::ChooseMatch(alike), row);
    }
}

} // namespace
