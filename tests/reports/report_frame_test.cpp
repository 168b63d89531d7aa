// The frame with its windows: the progress window read by a user thread,
// questions answered from a script, the preview and printer stood in for.
#include "core/calling.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "runtime/base/message.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QPrinter>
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
        previous_ = SetPreviewHook([this](const rt::print::Pages& pages, const std::string&, int&) {
            ++previewed_.calls;
            previewed_.pages = pages.size();
            return previewed_.answer;
        });
        printers_ = SetPrinterHooks({[this] { return hasPrinter_; },
                                     [this] {
                                         auto p = std::make_unique<QPrinter>();
                                         p->setOutputFormat(QPrinter::PdfFormat);
                                         p->setOutputFileName(dir_.filePath("out.pdf"));
                                         return p;
                                     }});
    }
    void TearDown() override {
        SetPreviewHook(previous_);
        SetPrinterHooks(printers_);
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
    Previewed previewed_;
    bool hasPrinter_ = true;
    QTemporaryDir dir_;
    PreviewHook previous_;
    PrinterHooks printers_;
};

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

TEST_F(FrameTest, CompleteRunPreviewsAndPrintsWhenAsked) {
    previewed_.answer = 1;
    auto job = Job(25, true);
    EXPECT_EQ(Run(job), 1);
    EXPECT_EQ(previewed_.calls, 1);
    EXPECT_EQ(previewed_.pages, 3u);
    EXPECT_TRUE(QFileInfo(dir_.filePath("out.pdf")).size() > 0);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(FrameTest, NoPrinterWarnsAndPrintsNothingWhenTheUserStops) {
    hasPrinter_ = false;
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
            rt::Window* w = uitest::WaitWindow("Generating Report");
            ASSERT_TRUE(w);
            uitest::WaitFor([&] { return w->GetProgress(1) >= 10; }, "some progress");
            if (c.byClose)
                w->Post(rt::Event::CloseWindow);
            else
                uitest::Click(w, 4);
        });
        EXPECT_EQ(previewed_.calls, c.previews);
        EXPECT_EQ(messages_.Asked().size(), c.answers.size());
        if (c.previews) {
            EXPECT_EQ(previewed_.pages == 40u, c.whole) << previewed_.pages;
        }
    }
}

} // namespace
} // namespace tdp
