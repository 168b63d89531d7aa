// The version text the frame builds, and the two windows that show it with the compile
// information: AboutBox and CompileDate.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

namespace tdp {

// "2.04" while the frame opens, then "Version 2.04 (Internet Edition)"; shown by the splash,
// the About window and the compile information.
extern rt::FixedText<40> VersionText;

// The About window, on a thread of its own; a click on its picture calls CompileDate.
void AboutBox();
// The "Compile Information" window; its position is kept under "CompileDate".
void CompileDate();

// Control numbers of the two windows, for whoever drives them.
enum AboutControl { kAboutPicture = 1, kAboutVersion, kAboutLine1, kAboutLine2, kAboutReturn };
enum CompileDateControl {
    kCompileVersionPrompt = 1,
    kCompileVersion,
    kCompileApplicationPrompt,
    kCompileApplication,
    kCompileCreationDatePrompt,
    kCompileCreationDate,
    kCompileCreationTimePrompt,
    kCompileCreationTime,
    kCompileChangeDatePrompt,
    kCompileChangeDate,
    kCompileChangeTimePrompt,
    kCompileChangeTime,
    kCompile32Bit,
    kCompileClose,
};

}  // namespace tdp
