// Sending pages to PDF or a printer a slice at a time, so that a window
// stays live while thousands of pages go out: the caller runs Step from its
// event loop (or a timer) until it answers true.
#pragma once

#include "runtime/print/pages.h"

#include <QString>
#include <chrono>
#include <memory>
#include <vector>

class QFile;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace rt::print {

// The order pages go out in for `copies` copies when the device cannot make
// copies itself: collated, whole sets one after another; else each page
// `copies` times.
std::vector<int> PlanCopies(int pageCount, int copies, bool collate);

class PdfWriter;

class PageJob {
public:
    // A PDF file at `path`, one PDF page per page, each in its own paper size.
    // The pages go straight into the file (see pdf_writer.h); a job with a
    // face that cannot be embedded goes through Qt's PDF device instead.
    static std::unique_ptr<PageJob> ToPdf(const Pages& pages, const QString& path,
                                          const QString& title);
    // The printer as it is set up (the caller chooses it). Copies and collate
    // go to the printer when it can make them, else pages repeat. A printer
    // set to write a PDF file writes it as ToPdf does.
    static std::unique_ptr<PageJob> ToPrinter(const Pages& pages, QPrinter& printer, int copies,
                                              bool collate);
    ~PageJob();

    // Draws pages until `slice` has passed; true when every page is out (or
    // the job failed). A PDF file is written and ended beside the caller:
    // the last steps wait (each at most `slice`) until the file is closed.
    bool Step(std::chrono::nanoseconds slice);
    // Stops at the page being drawn; a printer job is aborted.
    void Cancel();
    bool Failed() const { return failed_; }
    // Why a PDF file failed, in the system's words; empty when that is not
    // known. A PDF file that failed is not left behind.
    std::string Error() const;
    int PagesDone() const { return next_; }
    int PagesTotal() const { return static_cast<int>(order_.size()); }

private:
    PageJob(const Pages& pages, QPagedPaintDevice* device, std::vector<int> order);
    bool Begin();
    // Waits at most `most` for the end of a file being closed; true once it has ended.
    bool AwaitClose(std::chrono::nanoseconds most);
    void Finish();
    // A PDF file Qt wrote: removed, with the reason, when it is not whole.
    void CheckQtFile(int error);

    const Pages& pages_;
    QPagedPaintDevice* device_;      // null when the pages go to `direct_`
    std::unique_ptr<QFile> pdfFile_; // the file `pdf_` writes to
    std::unique_ptr<QPdfWriter> pdf_;
    QString qtFile_; // a PDF file Qt writes (through `pdf_` or the printer)
    std::string error_;
    std::unique_ptr<PdfWriter> direct_;
    QPrinter* printer_ = nullptr;
    std::unique_ptr<QPrinter> ownPrinter_; // for a PDF file Qt writes
    std::vector<int> order_;
    struct Painter;
    std::unique_ptr<Painter> painter_;
    int next_ = 0;
    bool failed_ = false;
    bool closing_ = false; // the direct file's end is being written
    bool finished_ = false;
};

// Runs a job to its end; false when it failed.
bool RunToEnd(PageJob& job);

// Whether `printer` as it is set up has somewhere to send pages: a file, or
// a printer the system knows.
bool HasDestination(const QPrinter& printer);
// The file or printer `printer` sends pages to, for a message; empty when
// there is none.
QString DestinationName(const QPrinter& printer);

} // namespace rt::print
