// "Load From Directory": the two windows that fill an existing album's songs, one from the
// clipboard, one from the audio files of a folder.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "exchange/album_windows.h"
#include "exchange/clipboard_loader.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

constexpr const char* kCaption = "Load From Directory";

// Both windows draw on this one set of numbers and each uses some of them, so a number must stay
// unique across the whole list.
enum : int {
    kText1 = 1,
    kText2,
    kText3,
    kText4,
    kWizardButton,
    kUseButton,
    kFilePrompt,
    kFileEntry,
    kLookupButton,
    kBrowseButton,
    kCloseButton,
    kPathPrompt,
    kPathEntry,
    kPathButton,
    kOkButton,
    kCancelButton,
};

// The lookup button: selects an album starting at the typed number.
bool SelectByButton(rt::FixedText<30>& fileNumber, rt::Long& response) {
    // The record is cleared so that the typed number is all the select window finds in it as its
    // starting point.
    Album.Clear();
    ALB.FileNumber = fileNumber.str();
    // Request and response travel through shared variables: the request is set just before the
    // call and the response read straight after, before another call can replace it.
    CallRequest = SelectRequest;
    CallProcedure(kSelectAlbum);
    response = CallResponse;
    // On cancel the typed number is left as it was, but `response` has already taken the answer,
    // so the caller's result follows the last selection made.
    if (CallResponse != ResponseCompleted)
        return false;
    // The selected album comes back in the ALB record, and its number replaces what was typed,
    // which may have been just a beginning.
    fileNumber = ALB.FileNumber.str();
    return true;
}

} // namespace

// The window stays open after a load, so several albums can be filled in one visit. The buttons
// work together by posting each other's Accepted event, as if the user had pressed them.
void LoadFromClipboard() {
    ProcedureScope scope;
    FileUse use{&Tunedeck, &Album};
    use.Open();
    rt::FixedText<30> fileNumber;
    rt::Window w(kCaption, 290, 120);
    w.SetFont("MS Sans Serif", 8);
    w.String(kText1, "This function will load an Album record with the track names (MP3/WAV) found",
             {6, 6, 280, 10});
    w.String(kText2, "on the clipboard.  The format should be ARTIST-TITLE(ENTER).", {6, 16, 280, 10});
    w.String(kText3, "Sample use:  Highlight song entries in Adaptec Easy CD Creator and press CTRL-V.",
             {6, 30, 280, 10});
    w.String(kText4, "then use this function.", {6, 40, 280, 10});
    w.Button(kWizardButton, "&Add Album Wizard", {6, 58, 80, 14});
    w.Button(kUseButton, "&Use Existing Album", {90, 58, 80, 14});
    w.Prompt(kFilePrompt, "File Number:", {6, 80, 50, 10});
    w.Entry(kFileEntry, fileNumber, "@s30", {58, 79, 120, 11});
    w.Button(kLookupButton, "...", {182, 78, 16, 13});
    w.Button(kBrowseButton, "&Browse Albums/Songs", {6, 100, 90, 14});
    w.Button(kCloseButton, "Cl&ose", {234, 100, 50, 14});
    const std::string positions = PositionFileName.str();
    w.Open();
    rt::RestoreWindowPosition(w, positions, "LoadFromClipboard");
    // Changed through the select window alone. A typed number that is found at once leaves it as
    // it stands.
    rt::Long response = ResponseCancelled;
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow) {
            w.Select(kFileEntry);
            continue;
        }
        if (ev->event != rt::Event::Accepted)
            continue;
        switch (ev->control) {
        case kWizardButton:
            CallRequest = InsertRequest;
            CallProcedure(kAlbumWizard);
            {
                // Kept in a local because CallResponse is shared. The wizard's album number is
                // shown in either case, but the songs are loaded at once just when the wizard was
                // completed.
                const bool completed = CallResponse == ResponseCompleted;
                fileNumber = ALB.FileNumber.str();
                w.Display();
                if (completed)
                    w.Post(rt::Event::Accepted, kUseButton);
            }
            break;
        case kUseButton:
            w.Update();
            if (rt::Trim(fileNumber.str()).empty()) {
                // A blank number goes to the lookup, which on a selection posts Use again, now
                // with a number filled in. Cancelling the lookup posts nothing, so the chain ends
                // there.
                w.Post(rt::Event::Accepted, kLookupButton);
                break;
            }
            // LoadSongsFromClipboard takes no argument: the album reaches it through the ALB
            // record, so this read must come first and must have succeeded.
            if (!ReadAlbum(fileNumber.str())) {
                AlbumNotFound(fileNumber.str());
                break;
            }
            LoadSongsFromClipboard();
            // Blanked after the load, so that a second press of Use asks for an album instead of
            // loading into the same one again.
            fileNumber = "";
            w.Display();
            break;
        case kFileEntry:
            // A blank entry is let pass, so the user can leave the field for another button. A
            // number that is not found opens the select window, and if that is cancelled the
            // cursor goes back to the entry.
            if (!rt::Trim(fileNumber.str()).empty()) {
                rt::Long r = ResponseCancelled;
                if (!ReadAlbum(fileNumber.str())) {
                    if (SelectByButton(fileNumber, r))
                        w.Display();
                    else
                        w.Select(kFileEntry);
                    response = r;
                }
            }
            break;
        case kLookupButton:
            // A selection here leads straight on to the load. LoadFromDirectory's lookup just
            // fills in the number, as a folder is still needed there.
            if (SelectByButton(fileNumber, response)) {
                w.Display();
                w.Post(rt::Event::Accepted, kUseButton);
            }
            break;
        case kBrowseButton:
            w.Update();
            w.Enable(kUseButton, !rt::Trim(fileNumber.str()).empty());
            CallProcedure(kBrowseAlbumsAndSongs);
            break;
        case kCloseButton:
            w.Post(rt::Event::CloseWindow);
            break;
        default:
            break;
        }
    }
    // Saved after the event loop under the same name it is restored by, so each of the two windows
    // keeps its own position.
    rt::SaveWindowPosition(w, positions, "LoadFromClipboard");
    scope.Respond(response);
}

