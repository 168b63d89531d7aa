// Internal to runtime/zip: its own sources (and their tests) include it, no other library.
// A file as libzip reads it for an archive: held steady by the read hook
// while it is read (taken at the first look, released once read), reported
// to the progress receiver, and stopped when the receiver asks.
#pragma once

#include "runtime/zip/kit.h"

#include <filesystem>
#include <string>
#include <zip.h>

namespace rt::zipkit {

struct SourceRun {
    ZipProgress* progress = nullptr;
    bool aborted = false;
    int refused = 0; // the read hook's error number
};

zip_source_t* FileSource(zip_t* za, const std::filesystem::path& file, const std::string& name,
                         SourceRun* run);

} // namespace rt::zipkit
