// QORBackA, the backup assistant: the frame "QOR Backup Module" whose menu and toolbar create,
// open and close zip archives and work on their members, the back-up reminder, and the
// program's start and end.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

#include <string>

namespace rt {
class Window;
}

namespace tdp {

// Process-wide values of the assistant besides the archive object.
struct AssistantGlobals {
    rt::Long ContentsThread = 0; // the running ArchiveContents; 0 none
    rt::Window* frameWindow = nullptr;
    rt::Long frameThread = 0;
    int listCommand = 0;           // posted by ArchiveContents when its list is accepted
    rt::FixedText<18> environment; // shown by AboutBackup
    rt::Long kitRelease = 0;       // shown by SystemInfo
};
extern AssistantGlobals QBA;

inline constexpr const char* kFrameTitle = "QOR Backup Module";
inline constexpr const char* kWarningIni = ".\\QORBACK.INI";
inline constexpr rt::Long kKitRelease = 2010;

enum BackupFrameControls {
    kBfNewArchive = -2,
    kBfOpenArchive = -3,
    kBfCloseArchive = -4,
    kBfInformation = -5,
    kBfPrintSetup = -6,
    kBfExit = -7,
    kBfEditMenu = -8,
    kBfCut = -9,
    kBfCopy = -10,
    kBfPaste = -11,
    kBfActionsMenu = -12,
    kBfAdd = -13,
    kBfDelete = -14,
    kBfExtract = -15,
    kBfTest = -16,
    kBfOptionsMenu = -17,
    kBfPreferences = -18,
    kBfHelpContents = -19,
    kBfHelpSearch = -20,
    kBfHelpHowTo = -21,
    kBfAbout = -22,
    kBfToolNew = -29,
    kBfToolOpen = -30,
    kBfToolAdd = -31,
    kBfToolExtract = -32,
    kBfToolTest = -33,
    kBfToolInformation = -34,
    kBfToolDelete = -35,
    kBfToolAbout = -36,
    kBfToolComment = -37,
};

// The controls switched on and off together: they need an archive.
inline constexpr int kArchiveCommands[] = {kBfActionsMenu, kBfInformation, kBfToolAdd,
                                           kBfToolExtract, kBfToolTest,    kBfToolInformation,
                                           kBfToolDelete,  kBfToolComment};

// Binds the zip kit's progress to the assistant once per process, from whichever of its
// windows opens first.
void BindKitOnce(rt::Window& w);

// The frame, until it closes.
void BackupFrame();

// The whole program: option defaults, the kit release, the archive object, the frame.
void QORBackAMain();

} // namespace tdp
