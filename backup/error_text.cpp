// The texts of the zip kit's error numbers and the backup runs' error box.
#include "backup/error_text.h"

#include "runtime/base/text.h"

#include <algorithm>
#include <map>

namespace tdp {

// Turns the zip kit's error numbers into words and composes two message boxes, returned as caption
// and text without being shown. FailureBoxFor describes a failed run and takes its wording from
// ErrorText; HeldFilesBox lists data files that other programs hold open and asks the user to
// close those programs. Both build the text piece by piece and cut it to 2048 characters at the
// end. In ErrorText a number outside the table is reported by its value, so 7 becomes "Unknown
// error #7".
std::string ErrorText(int error) {
    // Built once, on the first call. Several numbers share a text, such as -153 to -156 with "Out
    // of memory", so the text alone does not identify the error; FailureBoxFor prints the number
    // beside it.
    static const std::map<int, const char*> texts = {
        {-30, "Operation aborted"},
        {-151, "Invalid ZIP archive name"},
        {-152, "Invalid file specification"},
        {-153, "Out of memory"},
        {-154, "Out of memory"},
        {-155, "Out of memory"},
        {-156, "Out of memory"},
        {-157, "Cannot support multiple volumes on this device"},
        {-158, "Internal error"},
        {-159, "Filename not matched"},
        {-162, "Cannot repeat names in ZIP archive"},
        {-163, "List processing error"},
        {-164, "ZIP archive is empty"},
        {-165, "Out of memory"},
        {-166, "ZIP archive is empty"},
        {-167, "Nothing to do"},
        {-168, "Nothing to do"},
        {-169, "Creat file error"},
        {-170, "Memory error"},
        {-171, "ZIP archive is empty"},
        {-172, "Internal error"},
        {-173, "ZIP archive is empty"},
        {-174, "Out of memory"},
        {-175, "Temporary file error"},
        {-176, "Out of memory"},
        {-177, "Internal error"},
        {-178, "Zipping error"},
        {-179, "Copying error"},
        {-180, "Copying error"},
        {-181, "Out of memory"},
        {-182, "Zipping error"},
        {-183, "Write central directory error"},
        {-184, "Write end of central directory error"},
        {-185, "Disk spanning error"},
        {-186, "Temporary file error"},
        {-187, "Disk spanning error"},
        {-188, "Internal error"},
        {-189, "Replave archive error"},
        {-1, "Filename not matched"},
        {-2, "ZIP format error"},
        {-3, "Error in ZIP archive"},
        {-4, "Out of memory"},
        {-9, "Open file error"},
        {-11, "Internal error"},
        {-15, "CRC-32 error"},
        {-50, "Disk full error"},
        {-51, "ZIP archive structure error"},
        {-60, "Internal error"},
        {-61, "Bad or missing decryption key"},
    };
    // Zero is not in the table and would otherwise come out as "Unknown error #0".
    if (error == 0)
        return {};
    auto it = texts.find(error);
    return it != texts.end() ? it->second : "Unknown error #" + std::to_string(error);
}

FailureBox FailureBoxFor(const std::string& caption, const std::string& message,
                         const std::string& archive, int error) {
    FailureBox box;
    // Trimmed before the test, so a message of blanks alone adds neither text nor the empty line
    // after it.
    const std::string clipped(rt::RTrim(message));
    if (!clipped.empty())
        box.text = clipped + "\r\n\r\n";
    box.caption = caption.empty() ? "Operation Failed" : caption;
    box.text += "Archive: " + archive + "\r\n";
    // With -50 the line reads "Error -50:  Disk full error"; with 0 the box ends at the archive
    // name.
    if (error != 0)
        box.text += "Error " + std::to_string(error) + ":  " + ErrorText(error) + "\r\n";
    box.text = std::string(rt::CutChars(box.text, 2048));
    box.caption = std::string(rt::CutChars(box.caption, 255));
    return box;
}

FailureBox HeldFilesBox(const std::vector<HeldFile>& held) {
    FailureBox box;
    box.caption = "Data Files in Use";
    box.text = "The archive cannot be restored while these data files are open:\r\n\r\n";
    std::vector<std::string> programs;
    bool unnamed = false;
    for (const HeldFile& file : held) {
        box.text += "    " + file.name;
        // A file held by two programs reads "a.db (DiscAide, Tunedeck Pro)"; with no known
        // program, neither parenthesis is written.
        for (size_t i = 0; i < file.programs.size(); ++i)
            box.text += (i == 0 ? " (" : ", ") + file.programs[i];
        box.text += file.programs.empty() ? "\r\n" : ")\r\n";
        unnamed = unnamed || file.programs.empty();
        programs.insert(programs.end(), file.programs.begin(), file.programs.end());
    }
    // unique drops only equal neighbours, so the names are sorted first; a program that holds
    // three files is then named once.
    std::sort(programs.begin(), programs.end());
    programs.erase(std::unique(programs.begin(), programs.end()), programs.end());
    // A holder this user may not see: naming only the others would leave a file held.
    std::string close = "the programs that have them open";
    if (!unnamed && !programs.empty()) {
        close.clear();
        // One name stands alone, two give "A and B", three give "A, B and C".
        for (size_t i = 0; i < programs.size(); ++i)
            close += (i == 0 ? "" : i + 1 == programs.size() ? " and " : ", ") + programs[i];
    }
    // The text says that nothing has been restored, so this box fits only before an extract has
    // written its first file.
    box.text += "\r\nClose " + close + ", then restore again.  No file has been restored.";
    box.text = std::string(rt::CutChars(box.text, 2048));
    return box;
}

} // namespace tdp
