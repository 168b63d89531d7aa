// The frame with its windows: the progress window read by a user thread,
// questions and dialogs answered from a script, the preview stood in for or
// driven as a user would, the pages printed to PDF files.
#include "core/calling.h"
#include "core/settings.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "runtime/base/message.h"
#include "runtime/print/print_file.h"
#include "runtime/ui/dialogs.h"
#include "tests/reports/progress_user.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>

namespace tdp {
namespace {

using namespace std::chrono_literals;

class Numbers : public RecordSource {
public:
    Numbers(int count, std::chrono::microseconds perRecord = 0us)
        : count_(count), perRecord_(perRecord) {}
    long Total() override { return count_; }
    bool Fetch() override {
        if (perRecord_ > 0us)
            std::this_thread::sleep_for(perRecord_);
        return ++at_ <= count_;
    }
    rt::Value Field(std::string_view) override { return "Nº " + std::to_string(at_); }

private:
    int count_;
    std::chrono::microseconds perRecord_;
    int at_ = 0;
};

ReportJob Job(int records, bool preview, std::chrono::microseconds perRecord = 0us) {
    ReportJob job;
    job.model.title = "Numbers";
    job.model.body = {500, 500, 7500, 2000}; // ten lines a page
    rt::print::Band d;
    d.kind = rt::print::BandKind::Detail;
    d.height = 200;
    rt::print::Control c;
    c.kind = rt::print::ControlKind::Field;
    c.field = "n";
    c.rect = {0, 0, 3000, 180};
    d.controls.push_back(c);
    job.model.bands.push_back(d);
    rt::print::Band header;
    header.kind = rt::print::BandKind::PageHeader;
    header.top = 200;
    header.height = 250;
    rt::print::Control title;
    title.text = "Numbers Listed";
    title.rect = {0, 0, 3000, 200};
    header.controls.push_back(title);
    job.model.bands.push_back(header);
    job.preview = preview;
    job.open = [=] { return std::make_unique<Numbers>(records, perRecord); };
    return job;
}

struct Previewed {
    int calls = 0;
    size_t pages = 0;
    int answer = 0;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        PrepareReportTexts();
        previous_ = SetPreviewHook([this](const rt::print::Pages& pages, const std::string&,
                                          int& copies, const PrintAction& print) {
            ++previewed_.calls;
            previewed_.pages = pages.size();
            if (previewed_.answer == 1)
                return print(copies) ? 1 : 2;
            return previewed_.answer;
        });
        // What Print Setup chose: printing to a file as PDF.
        SetPrinterFile(dir_.filePath("out.pdf"));
    }
    void TearDown() override {
        SetPreviewHook(previous_);
        SetPrinterFile({});
    }

    static void SetPrinterFile(const QString& file) {
        QPrinter& p = rt::ProgramPrinter();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
    }
    // Printing to a file as PDF, the next print's file named `file` when it asks.
    void PrintsTo(const QString& file, rt::ScriptedDialogs* dialogs = nullptr) {
        SetPrinterFile(file);
        (dialogs ? *dialogs : dialogs_).Push({true, file.toStdString()});
    }

    rt::Long Run(ReportJob& job, std::function<void()> user = {}) {
        rt::Long response = 0;
        uitest::RunProgram([&] {
            if (user)
                rt::Start(user);
            response = RunReportJob(job);
        });
        return response;
    }

    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const auto& r : messages_.Asked())
            out.push_back(r.text);
        return out;
    }

    rt::ScriptedMessages messages_;
    rt::ScriptedDialogs dialogs_;
    Previewed previewed_;
    QTemporaryDir dir_;
    PreviewHook previous_;
};

QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(FrameTest, EmptyDataSaysSoInEitherMode) {
    for (bool preview : {true, false}) {
        messages_.ClearAsked();
        auto job = Job(0, preview);
        EXPECT_EQ(Run(job), tdp::ResponseCancelled);
        EXPECT_EQ(Asked(),
                  std::vector<std::string>{preview ? "Nothing to Preview." : "Nothing to Print."});
    }
    EXPECT_EQ(previewed_.calls, 0);
}

