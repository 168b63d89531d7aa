// The lookup program against a small CD-database server of our own on 127.0.0.1.
#include "apps/discaide/cddb_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_discaide";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// Answers each "cmd" from a table; records the queries it got.
class Server {
public:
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
    void Answer(QTcpSocket* s) {
        buffer_[s] += s->readAll().toStdString();
        const std::string& in = buffer_[s];
        if (in.find("\r\n\r\n") == std::string::npos)
            return;
        const std::string target =
            in.substr(in.find(' ') + 1, in.find(" HTTP/") - in.find(' ') - 1);
        const QUrlQuery q(QString::fromStdString(target.substr(target.find('?') + 1)));
        std::map<std::string, std::string> got;
        for (const auto& [k, v] : q.queryItems(QUrl::FullyDecoded))
            got[k.toStdString()] = v.toStdString();
        got["path"] = target.substr(0, target.find('?'));
        requests.push_back(got);
        const auto it = answers_.find(got["cmd"]);
        const std::string body = it == answers_.end() ? "500 Unknown\r\n" : it->second;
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
const std::string kEntry = "# xmcd\r\nDISCID=0a01a402\r\nDTITLE=Café Trio / Señor\r\n"
                           "TTITLE0=One \r\nTTITLE1=Two\r\nEXTD=\r\n";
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
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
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

} // namespace
