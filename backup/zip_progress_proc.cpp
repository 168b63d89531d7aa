// The backup assistant's progress receiver.
#include "backup/zip_progress_proc.h"

#include "backup/lszip_archive.h"
#include "runtime/base/text.h"
#include "runtime/ui/window.h"

namespace tdp {

void ZipProgressProc::Item(const std::string& name) {
    const std::string shown(rt::CutChars(name, 126));
    if (a_.APPREF) {
        if (a_.MEMBERTEXTA)
            a_.APPREF->SetText(a_.MEMBERTEXTA, shown);
        a_.APPREF->Display();
    }
    // The screen and Cancel get their turn as with the quick backup's runs.
    a_.progress.Abort();
}

void ZipProgressProc::Percent(int percent) {
    a_.PROGRESSA.THERMOMETER = percent;
    if (a_.APPREF) {
        if (a_.PERCENTCOMPLETEDA)
            a_.APPREF->SetText(a_.PERCENTCOMPLETEDA, PercentText(percent));
        a_.APPREF->Display();
    }
    a_.progress.Abort();
}

bool ZipProgressProc::Abort() {
    return a_.progress.Abort();
}

} // namespace tdp
