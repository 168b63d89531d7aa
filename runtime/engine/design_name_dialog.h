// The small window that asks the layout editor's user for a design's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt::engine {

enum DesignNameControl : int { kNamePrompt = 1, kNameEntry, kNameOk, kNameCancel };

// Shows `title` with the name entry holding `proposed`; the name typed (trailing blanks
// gone), or nullopt on Cancel.
std::optional<std::string> AskDesignName(const std::string& title, std::string_view proposed);

} // namespace rt::engine
