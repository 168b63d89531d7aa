// The shell's procedures by name: the windows of the frame itself (about box, splash, setup
// wizard, preferences) and the File Manager.
#pragma once

namespace tdp {

// `onlyMissing` leaves a name that has a procedure already (a test's stand-in, say) as it is.
void RegisterShellProcedures(bool onlyMissing = false);

} // namespace tdp