// Where the choice between preview and printer comes from: the question's
// answers (Cancel opens nothing; a box closed any other way prints), or the
// criteria's flag read when the run starts.
TEST_F(FrameTest, PreviewSources) {
    struct Case {
        const char* what;
        PreviewSource from;
        int answer; // to the question; -1: none asked
        rt::Byte flag;
        bool opened;
        bool previewed;
    };
    const Case cases[] = {
        {"Yes previews", PreviewSource::Ask, rt::ButtonYes, 0, true, true},
        {"No prints", PreviewSource::Ask, rt::ButtonNo, 1, true, false},
        {"closed otherwise prints", PreviewSource::Ask, 0, 1, true, false},
        {"Cancel opens nothing", PreviewSource::Ask, rt::ButtonCancel, 1, false, false},
        {"flag set", PreviewSource::Flag, -1, 1, true, true},
        {"flag clear", PreviewSource::Flag, -1, 0, true, false},
    };
    const rt::Byte saved = tdp::ReportPreviewFlag;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        previewed_ = {};
        messages_.ClearAsked();
        const QString pdf = dir_.filePath(QString("source%1.pdf").arg(&c - cases));
        if (c.opened && !c.previewed)
            PrintsTo(pdf);
        else
            SetPrinterFile(pdf);
        if (c.answer >= 0)
            messages_.Push(c.answer);
        tdp::ReportPreviewFlag = c.flag;
        auto job = Job(5, !c.previewed);
        job.previewFrom = c.from;
        bool opened = false;
        auto open = job.open;
        job.open = [&] {
            opened = true;
            return open();
        };
        const rt::Long response = Run(job);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(previewed_.calls, c.previewed ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(pdf), c.opened && !c.previewed);
        if (!c.opened) {
            EXPECT_EQ(response, tdp::ResponseCancelled);
        }
        if (c.answer < 0) {
            EXPECT_TRUE(messages_.Asked().empty());
            continue;
        }
        ASSERT_EQ(messages_.Asked().size(), 1u);
        const rt::MessageRequest& asked = messages_.Asked()[0];
        EXPECT_EQ(asked.text, "Do you wish to PREVIEW this Report?");
        EXPECT_EQ(asked.caption, "Preview");
        EXPECT_EQ(asked.icon, rt::Icon::Question);
        EXPECT_EQ(asked.buttons, rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel);
        EXPECT_EQ(asked.defaultButton, rt::ButtonYes);
    }
    tdp::ReportPreviewFlag = saved;
}

// A member that asks before it opens its files keeps that answer for the run.
TEST_F(FrameTest, TheQuestionIsAskedOnce) {
    messages_.Push(rt::ButtonYes);
    auto job = Job(5, false);
    job.previewFrom = PreviewSource::Ask;
    uitest::RunProgram([&] { EXPECT_TRUE(DecidePreview(job)); });
    EXPECT_TRUE(job.preview);
    Run(job);
    EXPECT_EQ(messages_.Asked().size(), 1u);
    EXPECT_EQ(previewed_.calls, 1);
}

TEST_F(FrameTest, CompleteRunPreviewsAndPrintsWhenAsked) {
    PrintsTo(dir_.filePath("out.pdf"));
    previewed_.answer = 1;
    auto job = Job(25, true);
    EXPECT_EQ(Run(job), 1);
    EXPECT_EQ(previewed_.calls, 1);
    EXPECT_EQ(previewed_.pages, 3u);
    EXPECT_TRUE(QFileInfo(dir_.filePath("out.pdf")).size() > 0);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(FrameTest, NoPrinterWarnsAndPrintsNothingWhenTheUserStops) {
    SetPrinterFile({});
    messages_.Push(rt::ButtonNo);
    auto job = Job(5, false);
    EXPECT_EQ(Run(job), tdp::ResponseCompleted);
    ASSERT_EQ(messages_.Asked().size(), 1u);
    EXPECT_EQ(messages_.Asked()[0].caption, "WARNING!");
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("out.pdf")));
}

