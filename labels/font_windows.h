// The favourite-font windows: the list "Favorite Fonts" and the two font forms.
#pragma once

#include "engines/browse_engine.h"
#include "runtime/base/value.h"

namespace tdp {

// The list. Called with CallRequest = SelectRequest it selects: the chosen id is stored in
// `fontId` with ResponseCompleted; any other way out leaves `fontId` and ResponseCancelled.
void SelectFont(rt::Long& fontId);
const BrowseMember& SelectFontMember();

// The forms, called by the list with CallRequest set and the font in the Fonts buffer.
// UpdateFonts opens the font dialog at once and completes or cancels on its answer.
void UpdateFonts();
void UpdateFontFreeform();

enum FontFormControl {
    kFontSheet = 1,
    kFontTab,
    kFontFacePrompt,
    kFontFace,
    kFontSizePrompt,
    kFontSize,
    kFontColourPrompt,
    kFontColour,
    kFontStylePrompt,
    kFontStyle,
    kFontOk,
    kFontCancel,
    kFontColourButton,
};

// Own buttons of the list.
inline constexpr int kSelectFontFreeform = 40;

} // namespace tdp
