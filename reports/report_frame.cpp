// The report frame: what every report does around its pages.
#include "reports/report_frame.h"

#include "core/calling.h"
#include "core/settings.h"
#include "reports/display_strings.h"
#include "reports/progress_window.h"
#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/slices.h"
#include "runtime/print/page_job.h"
#include "runtime/print/print_file.h"
#include "runtime/print/report_preview.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QPrinter>

namespace tdp {

namespace {

PreviewHook& Preview() {
    static PreviewHook hook;
    return hook;
}

std::string PercentLine(int percent) {
    return rt::Format(rt::Value(percent), "N3") + ReportTexts.ProgWinPctText.str();
}

void Note(const std::string& text, const std::string& caption) {
    rt::Message(text, caption, rt::Icon::Exclamation, rt::ButtonOk);
}

// A report run in the progress window. One tick of reading runs inside one read
// transaction, a batch of records per statement (a box for the user gives the lock back);
// a long search for the next selected record lets the windows run between its statements.
class ReadingRun : public ProgressRun {
public:
    explicit ReadingRun(ReportRun& run) : run_(run) {}
    bool Tick() override {
        rt::ReadScope reads;
        const rt::SlicePause pause([] { rt::Yield(); });
        return run_.Tick(kTickSlice);
    }
    bool Done() const override { return run_.Done(); }
    int Percent() const override { return run_.Percent(); }
    std::string PercentLine() const override { return tdp::PercentLine(run_.Percent()); }
    bool ConfirmCancel() override { return run_.ConfirmCancel(); }
    void PreviewPartial() override { run_.PreviewPartial(); }
    void StopCancelled() override { run_.StopCancelled(); }

private:
    ReportRun& run_;
};

// The progress window with the report texts: reads while it is open.
void ReadWithProgress(ReportRun& run) {
    const DisplayStrings& t = ReportTexts;
    ProgressTexts texts;
    texts.title = run.Preview() ? t.ProgWinTitlePrvw.str() : t.ProgWinTitlePrnt.str();
    texts.userLine = t.ProgWinUsrText.str();
    texts.percentLine = PercentLine(0);
    texts.sureTitle = t.CancelAreYouSureTitle.str();
    texts.sureText = t.CancelAreYouSureText.str();
    texts.partialTitle = t.CancelPrvwPartialTitle.str();
    texts.partialText = t.CancelPrvwPartialText.str();
    ReadingRun reading(run);
    RunProgressWindow(texts, reading);
}

} // namespace

PreviewHook SetPreviewHook(PreviewHook hook) {
    return std::exchange(Preview(), std::move(hook));
}

bool PrintReportPages(const rt::print::Pages& pages, const std::string& title, int copies,
                      bool collate) {
    QPrinter& printer = rt::ProgramPrinter();
    printer.setDocName(QString::fromStdString(title));
    if (!rt::print::HasDestination(printer)) {
        if (rt::Message(ReportTexts.NoDfltPrtrText.str(), ReportTexts.NoDfltPrtrTitle.str(),
                        rt::Icon::Exclamation, rt::ButtonYes | rt::ButtonNo,
                        rt::ButtonNo) != rt::ButtonYes)
            return false;
        // With no printer the pages can still go to a file: Print Setup
        // offers that, and what is chosen there stays for the next run.
        if (!rt::PrinterSetupDialog())
            return false;
    }
    // Each print to a file is a file of its own, named after what is printed.
    if (rt::print::PrintsToFile(printer) && !rt::print::ChoosePrintFile(printer, title))
        return false;
    auto job = rt::print::PageJob::ToPrinter(pages, printer, copies, collate);
    {
        rt::BusyCursor busy;
        while (!job->Step(kTickSlice))
            rt::Yield();
    }
    if (!job->Failed())
        return true;
    const std::string where = rt::print::DestinationName(printer).toStdString();
    // The system's reason, when there is one (a full disk), tells the user what to mend.
    const std::string why = job->Error();
    rt::Message(where.empty()
                    ? std::string("The report could not be printed: no printer is set up.")
                    : "The report could not be printed to " + where +
                          (why.empty() ? "." : ": " + why + "."),
                "Error", rt::Icon::Exclamation, rt::ButtonOk);
    return false;
}

std::optional<bool> AskPreview() {
    const int answer = rt::Message(ReportTexts.AskPrvwDialogText.str(),
                                   ReportTexts.AskPrvwDialogTitle.str(), rt::Icon::Question,
                                   rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel, rt::ButtonYes);
    if (answer == rt::ButtonCancel)
        return std::nullopt;
    return answer == rt::ButtonYes;
}

bool DecidePreview(ReportJob& job) {
    switch (job.previewFrom) {
    case PreviewSource::Given:
        return true;
    case PreviewSource::Flag:
        job.preview = tdp::ReportPreviewFlag != 0;
        break;
    case PreviewSource::Ask: {
        const std::optional<bool> answer = AskPreview();
        if (!answer)
            return false;
        job.preview = *answer;
        break;
    }
    }
    // Asked once: a second call keeps the answer.
    job.previewFrom = PreviewSource::Given;
    return true;
}

rt::Long RunReportJob(ReportJob& job) {
    if (!DecidePreview(job))
        return tdp::ResponseCancelled;
    std::unique_ptr<RecordSource> source = job.open ? job.open() : nullptr;
    if (!source)
        return tdp::ResponseCancelled;
    ReportRun run(job.model, *source, job.preview, job.onOpen);
    ReadWithProgress(run);
    const Ending ending = run.Finish();
    const DisplayStrings& t = ReportTexts;
    // A run that never accepted a record ends as cancelled, whatever it read.
    rt::Long response =
        run.Completed() && run.Opened() ? tdp::ResponseCompleted : tdp::ResponseCancelled;
    switch (ending) {
    case Ending::Nothing:
        break;
    case Ending::NothingToPreview:
        Note(t.NothingToPrvwText.str(), t.NothingToPrvwTitle.str());
        break;
    case Ending::NothingToPrint:
        Note(t.NothingToPrntText.str(), t.NothingToPrntTitle.str());
        break;
    case Ending::Preview: {
        int copies = std::max(1, job.model.copies);
        // The preview stays open until the pages are out, so that a print
        // that failed can be tried again.
        const PrintAction printPages = [&](int n) {
            return PrintReportPages(run.Pages(), job.model.title, n, job.model.collate);
        };
        const int answer = Preview() ? Preview()(run.Pages(), job.model.title, copies, printPages)
                                     : rt::print::ReportPreview(run.Pages(), &copies, printPages);
        response = answer == 0 ? tdp::ResponseCancelled : answer;
        break;
    }
    case Ending::Print:
        PrintReportPages(run.Pages(), job.model.title, job.model.copies, job.model.collate);
        break;
    }
    return response;
}

} // namespace tdp