// The user cancels half way through the progress window: by the button or
// by closing the window (as Esc does), then answers the questions.
TEST_F(FrameTest, CancelHalfWay) {
    struct Case {
        const char* what;
        bool byClose;
        std::vector<int> answers;
        int previews;
        bool whole;
    };
    const Case cases[] = {
        {"partial preview", false, {rt::ButtonYes, rt::ButtonYes}, 1, false},
        {"no partial preview", false, {rt::ButtonYes, rt::ButtonNo}, 0, false},
        {"Esc, then No: the run goes on and previews", true, {rt::ButtonNo}, 1, true},
        {"Esc, Yes, then Ignore: goes on to the end",
         true,
         {rt::ButtonYes, rt::ButtonIgnore},
         1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        previewed_ = {};
        messages_.ClearAsked();
        for (int a : c.answers)
            messages_.Push(a);
        auto job = Job(400, true, 200us);
        Run(job, [&] {
            uitest::CancelProgressOnceMoving(c.byClose);
        });
        EXPECT_EQ(previewed_.calls, c.previews);
        EXPECT_EQ(messages_.Asked().size(), c.answers.size());
        if (c.previews) {
            EXPECT_EQ(previewed_.pages == 40u, c.whole) << previewed_.pages;
        }
    }
}

// The preview window itself, driven by a user thread: Print sends the pages
// to what Print Setup chose while the preview is still open; the preview
// closes only once they are out.
class PrintFromPreviewTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        SetPreviewHook({});
    }

    // Runs a previewed job of 25 numbers; the user presses Print, then does
    // `after` with the preview (null once it has closed).
    rt::Long PrintFromPreview(std::function<void(rt::Window*)> after = {}) {
        auto job = Job(25, true);
        return Run(job, [&] {
            rt::Window* w = uitest::WaitWindow("Report Preview");
            ASSERT_TRUE(w);
            uitest::Click(w, 1); // Print
            // Printing happens on the preview's thread: wait until the
            // preview has closed or something was asked, then let it finish.
            uitest::WaitFor(
                [&] { return !uitest::Titled("Report Preview") || !messages_.Asked().empty(); },
                "print done");
            for (int i = 0; i < 50; ++i)
                rt::Yield();
            if (after)
                after(uitest::Titled("Report Preview"));
        });
    }
};

// Print Setup chooses printing to a file; each print then offers a file named after the
// report in the folder last printed to, and the PDF carries the report's title.
TEST_F(PrintFromPreviewTest, EachPrintToAFileOffersItsOwnName) {
    const QString setUp = dir_.filePath("chosen/songs.pdf");
    ASSERT_TRUE(QDir(dir_.path()).mkpath("chosen"));
    SetPrinterFile({});
    dialogs_.Push({true, setUp.toStdString()});
    uitest::RunProgram([] { EXPECT_TRUE(rt::PrinterSetupDialog()); });
    const QString offered = dir_.filePath("chosen/Numbers.pdf");
    dialogs_.Push({true, offered.toStdString()});

    EXPECT_EQ(PrintFromPreview([](rt::Window* preview) { EXPECT_FALSE(preview); }), 1);
    ASSERT_EQ(dialogs_.Asked().size(), 2u);
    EXPECT_EQ(dialogs_.Asked()[1].kind, rt::DialogKind::FileSave);
    EXPECT_EQ(dialogs_.Asked()[1].value, offered.toStdString());
    EXPECT_FALSE(QFileInfo::exists(setUp)) << "the set-up's file is no print's";
    const QString text = PdfText(offered);
    EXPECT_TRUE(text.contains("Numbers Listed")) << text.toStdString();
    EXPECT_TRUE(text.contains("Nº 25")) << text.toStdString();
    QProcess info;
    info.start("pdfinfo", {offered});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression("Title:\\s+Numbers\\n")));
    EXPECT_TRUE(Asked().empty());

    // The next print is offered beside the last one.
    const QString second = dir_.filePath("chosen/Numbers (2).pdf");
    dialogs_.Push({true, second.toStdString()});
    EXPECT_EQ(PrintFromPreview([](rt::Window* preview) { EXPECT_FALSE(preview); }), 1);
    ASSERT_EQ(dialogs_.Asked().size(), 3u);
    EXPECT_EQ(dialogs_.Asked()[2].value, offered.toStdString());
    EXPECT_TRUE(QFileInfo::exists(second));
}

// Cancelling the file's name prints nothing and says nothing.
TEST_F(FrameTest, ACancelledFileNamePrintsNothing) {
    SetPrinterFile(dir_.filePath("out.pdf"));
    auto job = Job(5, false);
    Run(job);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].value, dir_.filePath("Numbers.pdf").toStdString());
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Asked().empty());
}

