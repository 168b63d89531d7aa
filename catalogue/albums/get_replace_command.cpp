// The "Replace..." dialog of the album form's songs.
#include "catalogue/albums/get_replace_command.h"

#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

namespace tdp {

// Asks for a song field, a text to find and its replacement, and hands them back as a request.
// GetReplaceCommand runs the window and writes to the caller's strings only on OK. AskReplace
// calls it with fields of 20, 50 and 50, maps the chosen name through ReplaceFieldNamed and takes
// the end marker off the texts again. The two must agree on that marker: one character is added
// and exactly one removed.
int GetReplaceCommand(std::string& within, std::string& find, std::string& replacement,
                      std::size_t withinSize, std::size_t findSize, std::size_t replacementSize) {
    ProcedureScope scope;
    rt::FixedText<20> field("Artist");
    rt::FixedText<19> findText;
    rt::FixedText<19> withText;
    rt::Window w("Replace...", 150, 84);
    w.SetFont("MS Sans Serif", 8);
    w.Prompt(kReplaceWithinPrompt, "Within:", {6, 8, 34, 10});
    w.DropList(kReplaceWithin, rt::Bind(field), {42, 6, 100, 12});
    w.Prompt(kReplaceFindPrompt, "Replace:", {6, 24, 34, 10});
    w.Entry(kReplaceFind, findText, "@s19", {42, 24, 100, 10});
    w.Prompt(kReplaceWithPrompt, "With:", {6, 40, 34, 10});
    w.Entry(kReplaceWith, withText, "@s19", {42, 40, 100, 10});
    w.Button(kReplaceOk, "&OK", {42, 62, 48, 14}).Icon("ok.ico").Default();
    w.Button(kReplaceCancel, "Cancel", {94, 62, 48, 14}).Icon("cancel.ico");
    const std::string positions = PositionFileName.str();
    w.Open();
    rt::RestoreWindowPosition(w, positions, "GetReplaceCommand");
    w.SetItems(kReplaceWithin, {"Artist", "Title", "File Number"});
    w.Display();
    // Stays 0 unless OK is pressed, so Cancel and closing the window give the same answer.
    int result = 0;
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            w.Select(kReplaceWithin);
            break;
        case rt::Event::Accepted:
            if (ev->control == kReplaceOk) {
                result = 1;
                within = std::string(rt::CutChars(field.str(), withinSize));
                // At most 19 typed characters plus the marker make 20, so a size of 20 or more
                // never cuts the marker off.
                find = std::string(rt::CutChars(findText.str() + "|", findSize));
                replacement = std::string(rt::CutChars(withText.str() + "|", replacementSize));
                w.Post(rt::Event::CloseWindow);
            } else if (ev->control == kReplaceCancel) {
                w.Post(rt::Event::CloseWindow);
            }
            break;
        default:
            break;
        }
    }
    // Reached after OK and Cancel alike, and before Close, while the window still has a position
    // to save.
    rt::SaveWindowPosition(w, positions, "GetReplaceCommand");
    w.Close();
    return result;
}

bool AskReplace(ReplaceRequest& request) {
    rt::FixedText<20> within;
    rt::FixedText<50> find;
    rt::FixedText<50> replacement;
    if (!GetReplaceCommand(within, find, replacement) ||
        !ReplaceFieldNamed(within.str(), request.field))
        return false;
    // The dialog ends each text with "|" so that trailing blanks survive.
    auto typed = [](std::string_view s) {
        // Trimming removes the field's padding but stops at the marker: "ab |" followed by blanks
        // becomes "ab |" and then "ab ". A lone "|" gives an empty text, and the empty test keeps
        // size() - 1 from wrapping round.
        s = rt::RTrim(s);
        return std::string(s.empty() ? s : s.substr(0, s.size() - 1));
    };
    request.find = typed(find.str());
    request.replacement = typed(replacement.str());
    return true;
}

} // namespace tdp
