// The numbered standard warnings and the kept error they report.
#include "core/warnings.h"

#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/data/datafile.h"
#include "runtime/ui/thread.h"

#include <array>
#include <cstdlib>

namespace tdp {

// Shows the numbered standard warnings and stops the program after those that allow no way on.
// ShowWarning builds the error text, clears the kept error, looks the number up in a fixed table,
// fills the placeholders and shows the box; ShowWarningFor and ShowWarningPlain only supply its
// arguments. The kept error is shared state that must be set before the call, and one ShowWarning
// uses it up. A non-zero KeptErrorCode is what makes the other kept values count. Stops go through
// StopProgram, which calls an installed handler before it halts.
rt::Long KeptErrorCode = 0;
std::string KeptErrorText;
// Read only when KeptErrorCode is rt::ErrDriver; for other codes KeptErrorText and KeptErrorCode
// are shown instead.
rt::Long KeptFileErrorCode = 0;
std::string KeptFileErrorText;

namespace {

constexpr std::size_t kErrorTextLimit = 150;

// In the texts, {S} is the subject, {s} the subject in lower case, {D} the detail and {E}
// the error text; everything else is shown as written.
struct Warning {
    // Find searches by this number, not by position, so gaps and the order of rows do not matter.
    // With a duplicate number the first row would win.
    int number;
    const char* caption;
    const char* text;
    rt::Icon icon;
    int buttons;
    // Must be one of the bits in buttons. The questions about cancelling, deleting or saving again
    // default to No or Cancel, so a careless Enter changes nothing.
    int defaultButton;
    const char* stopText; // the program stops after the box (message 2: only on No)
};

constexpr int kYesNo = rt::ButtonYes | rt::ButtonNo;
constexpr int kOkCancel = rt::ButtonOk | rt::ButtonCancel;
constexpr int kYesNoCancel = rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel;
constexpr int kRetryCancel = rt::ButtonRetry | rt::ButtonCancel;
constexpr auto kExcl = rt::Icon::Exclamation;
constexpr auto kQuest = rt::Icon::Question;
constexpr int kOk = rt::ButtonOk;

// Only messages 1 to 5 carry a stop text. Message 30 has none, so the file-opening code calls
// StopProgram itself after showing it. ShowWarning swaps the wording of 15 and 31 in some cases,
// so a change to those texts has to be made there as well.
const std::array kWarnings = {
    Warning{1, "Invalid File", "Error: ({E}) accessing {S}.  Press OK to end this application.",
            kExcl, kOk, kOk, "Invalid File!"},
    Warning{2, "Invalid Key", "{S} key file is invalid.  Do you want to rebuild the key?", kQuest,
            kYesNo, rt::ButtonYes, "Invalid Key!"},
    Warning{3, "Key Rebuild Error",
            "Error: ({E}) repairing key for {S}.  Press OK to end this application.", kExcl, kOk,
            kOk, "Error Rebuilding Key!"},
    Warning{4, "File Creation Error",
            "Error: ({E}) creating {S}.  Press OK to end this application.", kExcl, kOk, kOk,
            "File Creation Error!"},
    Warning{5, "File Creation Error",
            "Error: ({E}) opening created file:{S}.  Press OK to end this application.", kExcl, kOk,
            kOk, "File Creation Error!"},
    Warning{10, "Range Error", "The value of {S} must be between {D}.", kExcl, kOk, kOk, nullptr},
    Warning{11, "Field Contents Error", "The value for {S} must be found in the {D} file.", kExcl,
            kOk, kOk, nullptr},
    Warning{12, "Referential Integrity Update Error",
            "This record is referenced from the file {S}.  Linking field(s) have been "
            "restricted from change and have been reset to original values.",
            kExcl, kOk, kOk, nullptr},
    Warning{13, "Referential Integrity Delete Error",
            "This record is referenced from the file {S}.  This record cannot be deleted while "
            "these references exist.",
            kExcl, kOk, kOk, nullptr},
    Warning{14, "Record Insert Error",
            "An error was experienced during the update of record.  Error: {E}.", kExcl, kOk, kOk,
            nullptr},
    Warning{15, "Update Operation Error",
            "An error ({E}) was experienced when attempting to update a record from the file.  "
            "Probable Cause: {S}.",
            kExcl, kOk, kOk, nullptr},
    Warning{16, "Record Update Error",
            "An error was experienced changing this record.  Do you want to try to save again?",
            kExcl, kYesNoCancel, rt::ButtonCancel, nullptr},
    Warning{17, "Delete Operation Error",
            "An error ({E}) was experienced when attempting to delete a record from the file "
            "{S}.",
            kExcl, kOk, kOk, nullptr},
    Warning{18, "Record Update Error",
            "An error was experienced deleting this record.  Do you want to try to save again?",
            kExcl, kYesNoCancel, rt::ButtonCancel, nullptr},
    Warning{20, "Invalid Request",
            "This procedure was called to change a record, however changes are not allowed for "
            "this procedure.  Press OK to return to the calling procedure",
            kExcl, kOk, kOk, nullptr},
    Warning{21, "Invalid Request",
            "This procedure was called to delete a record, however deletions are not allowed "
            "for this procedure.  Press OK to return to the calling procedure",
            kExcl, kOk, kOk, nullptr},
    Warning{23, "Update Cancelled", "Are you sure you want to cancel?", kQuest, kYesNo,
            rt::ButtonNo, nullptr},
    Warning{24, "Duplicate Key Error",
            "Adding this record creates a duplicate entry for the key:{S}", kExcl, kOk, kOk,
            nullptr},
    Warning{25, "Auto Increment Error",
            "Attempts to automatically number this record have failed.  Error: {E}.", kExcl,
            kRetryCancel, rt::ButtonCancel, nullptr},
    Warning{30, "File Access Error", "File ({S}) could not be opened.  Error: {E}.", kExcl, kOk,
            kOk, nullptr},
    Warning{31, "Process DELETE Error",
            "An error was experienced when deleting a record from the {D} file.  Error: {E}", kExcl,
            kOk, kOk, nullptr},
    Warning{32, "Confirm Delete",
            "You've selected to delete the highlighted record.  Press OK to confirm deletion of "
            "this record.",
            kQuest, kOkCancel, rt::ButtonCancel, nullptr},
    Warning{34, "Transaction Framing Error",
            "Error: ({E}) attempting to frame the {s} transaction on {D}.  {S} transaction "
            "cancelled.",
            kExcl, kOk, kOk, nullptr},
    Warning{35, "Record Retrieval Error",
            "Error: ({E}) attempting to access a record from the {S} file.  Returning to "
            "previous window.",
            kExcl, kOk, kOk, nullptr},
    Warning{36, "View Open Error",
            "Error: ({E}) attempting to open the current VIEW. Filter and Range Limits ignored.",
            kExcl, kOk, kOk, nullptr},
    Warning{38, "Record Was Not Updated",
            "This record was changed by another station. Those changes will now be displayed. "
            "Use the Ditto Button or Ctrl+' to recall your changes.",
            kExcl, kOk, kOk, nullptr},
};

// Gives a pointer into the constant table, valid for the whole run, or null for a number that has
// no row.
const Warning* Find(rt::Long n) {
    for (const auto& w : kWarnings)
        if (w.number == n)
            return &w;
    return nullptr;
}

// One pass over the template, so a subject that itself holds "{E}" is shown as typed.
std::string Fill(std::string_view pattern, std::string_view subject, std::string_view detail,
                 std::string_view error) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The bounds test keeps a brace near the end of the pattern from reading past it. An
        // unknown letter between braces falls through and is copied as written.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
            switch (pattern[i + 1]) {
            case 'S':
                out += subject;
                // With the loop's own ++i this passes all three characters of the placeholder: in
                // "Error {E}" the index goes from 6 to 8, then to 9, the end.
                i += 2;
                continue;
            case 's':
                out += rt::Lower(subject);
                i += 2;
                continue;
            case 'D':
                out += detail;
                i += 2;
                continue;
            case 'E':
                out += error;
                i += 2;
                continue;
            default:
                break;
            }
        }
        out += pattern[i];
    }
    return out;
}

