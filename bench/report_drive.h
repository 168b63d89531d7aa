// A report as the user runs it, for the report sets: the member's job through the program's
// own frame (the progress window and its ticks, each in a read transaction) to the preview,
// then the preview's Print to a PDF file; with the longest gap between handled events.
#pragma once

#include "reports/report_frame.h"

#include <QString>
#include <cstddef>
#include <functional>

namespace bench {

struct ReportFigures {
    double toPreview = 0;  // ms from the report's start to its preview
    double previewGap = 0; // ms, the longest gap between handled events until the preview
    double pdf = 0;        // ms of the preview's Print to the PDF file
    double pdfGap = 0;     // ms, the longest gap while it printed
    std::size_t pages = 0;
    bool printed = false;
};

// Runs `job` to its preview; `atPreview` looks at the pages first (may be empty); with `pdf`
// named, the preview then prints its pages there through the program's printer, as Print in
// the preview does.
ReportFigures RunReport(tdp::ReportJob& job, const QString& pdf = {},
                        const std::function<void(const rt::print::Pages&)>& atPreview = {});
// The same for a report started by `start` on a thread of the program (a menu command's
// procedure, say), timed from its start.
ReportFigures RunReport(const std::function<void()>& start, const QString& pdf = {},
                        const std::function<void(const rt::print::Pages&)>& atPreview = {});

// The peak resident memory of the process so far, in MB.
double PeakMb();

} // namespace bench
