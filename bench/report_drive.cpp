// The report sets' run of a report through the program's frame, timed.
#include "bench/report_drive.h"

#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"

#include <QPrinter>
#include <sys/resource.h>

namespace bench {

ReportFigures RunReport(tdp::ReportJob& job, const QString& pdf,
                        const std::function<void(const rt::print::Pages&)>& atPreview) {
    return RunReport([&job] { tdp::RunReportJob(job); }, pdf, atPreview);
}

ReportFigures RunReport(const std::function<void()>& start, const QString& pdf,
                        const std::function<void(const rt::print::Pages&)>& atPreview) {
    ReportFigures f;
    GapProbe gaps;
    Clock::time_point t0;
    const auto previous = tdp::SetPreviewHook([&](const rt::print::Pages& pages,
                                                  const std::string&, int&,
                                                  const tdp::PrintAction& print) {
        f.toPreview = Ms(Clock::now() - t0);
        f.previewGap = gaps.StopWithEndsMs(); // the stretch up to the preview is a wait too
        f.pages = pages.size();
        if (atPreview)
            atPreview(pages);
        if (pdf.isEmpty())
            return 0;
        QPrinter& printer = rt::ProgramPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // A print to a file asks for its file: the answer is the one named.
        rt::ScriptedDialogs dialogs({rt::DialogAnswer{true, pdf.toStdString()}});
        gaps.Start();
        const auto t1 = Clock::now();
        f.printed = print(1);
        f.pdf = Ms(Clock::now() - t1);
        f.pdfGap = gaps.StopWithEndsMs();
        return f.printed ? 1 : 0;
    });
    rt::Run([&] {
        gaps.Start();
        t0 = Clock::now();
        start();
    });
    tdp::SetPreviewHook(previous);
    return f;
}

double PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

} // namespace bench
