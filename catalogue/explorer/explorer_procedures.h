// The explorer views' procedures by name, which the frame's menu starts under the explorer
// interface.
#pragma once

namespace tdp {

void RegisterExplorerProcedures();

} // namespace tdp
