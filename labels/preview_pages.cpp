// Drawing a buffer's page and showing it in the preview window.
#include "labels/preview_pages.h"

#include "core/calling.h"
#include "reports/report_frame.h"
#include "runtime/print/report_preview.h"
#include "runtime/print/report_writer.h"

namespace tdp {

rt::print::Pages DrawBufferPage(const rt::print::ReportModel& page, const rt::Bindings& names) {
    rt::print::ReportWriter writer(page, [&names](std::string_view f) { return names.Get(f); });
    writer.PrintDetail();
    writer.Close();
    return writer.TakePages();
}

rt::Long ShowPreviewPages(const rt::print::Pages& pages, const std::string& title, bool copiesField,
                          const std::string& printTitle) {
    const PrintAction print = [&](int copies) {
        return PrintReportPages(pages, printTitle.empty() ? title : printTitle,
                                copiesField ? copies : 1, false);
    };
    // The frame's stand-in for the preview window (a test's), read without changing it.
    PreviewHook hook = SetPreviewHook({});
    SetPreviewHook(hook);
    int answer = 0;
    int copies = 1;
    if (hook)
        answer = hook(pages, title, copies, print);
    else
        answer = rt::print::ReportPreview(pages, copiesField ? &copies : nullptr, print);
    return answer == ResponseCompleted ? ResponseCompleted : ResponseCancelled;
}

} // namespace tdp
