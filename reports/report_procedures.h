// The reports' procedures by name: the standard and brief song lists.
#pragma once

namespace reports {

void RegisterReportProcedures();

} // namespace reports