struct ErrorText {
    std::string text;
    // For a driver error this stays rt::ErrDriver, while the number shown in the text is the
    // driver's own code.
    int code = 0; // the code the text was built from (kept or current)
};

// A kept error wins over the runtime's current one, so an error saved earlier is still reported
// after later file calls have changed the current one. Kept code 47 with the text "Bad layout  "
// gives "Bad layout (47)". Nothing is cleared here; ShowWarning does that.
ErrorText BuildErrorText() {
    ErrorText e;
    if (KeptErrorCode != 0) {
        e.code = KeptErrorCode;
        // The general code says only that the driver failed, so the text and number come from the
        // file error pair.
        if (KeptErrorCode == rt::ErrDriver)
            e.text = std::string(rt::RTrim(KeptFileErrorText)) + " (" +
                     std::to_string(KeptFileErrorCode) + ")";
        else
            e.text =
                std::string(rt::RTrim(KeptErrorText)) + " (" + std::to_string(KeptErrorCode) + ")";
    } else {
        e.code = rt::ErrorCode();
        if (e.code == rt::ErrDriver)
            e.text = rt::FileErrorText() + " (" + std::to_string(rt::FileErrorCode()) + ")";
        else
            e.text = rt::ErrorText() + " (" + std::to_string(e.code) + ")";
    }
    // Cut after the code is appended, so the limit covers the text and its number together.
    e.text = std::string(rt::CutChars(e.text, kErrorTextLimit));
    return e;
}

