// Program start and the opening of data files.
//
// CatalogueStart is the program body: it names the help file, registers the data files with
// the upgrader once per process, hands the wizards their file names, and runs the main frame
// (a hook the frame fills in). InitGlobalData clears the shared globals and record buffers at
// start and frees per-thread state at the end.
//
// Every procedure that uses a data file follows the use-count protocol: open the file with
// OpenDataFile when its FileUseCount is 0, count up; at close count down and close the file
// when the count comes back to 0 (FileUse does both). So a file stays open while any
// procedure on any thread uses it. OpenDataFile returns only with the file open: it recovers,
// upgrades, creates or rebuilds as needed, and stops the program when nothing helps.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"
#include "runtime/data/datafile.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tdp {

// ---- names handed out at start ------------------------------------------------------------

extern std::string HelpFileName;              // "TDP.HLP"
extern rt::FixedText<12> QueryWizardFileName; // the query wizard's saved queries, "TPDQUERY"
extern std::string ReportWizardFileName;      // the report wizard's file, "RptWiz.tps"
extern rt::Byte UpgraderRegistered;           // set once the upgrader knows the files

// ---- the program body ---------------------------------------------------------------------

// The main frame; filled in by the frame. CatalogueStart returns when it returns.
void SetMainHook(std::function<void()> main);
// Hands the query wizard its display texts; filled in by the reports side.
void SetQueryWizardTextsHook(std::function<void()> hook);

// Runs the program: returns when the main frame has closed (the process then ends with 0).
void CatalogueStart();

// Clears the globals of the program (ending false) or frees per-thread state (ending true).
// Globals owned elsewhere join through AddGlobalDataHook, called with the same flag.
void InitGlobalData(bool ending);
void AddGlobalDataHook(std::function<void(bool ending)> hook);

// ---- the data-file upgrader ---------------------------------------------------------------

// The calls start-up and OpenDataFile make to the upgrader; the runtime's upgrader unless
// replaced (tests). Empty members do nothing.
struct DataFileUpgrader {
    std::function<void(std::string_view driver)> addDriver;
    std::function<void(std::string_view what, int ignore)> ignoreDriver;
    std::function<void(rt::DataFile& file, std::string_view label, std::string_view prefix,
                       int version)>
        usingFile;
    std::function<void(rt::DataFile& file)> upgradeFile;
};
// Installs the upgrader and returns the previous one.
DataFileUpgrader SetDataFileUpgrader(DataFileUpgrader upgrader);

// Tells the upgrader about the driver and the files, in the order given, once per process
// (UpgraderRegistered, set before the calls); later calls do nothing.
void RegisterWithUpgrader(const std::vector<rt::DataFile*>& files);

// ---- opening data files -------------------------------------------------------------------

// The number of procedures that use the file now; shared by every thread.
rt::Long& FileUseCount(const rt::DataFile& file);

// Opens the file and returns only when it is open; every failure it cannot repair shows its
// standard warning and stops the program. Every caller passes shared, creation allowed and
// no suppression: the defaults.
void OpenDataFile(rt::DataFile& file, rt::Byte openMode = rt::OpenShared,
                  bool creationAllowed = true, bool suppressCreation = false, bool shared = true);

// OpenDataFile with the part of its open that reads the file (on a large file the record
// count takes tens of milliseconds) carried out on a thread of the system: the windows and
// the other threads run meanwhile.
void OpenDataFileBeside(rt::DataFile& file);

// Opens a data file that another catalogue keeps (what a range import reads): a lock and an
// older structure are dealt with as OpenDataFile deals with them; anything else comes back
// as the file error, with nothing shown, created or rebuilt, and the program goes on. A file
// of a newer or a damaged layout is never converted: 47.
int OpenOtherDataFile(rt::DataFile& file);

// The use-count protocol for the files of one procedure: Open() opens each file whose count
// is 0 and counts every file up; Release() (or the destructor) counts them down again, in
// the same order, closing each file whose count comes back to 0. Release after a failed or
// missing Open does nothing.
class FileUse {
public:
    FileUse() = default;
    explicit FileUse(std::initializer_list<rt::DataFile*> files) : files_(files) {}
    ~FileUse() { Release(); }
    FileUse(const FileUse&) = delete;
    FileUse& operator=(const FileUse&) = delete;

    void Add(rt::DataFile& file) { files_.push_back(&file); }
    // `beside`: each file opens with OpenDataFileBeside.
    void Open(bool beside = false);
    void Release();
    bool opened() const { return opened_; }

private:
    std::vector<rt::DataFile*> files_;
    std::size_t counted_ = 0; // files counted up so far, from the front
    bool opened_ = false;
};

} // namespace tdp
