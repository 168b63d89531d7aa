// The numbered standard warnings of the program, the kept error they consume, and the
// program stop they end with for the failures nobody can repair.
//
// Every file and record failure reaches the user through ShowWarning: message n, with the
// caller's subject and detail inserted (trailing blanks removed) and the error text E of the
// failure that caused it. E comes from the kept error when one is kept (SaveRelationError
// keeps it just before a roll-back wipes the real cause), else from the file layer's current
// error; a kept error is shown by exactly one message. Messages 1, 3, 4, 5, and 2 answered
// No, stop the program after their box.
#pragma once

#include "runtime/base/value.h"

#include <functional>
#include <string>
#include <string_view>

namespace tdp {

// The kept error: filled by SaveRelationError, emptied by the next standard warning.
extern rt::Long KeptErrorCode;
extern std::string KeptErrorText;
extern rt::Long KeptFileErrorCode;
extern std::string KeptFileErrorText;

// Shows standard warning n and returns the button pressed (rt::ButtonOk 1, Yes 2, No 4,
// Retry 16, Cancel 64). The texts come in the order the callers write them: the detail
// first, the subject second (message 34: detail the file's label, subject "Delete").
rt::Long ShowWarning(rt::Long n, std::string_view detail, std::string_view subject);
// Message n with a subject only.
rt::Long ShowWarningFor(rt::Long n, std::string_view subject);
// Message n with neither subject nor detail.
rt::Long ShowWarningPlain(rt::Long n);

// The error text E that the next warning would show (at most 150 characters), built the
// same way ShowWarning builds it, without consuming the kept error.
std::string WarningErrorText();

// ---- program stop -----------------------------------------------------------------------

// Ends the program at once with a stop text ("Disk Error", "Invalid Key!"). Goes to the
// stop handler; the default one is rt::Halt.
[[noreturn]] void StopProgram(const std::string& stopText);

// Replaces the stop handler and returns the previous one (empty = rt::Halt). A handler must
// not return (tests throw); if it does, rt::Halt ends the program anyway.
using StopHandler = std::function<void(const std::string& stopText)>;
StopHandler SetStopHandler(StopHandler handler);

} // namespace tdp
