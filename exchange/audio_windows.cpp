// "Rename WAV/MP3 Files" and "Delete WAV/MP3 Files": the folder from the settings file, the
// run over its listing (last name first) and the counts.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "exchange/album_windows.h"
#include "exchange/audio_files.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tdp {

namespace {

// Runs the rename and delete tools through one shared window. RunAudioTool opens the catalogue
// files, asks for a folder and hands its absolute path to the tool's run function, which lists the
// folder, matches each name against the catalogue and returns a count for the closing message. The
// matching goes through the shared record buffers: AlbumNumbered leaves its album in ALB and
// SongOnTrack its song in TUN, and RenameFolder reads both, so nothing may refill them in between.
// The text controls are numbered in a row from kText1.
enum : int {
    kText1 = 1,
    kText2,
    kText3,
    kText4,
    kText5,
    kPathPrompt,
    kPathEntry,
    kPathButton,
    kOkButton,
    kCancelButton,
};

// The folder typed, or empty after telling why it cannot be used.
std::string UsableFolder(const rt::FixedText<255>& path) {
    const std::string folder(rt::Trim(path.str()));
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        rt::Message("The folder " + folder + " does not exist.", "Error", rt::Icon::None,
                    rt::ButtonOk);
        return {};
    }
    // Made absolute so that the run does not depend on the current folder.
    return std::filesystem::absolute(folder, ec).string();
}

// The album with this file number: the first in key order whose number, upper-cased, is it.
bool AlbumNumbered(const std::string& fileNumber) {
    Album.Clear();
    ALB.FileNumber = fileNumber;
    Album.SetAt(ALB_KEYFILENUMBER);
    // Next gives the first record at or after the key, so with AB12 missing it may return AB13;
    // the comparison turns that away. The number passed in must already be upper case, as
    // ParseNumberedFile makes it.
    return Album.Next() == 0 && rt::Upper(rt::RTrim(ALB.FileNumber.str())) == fileNumber;
}

// The album's song on that track, side 0 first, then sides 1 to 3.
bool SongOnTrack(rt::Long albumId, int track) {
    for (int side = 0; side <= 3; ++side) {
        // Each side starts from a cleared record, so nothing of the previous try stays in the key.
        // On success the song is left in TUN for the caller.
        Tunedeck.Clear();
        TUN.AlbumID = albumId;
        TUN.Side = static_cast<rt::Byte>(side);
        TUN.TrackNumber = static_cast<rt::Byte>(track);
        if (Tunedeck.Get(TUN_KeyAlbumID) == 0)
            return true;
    }
    return false;
}

// Renames the files named by file number and track after their songs and returns how many. The
// names are listed once beforehand, so a renamed file is not met again under its new name. A name
// that does not parse or whose album is unknown is passed over silently; a missing track is told.
int RenameFolder(const std::string& folder) {
    std::vector<std::string> names;
    ListFolder(folder, names);
    int renamed = 0;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const std::optional<NumberedFile> f = ParseNumberedFile(*it);
        if (!f || !AlbumNumbered(f->fileNumber))
            continue;
        if (!SongOnTrack(ALB.AlbumID, f->track)) {
            rt::Message("Track " + std::to_string(f->track) + "  not found - " + f->fileNumber,
                        "Error", rt::Icon::None, rt::ButtonOk);
            continue;
        }
        const std::string target = SongFileName(TUN.Artist.str(), TUN.Title.str(), f->extension);
        // A refused name becomes EINVAL without touching the disk, and is then told like a failed
        // rename.
        const int error = FileNameRefused(target) ? EINVAL : RenameNoReplace(folder, *it, target);
        if (error == 0) {
            ++renamed;
            continue;
        }
        rt::Message(std::string("Error renaming file:\r") + std::strerror(error) + "\r" + folder +
                        "/" + *it + "\r" + target,
                    "Error", rt::Icon::None, rt::ButtonOk);
    }
    return renamed;
}

// Deletes the files whose song the catalogue has; the number deleted.
int DeleteFolder(const std::string& folder) {
    // Matches are gathered over the whole listing first; nothing is deleted until every lookup is
    // done.
    std::vector<std::string> names, matches;
    ListFolder(folder, names);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const std::optional<NamedFile> f = ParseNamedFile(*it);
        if (!f)
            continue;
        Tunedeck.Clear();
        TUN.Title = f->title;
        TUN.Artist = f->artist;
        // Finding a record is enough; its contents are not used.
        if (Tunedeck.Get(TUN_SongsByTitle, 2) == 0)
            matches.push_back(*it);
    }
    int deleted = 0;
    std::string kept;
    for (const std::string& name : matches) {
        std::error_code ec;
        // A false result without an error code means the file was already gone, hence "not found".
        // Failures are collected into one message and do not stop the rest.
        if (std::filesystem::remove(std::filesystem::path(folder) / name, ec))
            ++deleted;
        else
            kept += "|" + name + ": " + (ec ? ec.message() : std::string("not found"));
    }
    if (!kept.empty())
        rt::Message("These files were not deleted:" + kept, "Error", rt::Icon::Exclamation,
                    rt::ButtonOk);
    return deleted;
}

