// The compile information every procedure refreshes at its start, the version text the
// frame builds, and the two windows that show them: AboutBox and CompileDate.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

namespace tdp {

// Constants of the build, stored again by every procedure when it starts.
struct CompileInfoRecord {
    rt::FixedText<8> ApplicationName;  // "TDPI"
    rt::Long CreationDate = 0;         // day number
    rt::Long CreationTime = 0;         // hundredths of a second + 1
    rt::Long ChangeDate = 0;
    rt::Long ChangeTime = 0;
    rt::Byte Is32Bit = 0;
};
extern CompileInfoRecord CompileInfo;

// "2.04" while the frame opens, then "Version 2.04 (Internet Edition)"; shown by the splash,
// the About window and the compile information.
extern rt::FixedText<40> VersionText;

// The window-position file every window reads and writes (".\POSITION.INI").
extern rt::FixedText<255> PositionFileName;
inline constexpr std::string_view kPositionFile = ".\\POSITION.INI";

// Stores the build constants into CompileInfo and the position file's name.
void RefreshCompileInfo();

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
