// The labels' registration: every procedure of the label designs and fonts under its name.
#pragma once

namespace tdp {

void RegisterLabelProcedures();

} // namespace tdp
