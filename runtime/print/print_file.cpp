// Choosing the file a print to a file writes.
#include "runtime/print/print_file.h"

#include "runtime/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace rt::print {

// Tells whether a printer writes to a file, and lets the user choose that file. ChoosePrintFile
// joins PrintFolder and PrintFileName into a proposal for the dialog and changes the printer only
// after a choice, so cancelling leaves it as it was. The name it sets is where PrintFolder starts
// the next time.
bool PrintsToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

std::string PrintFileName(std::string_view title) {
    std::string name;
    for (const char c : title) {
        const auto u = static_cast<unsigned char>(c);
        // A slash would name a folder; control characters and the characters other systems
        // refuse make a name that is hard to open again.
        if (u < 0x20 || u == 0x7F ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            name += '-';
        else
            name += c;
    }
    // Leading dots and spaces go, and trailing spaces: " .Sales/May " becomes "Sales-May.pdf".
    const auto first = name.find_first_not_of(" .");
    const auto last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    return (name.empty() ? std::string("Print") : name) + ".pdf";
}

std::string PrintFolder(const QPrinter& printer) {
    const QString last = printer.outputFileName();
    if (!last.isEmpty()) {
        const QFileInfo info(last);
        // The folder may have been removed since the last print; the current one is then offered.
        if (info.dir().exists())
            return info.absolutePath().toStdString();
    }
    return QDir::currentPath().toStdString();
}

bool ChoosePrintFile(QPrinter& printer, std::string_view title) {
    std::string file = QDir(QString::fromStdString(PrintFolder(printer)))
                           .filePath(QString::fromStdString(PrintFileName(title)))
                           .toStdString();
    if (!rt::FileDialog("Print to File", file, "PDF Files|*.pdf|All Files|*.*", true) ||
        file.empty())
        return false;
    // Set explicitly, since "All Files" lets the user pick a name without ".pdf".
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setDocName(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    return true;
}

} // namespace rt::print
