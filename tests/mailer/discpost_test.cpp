// The "CDDB Submission" dialog as a whole program: against a real mail
// server (aiosmtpd) and scripted ones on the "smtp" port of a private
// network, and without any server.
#include "mailer/smtp_dialogue.h"
#include "mailer/submit_form.h"
#include "private_network.h"
#include "runtime/base/message.h"
#include "runtime/ini/ini.h"
#include "script_server.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Registered during static initialization, so its SetUp runs before any test; the framework owns
// the pointer and deletes it. If the namespace cannot be entered, the tests with
// REQUIRE_PRIVATE_NETWORK are skipped and the two without it still run.
const auto* const kNetwork = ::testing::AddGlobalTestEnvironment(new fixture::PrivateNetwork);

// A file that cannot be opened reads as an empty string, so a message that was never delivered
// shows up as a failed comparison.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are on file before the
// dialog starts.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The path is relative: this reads the test's own folder only while SetUp's change of folder
// holds. The default tells a key that was never written from an empty one.
std::string Debug(const char* key) {
    return rt::GetIni(".\\discaide.ini", "Debug", key, "<missing>");
}

// Runs the dialog as the program does; a dialog still open after `ms`
// (a dialogue that went wrong waits for Exit) fails the test and is closed.
int RunDialog(int ms = 20000) {
    // The watcher is started before CDDBSubmit so that it can look on while the dialog is up. It
    // normally ends by itself when the window goes.
    return uitest::RunProgram([ms] {
        rt::Start([ms] {
            rt::Window* w = uitest::WaitWindow("CDDB Submission");
            QElapsedTimer t;
            t.start();
            // The title is looked up afresh on each round and w is only compared, so a dialog that
            // has closed itself is not touched through a stale pointer. A null w ends the watch at
            // once.
            while (w && uitest::Titled("CDDB Submission") == w) {
                if (t.elapsed() > ms) {
                    // Not an ASSERT, which would return from the lambda before the click and leave
                    // the dialog open.
                    ADD_FAILURE() << "still open, showing " << w->GetText(tdp::kSubmitStatusBar);
                    uitest::Click(w, tdp::kSubmitExit);
                    break;
                }
                rt::Yield();
            }
        });
        tdp::CDDBSubmit();
    });
}

// A fresh current folder for the program, as the wizard leaves it.
class DiscPostTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        // mkdtemp writes the folder's name over the X's, so this must be a writable array.
        char name[] = "/tmp/discpost-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        // Set only once the folder exists: TearDown runs even after a failed SetUp and takes an
        // empty dir_ to mean that there is nothing to restore or remove.
        dir_ = name;
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        if (dir_.empty())
            return;
        // Leave the folder before removing it; otherwise the process would stand in a deleted
        // folder and the next SetUp could not read its current path.
        fs::current_path(previous_);
        // With an error code, a failed removal is ignored instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // An empty server still writes the SMTPServer key, only without a value.
    void Settings(const std::string& server) {
        // The wizard's own spelling of the name.
        WriteFile(dir_ / "DISCAIDE.INI",
                  "[Settings]\r\nEmailAddress=me@example.org\r\nSMTPServer=" + server +
                      "\r\nCDDBCategory=rock\r\nRevision=0\r\n");
    }

    fs::path dir_, previous_;
};

// The submission with what the encoding must take care of: an accented
// byte, "=", a tab, a header line that is a lone full stop, an entry line
// whose second piece starts with one.
const std::string kSubmission = "Mime-Version: 1.0\r\n"
                                "Content-Type: text/plain; charset=ISO-8859-1\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n"
                                "From: me@example.org\r\n"
                                "Reply-To: me@example.org\r\n"
                                "To: test-submissions@example.invalid\r\n"
                                "Subject: cddb rock 7a0b5c09\r\n"
                                "\r\n"
                                "# xmcd\r\n"
                                "#\r\n"
                                ".\r\n"
                                "End Header\r\n"
                                "DISCID=7a0b5c09\r\n"
                                "DTITLE=Caf\xE9 Noir / Nuit\r\n"
                                "TTITLE0=One\tTwo\r\n"
                                "EXTD=" +
                                std::string(68, 'x') +
                                ".tail\r\n"
                                "PLAYORDER=\r\n";

