// Reading a stored design into a report, control by control.
//
// RDREPORTSTART makes a design ready; the next RDREADTOREPORT with section 1 takes it for that
// report, so two reports started one after the other read their own designs however their
// reads interleave. For sections 5 (page header), 6 (page footer) and 7 (detail of a level)
// each call adds the section's next control to the report's band `band` (an index into the
// report's bands) and answers 1, with the control's index in the band and its bound name
// (blank when it has none); 0 when the section has no more controls, and always 0 for a
// design that could not be found. A section's first read sets its band's height (and, for
// the page header and footer, the band's place on the paper). Section 0 ends the reading.
// RDREPORTEND forgets what the calling thread started and read; it is harmless at any time.
#pragma once

#include "runtime/print/report_model.h"

#include <string>
#include <string_view>

void RDREPORTSTART(std::string_view typeName, std::string_view designName);
short RDREADTOREPORT(rt::print::ReportModel& report, short section, short level, int band,
                     int& control, std::string& fieldName);
void RDREPORTEND();

namespace rt::engine {
struct Design;
// As RDREPORTSTART, for a design in hand rather than on disk (the editor's preview of what it
// has not saved).
void ReadyDesign(const Design& design);
// Reports whose reading has begun and not yet ended by RDREPORTEND (tests).
int ReportsInReading();
} // namespace rt::engine
