// The build constants every procedure stores again when it starts.
#include "core/compile_info.h"

#include "core/settings.h"

namespace tdp {

CompileInfoRecord CompileInfo;

void RefreshCompileInfo() {
    CompileInfo.ApplicationName = "TDPI";
    CompileInfo.CreationDate = 71266;   // 10 February 1996
    CompileInfo.CreationTime = 7755738; // 21:32:37
    CompileInfo.ChangeDate = 72493;     // 21 June 1999
    CompileInfo.ChangeTime = 6729318;   // 18:41:33
    CompileInfo.Is32Bit = 1;
    PositionFileName = kPositionFile;
}

} // namespace tdp
