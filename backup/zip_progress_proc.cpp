// The backup assistant's progress receiver.
#include "backup/zip_progress_proc.h"

#include "backup/lszip_archive.h"
#include "runtime/base/text.h"
#include "runtime/ui/window.h"

namespace tdp {

void ZipProgressProc::Item(const std::string& name) {
    // The name is cut by CutChars with a limit of 126 before the progress window gets it; the
    // percentage goes on unchanged.
    a_.progress.ShowItem(std::string(rt::CutChars(name, 126)));
}

void ZipProgressProc::Percent(int percent) {
    a_.progress.ShowPercent(percent);
}

bool ZipProgressProc::Abort() {
    return a_.progress.Abort();
}

} // namespace tdp
