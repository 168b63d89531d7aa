// The report frame: what every report of the suite does around its pages.
// A member gives its layout, its records and how it opens; the frame shows
// the progress window, reads in time slices while the window stays live,
// handles Cancel and its questions, and at the end shows the preview, sends
// the pages to the printer, or says that there is nothing to show.
//
// The preview window is reached through a hook so that a later window (or a
// test) can stand in for it; the pages print to the program's printer as
// Print Setup left it.
#pragma once

#include "reports/report_run.h"
#include "runtime/base/value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tdp {

// Where a run takes its choice between the preview and the printer from: `preview` as the
// member set it, the criteria window's `ReportPreviewFlag`, or the preview question.
enum class PreviewSource { Given, Flag, Ask };

struct ReportJob {
    rt::print::ReportModel model;
    // Takes the member's files and positions its view; null when that
    // failed (the member has said why).
    std::function<std::unique_ptr<RecordSource>()> open;
    // At the first accepted record: title, date pictures, custom font.
    std::function<void(rt::print::ReportModel&)> onOpen;
    bool preview = true;
    PreviewSource previewFrom = PreviewSource::Given;
};

// The preview question (Yes, No, Cancel; Yes the default): true for Yes, false for No or
// when the box was closed any other way, nullopt for Cancel.
std::optional<bool> AskPreview();

// Settles `job.preview` from its source, asking the question at most once (a member that
// must ask before it opens anything calls this first; the run then keeps the answer).
// False when the user cancelled: nothing is opened or printed.
bool DecidePreview(ReportJob& job);

// Settles the preview (DecidePreview), then runs the job with its progress window; returns the response the report
// leaves for its caller (ResponseCompleted, ResponseCancelled, or the
// preview's answer).
rt::Long RunReportJob(ReportJob& job);

// Prints the pages in `copies` copies; false when nothing was printed (the
// user has been told why, or chose not to).
using PrintAction = std::function<bool(int copies)>;

// The preview: shows the pages, prints them through `print` when the user
// chooses Print (staying open when that fails) and returns 1 once they were
// printed, with the copies the user set in `copies`. Without a hook: the
// preview window.
using PreviewHook = std::function<int(const rt::print::Pages& pages, const std::string& title,
                                      int& copies, const PrintAction& print)>;
PreviewHook SetPreviewHook(PreviewHook hook);

// Sends pages to the printer chosen in Print Setup a slice at a time,
// letting other threads run between slices. With nowhere to print to it
// warns first and offers Print Setup (where a file can be chosen). A failure
// is reported in a message. False when nothing was printed.
bool PrintReportPages(const rt::print::Pages& pages, const std::string& title, int copies,
                      bool collate);

// The time one tick of reading (or of printing) may take before the window
// handles its events again.
inline constexpr std::chrono::milliseconds kTickSlice{10};

} // namespace tdp