TEST(PrintFileName, TitlesBecomeFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Songs by Artist", "Songs by Artist.pdf"},
        {"Tunedeck Pro Compact Disc Label", "Tunedeck Pro Compact Disc Label.pdf"},
        {"AC/DC: Back?", "AC-DC- Back-.pdf"},
        {"  ", "Print.pdf"},
        {"..hidden", "hidden.pdf"},
        {"", "Print.pdf"},
    };
    for (const auto& [title, file] : cases)
        EXPECT_EQ(rt::print::PrintFileName(title), file) << title;
}

// Nothing to print to: the warning's Yes offers Print Setup, where a file can
// be chosen; its No, or cancelling the set-up, leaves the preview open.
TEST_F(PrintFromPreviewTest, NoPrinterOffersPrintSetupToPrintToAFile) {
    struct Case {
        const char* what;
        int warning;
        bool setUp;
        bool printed;
    };
    const Case cases[] = {
        {"Yes, then a file in Print Setup", rt::ButtonYes, true, true},
        {"Yes, then Print Setup cancelled", rt::ButtonYes, false, false},
        {"No", rt::ButtonNo, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = dir_.filePath(QString("case%1.pdf").arg(&c - cases));
        SetPrinterFile({});
        messages_.ClearAsked();
        messages_.Push(c.warning);
        rt::ScriptedDialogs dialogs;
        if (c.setUp) {
            dialogs.Push({true, pdf.toStdString()});
            dialogs.Push({true, pdf.toStdString()}); // the print's own file
        }
        const rt::Long response = PrintFromPreview([&](rt::Window* preview) {
            EXPECT_EQ(preview != nullptr, !c.printed);
            if (preview)
                uitest::Click(preview, 2); // Exit
        });
        EXPECT_EQ(response, c.printed ? 1 : 2);
        ASSERT_EQ(messages_.Asked().size(), 1u);
        EXPECT_EQ(messages_.Asked()[0].caption, "WARNING!");
        EXPECT_EQ(dialogs.Asked().size(), c.warning != rt::ButtonYes ? 0u : c.setUp ? 2u : 1u);
        EXPECT_EQ(QFileInfo::exists(pdf), c.printed);
        if (c.printed) {
            EXPECT_TRUE(PdfText(pdf).contains("Nº 25"));
        }
    }
}

TEST_F(PrintFromPreviewTest, FailureIsReportedAndThePreviewStaysForAnotherTry) {
    PrintsTo(dir_.filePath("no such folder/out.pdf"));
    const QString good = dir_.filePath("second try.pdf");
    bool stayed = false;
    const rt::Long response = PrintFromPreview([&](rt::Window* preview) {
        stayed = preview != nullptr;
        if (!preview)
            return;
        PrintsTo(good);
        uitest::Click(preview, 1);
        uitest::WaitFor([] { return !uitest::Titled("Report Preview"); }, "preview closed");
    });
    EXPECT_TRUE(stayed);
    ASSERT_EQ(messages_.Asked().size(), 1u);
    EXPECT_EQ(messages_.Asked()[0].icon, rt::Icon::Exclamation);
    EXPECT_NE(messages_.Asked()[0].text.find("no such folder/out.pdf"), std::string::npos)
        << messages_.Asked()[0].text;
    EXPECT_EQ(response, 1);
    EXPECT_TRUE(PdfText(good).contains("Nº 25"));
}

TEST_F(FrameTest, FailedDirectPrintIsReported) {
    PrintsTo(dir_.filePath("no such folder/out.pdf"));
    auto job = Job(5, false);
    Run(job);
    ASSERT_EQ(messages_.Asked().size(), 1u);
    EXPECT_EQ(messages_.Asked()[0].icon, rt::Icon::Exclamation);
    EXPECT_NE(messages_.Asked()[0].text.find("no such folder/out.pdf"), std::string::npos);
}

TEST_F(FrameTest, APrintToAFullDiskIsToldWithItsReasonAndLeavesNoFile) {
    // The file Print Setup chose sits on a disk that is always full.
    const QString full = dir_.filePath("full.pdf");
    ASSERT_TRUE(QFile::link("/dev/full", full));
    PrintsTo(full);
    auto job = Job(25, false);
    Run(job);
    EXPECT_EQ(Asked(), std::vector<std::string>{"The report could not be printed to " +
                                                full.toStdString() + ": No space left on device."});
    EXPECT_FALSE(QFileInfo(full).isSymLink()) << "the broken file is left";
}

} // namespace
} // namespace tdp
