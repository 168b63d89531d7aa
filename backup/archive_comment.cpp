// The archive object's "Archive Comment" window: the comment of the open archive, written at
// once ("Save &Now") or handed to the next add run ("Save &Later").
#include "backup/lszip_archive.h"
#include "runtime/base/text.h"
#include "runtime/ui/window.h"
#include "runtime/zip/kit.h"

namespace tdp {

// Edits a copy of the open archive's comment and acts on it from the window's event loop; with no
// archive named it opens nothing. Both save buttons first pass the text to the zip kit. "Save
// &Now" then runs the kit on the archive at once, while "Save &Later" only sets ADDARCHIVECOMMENT
// and leaves ARCHIVECOMMENT as it was. Cancel changes neither.
void LSZipArchive::ArchiveComment() {
    if (ZIPARCHIVENAME.empty())
        return;
    rt::FixedText<1023> comment(ARCHIVECOMMENT.str());
    rt::Window w("Archive Comment", 240, 120);
    w.Dialog();
    w.SetFont("MS Sans Serif", 8);
    w.TextBox(kCommentText, comment, {4, 4, 232, 92});
    w.Button(kCommentCancel, "&Cancel", {4, 102, 60, 14});
    w.Button(kCommentNow, "Save &Now", {110, 102, 60, 14}).Default();
    w.Button(kCommentLater, "Save &Later", {176, 102, 60, 14});
    w.Open();
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow) {
            w.Select(kCommentText);
            continue;
        }
        if (ev->event != rt::Event::Accepted)
            continue;
        switch (ev->control) {
        case kCommentCancel:
            w.Post(rt::Event::CloseWindow);
            break;
        case kCommentNow: {
            w.Update();
            // LSZIP_EXECUTE takes no comment text, so the text must be handed over first.
            rt::LSZIP_SETARCHIVECMT(comment.str());
            int result = 0;
            {
                rt::BusyCursor busy;
                result = rt::LSZIP_EXECUTE(ZIPARCHIVENAME.str(), 0, 0, rt::zflag::ArchiveComment);
            }
            if (result != 0) {
                ReportFailure("", "Could not save the archive comment.", result);
                // Leaves the window open for another try, and ARCHIVECOMMENT keeps its old value.
                break;
            }
            ARCHIVECOMMENT = comment.str();
            w.Post(rt::Event::CloseWindow);
            break;
        }
        case kCommentLater:
            w.Update();
            rt::LSZIP_SETARCHIVECMT(comment.str());
            ADDARCHIVECOMMENT = 1;
            w.Post(rt::Event::CloseWindow);
            break;
        default:
            break;
        }
    }
}

} // namespace tdp
