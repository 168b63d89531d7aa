// The query wizard's display texts: operators, messages, captions, prompts and fonts, by
// number. The program hands them over once at start (SetQueryWizardTexts); a number never
// handed over shows as an empty text.
#pragma once

#include "runtime/base/value.h"

#include <string>
#include <string_view>

namespace rt::querywiz {

// TC_SETQWDISPLAYTEXT: sets one text.
void SetDisplayText(Long number, std::string_view text);
std::string DisplayText(Long number);
// A text holding "|" as line breaks, as messages show them.
std::string DisplayLines(Long number);
// Forgets every text (tests).
void ClearDisplayTexts();

// Hands the wizard the program's 124 texts. The report designer passes true: its one
// different text (170) is "1" where the catalogue's is "2".
void SetQueryWizardTexts(bool designer = false);

} // namespace rt::querywiz
