// Internal to runtime/zip: its own sources (and their tests) include it, no other library.
// An archive as the unzip side reads it: one descriptor read by offset through a buffer of
// its own, so that visiting member after member (the directory, each local header, each
// member's data) costs no seek and few reads of the system.
#pragma once

#include <string>
#include <zip.h>

namespace rt::zipkit {

// Opens `path` for libzip to read; null with `error` set when the file does not open.
zip_source_t* ArchiveReadSource(const std::string& path, zip_error_t* error);

} // namespace rt::zipkit
