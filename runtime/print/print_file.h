// The file a print to a file writes: a name after what is printed, offered in the folder
// last printed to, never an existing file replaced without the user's word.
#pragma once

#include <string>
#include <string_view>

class QPrinter;

namespace rt::print {

// True when the printer writes a PDF file rather than to a printer.
bool PrintsToFile(const QPrinter& printer);

// The file name a print titled `title` is offered under: the title without the characters
// a file name cannot hold, ".pdf" after it ("Print.pdf" for a blank title).
std::string PrintFileName(std::string_view title);

// The folder the next print to a file is offered in: the folder of the file the printer
// last wrote (or Print Setup chose), else the current folder (the catalogue's).
std::string PrintFolder(const QPrinter& printer);

// Asks for the file a print titled `title` goes to, proposing PrintFolder/PrintFileName in
// the save dialog, which asks before it replaces a file. The printer then writes the chosen
// file under the title. False when the user cancelled: nothing is to be printed.
bool ChoosePrintFile(QPrinter& printer, std::string_view title);

} // namespace rt::print
