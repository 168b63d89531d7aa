// Clearing away the super-journals that transactions over several files leave behind when
// their process dies. Internal to the data layer.
#pragma once

#include <chrono>
#include <string>

namespace rt::detail {

// Removes the super-journals of `commitFile` ("<commitFile>-mj...") that no transaction can
// need any more: no journal they list still names them (a hot journal rolls back through
// its super-journal), no file they list is held by a writer (a commit may be writing the
// names), and one that lists no file at all only when it is older than `minAge` (it may be
// being written). Whatever cannot be read is kept. Returns how many were removed.
int RemoveStaleSuperJournals(const std::string& commitFile,
                             std::chrono::seconds minAge = std::chrono::seconds(60));

} // namespace rt::detail
