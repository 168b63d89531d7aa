// The compile information every procedure refreshes at its start (ProcedureScope), shown by
// the compile information window.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

namespace tdp {

// Constants of the build, stored again by every procedure when it starts.
struct CompileInfoRecord {
    rt::FixedText<8> ApplicationName; // "TDPI"
    rt::Long CreationDate = 0;        // day number
    rt::Long CreationTime = 0;        // hundredths of a second + 1
    rt::Long ChangeDate = 0;
    rt::Long ChangeTime = 0;
    rt::Byte Is32Bit = 0;
};
extern CompileInfoRecord CompileInfo;

// Stores the build constants into CompileInfo and the position file's name.
void RefreshCompileInfo();

} // namespace tdp
