// The housekeeping procedures by name: the bulk repairs and conversions of the song and album
// files (catalogue/housekeeping/housekeeping.h).
#pragma once

namespace tdp {

// `onlyMissing` leaves a name that has a procedure already (a test's stand-in, say) as it is.
void RegisterHousekeepingProcedures(bool onlyMissing = false);

} // namespace tdp
