// The report frame: what every report of the suite does around its pages.
// A member gives its layout, its records and how it opens; the frame shows
// the progress window, reads in time slices while the window stays live,
// handles Cancel and its questions, and at the end shows the preview, sends
// the pages to the printer, or says that there is nothing to show.
//
// The preview window and the printer are reached through hooks so that a
// later window (or a test) can stand in for them.
#pragma once

#include "reports/report_run.h"
#include "runtime/base/value.h"

#include <functional>
#include <memory>
#include <string>

class QPrinter;

namespace tdp {

struct ReportJob {
    rt::print::ReportModel model;
    // Takes the member's files and positions its view; null when that
    // failed (the member has said why).
    std::function<std::unique_ptr<RecordSource>()> open;
    // At the first accepted record: title, date pictures, custom font.
    std::function<void(rt::print::ReportModel&)> onOpen;
    bool preview = true;
};

// Runs the job with its progress window; returns the response the report
// leaves for its caller (ResponseCompleted, ResponseCancelled, or the
// preview's answer).
rt::Long RunReportJob(ReportJob& job);

// The preview: shows the pages and returns 1 when the user chose Print, with
// the copies the user set in `copies`. Without a hook: the preview window.
using PreviewHook =
    std::function<int(const rt::print::Pages& pages, const std::string& title, int& copies)>;
PreviewHook SetPreviewHook(PreviewHook hook);

// The printer reports go to: the default printer unless a test gives one.
struct PrinterHooks {
    std::function<bool()> hasDefault;
    std::function<std::unique_ptr<QPrinter>()> make;
};
PrinterHooks SetPrinterHooks(PrinterHooks hooks);

// Sends pages to the printer a slice at a time, letting other threads run
// between slices; warns first when there is no default printer. False when
// nothing was printed.
bool PrintReportPages(const rt::print::Pages& pages, const std::string& title, int copies,
                      bool collate);

// The time one tick of reading (or of printing) may take before the window
// handles its events again.
inline constexpr std::chrono::milliseconds kTickSlice{10};

} // namespace tdp