// What the server hands on after taking the dot stuffing off again. "End Header" is gone, and from
// there on "=" is =3D, the tab =09 and the accented byte =E9. "EXTD=3D" is 7 characters and the
// x's 68, together the 75 a piece may hold, so the soft break falls just before ".tail".
const std::string kDelivered = "Mime-Version: 1.0\r\n"
                               "Content-Type: text/plain; charset=ISO-8859-1\r\n"
                               "Content-Transfer-Encoding: quoted-printable\r\n"
                               "From: me@example.org\r\n"
                               "Reply-To: me@example.org\r\n"
                               "To: test-submissions@example.invalid\r\n"
                               "Subject: cddb rock 7a0b5c09\r\n"
                               "\r\n"
                               "# xmcd\r\n"
                               "#\r\n"
                               ".\r\n"
                               "DISCID=3D7a0b5c09\r\n"
                               "DTITLE=3DCaf=E9 Noir / Nuit\r\n"
                               "TTITLE0=3DOne=09Two\r\n"
                               "EXTD=3D" +
                               std::string(68, 'x') +
                               "=\r\n"
                               ".tail\r\n"
                               "PLAYORDER=3D\r\n";

TEST_F(DiscPostTest, DeliversTheSubmissionToARealMailServerAndClosesItself) {
    REQUIRE_PRIVATE_NETWORK();
    Settings("localhost");
    WriteFile(dir_ / "CDDBSUBM.TXT", kSubmission);
    QProcess server;
    server.start("/usr/bin/python3",
                 {MAILER_TEST_DIR "/smtp_capture.py", "25", QString::fromStdString(dir_.string())});
    // The dialog must not connect before the port is open, so the script's "ready" is awaited
    // first.
    ASSERT_TRUE(server.waitForReadyRead(20000)) << server.readAllStandardError().toStdString();
    ASSERT_EQ(server.readLine().trimmed(), "ready");

    rt::ScriptedMessages boxes;
    EXPECT_EQ(RunDialog(), 0);
    // Ends the script's input; the files it leaves are read only after the wait for its end.
    server.closeWriteChannel();
    server.waitForFinished(10000);

    for (const auto& b : boxes.Asked())
        ADD_FAILURE() << "error box: " << b.text;
    EXPECT_EQ(ReadFile(dir_ / "message.bin"), kDelivered);
    // A missing or broken file gives an empty object, so the checks below fail without a crash.
    const QJsonObject envelope =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(dir_ / "envelope.json")))
            .object();
    EXPECT_EQ(envelope["helo"].toString().toStdString(),
              tdp::HeloName(QHostInfo::localHostName().toStdString()));
    EXPECT_EQ(envelope["mail_from"].toString(), "me@example.org");
    // The order counts too: the address of the To line, then the copies address, which the
    // submission does not contain, then the sender.
    EXPECT_EQ(envelope["rcpt_tos"].toArray(),
              (QJsonArray{"test-submissions@example.invalid", "submission-copies@example.invalid",
                          "me@example.org"}));
    EXPECT_EQ(Debug("Stage"), "SMTP Initialized");
    EXPECT_EQ(Debug("Caption"), "Done");
    // The key holds one value, so what remains is the last of the three recipients.
    EXPECT_EQ(Debug("Recipient"), "RCPT TO:<me@example.org>");
}

TEST_F(DiscPostTest, ARefusedGreetingShowsTheServersTextAndTheDialogWaitsForExit) {
    REQUIRE_PRIVATE_NETWORK();
    Settings("127.0.0.1");
    fixture::ScriptServer server(25);
    ASSERT_TRUE(server.Listening());
    // Can still be set after listening, for a connection is accepted, and the greeting read, only
    // once the event loop runs.
    server.greeting = fixture::Reply("421-too busy\r\n421 come back later\r\n");
    rt::ScriptedMessages boxes;
    std::string shown;
    int points = 0;
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("CDDB Submission");
            ASSERT_NE(w, nullptr);
            uitest::WaitFor(
                [&] { return w->GetText(tdp::kSubmitStatusBar).rfind("Error", 0) == 0; },
                "the error");
            // Text and font are taken while the window exists and compared after the program has
            // ended.
            shown = w->GetText(tdp::kSubmitStatusBar);
            points = w->Widget(tdp::kSubmitStatusBar)->font().pointSize();
            // Escape ends the dialog as Exit does.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(w->Widget(tdp::kSubmitExit), &esc);
        });
        tdp::CDDBSubmit();
    });
    // The line break inside the reply has become one space and the one at its end is gone.
    EXPECT_EQ(shown, "Error 421-too busy 421 come back later");
    EXPECT_EQ(points, 8);
    // One line in the trace, for the INI file keeps one line per value.
    EXPECT_EQ(Debug("Caption"), "Error 421-too busy 421 come back later");
    EXPECT_TRUE(boxes.Asked().empty());
    // A refusal is not followed by a second try.
    EXPECT_EQ(server.connections, 1);
}

