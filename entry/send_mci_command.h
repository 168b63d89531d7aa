// The CD device as the program talks to it: one command string, one reply text.
#pragma once

#include "runtime/base/value.h"

#include <string>
#include <string_view>

namespace tdp {

// Sends the command to the "cdaudio" device ("status cdaudio mode" instead when askMode is
// set). Returns the reply, "1" for "true", "" for "false", "Error:1" when the device is
// already open, and "Error:" with the code for any other failure (logged in the event log).
std::string SendMCICommand(std::string_view command, rt::Byte askMode = 0);

// True for an error text of SendMCICommand.
bool IsMciError(std::string_view reply);

// Puts the drive named by [Settings] "CDDevice" of the settings file under the device (a
// device path or a disc image; empty: the system's CD device). The first command does it
// when no drive was set.
void UseConfiguredCdDrive();

} // namespace tdp
