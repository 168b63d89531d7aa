// Handing files to the desktop: playing a sound file and opening a file with the program
// the desktop associates with its type.
//
// Every call starts another program with an argument list, never through a shell, and the
// file as one argument made absolute (so a name that begins with "-" is never read as an
// option). Nothing waits for the program: the caller goes on while the sound plays.
#pragma once

#include "runtime/base/value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Plays a sound file while the caller goes on. False when the file is not there or no player
// could be started.
bool PlaySoundFile(std::string_view file);

// Hands `file` (trailing blanks cut) to the desktop with the verb "open" or "play"
// (`useOpen` non-zero: always "open"). The desktop has one way to open a file whatever the
// verb: its associated program. False when nothing could be started; callers may ignore it.
bool ShellOpenFile(std::string_view file, std::string_view verb, Byte useOpen);

// Starts `program` with `arguments` and does not wait. Replaceable (tests); an empty
// function restores the real one. Returns the one it replaced.
using ProgramLauncher =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
ProgramLauncher SetProgramLauncher(ProgramLauncher launcher);

} // namespace rt
