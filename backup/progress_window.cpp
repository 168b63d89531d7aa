// The progress window of a backup, test or restore run.
#include "backup/progress_window.h"

#include "backup/lszip_archive.h"
#include "runtime/ui/window.h"

#include <QAbstractButton>

namespace tdp {

// Builds the window whose two bars are bound to the archive object's THERMOMETER fields, so the
// progress receiver only has to assign numbers and redraw. Cancel sets a flag on that receiver,
// which its Abort hands to the kit. The archive object must outlive the window, because the bars
// and the button refer to it.
ArchiveProgressWindow::ArchiveProgressWindow(LSZipArchive& archive, const std::string& title)
    : a_(archive), w_(std::make_unique<rt::Window>(title, 215, 85)) {
    rt::Window& w = *w_;
    w.SetFont("MS Sans Serif", 8);
    w.Group(kProgressGroup, "Progress", {6, 3, 202, 29});
    w.Progress(kProgressOverall, {12, 14, 168, 12}, rt::Bind(a_.PROGRESSB.THERMOMETER))
        .Range(0, 100);
    w.String(kProgressOverallText, "100%", {184, 16, 22, 10});
    w.Group(kProgressFileGroup, "File", {6, 33, 202, 29});
    w.Progress(kProgressFile, {12, 44, 168, 12}, rt::Bind(a_.PROGRESSA.THERMOMETER)).Range(0, 100);
    w.String(kProgressFileText, "100%", {184, 46, 22, 10});
    w.Button(kProgressCancel, "Cancel", {160, 68, 48, 14}).Icon("cancel.ico");
    a_.PROGRESSA.THERMOMETER = 0;
    w.Open();
    // Only this button cancels, and only this program's run.
    a_.progress.cancelled = false;
    a_.progress.Restart();
    if (auto* cancel = qobject_cast<QAbstractButton*>(w.Widget(kProgressCancel)))
        QObject::connect(cancel, &QAbstractButton::clicked, cancel,
                         [this] { a_.progress.cancelled = true; });
    a_.APPREF = &w;
    a_.PERCENTCOMPLETEDB = kProgressOverallText;
    a_.PERCENTCOMPLETEDA = kProgressFileText;
    a_.MEMBERTEXTA = kProgressFileGroup;
}

ArchiveProgressWindow::~ArchiveProgressWindow() {
    // Cleared before the window closes, so that a report arriving meanwhile finds no window to
    // draw on.
    a_.APPREF = nullptr;
    w_->Close();
}

} // namespace tdp
