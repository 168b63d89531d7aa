// The reports' procedures by name: the standard and brief song and album lists, the
// query reports and the songs of one album.
#pragma once

namespace tdp {

void RegisterReportProcedures();

} // namespace tdp
