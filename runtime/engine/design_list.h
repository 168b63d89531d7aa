// The designs of one report type, as the layout editor lists and handles them: their names
// in name order, and new, rename, copy and delete.
//
// A name is at most 32 characters, not blank, and unique within its type in any letter case.
// Each operation answers "" when done, or the message that says why not (nothing changed).
// New designs and copies are numbered after the highest design number there is; each
// operation is one transaction over the designs and their layouts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt::engine {

std::vector<std::string> DesignNames(std::string_view typeName);
// The detail sections of a type (1..3): the engine's type table, else the design files.
int DetailsOfType(std::string_view typeName);

// Why `name` cannot be a new name in the type ("" when it can); `except` is the design being
// renamed, which may keep its name in another letter case.
std::string CheckDesignName(std::string_view typeName, std::string_view name,
                            std::string_view except = {});

std::string NewDesign(std::string_view typeName, std::string_view name);
std::string RenameDesign(std::string_view typeName, std::string_view from, std::string_view to);
std::string CopyDesign(std::string_view typeName, std::string_view from, std::string_view to);
std::string DeleteDesign(std::string_view typeName, std::string_view name);

} // namespace rt::engine