// What differs between the two tools. There may be at most five texts, one control each: a sixth
// would take the number of kPathPrompt. The name is also the key for the saved window position.
struct AudioTool {
    const char* name;
    const char* caption;
    std::vector<std::string> texts;
    bool closesAfterRun;
    int (*run)(const std::string& folder);
    const char* done; // " file(s) renamed."
};

void RunAudioTool(const AudioTool& tool) {
    ProcedureScope scope;
    FileUse use{&Album, &Tunedeck};
    use.Open();
    const std::string settings = SettingsFileName.str();
    rt::FixedText<255> path;
    // Both tools share this setting, so a folder used in one is offered by the other.
    path = rt::GetIni(settings, "Global Settings", "LastDirectory", "");
    const int lines = static_cast<int>(tool.texts.size());
    // The path row sits below the texts: four lines give 6 + 40 + 6 = 52 and a window height of
    // 92, two lines give 32 and 72.
    const int top = 6 + lines * 10 + 6;
    rt::Window w(tool.caption, 260, top + 40);
    w.SetFont("MS Sans Serif", 8);
    for (int i = 0; i < lines; ++i)
        w.String(kText1 + i, tool.texts[static_cast<std::size_t>(i)], {6, 6 + i * 10, 250, 10});
    w.Prompt(kPathPrompt, "Path to files:", {6, top + 1, 50, 10});
    w.Entry(kPathEntry, path, "@s255", {58, top, 176, 11});
    w.Button(kPathButton, "...", {238, top - 1, 16, 13}).Tip("Choose the folder");
    w.Button(kOkButton, "&OK", {150, top + 20, 50, 14}).Icon("OK.ICO").Default();
    w.Button(kCancelButton, "Cancel", {204, top + 20, 50, 14}).Icon("CANCEL.ICO");
    const std::string positions = PositionFileName.str();
    w.Open();
    rt::RestoreWindowPosition(w, positions, tool.name);
    // Stays cancelled unless a run finishes, however the window is closed.
    rt::Long response = ResponseCancelled;
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow) {
            w.Select(kPathEntry);
            continue;
        }
        if (ev->event != rt::Event::Accepted)
            continue;
        switch (ev->control) {
        case kPathButton: {
            std::string folder = path.str();
            if (rt::FolderDialog("Choose a File", folder)) {
                path = folder;
                w.Display();
            }
            break;
        }
        case kOkButton: {
            // Brings the path up to date with the entry before it is checked.
            w.Update();
            const std::string folder = UsableFolder(path);
            if (folder.empty()) {
                w.Select(kPathEntry);
                break;
            }
            // Kept once the folder has proved usable and before the run, as typed rather than made
            // absolute.
            rt::PutIni(settings, "Global Settings", "LastDirectory",
                       std::string(rt::Trim(path.str())));
            const int count = tool.run(folder);
            rt::Message("Process complete.\r" + std::to_string(count) + tool.done, "Status",
                        rt::Icon::None, rt::ButtonOk);
            // Completed even when the count is 0, and a later Cancel does not take it back.
            response = ResponseCompleted;
            // The rename window stays open for another folder; the delete window closes after one
            // run.
            if (tool.closesAfterRun)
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
    rt::SaveWindowPosition(w, positions, tool.name);
    scope.Respond(response);
}

} // namespace

void RenameWAVMP3Files() {
    RunAudioTool(
        {"RenameWAVMP3Files",
         "Rename WAV/MP3 Files",
         {"This function will rename files in the format:", "\"FILE NUMBER-TRACK NUMBER.WAV\"",
          "or \"FILE NUMBER-TRACK NUMBER.MP3\"", "to use the artist and title name."},
         false,
         RenameFolder,
         " file(s) renamed."});
}

void DeleteWAVMP3Files() {
    RunAudioTool({"DeleteWAVMP3Files",
                  "Delete WAV/MP3 Files",
                  {"This function will delete all WAV/MP3 files in the format",
                   "\"Artist-Title.WAV\" that match entries in the database."},
                  true,
                  DeleteFolder,
                  " file(s) deleted."});
}

} // namespace tdp
