// The reports' procedures by name: the standard and brief song lists.
#pragma once

namespace tdp {

void RegisterReportProcedures();

} // namespace tdp
