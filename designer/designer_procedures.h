// RD4TDP's procedures by name, registered in one place: the layout editor, the playlist
// pick list and the 19 designed reports.
#pragma once

namespace tdp {

// `onlyMissing` leaves a name that has a procedure already (a test's stand-in) as it is.
void RegisterDesignerProcedures(bool onlyMissing = false);

} // namespace tdp
