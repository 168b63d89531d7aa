// The archive object of the backup programs: the zip kit's archive class with the quick
// backup's runs (backup, test, restore), their progress window and their error box, and the
// directory list that the backup assistant shows, marks, sorts and closes.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"
#include "runtime/zip/kit.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Window;
}

namespace tdp {

class LSZipArchive;

// Turns the kit's progress reports into updates of the open progress window,
// and lets the screen and the Cancel button live while the kit works.
class ArchiveProgressProc : public rt::ZipProgress {
public:
    explicit ArchiveProgressProc(LSZipArchive& archive) : a_(archive) {}
    void Item(const std::string& name) override; // the kit's "LSZI"
    void Percent(int percent) override;          // the kit's "LSZP"
    bool Abort() override;
    // Set by the progress window's Cancel button only; cleared by each run.
    bool cancelled = false;

    // For the assistant's receiver too. The item's name goes to the window when the screen
    // next gets its turn (names change with every file); a percentage at once when it changes.
    void ShowItem(const std::string& text);
    void ShowPercent(int percent);
    // The screen and Cancel get their turn when it is due.
    void LetOthersRun();
    // A new run: its first report shows at once.
    void Restart() { lastYield_ = {}; }

private:
    LSZipArchive& a_;
    std::chrono::steady_clock::time_point lastYield_{};
    std::string item_;
    bool itemPending_ = false;
};

// One member of the directory list, with the mark the contents window keeps.
struct LSZEntry : rt::ZipEntry {
    rt::Byte MARKED = 0;
};

// Orders of SortDirectory: the kit's six, then the contents window's path and type.
enum DirectoryKey : int {
    kByIndex = 1,
    kByName = 2,
    kByOriginalSize = 3,
    kByRatio = 4,
    kByPackedSize = 5,
    kByDate = 6,
    kByPath = 7,
    kByType = 8,
};

struct Thermometer {
    rt::Long THERMOMETER = 0;
};

class LSZipArchive {
public:
    LSZipArchive();

    std::unique_ptr<std::vector<LSZEntry>> LSZQ; // made by Init
    rt::FixedText<254> ZIPARCHIVENAME;
    rt::Long LSZLISTBOX = 0;
    rt::Byte OVERWRITEEXISTINGFILES = 0;
    rt::Byte SKIPOLDERFILES = 0;
    rt::Byte USEFOLDERNAMES = 1;
    rt::Long DLL_ZIP_VERSION = 0, DLL_UNZIP_VERSION = 0;
    rt::FixedText<254> ZIPWILDCARD;
    rt::FixedText<64> ZIPPASSWORD;
    rt::FixedText<254> ZIPDESTDIR;
    rt::FixedText<254> TEMPDIR;
    std::uint32_t HWNDCW = 0, FIRSTWINDOWHANDLE = 0;
    Thermometer PROGRESSA;
    rt::Long PERCENTCOMPLETEDA = 0;
    rt::Long MEMBERTEXTA = 0;
    Thermometer PROGRESSB;
    rt::Long PERCENTCOMPLETEDB = 0;
    rt::Long ITEMSTODO = 0, ITEMSDONE = 0;
    rt::Window* APPREF = nullptr;
    rt::FixedText<1023> ARCHIVECOMMENT;
    std::uint16_t COMPRESSIONLEVELSWITCH = 2;
    rt::Byte PATHINFORMATIONSWITCH = 3;
    rt::Byte RECURSESUBDIRECTORIESSWITCH = 0;
    rt::Byte ACTION = 1;
    rt::Byte SYSTEMANDHIDDEN = 0, MOVEFILES = 0, LATESTDATE = 0, CREATEMULTIPLEVOLUME = 0,
             ADDFILECOMMENT = 0, ADDARCHIVECOMMENT = 0, ENCRYPTDATA = 0, USETEMPDIR = 0;
    rt::FixedText<65533> FILESPEC;
    // Date limits of an add (day numbers; 0 none), set in the preferences.
    rt::Long BEFOREDATE = 0, AFTERDATE = 0;
    // Told when a run changed the directory list, so the open contents window shows it.
    std::function<void()> listChanged;

    // Directory totals; 64-bit, so members past 4 GiB count whole.
    rt::Long S_ZIPMEMBERS = 0;
    std::uint64_t S_OSIZE = 0, S_CSIZE = 0;
    std::int16_t S_CRATIO = 0;
    // Selection of the directory list (rows from 1; 0 none).
    rt::Long SHIFTMOUSELEFTPOS = 0, SHIFTMOUSELEFTNEWPOS = 0, SHIFTMOUSELEFTOLDPOS = 0,
             NEWSELECTPOINTER = 0, OLDSELECTPOINTER = 0, LASTACTION = 0;
    std::int16_t BYVAR = 0, MULTISELECT = 0;
    // Whether the list shows every entry's mark (else only its highlighted row).
    bool MARKSSHOWN = false;

