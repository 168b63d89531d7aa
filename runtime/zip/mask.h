// File masks as the programs write them ("*.TPS", "*.*", "Backup?.zip"):
// '*' and '?' wildcards, compared without regard to letter case, and "*.*"
// standing for every name, dotted or not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

bool MaskMatches(std::string_view mask, std::string_view name);

// The masks of a file mask list: separated by blanks, commas or semicolons; a mask in double
// quotes keeps the blanks and separators it holds ("my song.mp3").
std::vector<std::string> SplitMaskList(std::string_view maskList);

} // namespace rt