// Holds an empty function until SetStopHandler installs one, which is why StopProgram tests it
// before calling.
StopHandler& Handler() {
    static StopHandler handler;
    return handler;
}

} // namespace

// Leaves the kept error in place, so a ShowWarning that follows still reports the same error.
std::string WarningErrorText() {
    return BuildErrorText().text;
}

// The detail comes before the subject in the arguments. Returns the button pressed, or 0 when the
// number is unknown and no box was shown.
rt::Long ShowWarning(rt::Long n, std::string_view detailIn, std::string_view subjectIn) {
    // Has to run before the kept values are cleared below. They are cleared even for an unknown
    // number, so an old error cannot turn up in a later, unrelated warning.
    const ErrorText error = BuildErrorText();
    KeptErrorCode = 0;
    KeptFileErrorCode = 0;
    KeptErrorText.clear();
    KeptFileErrorText.clear();

    const Warning* w = Find(n);
    if (!w)
        return 0; // no such message: nothing to show
    // Trims the blanks of fixed-width fields, so they leave no gap in the sentence and a padded
    // "Put" still matches below. Both are views of the caller's text, which must last until Fill
    // has copied it.
    const std::string_view subject = rt::RTrim(subjectIn);
    const std::string_view detail = rt::RTrim(detailIn);

    rt::MessageRequest request;
    request.caption = w->caption;
    request.icon = w->icon;
    request.buttons = w->buttons;
    request.defaultButton = w->defaultButton;
    std::string_view pattern = w->text;
    // With no error recorded, or with rt::ErrChanged, there is no failure to quote, so the text
    // names neither error nor cause. The caption stays that of message 15.
    if (n == 15 && (error.code == 0 || error.code == rt::ErrChanged))
        pattern = "This record was changed by another station.";
    // For message 31 the subject is not shown but selects the wording: detail "Songs" with subject
    // "Put" speaks of making changes to the Songs file, any other subject of deleting a record
    // from it.
    if (n == 31 && subject == "Put") {
        request.caption = "Process PUT Error";
        pattern = "An error was experienced when making changes to the {D} file.  Error: {E}";
    }
    request.text = Fill(pattern, subject, detail, error.text);

    const int answer = rt::Message(request);
    // Message 2 lets the program go on only on Yes, so that the caller can rebuild the keys; the
    // other messages with a stop text stop whatever the answer.
    if (w->stopText && (n != 2 || answer != rt::ButtonYes))
        StopProgram(w->stopText);
    return answer;
}

// The detail is left empty, so messages whose text holds {D} (10, 11, 31 and 34) need ShowWarning
// itself.
rt::Long ShowWarningFor(rt::Long n, std::string_view subject) {
    return ShowWarning(n, {}, subject);
}

// Suits messages without a subject or detail, such as 20, 23 or 32; {E} is still filled.
rt::Long ShowWarningPlain(rt::Long n) {
    return ShowWarning(n, {}, {});
}

// A handler that returns is followed by the halt, so one that has to keep the process running must
// leave another way, such as by throwing.
void StopProgram(const std::string& stopText) {
    if (Handler())
        Handler()(stopText);
    rt::Halt(stopText);
}

// Hands back the handler that was set, so a caller can put it back afterwards. Passing an empty
// one makes StopProgram halt directly.
StopHandler SetStopHandler(StopHandler handler) {
    StopHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

} // namespace tdp
