// Member names as they may be written to disk: what an archive says a member
// is called is outside input, so a name is checked before any file is made.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The relative path a member may be extracted to, with '/' separators and
// backslashes taken as separators; nothing when the name is empty, absolute,
// carries a drive letter, or has a "..", "." or empty part. A trailing '/'
// (a folder member) is kept.
std::optional<std::string> SafeMemberPath(std::string_view name);

// The name a file is stored under: the relative path as given, never
// absolute, with no drive letter and no "." or ".." parts.
std::string StoredName(std::string_view path);

} // namespace rt
