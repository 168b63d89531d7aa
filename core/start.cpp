// Program start and the opening of the data files.
#include "core/start.h"

#include "core/files.h"
#include "core/warnings.h"
#include "runtime/data/long_work.h"
#include "runtime/repwiz/wizard.h"
#include "runtime/ui/thread.h"
#include "runtime/upgrader/upgrader.h"

#include <map>

namespace tdp {

std::string HelpFileName;
rt::FixedText<12> QueryWizardFileName;
std::string ReportWizardFileName;
rt::Byte UpgraderRegistered = 0;

namespace {

std::function<void()>& MainHook() {
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& QueryWizardTextsHook() {
    static std::function<void()> hook;
    return hook;
}

std::vector<std::function<void(bool)>>& GlobalDataHooks() {
    static std::vector<std::function<void(bool)>> hooks;
    return hooks;
}

// The runtime's upgrader; its results are not looked at: the following open decides.
DataFileUpgrader RuntimeUpgrader() {
    DataFileUpgrader up;
    up.addDriver = [](std::string_view driver) { rt::ds_AddDriver(driver, nullptr); };
    up.ignoreDriver = [](std::string_view what, int ignore) { rt::ds_IgnoreDriver(what, ignore); };
    up.usingFile = [](rt::DataFile& f, std::string_view label, std::string_view prefix,
                      int version) { rt::ds_UsingFile(f, label, prefix, version); };
    up.upgradeFile = [](rt::DataFile& f) { rt::ds_UpGradeFile(f); };
    return up;
}

DataFileUpgrader& Upgrader() {
    static DataFileUpgrader upgrader = RuntimeUpgrader();
    return upgrader;
}

std::map<const rt::DataFile*, rt::Long>& UseCounts() {
    static std::map<const rt::DataFile*, rt::Long> counts;
    return counts;
}

void UpgradeFile(rt::DataFile& file) {
    if (Upgrader().upgradeFile)
        Upgrader().upgradeFile(file);
}

bool Opened(int error) {
    return error == rt::ErrNone || error == rt::ErrAlreadyOpen;
}

// The name the warnings give: the file as it is opened, the run-time path for the files
// whose name is set at run time.
std::string NameOf(const rt::DataFile& file) {
    return file.Path();
}

// A missing file: created empty and opened. Returns only when the file is open.
void CreateDataFile(rt::DataFile& file, int mode) {
    if (file.Create() != 0)
        ShowWarningFor(4, NameOf(file)); // stops
    if (!Opened(file.Open(mode)))
        ShowWarningFor(5, NameOf(file)); // stops
}

} // namespace

void SetMainHook(std::function<void()> main) {
    MainHook() = std::move(main);
}

void SetQueryWizardTextsHook(std::function<void()> hook) {
    QueryWizardTextsHook() = std::move(hook);
}

void CatalogueStart() {
    HelpFileName = "TDP.HLP";
    RegisterWithUpgrader(RegisteredFiles());
    QueryWizardFileName = "TPDQUERY";
    if (QueryWizardTextsHook())
        QueryWizardTextsHook()();
    ReportWizardFileName = "RptWiz.tps";
    rt::repwiz::Init(ReportWizardFileName);
    if (MainHook())
        MainHook()();
}

void RegisterWithUpgrader(const std::vector<rt::DataFile*>& files) {
    if (UpgraderRegistered)
        return;
    UpgraderRegistered = 1;
    const DataFileUpgrader& up = Upgrader();
    if (up.addDriver)
        up.addDriver("Tps");
    if (up.ignoreDriver)
        up.ignoreDriver("AllFiles", 1);
    if (up.usingFile)
        for (rt::DataFile* f : files)
            up.usingFile(*f, f->Decl().label, f->Decl().prefix, f->Decl().version);
}

void InitGlobalData(bool ending) {
    if (!ending) {
        for (rt::DataFile* f : RegisteredFiles())
            f->Clear();
        EventLog.Clear();
        TextLineFile.Clear();
        CsvFile.Clear();
        ImportSongsName.Clear();
        ImportAlbumsName.Clear();
        TextLineFileName.Clear();
        CsvFileName.Clear();
        HelpFileName.clear();
        QueryWizardFileName.Clear();
        ReportWizardFileName.clear();
        KeptErrorCode = KeptFileErrorCode = 0;
        KeptErrorText.clear();
        KeptFileErrorText.clear();
        UseCounts().clear();
    }
    for (const auto& hook : GlobalDataHooks())
        hook(ending);
}

void AddGlobalDataHook(std::function<void(bool)> hook) {
    GlobalDataHooks().push_back(std::move(hook));
}

DataFileUpgrader SetDataFileUpgrader(DataFileUpgrader upgrader) {
    DataFileUpgrader previous = std::move(Upgrader());
    Upgrader() = std::move(upgrader);
    return previous;
}

rt::Long& FileUseCount(const rt::DataFile& file) {
    return UseCounts()[&file];
}

namespace {

// The rest of an open whose first attempt gave `error`: a lock, a missing file, an older
// layout or damaged keys are dealt with; what cannot be repaired stops the program.
void FinishOpen(rt::DataFile& file, int mode, bool creationAllowed, bool suppressCreation,
                int error) {
    if (error == rt::ErrLocked) {
        // Frees a file left locked by an interrupted transaction of another station.
        file.Send("Recover=10");
        error = file.Open(mode);
    }
    if (Opened(error))
        return;

    switch (error) {
    case rt::ErrNoFile:
        UpgradeFile(file);
        error = file.Open(mode);
        if (Opened(error))
            return;
        if (!suppressCreation) {
            if (!creationAllowed)
                ShowWarningFor(4, NameOf(file)); // stops
            CreateDataFile(file, mode);
            return;
        }
        break;
    case rt::ErrBadLayout:
        UpgradeFile(file);
        error = file.Open(mode);
        if (Opened(error))
            return;
        ShowWarningFor(1, NameOf(file)); // stops
        break;
    case rt::ErrBadKeys:
        ShowWarningFor(2, NameOf(file)); // No stops
        if (file.Build() != 0)
            ShowWarningFor(3, NameOf(file)); // stops
        error = file.Open(mode);
        break;
    default:
        break;
    }

    if (Opened(error))
        return;
    if (error == rt::ErrInvalidFile || error == 88 || error == rt::ErrDriver) {
        UpgradeFile(file);
        error = file.Open(mode);
        if (Opened(error))
            return;
    }
    ShowWarningFor(30, NameOf(file));
    StopProgram("Disk Error");
}

} // namespace

void OpenDataFile(rt::DataFile& file, rt::Byte openMode, bool creationAllowed,
                  bool suppressCreation, bool shared) {
    const int mode = shared ? static_cast<int>(rt::OpenShared) : openMode;
    FinishOpen(file, mode, creationAllowed, suppressCreation, file.Open(mode));
}

void OpenDataFileBeside(rt::DataFile& file) {
    rt::LongWork work;
    work.carry = [](const std::function<void()>& heavy) { rt::RunBeside(heavy); };
    FinishOpen(file, rt::OpenShared, true, false, file.Open(rt::OpenShared, work));
}

int OpenOtherDataFile(rt::DataFile& file) {
    const int mode = rt::OpenShared;
    int error = file.Open(mode);
    if (error == rt::ErrLocked) {
        file.Send("Recover=10");
        error = file.Open(mode);
    }
    if (Opened(error))
        return 0;
    if (error != rt::ErrBadLayout)
        return error;
    // Only what an older program wrote is converted: a newer program's columns would be
    // lost, and a file of this version whose columns differ is damaged.
    int stored = 0;
    if (const int e = rt::ds_StoredVersion(file, stored); e != 0)
        return e;
    if (stored >= file.Decl().version) {
        rt::SetError(rt::ErrBadLayout, 0, {}, file.Label());
        return rt::ErrBadLayout;
    }
    UpgradeFile(file);
    error = file.Open(mode);
    return Opened(error) ? 0 : error;
}

void FileUse::Open(bool beside) {
    if (opened_)
        return;
    opened_ = true;
    for (rt::DataFile* f : files_) {
        if (FileUseCount(*f) == 0)
            beside ? OpenDataFileBeside(*f) : OpenDataFile(*f);
        ++FileUseCount(*f);
        ++counted_;
    }
}

void FileUse::Release() {
    for (std::size_t i = 0; i < counted_; ++i) {
        rt::DataFile* f = files_[i];
        rt::Long& count = FileUseCount(*f);
        if (count > 0 && --count == 0)
            f->Close();
    }
    counted_ = 0;
    opened_ = false;
}

} // namespace tdp