TEST_F(DiscPostTest, ClosingTheDialogDropsTheConnectionWithoutQuit) {
    REQUIRE_PRIVATE_NETWORK();
    Settings("127.0.0.1");
    fixture::ScriptServer server(25);
    ASSERT_TRUE(server.Listening());
    // An answer without pieces sends nothing and keeps the connection open, so the dialog hangs
    // after DATA. The server does not switch to reading a message either, so a QUIT would still be
    // recorded as a command.
    server.respond = [](const std::string& c) {
        return c == "DATA" ? fixture::Answer{} : fixture::Accepting(c); // no go-ahead
    };
    rt::ScriptedMessages boxes;
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("CDDB Submission");
            ASSERT_NE(w, nullptr);
            uitest::WaitFor(
                [&] { return !server.commands.empty() && server.commands.back() == "DATA"; },
                "DATA");
            EXPECT_EQ(w->GetText(tdp::kSubmitStatusBar), "DATA");
            w->Root()->close(); // the system menu's Close
        });
        tdp::CDDBSubmit();
    });
    // The server learns of the disconnection through the event loop, which has to be kept running
    // here.
    EXPECT_TRUE(fixture::SpinUntil([&] { return !server.PeerConnected(); }));
    // Checked after the connection is gone, when a QUIT sent before it would have been recorded.
    EXPECT_EQ(server.commands.back(), "DATA");
    EXPECT_TRUE(boxes.Asked().empty());
}

TEST_F(DiscPostTest, StartsOnceOnTheFirstShowingNotAgainWhenActivatedAfterAnErrorBox) {
    // With no server name there is nothing to connect to, so this test needs no private network.
    Settings("");
    rt::ScriptedMessages boxes;
    std::string status;
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("CDDB Submission");
            ASSERT_NE(w, nullptr);
            uitest::WaitFor([&] { return !boxes.Asked().empty(); }, "the error box");
            // Each activation is followed by twenty yields, giving a second start the time to
            // raise a second box.
            for (int i = 0; i < 3; ++i) {
                QEvent activate(QEvent::WindowActivate);
                QCoreApplication::sendEvent(w->Root(), &activate);
                for (int j = 0; j < 20; ++j)
                    rt::Yield();
            }
            status = w->GetText(tdp::kSubmitStatusBar);
            uitest::Click(w, tdp::kSubmitExit);
        });
        tdp::CDDBSubmit();
    });
    // Fatal, because the checks below index the first box.
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].text, "No address specified");
    EXPECT_EQ(boxes.Asked()[0].caption, "DiscPost");
    EXPECT_EQ(boxes.Asked()[0].icon, rt::Icon::Stop);
    // The status still names the lookup: the start got that far and no further, so no recipient
    // was traced either.
    EXPECT_EQ(status, "Looking up host address...");
    EXPECT_EQ(Debug("Stage"), "SMTP Initialized");
    EXPECT_EQ(Debug("Recipient"), "<missing>");
}

TEST_F(DiscPostTest, ATraceThatCannotBeWrittenStopsTheStartWithTheErrorBox) {
    // A folder where the settings file should be: nothing can be written.
    fs::create_directory(dir_ / "discaide.ini");
    rt::ScriptedMessages boxes;
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("CDDB Submission");
            ASSERT_NE(w, nullptr);
            uitest::WaitFor([&] { return !boxes.Asked().empty(); }, "the error box");
            // The start stopped before the status changed to the lookup text.
            EXPECT_EQ(w->GetText(tdp::kSubmitStatusBar), "Ready");
            uitest::Click(w, tdp::kSubmitExit);
        });
        tdp::CDDBSubmit();
    });
    ASSERT_EQ(boxes.Asked().size(), 1u);
    // The box names the file by its full path, not by the relative one that Debug uses.
    EXPECT_EQ(boxes.Asked()[0].text, "Unable to write to " + (dir_ / "discaide.ini").string());
}

} // namespace