void LoadFromDirectory() {
    ProcedureScope scope;
    FileUse use{&Tunedeck, &Album};
    use.Open();
    rt::FixedText<30> fileNumber;
    rt::FixedText<255> path;
    const std::string settings = SettingsFileName.str();
    // The folder of the last successful load comes first, then the general last folder, then
    // blank.
    path = rt::GetIni(settings, "Global Settings", "LastDirectoryLoaded",
                      rt::GetIni(settings, "Global Settings", "LastDirectory", ""));
    rt::Window w(kCaption, 320, 100);
    w.SetFont("MS Sans Serif", 8);
    w.String(kText1, "This function will load an Album record with the track names (MP3/WAV) in a directory.",
             {6, 6, 310, 10});
    w.String(kText2, "The Album record should already have been primed using the Album wizard.",
             {6, 16, 280, 10});
    w.Prompt(kFilePrompt, "File Number:", {6, 36, 50, 10});
    w.Entry(kFileEntry, fileNumber, "@s30", {62, 35, 120, 11});
    w.Button(kLookupButton, "...", {186, 34, 16, 13});
    w.Prompt(kPathPrompt, "Path to files:", {6, 54, 54, 10});
    w.Entry(kPathEntry, path, "@s255", {62, 53, 170, 11});
    w.Button(kPathButton, "...", {236, 52, 16, 13});
    w.Button(kOkButton, "&OK", {148, 78, 50, 14}).Default();
    w.Button(kCancelButton, "Cancel", {202, 78, 50, 14});
    const std::string positions = PositionFileName.str();
    w.Open();
    rt::RestoreWindowPosition(w, positions, "LoadFromDirectory");
    rt::Long response = ResponseCancelled;
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow) {
            w.Select(kFileEntry);
            continue;
        }
        if (ev->event != rt::Event::Accepted)
            continue;
        switch (ev->control) {
        case kFileEntry:
            // The blank test stands first, so an empty entry is not looked up. When the album
            // exists, nothing more happens until OK.
            if (!rt::Trim(fileNumber.str()).empty() && !ReadAlbum(fileNumber.str())) {
                if (SelectByButton(fileNumber, response))
                    w.Display();
                else
                    w.Select(kFileEntry);
            }
            break;
        case kLookupButton:
            if (SelectByButton(fileNumber, response))
                w.Display();
            break;
        case kPathButton: {
            // The dialog works on a copy, and the path on the window changes just when a folder
            // was chosen.
            std::string folder = path.str();
            if (rt::FolderDialog("Choose a File", folder)) {
                path = folder;
                w.Display();
            }
            break;
        }
        case kOkButton: {
            // Brings the typed number and path into their variables before they are used below.
            // Each check that fails then leaves the window open, with the cursor on the entry to
            // correct.
            w.Update();
            // The album is read again by its number: never whatever the buffer holds.
            if (!ReadAlbum(fileNumber.str())) {
                AlbumNotFound(fileNumber.str());
                w.Select(kFileEntry);
                break;
            }
            // The trimmed path is used for the listing, the message and the saved setting alike,
            // so the three agree.
            const std::string folder(rt::Trim(path.str()));
            std::vector<std::string> names;
            if (!ListFolder(folder, names)) {
                rt::Message("The folder " + folder + " does not exist.", "Error", rt::Icon::None,
                            rt::ButtonOk);
                w.Select(kPathEntry);
                break;
            }
            // The artist comes from the ALB record read just above, so that read must stay ahead
            // of this line.
            const int loaded = WriteFolderSongs(FolderSongs(names, ALB.Artist.str()));
            // A negative count means the songs were not written: the folder is not remembered, no
            // status is shown, and the user can try another path.
            if (loaded < 0) {
                w.Select(kPathEntry);
                break;
            }
            // Written after a successful load, so a mistyped folder does not become the next
            // visit's default.
            rt::PutIni(settings, "Global Settings", "LastDirectoryLoaded", folder);
            rt::Message("Process complete.\r" + std::to_string(loaded) + " file(s) loaded.",
                        "Status", rt::Icon::None, rt::ButtonOk);
            // One load ends this window, unlike the clipboard one, which blanks the number and
            // waits for the next album.
            w.Post(rt::Event::CloseWindow);
            break;
        }
        case kCancelButton:
            w.Post(rt::Event::CloseWindow);
            break;
        default:
            break;
        }
    }
    rt::SaveWindowPosition(w, positions, "LoadFromDirectory");
    scope.Respond(response);
}

} // namespace tdp
