// The submission's registration: the wizard under its name.
#pragma once

namespace tdp {

void RegisterSubmissionProcedures();

} // namespace tdp
