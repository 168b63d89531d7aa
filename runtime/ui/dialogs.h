// Standard dialogs: file open and save, folder, font, colour, printer set-up.
// Each is the toolkit's own (non-native) dialog, opened without a nested
// event loop: the calling thread waits for the answer, every other window
// stays live. Tests answer them (and popup menus) from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

class QPrinter;

namespace rt {

enum class DialogKind { FileOpen, FileSave, Folder, Font, Colour, PrinterSetup, Popup };

struct DialogRequest {
    DialogKind kind = DialogKind::FileOpen;
    std::string title;
    // file name (printer set-up: the output file), folder, font family, popup text
    std::string value;
    std::string filter; // file dialogs: "All Files|*.*|Text|*.txt"
};

struct DialogAnswer {
    bool ok = true;
    std::string value; // file name (printer set-up: print to this file), folder, font family
    int number = 0;    // popup: the item chosen; font: points; colour: 0xRRGGBB
    int extra = 0;     // font: colour 0xRRGGBB
    bool bold = false, italic = false;
};

// File dialog. `file` holds the proposed name and receives the chosen one.
// Filter: pairs of description and patterns separated by "|"; patterns are
// separated by ";" ("*.*" matches every file). Returns false on Cancel.
// keepDirectory: the current directory is left as it was (it always is:
// the dialog never changes it).
bool FileDialog(const std::string& title, std::string& file, const std::string& filter,
                bool save = false);
bool FolderDialog(const std::string& title, std::string& folder);

struct FontChoice {
    std::string family;
    int points = 8;
    int colour = 0; // 0xRRGGBB
    bool bold = false;
    bool italic = false;
};
// Font with colour: the colour is carried through and can be changed with
// the dialog's own colour button.
bool FontDialog(const std::string& title, FontChoice& font);
bool ColourDialog(const std::string& title, int& colour);
// Printer set-up on the program's printer, which every print run uses. A
// scripted answer with a file name chooses printing to that file as PDF.
bool PrinterSetupDialog();
QPrinter& ProgramPrinter();

// Answers dialogs and popup menus from a list while it lives, recording what
// was asked. With the list run out a dialog is cancelled (popup: 0).
class ScriptedDialogs {
public:
    explicit ScriptedDialogs(std::vector<DialogAnswer> answers = {});
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
    void Push(DialogAnswer a) { answers_.push_back(std::move(a)); }
    const std::vector<DialogRequest>& Asked() const { return asked_; }
    DialogAnswer Answer(const DialogRequest& r);

private:
    std::deque<DialogAnswer> answers_;
    std::vector<DialogRequest> asked_;
    ScriptedDialogs* previous_;
};

namespace detail {
ScriptedDialogs* ActiveScript();
}

} // namespace rt
