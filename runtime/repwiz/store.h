// Internal to runtime/repwiz: its own sources (and their tests) include it, no other library.
// The chooser's last choices per report title, kept in the wizard's own keyed file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::repwiz {

struct Kept {
    std::vector<std::string> columns; // field names, in print order
    std::string sortOrder;
    int levels = 0;
    std::string flags; // "HFPTS" letters of the options set
};

// Nothing when no store is set, the file does not exist or holds nothing for the title.
std::optional<Kept> ReadKept(std::string_view title);
// False when no store is set or the file cannot be created or written.
bool WriteKept(std::string_view title, const Kept& kept);

} // namespace rt::repwiz
