// Starting an outside program of the suite (the disc lookup, the mailer) and waiting for it
// to end, because it hands its results back through files in the current folder.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tdp {

struct ProgramLaunchData {
    rt::FixedText<255> CommandLine; // program name, then blank-separated arguments
    std::int16_t ShowMode = 0;      // kept for callers; a desktop program shows itself
    rt::Long CreationFlags = 0;     // kept for callers; no meaning here
    rt::Byte Wait = 0;              // 1: the calling window stays busy until the program ends
};
extern ProgramLaunchData ProgramLaunch;

// Starts ProgramLaunch's program and, when asked, waits until it ends (looked at ten times
// a second). The program is found only in the folder of our own executable, whatever the
// case of its name, and started with an argument list (no shell) in the current folder.
// When it cannot be started: a beep and "EXE, Batch File or PIF File Not Found:" with the
// command line; false. A close-down of the calling thread ends the wait and the program.
bool RunProgramAndWait();

// What callers call: the busy cursor while RunProgramAndWait runs.
bool RunProgramAndWaitBusy();

// The program named `name` beside our executable, any letter case; empty when there is none.
std::filesystem::path FindSuiteProgram(std::string_view name);

// The folder searched for programs (default: our executable's). Tests point it elsewhere;
// an empty path restores the default.
void SetProgramFolder(std::filesystem::path folder);

} // namespace tdp
