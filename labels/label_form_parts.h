// What the label form and the label wizard share: control numbers, the element fonts, the
// picture name check and the insert defaults.
#pragma once

#include "core/files.h"
#include "runtime/base/value.h"

#include <optional>
#include <string>

namespace rt {
class Window;
}

namespace tdp {

enum LabelFormControl {
    kLabSheet = 1,
    kLabTabGeneral,
    kLabTabFront,
    kLabTabBack,
    kLabTabPosition,
    kLabTabSideA,
    kLabTabSideB,
    kLabType,
    kLabTypeCassette,
    kLabTypeCd,
    kLabDescriptionPrompt,
    kLabDescription,
    kLabSpinePrompt,
    kLabSpine,
    kLabSpineFont,
    kLabTitlePrompt,
    kLabTitle,
    kLabTitleFont,
    kLabImagePrompt,
    kLabImage,
    kLabImageFile,
    kLabCassetteTitlePrompt,
    kLabCassetteTitle,
    kLabCassetteTitleFont,
    kLabFlapPrompt,
    kLabFlap,
    kLabFlapFont,
    kLabFront,
    kLabFrontFont,
    kLabFrontDescription,
    kLabBack,
    kLabBackFont,
    kLabBackDescription,
    kLabSideA,
    kLabSideAFont,
    kLabSideADescription,
    kLabSideB,
    kLabSideBFont,
    kLabSideBDescription,
    kLabSpineJustification,
    kLabSpineLeft,
    kLabSpineCenter,
    kLabSpineRight,
    kLabFrontJustification,
    kLabFrontLeft,
    kLabFrontCenter,
    kLabFrontRight,
    kLabBackJustification,
    kLabBackLeft,
    kLabBackCenter,
    kLabBackRight,
    kLabImageGroup,
    kLabXPrompt,
    kLabX,
    kLabXHint,
    kLabYPrompt,
    kLabY,
    kLabYHint,
    kLabSize,
    kLabSizeActual,
    kLabSizeThumbnail,
    kLabSizeOther,
    kLabWidthPrompt,
    kLabWidth,
    kLabHeightPrompt,
    kLabHeight,
    kLabPreview,
    kLabOk,
    kLabCancel,
    // the wizard's own
    kLabBack_,
    kLabNext,
    kLabFinish,
    kLabWizardPicture,
    kLabSelectAlbum,
    kLabSelectFileNumber,
    kLabTabWizard,
    kLabFirstText, // the wizard's texts, numbered from here
};

// The general tab's controls and the four text tabs, on `sheet`'s tabs; the wizard and
// the form lay them out alike.
void DeclareLabelElements(rt::Window& w, bool wizard);

// Type visibility: the CD or the cassette controls and tabs.
void ShowLabelType(rt::Window& w, bool wizard);

// The font descriptions and the element fonts, then a redisplay.
void ApplyLabelFonts(rt::Window& w);

// The "Select Font" buttons: the font-id field a button sets, or null.
rt::Long* LabelFontField(int control);

// The insert defaults of a new design.
void ApplyLabelInsertDefaults(LabelsRecord& label);

// "Select File": the file dialog on the picture name `current`; the chosen path, or none
// when cancelled. A path longer than the field is refused with a message, never cut.
std::optional<std::string> ChooseLabelImage(const std::string& current);

} // namespace tdp
