// DiscPost's one dialog, "CDDB Submission": a status panel and an Exit
// button. On its first showing it starts the submission (smtp_dialogue.h),
// shows every step in the panel and traces it into [Debug] of the settings
// file, and closes itself once the server has accepted the QUIT.
#pragma once

namespace tdp {

// Control numbers of the dialog.
enum SubmitFormControl : int {
    kSubmitStatusBar = 1, // the status panel
    kSubmitExit = 2,      // "E&xit"
};

// The dialog's window procedure; returns when the dialog has closed. The
// reply time-out is the dialogue's own unless a test gives a shorter one.
void CDDBSubmit(int replyTimeoutMs = 0);

} // namespace tdp
