// The data-exchange procedures by name: comma-separated export and import, the clipboard and
// folder loaders and the song list on the clipboard.
#pragma once

namespace tdp {

// `onlyMissing` leaves a name that has a procedure already (a test's stand-in) as it is.
void RegisterExchangeProcedures(bool onlyMissing = false);

} // namespace tdp