    void Init(const std::string& ignored);
    void Teardown();
    // Binds the kit's progress reports (unzip side, or zip side) to this object.
    // `receiver` replaces the object's own (the assistant's ZipProgressProc).
    void InitKitWindows(bool unzipSide, rt::ZipProgress* receiver = nullptr);
    std::string SetArchiveName(const std::string& name);
    bool SetFileSpec(const std::string& maskList);
    int BackupRun();
    int TestRun();
    int RestoreRun();
    bool LoadDirectory();
    void ReportFailure(const std::string& caption, const std::string& message, int error);

    // ---- the backup assistant's operations ----
    // Reads the directory of ZIPARCHIVENAME into LSZQ with its totals and comment; 0 when the
    // archive cannot be read (an archive not yet written lists empty and quietly).
    int ListDirectory();
    // `current` is the list's highlighted row (from 1; 0 none).
    void SelectAll();
    void DeselectAll(int current);
    void SortDirectory(int key, bool descending, int current);
    void CloseArchive();
    // The selection rules of the contents window for a gesture `key` (OnNewSelection's key
    // codes) that left the highlight on row `current`.
    void OnNewSelection(int key, int current);
    // The save and open dialogs of a new or an existing archive: the chosen name, or on
    // Cancel the current one.
    std::string NewArchiveDialog();
    std::string OpenArchiveDialog();
    // "ZIP Information", only while the directory lists members; its texts.
    void ArchiveInformation();
    struct Information {
        std::string files, archiveSize, compression, compressedSize, comment;
    };
    Information InformationTexts() const;
    enum InformationControls { kInfoPrompt = 1, kInfoValue = 2, kInfoOk = 20 };
    // "Archive Comment" (only while an archive is named): the comment written now, or by the
    // next add run.
    void ArchiveComment();
    enum CommentControls {
        kCommentText = 1,
        kCommentCancel = 2,
        kCommentNow = 3,
        kCommentLater = 4
    };

    // ---- the assistant's archive operations: a dialog (true when confirmed), then the run ----
    bool AddItems();
    int RunAdd();
    bool DeleteItems();
    int RunDelete();
    bool ExtractItems();
    int RunExtract();
    bool TestItems();
    int RunTest();
    // "Zip Preferences": edits the option fields.
    void ZipPreferences();
    // The marked entries of the directory list as a mask list ("" when none is marked).
    std::string MarkedNames() const;
    enum OperationControls {
        kOpScope = 1,
        kOpSelected = 2,
        kOpAll = 3,
        kOpWildcard = 4,
        kOpWildcardText = 5,
        kOpFolderPrompt = 6,
        kOpFolder = 7,
        kOpOverwrite = 8,
        kOpFolderNames = 9,
        kOpPasswordPrompt = 10,
        kOpPassword = 11,
        kOpAction = 12,
        kOpLevel = 13,
        kOpPath = 14,
        kOpSystem = 15,
        kOpMove = 16,
        kOpLatest = 17,
        kOpCommentCheck = 18,
        kOpComment = 19,
        kOpEncrypt = 20,
        kOpSkipOlder = 21,
        kOpBeforePrompt = 22,
        kOpBefore = 23,
        kOpAfterPrompt = 24,
        kOpAfter = 25,
        kOpTempCheck = 26,
        kOpTemp = 27,
        kOpActionAdd = 100,    // the radios: Add, Update, Freshen
        kOpLevelFastest = 110, // Fastest, Normal, Maximum, Store only
        kOpPathNone = 120,     // None, Full path
        kOpOk = 40,
        kOpCancel = 41,
    };

    // The method, level and flags a backup passes to the kit.
    struct ZipOptions {
        int method = 0, level = 0, flags = 0;
    };
    ZipOptions EncodeOptions();

    ArchiveProgressProc progress{*this};

private:
    // No members listed: counts, totals, selection and marks back to nothing.
    void ClearListState();
    bool MarkRow(int row, bool on); // false when the row is not in the list
    int UnzipRun(bool restore);
    int UnzipOperation(bool extract);
    // Refuses a test or restore while a data file it would replace is open
    // in another program; names the files and the programs to close.
    bool RefuseHeldFiles();
};

// The program's one archive object.
LSZipArchive& Archive();

// A percentage as the progress texts show it: three positions, then "%" ("  7%").
std::string PercentText(int value);

} // namespace tdp
