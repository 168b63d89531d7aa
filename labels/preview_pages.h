// Pages drawn outside a report run and shown in the preview window: the
// label previews' one page from the record buffer.
#pragma once

#include "runtime/expr/binding.h"
#include "runtime/print/pages.h"

#include <string>

namespace tdp {

// The detail band of `page` printed once with the values `names` gives.
rt::print::Pages DrawBufferPage(const rt::print::ReportModel& page, const rt::Bindings& names);

// Shows `pages` in the preview window (or the report frame's stand-in for
// it); Print sends them to the printer, without a printer dialog: once, or
// in the copies the user sets when the window shows a copies field, under
// `printTitle` (empty: `title`). 1 when they were printed, else 2.
rt::Long ShowPreviewPages(const rt::print::Pages& pages, const std::string& title,
                          bool copiesField = false, const std::string& printTitle = {});

} // namespace tdp
