// The reports' procedures by name, registered in one place: the standard and brief song and
// album lists, the query reports, the songs of one album, the playlist reports and the
// report wizard's.
#pragma once

namespace tdp {

void RegisterReportProcedures();

} // namespace tdp
