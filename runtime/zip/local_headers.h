// Internal to runtime/zip: its own sources (and their tests) include it, no other library.
// The consistency check of an archive that an extract runs beside its writes: every member's
// local header against its entry in the central directory, read straight from the file.
// libzip's own check dates every member with the local time zone as it reads the directory,
// which costs a look at the zone file per member and locks out other threads doing the same.
#pragma once

#include <string>

namespace rt::zipkit {

// 0 when every local header agrees with the directory (the version needed, method, date,
// name, and CRC and sizes unless a data descriptor carries them) and lies, with its data,
// before the directory; zerr::Format when no directory is found, zerr::Structure otherwise.
int CheckLocalHeaders(const std::string& archive);

} // namespace rt::zipkit
