// The one preview window of the suite, for every printed thing: thumbnails
// in a grid or one page zoomed, moving through the pages, and the user's
// answer, print or leave. With a copies field it also stands in for the
// print-preview library the reports call.
#pragma once

#include "runtime/print/pages.h"

#include <functional>

class QPrinter;

namespace rt::print {

// "Report Preview": returns 1 when the user chose Print, 2 otherwise (the
// value CallResponse takes). With `copies` the window shows a copies field
// starting at *copies and leaves the user's value there. With `printPages` the
// window prints on Print itself, with the copies chosen, and closes only
// when that succeeded; otherwise it stays, so that nothing is lost.
int ReportPreview(const Pages& pages, int* copies = nullptr,
                  const std::function<bool(int copies)>& printPages = {});

// "Jump to a Report Page": the page chosen, or `current` on Cancel.
int JumpToReportPage(int current, int total);
// "Change the Report Display": edits the two values in place.
void ChangeReportDisplay(int& across, int& down);

// The report runtime's preview call: shows the pages with a copies field,
// writes the copies the user chose into the report; 1 when the user chose
// Print.
int PRINTPREVIEW(const Pages& pages, ReportModel& report);
// The page order for `copies` copies when the printer cannot make them.
std::vector<int> HANDLECOPIES(int pageCount, int copies, bool collate);
// Whether the printer makes several copies itself.
bool SUPPORTED(QPrinter& printer);

} // namespace rt::print
