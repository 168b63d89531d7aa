// QORBack: the "Backup / Restore" window, which copies every data file of the
// current folder into one zip archive or puts them back from one, then ends.
#pragma once

#include "runtime/base/text.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tdp {

// The preserved choices of the window.
struct QORBackGlobals {
    rt::FixedText<255> ArchiveName;
    rt::FixedText<40> Operation;
};
extern QORBackGlobals GLO;

inline constexpr const char* kQORBackIni = "QORBack.INI";
inline constexpr const char* kBackupOperation = "Backup to an archive";
inline constexpr const char* kRestoreOperation = "Restore from an archive";

// The window's INI store: the two choices under "Preserved".
class QORBackIni {
public:
    void FetchPreserved();
    void StorePreserved();
};

// The program's command-line arguments after its name; the first three are
// handed on to the backup assistant.
void SetCommandArguments(std::vector<std::string> arguments);
const std::vector<std::string>& CommandArguments();

// Starts the backup assistant with an argument list (no shell); tests
// replace it. Empty restores the real one.
using AssistantStarter =
    std::function<bool(const std::filesystem::path& program, const std::vector<std::string>&)>;
AssistantStarter SetAssistantStarter(AssistantStarter starter);

// The backup and restore flows behind OK.
void BackupFlow();
void RestoreFlow();

// The window, until it closes.
void QORBackMainWindow();

// The whole program: settings, window, settings again.
void QORBackMain();

enum QORBackControls {
    kQorLine1 = 1,
    kQorLine2 = 2,
    kQorSelect = 3,
    kQorFrame = 4,
    kQorPictureFrame = 5,
    kQorPicture = 6,
    kQorOperation = 7,
    kQorBackupRadio = 8,
    kQorRestoreRadio = 9,
    kQorNamePrompt = 10,
    kQorBackupText = 11,
    kQorArchiveName = 12,
    kQorRestoreText = 13,
    kQorLookup = 14,
    kQorAdvanced = 15,
    kQorOk = 16,
    kQorCancel = 17,
};

} // namespace tdp
