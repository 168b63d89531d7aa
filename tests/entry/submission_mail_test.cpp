// The submission end to end: the wizard's Finish writes the file and runs the real mailer,
// which delivers it to a real mail server (aiosmtpd) on the "smtp" port of a private
// network.
#include "core/settings.h"
#include "entry/submission_wizard.h"
#include "submission_fixture.h"
#include "tests/mailer/private_network.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdlib>

namespace {

using namespace tdp;
using namespace subtest;

// Takes one submission from the wizard's window through the mailer to a mail server and compares
// what arrives. The network environment is registered before the tests run, and GoogleTest owns
// the object from then on. The server process must report that it is ready before the wizard is
// opened, and it leaves the message and its envelope as files in the test's folder. The checks
// read those files after the server has ended.
const auto* const kNetwork = ::testing::AddGlobalTestEnvironment(new fixture::PrivateNetwork);

class SubmissionMail : public SubmissionDir {
protected:
    void SetUp() override {
        SubmissionDir::SetUp();
        fs::create_directories("config");
        ::setenv("XDG_CONFIG_HOME", (fs::current_path() / "config").c_str(), 1);
        SettingsFileName = kSettingsFile;
        PositionFileName = kPositionFile;
        // Must follow the base SetUp, which points the program folder at the script that only
        // notes its runs.
        SetProgramFolder(DISCPOST_DIR);
    }
};

TEST_F(SubmissionMail, FinishDeliversTheSubmission) {
    REQUIRE_PRIVATE_NETWORK();
    AddAlbum(1, "Smith, John", "Café", "1001d002 2 150 20000 466");
    AddSongs(1, {{1, "First Song"}, {2, "Second", "Doe, Jane", "Line1\nLine2"}});
    QProcess server;
    server.start("/usr/bin/python3",
                 {SMTP_CAPTURE, "25", QString::fromStdString(fs::current_path().string())});
    ASSERT_TRUE(server.waitForReadyRead(20000)) << server.readAllStandardError().toStdString();
    ASSERT_EQ(server.readLine().trimmed(), "ready");

    bool closed = false;
    uitest::RunProgram([&] {
        // The user's part runs beside the wizard and is started first, because the call to the
        // wizard below does not return until its window is closed.
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Update Album");
            if (!w)
                return;
            for (int step = 1; step < 4; ++step) {
                if (step == 2) {
                    uitest::Type(w, kSubmissionEmail, "me@example.org");
                    uitest::Type(w, kSubmissionServer, "127.0.0.1");
                }
                uitest::Click(w, kSubmissionNext);
                // The next click counts only once the step has changed, so each change is waited
                // for.
                uitest::WaitFor([&] { return w->Choice(kSubmissionSheet) == step + 1; }, "step");
            }
            uitest::Click(w, kSubmissionFinish);
            QElapsedTimer t;
            t.start();
            while (uitest::Titled("Update Album") == w && t.elapsed() < 60000)
                rt::Yield();
            closed = uitest::Titled("Update Album") != w;
            // After a minute without closing, cancelling ends the wizard, so the test fails
            // instead of hanging.
            if (!closed)
                uitest::Click(w, kSubmissionCancel);
        });
        CDDBSubmissionWizard();
    });
    server.closeWriteChannel();
    server.waitForFinished(10000);
    EXPECT_TRUE(closed) << "the wizard waits for the mailer, which closes itself";
    EXPECT_TRUE(Shown().empty());

    const std::string message = ReadBytes("message.bin");
    // The body arrives quoted-printable: "=" is sent as =3D and the byte E9 of the accented letter
    // as =E9.
    for (const char* line :
         {"Content-Type: text/plain; charset=ISO-8859-1\r\n",
          "From: cddb-submissions@example.invalid\r\n", "Reply-To: me@example.org\r\n",
          "To: CDDB Server <cddb-service@example.invalid>\r\n", "Subject: cddb rock 1001d002\r\n",
          "#  20000\r\n", "DTITLE=3DJohn Smith / Caf=E9\r\n", "TTITLE1=3DSecond / Jane Doe\r\n",
          "EXTT1=3DLine1\\nLine2\r\n"})
        EXPECT_NE(message.find(line), std::string::npos) << line << "\nin:\n" << message;
    // This line is in the written file but must not be in the mail.
    EXPECT_EQ(message.find("End Header"), std::string::npos);
    const QJsonObject envelope =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadBytes("envelope.json"))).object();
    EXPECT_EQ(envelope["mail_from"].toString(), "me@example.org");
    EXPECT_TRUE(envelope["rcpt_tos"].toArray().contains("me@example.org"));
}

} // namespace
