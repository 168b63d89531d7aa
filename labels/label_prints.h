// Printing and previewing label designs: the CD page and the cassette cards.
// The prints read the design of the buffer's id again from the file and run
// as reports; the previews show the buffer as it stands (unsaved edits too)
// and print that page once when the user chooses Print.
#pragma once

#include "runtime/base/value.h"

namespace tdp {

void PrintCDLabel();
void PreviewCDLabel();
void PrintCassetteLabel();
void PrintCassetteLabelAlt();
void PreviewCassetteLabel();
void PreviewCassetteLabelAlt();

} // namespace tdp
