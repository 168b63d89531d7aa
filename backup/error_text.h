// The texts of the zip kit's error numbers, the error box of the backup runs,
// and the box that refuses a restore while data files are in use.
#pragma once

#include "backup/data_file_guard.h"

#include <string>
#include <vector>

namespace tdp {

// "" for 0, "Unknown error #n" for a number not listed.
std::string ErrorText(int error);

struct FailureBox {
    std::string caption, text;
};
// The box ReportFailure shows: the message and a blank line (when there is
// a message), "Archive: " and the archive, and the error line when the
// number is not 0. Caption "Operation Failed" when none is given.
FailureBox FailureBoxFor(const std::string& caption, const std::string& message,
                         const std::string& archive, int error);

// The box that refuses a restore while other programs hold data files open: each file with
// the programs holding it, and which programs to close.
FailureBox HeldFilesBox(const std::vector<HeldFile>& held);

} // namespace tdp
