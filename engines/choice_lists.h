// The media and category drop lists of the song and album forms: read from their files,
// sorted by name as the keys sort, and handed to the window's control.
#pragma once

#include "runtime/base/value.h"
#include "runtime/ui/window.h"

#include <string>
#include <utility>
#include <vector>

namespace tdp {

// Every media name into `media` and the control's items. False (after warning 35) when the
// file cannot be read to its end.
bool LoadMediaChoices(std::vector<std::string>& media, rt::Window& w, int control);

// Every category as (name, id) into `categories` and its names into the control's items.
bool LoadCategoryChoices(std::vector<std::pair<std::string, rt::Long>>& categories, rt::Window& w,
                         int control);

} // namespace tdp
