// The archive object of the quick backup program: the zip kit's archive
// class with the program's own runs (backup, test, restore), their progress
// window and their error box.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"
#include "runtime/zip/kit.h"

#include <chrono>
#include <cstdint>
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

private:
    void LetOthersRun();
    LSZipArchive& a_;
    std::chrono::steady_clock::time_point lastYield_{};
};

struct Thermometer {
    rt::Long THERMOMETER = 0;
};

class LSZipArchive {
public:
    LSZipArchive();

    std::unique_ptr<std::vector<rt::ZipEntry>> LSZQ; // made by Init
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

    void Init(const std::string& ignored);
    void Teardown();
    // Binds the kit's progress reports (unzip side, or zip side) to this object.
    void InitKitWindows(bool unzipSide);
    std::string SetArchiveName(const std::string& name);
    bool SetFileSpec(const std::string& maskList);
    int BackupRun();
    int TestRun();
    int RestoreRun();
    bool LoadDirectory();
    void ReportFailure(const std::string& caption, const std::string& message, int error);

    // The method, level and flags a backup passes to the kit.
    struct ZipOptions {
        int method = 0, level = 0, flags = 0;
    };
    ZipOptions EncodeOptions();

    ArchiveProgressProc progress{*this};

private:
    int UnzipRun(bool restore);
    // Refuses a test or restore while a data file it would replace is open
    // in another program; names the files and the programs to close.
    bool RefuseHeldFiles();
};

// The program's one archive object.
LSZipArchive& Archive();

} // namespace tdp
