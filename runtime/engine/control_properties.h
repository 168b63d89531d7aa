// The layout editor's properties window for one control: kind, text, bound field name (the
// type's names offered, any name accepted), picture, alignment, position and size, font with
// colour, and an image's file.
#pragma once

#include "runtime/engine/layout_model.h"

#include <string>
#include <vector>

namespace rt::engine {

inline constexpr std::string_view kPropertiesTitle = "Control Properties";

enum PropertiesControl : int {
    kPropKindPrompt = 1,
    kPropKind,
    kPropTextPrompt,
    kPropText,
    kPropFieldPrompt,
    kPropField,
    kPropPicturePrompt,
    kPropPicture,
    kPropAlignPrompt,
    kPropAlign,
    kPropXPrompt,
    kPropX,
    kPropYPrompt,
    kPropY,
    kPropWPrompt,
    kPropW,
    kPropHPrompt,
    kPropH,
    kPropUnits,
    kPropFont,
    kPropFontText,
    kPropImagePrompt,
    kPropImage,
    kPropBrowse,
    kPropOk,
    kPropCancel,
};

// Shows the window for the control; true when the control was changed. A value the model
// refuses (outside the band, a negative size, a name over 32 characters) is named in a
// message and the window stays, the control unchanged.
bool EditControlProperties(LayoutModel& model, ControlRef ref,
                           const std::vector<std::string>& bindableNames);

} // namespace rt::engine
