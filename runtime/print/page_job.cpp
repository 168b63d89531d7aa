// Sending pages to PDF or a printer a slice at a time.
#include "runtime/print/page_job.h"

#include "runtime/print/page_painter.h"
#include "runtime/print/pdf_writer.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cerrno>
#include <cstring>

namespace rt::print {

namespace {

// A paper wider than high is a portrait size turned: the printer is told
// so, rather than asked for a paper it does not have.
QPageLayout LayoutOf(const Paper& paper) {
    const bool landscape = paper.width > paper.height;
    const double shortSide = std::min(paper.width, paper.height) / 1000.0;
    const double longSide = std::max(paper.width, paper.height) / 1000.0;
    return QPageLayout(
        QPageSize(QSizeF(shortSide, longSide), QPageSize::Inch, QString(), QPageSize::FuzzyMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

bool SameLayout(const QPageLayout& a, const QPageLayout& b) {
    return a.orientation() == b.orientation() && a.pageSize().isEquivalentTo(b.pageSize());
}

} // namespace

struct PageJob::Painter {
    QPainter painter;
    PageFonts fonts;
};

std::vector<int> PlanCopies(int pageCount, int copies, bool collate) {
    copies = std::max(1, copies);
    std::vector<int> order;
    order.reserve(static_cast<size_t>(pageCount) * static_cast<size_t>(copies));
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p = 0; p < pageCount; ++p)
                order.push_back(p);
    } else {
        for (int p = 0; p < pageCount; ++p)
            for (int c = 0; c < copies; ++c)
                order.push_back(p);
    }
    return order;
}

PageJob::PageJob(const Pages& pages, QPagedPaintDevice* device, std::vector<int> order)
    : pages_(pages), device_(device), order_(std::move(order)),
      painter_(std::make_unique<Painter>()) {}

PageJob::~PageJob() {
    Finish();
}

std::unique_ptr<PageJob> PageJob::ToPdf(const Pages& pages, const QString& path,
                                        const QString& title) {
    std::vector<int> order(pages.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    if (PdfWriter::Handles(pages)) {
        std::unique_ptr<PageJob> job(new PageJob(pages, nullptr, std::move(order)));
        job->direct_ = std::make_unique<PdfWriter>(path, title);
        return job;
    }
    // Qt's writer goes through a file of ours, which keeps what the system
    // said of a write that failed.
    auto file = std::make_unique<QFile>(path);
    auto writer = std::make_unique<QPdfWriter>(file.get());
    writer->setTitle(title);
    writer->setCreator(QStringLiteral("Tunedeck"));
    std::unique_ptr<PageJob> job(new PageJob(pages, writer.get(), std::move(order)));
    job->pdf_ = std::move(writer);
    job->pdfFile_ = std::move(file);
    job->qtFile_ = path;
    return job;
}

std::unique_ptr<PageJob> PageJob::ToPrinter(const Pages& pages, QPrinter& printer, int copies,
                                            bool collate) {
    copies = std::max(1, copies);
    std::vector<int> order;
    // A printer that writes a PDF file is written directly, as ToPdf does.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() &&
        printer.colorMode() == QPrinter::Color && PdfWriter::Handles(pages)) {
        printer.setCopyCount(1);
        order = PlanCopies(static_cast<int>(pages.size()), copies, collate);
        std::unique_ptr<PageJob> job(new PageJob(pages, nullptr, std::move(order)));
        job->direct_ = std::make_unique<PdfWriter>(printer.outputFileName(), printer.docName());
        return job;
    }
    // Any other PDF file goes through a printer of the job's own: Qt's PDF
    // engine never forgets a write that failed, and the program's printer
    // must still write once the disk has room again.
    std::unique_ptr<QPrinter> own;
    QPrinter* target = &printer;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        own->setOutputFormat(QPrinter::PdfFormat);
        own->setOutputFileName(printer.outputFileName());
        own->setResolution(printer.resolution());
        own->setColorMode(printer.colorMode());
        own->setPdfVersion(printer.pdfVersion());
        own->setDocName(printer.docName());
        own->setCreator(printer.creator());
        own->setPageLayout(printer.pageLayout());
        target = own.get();
    }
    if (target->supportsMultipleCopies()) {
        target->setCopyCount(copies);
        target->setCollateCopies(collate);
        order = PlanCopies(static_cast<int>(pages.size()), 1, false);
    } else {
        target->setCopyCount(1);
        order = PlanCopies(static_cast<int>(pages.size()), copies, collate);
    }
    target->setFullPage(true);
    std::unique_ptr<PageJob> job(new PageJob(pages, target, std::move(order)));
    job->printer_ = target;
    if (own) {
        job->qtFile_ = own->outputFileName();
        job->ownPrinter_ = std::move(own);
    }
    return job;
}

bool PageJob::Begin() {
    if (direct_) {
        failed_ = !direct_->Open();
        return !failed_;
    }
    if (pdfFile_ && !pdfFile_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = pdfFile_->errorString().toStdString();
        failed_ = true;
        return false;
    }
    const Page& first = pages_[static_cast<size_t>(order_.front())];
    device_->setPageLayout(LayoutOf(first.paper));
    if (!painter_->painter.begin(device_)) {
        failed_ = true;
        if (pdfFile_) {
            pdfFile_->close();
            QFile::remove(qtFile_);
        }
        return false;
    }
    return true;
}

bool PageJob::Step(std::chrono::nanoseconds slice) {
    if (finished_ || failed_)
        return true;
    const auto until = std::chrono::steady_clock::now() + slice;
    if (closing_)
        return AwaitClose(slice);
    if (next_ == 0) {
        if (order_.empty()) {
            finished_ = true;
            return true;
        }
        // A face to make can mean reading a font file: one a step, the last
        // with the first pages.
        if (direct_ && direct_->MakeNextFace(pages_))
            return false;
        if (!Begin())
            return true;
    } else if (direct_ && direct_->Backlogged() && !direct_->WaitForRoom(slice)) {
        return false; // the disk is behind: the window runs meanwhile
    }
    do {
        const Page& page = pages_[static_cast<size_t>(order_[static_cast<size_t>(next_)])];
        if (direct_) {
            direct_->WritePage(page);
            ++next_;
            if (!direct_->Ok()) {
                failed_ = true;
                Finish();
                return true;
            }
            continue;
        }
        if (next_ > 0) {
            const QPageLayout layout = LayoutOf(page.paper);
            if (!SameLayout(device_->pageLayout(), layout))
                device_->setPageLayout(layout);
            if (!device_->newPage()) {
                failed_ = true;
                Finish();
                return true;
            }
        }
        PaintPage(painter_->painter, page, device_->logicalDpiX() / 1000.0, painter_->fonts);
        ++next_;
    } while (next_ < PagesTotal() && std::chrono::steady_clock::now() < until &&
             !(direct_ && direct_->Backlogged()));
    if (next_ < PagesTotal())
        return false;
    if (!direct_) {
        Finish();
        return true;
    }
    // The file's end is written beside the window; the steps that follow
    // look in on it.
    direct_->StartClose();
    closing_ = true;
    return AwaitClose(std::max<std::chrono::nanoseconds>(until - std::chrono::steady_clock::now(),
                                                         std::chrono::nanoseconds(0)));
}

bool PageJob::AwaitClose(std::chrono::nanoseconds most) {
    if (!direct_->WaitClosed(most))
        return false;
    closing_ = false;
    finished_ = true;
    if (!direct_->Whole())
        failed_ = true;
    return true;
}

std::string PageJob::Error() const {
    if (!failed_)
        return {};
    return direct_ ? direct_->Error() : error_;
}

void PageJob::Cancel() {
    if (finished_)
        return;
    if (printer_)
        printer_->abort();
    Finish();
}

void PageJob::Finish() {
    if (finished_)
        return;
    finished_ = true;
    if (direct_ && (closing_ || next_ > 0)) {
        if (!closing_)
            direct_->StartClose();
        closing_ = false;
        while (!direct_->WaitClosed(std::chrono::seconds(1))) {
        }
        if (!direct_->Whole())
            failed_ = true;
    }
    if (painter_ && painter_->painter.isActive()) {
        // The printer's PDF engine keeps its write errors to itself: the
        // last of them (the file's end) is still in errno after end().
        errno = 0;
        if (!painter_->painter.end())
            failed_ = true;
        CheckQtFile(errno);
    }
}

void PageJob::CheckQtFile(int error) {
    if (qtFile_.isEmpty())
        return;
    bool whole = true;
    if (pdfFile_) {
        pdfFile_->close();
        if (pdfFile_->error() != QFileDevice::NoError) {
            whole = false;
            error_ = pdfFile_->errorString().toStdString();
        }
    } else {
        // A whole PDF file ends with its end-of-file marker.
        QFile file(qtFile_);
        whole = file.open(QIODevice::ReadOnly) && file.size() > 16 && file.seek(file.size() - 16) &&
                file.read(16).contains("%%EOF");
        if (!whole)
            error_ = std::strerror(error != 0 ? error : EIO);
    }
    if (whole)
        return;
    failed_ = true;
    QFile::remove(qtFile_);
}

bool RunToEnd(PageJob& job) {
    while (!job.Step(std::chrono::milliseconds(100))) {
    }
    return !job.Failed();
}

bool HasDestination(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty())
        return true;
    // A PDF printer without a file name has nowhere to write.
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty() &&
           printer.isValid();
}

QString DestinationName(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty())
        return printer.outputFileName();
    return printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
}

} // namespace rt::print
