// The one test of a design's kind, used by the form, the wizard and the prints alike.
#pragma once

#include "runtime/base/text.h"

#include <string_view>

namespace tdp {

// "CD" (trailing blanks ignored) is a CD label; any other type is a cassette label.
inline bool IsCdLabel(std::string_view labelType) {
    return rt::RTrim(labelType) == "CD";
}

} // namespace tdp
