// The backup programs' archive object over the zip kit.
#include "backup/lszip_archive.h"

#include "backup/data_file_guard.h"
#include "backup/error_text.h"
#include "backup/progress_window.h"
#include "runtime/base/message.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "runtime/zip/mask.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tdp {

namespace {

// Plain files the mask list names, as the kit will find them.
rt::Long CountFiles(const std::string& maskList, bool hidden) {
    // Each mask is searched in its own folder part, or in "." when it has none. A folder that
    // cannot be read adds nothing and raises no error. lstat does not follow links, so a link to a
    // file is not counted. A file that two masks match counts twice: "*.TPS" and "A*.TPS" count
    // A1.TPS as 2.
    rt::Long n = 0;
    for (const std::string& mask : rt::SplitMaskList(maskList)) {
        const fs::path p(mask);
        std::error_code ec;
        fs::directory_iterator it(p.has_parent_path() ? p.parent_path() : fs::path("."), ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string leaf = it->path().filename().string();
            struct stat st {};
            if (rt::MaskMatches(p.filename().string(), leaf) && (hidden || leaf[0] != '.') &&
                ::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
                ++n;
        }
    }
    return n;
}

} // namespace

std::string PercentText(int value) {
    char buf[16];
    // The buffer fits the whole int range: the longest value takes 11 characters, then "%" and the
    // end mark, 13 of the 16 bytes.
    std::snprintf(buf, sizeof buf, "%3d%%", value);
    return buf;
}

LSZipArchive& Archive() {
    // Built at the first call, so the order in which the program's static objects are set up does
    // not matter.
    static LSZipArchive archive;
    return archive;
}

LSZipArchive::LSZipArchive() = default;

// ---- progress ----

void ArchiveProgressProc::LetOthersRun() {
    // The screen and the Cancel button get their turn every 15 ms, and the window is brought up
    // to date then: a run of many small files would otherwise spend its time on the window.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastYield_ < std::chrono::milliseconds(15))
        return;
    // The time was read before the window work, so what Display and Yield take counts toward the
    // next 15 ms.
    lastYield_ = now;
    if (a_.APPREF) {
        // Names that arrive between two turns overwrite each other in item_; only the latest is
        // drawn.
        if (itemPending_ && a_.MEMBERTEXTA)
            a_.APPREF->SetText(static_cast<int>(a_.MEMBERTEXTA), item_);
        itemPending_ = false;
        a_.APPREF->Display();
    }
    if (rt::Thread() != 0)
        rt::Yield();
}

void ArchiveProgressProc::ShowItem(const std::string& text) {
    item_ = text;
    itemPending_ = true;
    LetOthersRun();
}

void ArchiveProgressProc::ShowPercent(int percent) {
    a_.PROGRESSA.THERMOMETER = percent;
    const std::string text = PercentText(percent);
    // The text is set only when it differs from what the window shows, so repeated reports of one
    // percentage cause no extra updates.
    if (a_.APPREF && a_.PERCENTCOMPLETEDA &&
        a_.APPREF->GetText(static_cast<int>(a_.PERCENTCOMPLETEDA)) != text)
        a_.APPREF->SetText(static_cast<int>(a_.PERCENTCOMPLETEDA), text);
    LetOthersRun();
}

void ArchiveProgressProc::Item(const std::string& name) {
    ++a_.ITEMSDONE;
    const long long done = a_.ITEMSDONE;
    // With a known total the bar climbs to 99: item 10 of 40 gives 990 / 40 = 24, and item 40
    // gives 99. With no total it climbs 2 per item and stops at 99 from the 50th item on. The
    // product is taken in long long, so a large count cannot overflow it.
    const long long value = a_.ITEMSTODO ? done * 99 / a_.ITEMSTODO : done * 2;
    a_.PROGRESSB.THERMOMETER = static_cast<rt::Long>(std::min<long long>(value, 99));
    const std::string overall = std::to_string(a_.PROGRESSB.THERMOMETER) + "%";
    if (a_.APPREF && a_.PERCENTCOMPLETEDB &&
        a_.APPREF->GetText(static_cast<int>(a_.PERCENTCOMPLETEDB)) != overall)
        a_.APPREF->SetText(static_cast<int>(a_.PERCENTCOMPLETEDB), overall);
    ShowItem(std::string(rt::CutChars(name, 127)));
}

void ArchiveProgressProc::Percent(int percent) {
    ShowPercent(percent);
}

bool ArchiveProgressProc::Abort() {
    // The turn comes before the flag is read, so a Cancel click handled during it stops the kit at
    // this very call.
    LetOthersRun();
    return cancelled;
}

// ---- the object ----

void LSZipArchive::Init(const std::string&) {
    // Starts with an empty list and zero totals. The archive name, the masks and the option fields
    // keep their values.
    LSZQ = std::make_unique<std::vector<LSZEntry>>();
    S_ZIPMEMBERS = 0;
    S_OSIZE = S_CSIZE = 0;
    S_CRATIO = 0;
    DLL_UNZIP_VERSION = rt::LSUZ_VER();
    DLL_ZIP_VERSION = rt::LSZIP_VER();
}

void LSZipArchive::Teardown() {
    // Leaves LSZQ null until the next Init or LoadDirectory, so code that reads the list tests the
    // pointer first. A second call does no harm.
    LSZQ.reset();
}

void LSZipArchive::InitKitWindows(bool unzipSide, rt::ZipProgress* receiver) {
    HWNDCW = FIRSTWINDOWHANDLE;
    // The object's own receiver looks up APPREF at each report, so it can be bound once, before a
    // progress window exists.
    rt::ZipProgress* to = receiver ? receiver : &progress;
    if (unzipSide)
        rt::LSUZ_INIT(to);
    else
        rt::LSZIP_INIT(to);
}

std::string LSZipArchive::SetArchiveName(const std::string& name) {
    std::string clipped(rt::RTrim(name));
    // The extension is what follows the last dot of the last part of the
    // path; "Backup." has one (empty), "Backup" has none.
    const size_t slash = clipped.find_last_of("/\\:");
    const size_t dot = clipped.rfind('.');
    // A dot before the last separator belongs to a folder: in "/data.v2/Backup" the dot is at 5
    // and the slash at 8, so ".ZIP" is added. "Backup.zip" stays as it is.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        clipped += ".ZIP";
    ZIPARCHIVENAME = clipped;
    return ZIPARCHIVENAME.str();
}

bool LSZipArchive::SetFileSpec(const std::string& maskList) {
    // The archive must be named first; otherwise the old FILESPEC stays and the answer is false.
    if (ZIPARCHIVENAME.empty())
        return false;
    FILESPEC = rt::RTrim(maskList);
    return true;
}

LSZipArchive::ZipOptions LSZipArchive::EncodeOptions() {
    ZipOptions o;
    // A value not listed leaves its field at 0. The default fields (ACTION 1, level switch 2, path
    // switch 3) give method 2, level 6 and the FullPath flag.
    switch (ACTION) {
    case 1:
        o.method = 2;
        break;
    case 2:
        o.method = 4;
        break;
    case 3:
        o.method = 3;
        break;
    default:
        break;
    }
    switch (COMPRESSIONLEVELSWITCH) {
    case 1:
        o.level = 1;
        break;
    case 2:
        o.level = 6;
        break;
    case 3:
        o.level = 9;
        break;
    case 4:
        o.level = 0;
        break;
    default:
        break;
    }
    // The flags are summed, so each may be added only once; a second += of the same flag would
    // turn it into another one.
    if (SYSTEMANDHIDDEN)
        o.flags += rt::zflag::SystemAndHidden;
    if (MOVEFILES)
        o.flags += rt::zflag::MoveFiles;
    if (LATESTDATE)
        o.flags += rt::zflag::LatestDate;
    if (CREATEMULTIPLEVOLUME)
        o.flags += rt::zflag::MultipleVolumes;
    if (PATHINFORMATIONSWITCH == 3)
        o.flags += rt::zflag::FullPath;
    // The file comment and the password come from the kit's own windows,
    // which only the backup assistant opens.
    if (ADDARCHIVECOMMENT)
        o.flags += rt::zflag::ArchiveComment;
    // This also hands the folder to the kit, so encoding has a side effect. The flag is added only
    // when the kit accepts the folder.
    if (USETEMPDIR && !TEMPDIR.empty() && rt::LSZIP_SETTEMPATH(TEMPDIR.str()))
        o.flags += rt::zflag::TempFolder;
    return o;
}

void LSZipArchive::ReportFailure(const std::string& caption, const std::string& message,
                                 int error) {
    const FailureBox box = FailureBoxFor(caption, message, ZIPARCHIVENAME.str(), error);
    rt::Message(box.text, box.caption, rt::Icon::Stop, rt::ButtonOk);
}

// Needs SetArchiveName and SetFileSpec beforehand. Returns 0 on success, -1 for a refused mask,
// else the kit's error number. Both ways out clear FILESPEC, so each run needs its mask set anew.
int LSZipArchive::BackupRun() {
    PROGRESSA.THERMOMETER = 0;
    PROGRESSB.THERMOMETER = 0;
    ITEMSDONE = 0;
    ArchiveProgressWindow window(*this, "Archiving...");
    window.Window().SetText(kProgressFileText, "  0%");
    window.Window().SetText(kProgressOverallText, "  0%");
    window.Window().Display();
    const ZipOptions o = EncodeOptions();
    if (!rt::LSZIP_INCLUDE(FILESPEC.str())) {
        ReportFailure("Backup Failed", "Error in Wildcard specification:  " + FILESPEC.str() + ".",
                      0);
        FILESPEC.Clear();
        return -1;
    }
    // Item divides by this total to move the overall bar.
    ITEMSTODO = CountFiles(FILESPEC.str(), SYSTEMANDHIDDEN);
    if (ITEMSTODO == 0)
        rt::Message("Nothing to process:  " + FILESPEC.str() + ".", "Error", rt::Icon::None,
                    rt::ButtonOk);
    const int result = rt::LSZIP_EXECUTE(ZIPARCHIVENAME.str(), o.method, o.level, o.flags);
    if (result != 0)
        ReportFailure("", "Could not create backup.", result);
    rt::LSUZ_RESET();
    FILESPEC.Clear();
    ZIPWILDCARD.Clear();
    ITEMSTODO = ITEMSDONE = 0;
    return result;
}

bool LSZipArchive::RefuseHeldFiles() {
    std::vector<std::string> names;
    // The names come from the directory list, so it has to be loaded before this check; without a
    // list no names are passed.
    if (LSZQ)
        for (const rt::ZipEntry& e : *LSZQ)
            names.push_back(e.name);
    // No destination means the current folder. In RestoreFlow the first test runs before
    // ZIPDESTDIR is set, and the restore then sets that same folder, so both check the same files.
    const fs::path folder = ZIPDESTDIR.empty() ? fs::path(".") : fs::path(ZIPDESTDIR.str());
    const std::vector<HeldFile> held = HeldDataFiles(folder, names);
    if (held.empty())
        return false;
    const FailureBox box = HeldFilesBox(held);
    rt::Message(box.text, box.caption, rt::Icon::Exclamation, rt::ButtonOk);
    return true;
}

int LSZipArchive::TestRun() {
    return UnzipRun(false);
}
int LSZipArchive::RestoreRun() {
    return UnzipRun(true);
}

int LSZipArchive::UnzipRun(bool restore) {
    PROGRESSA.THERMOMETER = 0;
    if (restore)
        ITEMSDONE = 0;
    // A restore that follows a test finds the list already filled and does not read the archive's
    // directory again.
    if (!LSZQ || LSZQ->empty())
        LoadDirectory();
    ITEMSTODO = LSZQ ? static_cast<rt::Long>(LSZQ->size()) : 0;
    ITEMSDONE = 0;
    ArchiveProgressWindow window(*this, restore ? "Restoring..." : "Testing...");
    if (restore && ITEMSTODO == 0)
        rt::Message("Nothing to process:  " + FILESPEC.str() + ".", "Error", rt::Icon::Stop,
                    rt::ButtonOk);
    const std::string caption = restore ? "Restore Failed" : "Test Failed";
    // The copy outlives the clearing of ZIPWILDCARD, so the error text can still quote the mask.
    const std::string local(rt::CutChars(ZIPWILDCARD.str(), 254));
    if (!rt::LSUZ_INCLUDE(local)) {
        ZIPWILDCARD.Clear();
        ReportFailure(caption, "Error in Wildcard specification:  " + local + ".", 0);
        return -1;
    }
    // The test runs only on the way to a restore: a restore that cannot go through is
    // refused before the test keeps the user waiting for it.
    if (RefuseHeldFiles()) {
        // The kit already holds the mask from LSUZ_INCLUDE, so this early way out resets it just
        // as the normal end does.
        rt::LSUZ_RESET();
        FILESPEC.Clear();
        ZIPWILDCARD.Clear();
        return rt::zerr::OpenFile;
    }
    if (restore)
        rt::LSUZ_EXTRACTTO(ZIPDESTDIR.str());
    rt::LSUZ_ZIPNAME(ZIPARCHIVENAME.str());
    const int operation = restore ? rt::uzop::Extract : rt::uzop::Test;
    // Folder names are kept unless USEFOLDERNAMES is 0. With its default of 1, a restore that may
    // overwrite passes the Overwrite flag alone.
    int flags = USEFOLDERNAMES == 0 ? rt::uzop::NoFolders : 0;
    if (restore && OVERWRITEEXISTINGFILES)
        flags += rt::uzop::Overwrite;
    if (!ZIPPASSWORD.empty())
        rt::LSUZ_PASSWORD(ZIPPASSWORD.str());
    PROGRESSB.THERMOMETER = 0;
    window.Window().SetText(kProgressOverallText, PercentText(0));
    window.Window().Display();
    const int result = rt::LSUZ_EXECUTE(operation, flags);
    // On the unzip side only negative results are errors, as in LoadDirectory; BackupRun treats
    // every result but 0 as one.
    if (result < 0)
        ReportFailure("", restore ? "Could not restore from archive." : "Archive test failed.",
                      result);
    FILESPEC.Clear();
    ZIPWILDCARD.Clear();
    rt::LSUZ_RESET();
    return result;
}

// Asks the kit in a fixed order: name, comment, count, entries, reset. False means no name, a
// refused name or a failed comment query. A negative count shows the error box but still returns
// true with an empty list, so UnzipRun goes by the size of the list and not by the result.
bool LSZipArchive::LoadDirectory() {
    if (ZIPARCHIVENAME.empty())
        return false;
    if (!LSZQ)
        LSZQ = std::make_unique<std::vector<LSZEntry>>();
    LSZQ->clear();
    if (!rt::LSUZ_ZIPNAME(ZIPARCHIVENAME.str()))
        return false;
    const int comment = rt::LSUZ_EXECUTE(rt::uzop::HasComment, 0);
    if (comment < 0) {
        rt::LSUZ_RESET();
        return false;
    }
    if (comment > 0) {
        std::string text;
        rt::LSUZ_GETCMT(text);
        ARCHIVECOMMENT = text;
    } else {
        ARCHIVECOMMENT.Clear();
    }
    // The count is taken whole: archives may hold more than 32,767 members.
    const int count = rt::LSUZ_EXECUTE(rt::uzop::Count, 0);
    {
        rt::BusyCursor busy;
        if (count > 0) {
            LSZQ->reserve(static_cast<size_t>(count));
            rt::ZipEntry e;
            for (int i = 0; i < count; ++i)
                if (rt::LSUZ_GETNEXT(e) == 0)
                    LSZQ->push_back(LSZEntry{e});
        } else if (count < 0) {
            ReportFailure("Could Not Load Archive", "No files in archive.", count);
        }
    }
    rt::LSUZ_RESET();
    return true;
}

} // namespace tdp
