// The label prints (report jobs over the one design) and previews (the
// buffer drawn into the preview window).
#include "labels/label_prints.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/warnings.h"
#include "labels/label_pages.h"
#include "labels/label_type.h"
#include "labels/preview_pages.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"

namespace tdp {

namespace {

using rt::print::ReportModel;

// The one design whose id was in the buffer when the print started.
class LabelSource : public RecordSource {
public:
    explicit LabelSource(const rt::Decimal<11>& id) : id_(id), view_(Labels) {
        rt::BindFields(names_, Labels);
        rt::BindFields(names_, Fonts);
        names_.Bind("Report:Save::LAB:LabelID", id_);
        view_.Order(LAB_KeyLabelID);
        if (view_.Filter("LAB:LabelID = Report:Save::LAB:LabelID", names_) != 0 ||
            view_.Open() != 0) {
            ShowWarningPlain(36);
            failed_ = true;
        }
    }
    long Total() override { return 1; }
    bool Fetch() override {
        const int err = failed_ ? 37 : view_.Next();
        if (err == 33)
            return false;
        if (err != 0) {
            ShowWarningFor(35, "Labels");
            return false;
        }
        return true;
    }
    rt::Value Field(std::string_view name) override { return names_.Get(name); }

private:
    rt::Decimal<11> id_;
    rt::Bindings names_;
    rt::View view_;
    bool failed_ = false;
};

rt::Long PrintLabel(ReportModel page, void (*setUp)(ReportModel&, const LabelsRecord&),
                    bool quickScan) {
    PrepareReportTexts();
    FileUse files{&Fonts, &Labels};
    files.Open();
    ReportJob job;
    job.model = std::move(page);
    job.model.copies = 1;
    job.previewFrom = PreviewSource::Ask;
    const rt::Decimal<11> id = LAB.LabelID;
    job.open = [id, quickScan]() -> std::unique_ptr<RecordSource> {
        if (quickScan)
            Labels.Send("QUICKSCAN=on");
        return std::make_unique<LabelSource>(id);
    };
    // The design has been read into the buffer: it sets the page up.
    job.onOpen = [setUp](ReportModel& m) { setUp(m, LAB); };
    const rt::Long response = RunReportJob(job);
    if (quickScan)
        Labels.Send("QUICKSCAN=off");
    return response;
}

// The preview window is titled "Preview"; what it prints carries the print's own name.
rt::Long PreviewLabel(ReportModel page, void (*setUp)(ReportModel&, const LabelsRecord&),
                      std::string_view printTitle) {
    // Print in the preview may warn of a missing printer, in these texts.
    PrepareReportTexts();
    FileUse files{&Fonts, &Labels};
    files.Open();
    page.copies = 1;
    setUp(page, LAB);
    rt::Bindings names;
    rt::BindFields(names, Labels);
    const rt::print::Pages pages = DrawBufferPage(page, names);
    return ShowPreviewPages(pages, page.title, false, std::string(printTitle));
}

void PrintCassette(CassetteCard card) {
    ProcedureScope scope;
    scope.Respond(
        PrintLabel(CassetteLabelPage(card, kCassetteLabelTitle), SetUpCassetteLabelPage, true));
}

void PreviewCassette(CassetteCard card) {
    ProcedureScope scope;
    scope.Respond(PreviewLabel(CassetteLabelPage(card, kLabelPreviewTitle), SetUpCassetteLabelPage,
                               kCassetteLabelTitle));
}

} // namespace

void PrintCDLabel() {
    ProcedureScope scope;
    if (!IsCdLabel(LAB.LABELTYPE.str())) {
        if (AltCasFmt)
            PrintCassetteLabelAlt();
        else
            PrintCassetteLabel();
        scope.Respond(ResponseCancelled);
        return;
    }
    scope.Respond(PrintLabel(CdLabelPage(kCdLabelTitle), SetUpCdLabelPage, false));
}

void PreviewCDLabel() {
    ProcedureScope scope;
    if (!IsCdLabel(LAB.LABELTYPE.str())) {
        if (AltCasFmt)
            PreviewCassetteLabelAlt();
        else
            PreviewCassetteLabel();
        scope.Respond(ResponseCancelled);
        return;
    }
    // The default places go into the buffer: the form shows and saves them afterwards.
    if (LAB.IMAGEPOSITIONX == 0 || LAB.IMAGEPOSITIONX == 3771)
        LAB.IMAGEPOSITIONX = 6792;
    if (LAB.IMAGEPOSITIONY == 0 || LAB.IMAGEPOSITIONY == 8438)
        LAB.IMAGEPOSITIONY = 8052;
    scope.Respond(PreviewLabel(CdLabelPage(kLabelPreviewTitle), SetUpCdLabelPage, kCdLabelTitle));
}

void PrintCassetteLabel() {
    PrintCassette(CassetteCard::Standard);
}

void PrintCassetteLabelAlt() {
    PrintCassette(CassetteCard::Alternate);
}

void PreviewCassetteLabel() {
    PreviewCassette(CassetteCard::StandardPreview);
}

void PreviewCassetteLabelAlt() {
    PreviewCassette(CassetteCard::Alternate);
}

} // namespace tdp
