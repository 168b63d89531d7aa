// The zip kit: the calls the backup programs make to write, list, test and
// extract zip archives, over libzip.
//
// The kit keeps the state of its two sides (zip and unzip) between calls, as
// the programs expect: a mask list given to LSZIP_INCLUDE is used by the
// next LSZIP_EXECUTE, a name given to LSUZ_ZIPNAME by the next LSUZ_EXECUTE,
// and so on. Every EXECUTE runs to its end inside the call on the caller's
// thread and reports to the progress receiver given to the INIT call; a step
// that blocks for long (reading a folder or a large archive's directory,
// writing the archive, flushing the disk) is carried out on a system thread
// meanwhile, the caller passing its progress on to the receiver and asking the
// receiver's Abort() as it waits. The receiver is only ever called on the
// caller's thread.
//
// What the kit guarantees:
// - Archives are standard zip files (zip64 where sizes or counts need it);
//   a password uses the traditional zip encryption (weak protection).
// - An archive is written to a temporary file beside it and renamed into
//   place, so a failed or cancelled run leaves the old archive as it was.
//   A run killed half-way leaves its temporaries behind; the next add or
//   open of that archive removes them once their process has ended.
//   A file that does not open as a zip archive is never replaced or removed.
// - Masks ("*.TPS") match whatever the letter case; "*.*" matches every name.
// - An extract never writes outside its folder: a member whose name is
//   absolute, has a drive letter or a ".." part, or is a link, refuses the
//   whole run before anything is written. Every file that replaces one is
//   first written beside its target and checked against its CRC; only when
//   all of them are written, and the archive's local headers have been
//   checked against its directory, are they renamed into place (the disk
//   flushed first), so a failed or cancelled extract replaces no file at all.
//   A new file is checked whole before it is written under its own name (a
//   large one beside it first); a failed or cancelled run takes the new files
//   away again. Should a rename fail, or Cancel come while they are placed,
//   the files already placed are taken away and those replaced get their old
//   contents back. Two members that
//   land on one file, or a file another member needs as its folder, refuse
//   the run before anything is written; so does a member whose data inflates
//   past its declared size, without inflating the rest.
// - The password is kept in memory only for the run; it is never written
//   anywhere else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rt {

// Error numbers the kit returns (negative); their texts belong to the caller.
namespace zerr {
constexpr int Aborted = -30;
constexpr int BadArchiveName = -151;
constexpr int BadFileSpec = -152;
constexpr int NoMultipleVolumes = -157;
constexpr int Internal = -158;
constexpr int RepeatedName = -162; // two members for one file, or a file and a folder
constexpr int NothingToDo = -168;
constexpr int CreateFile = -169;
constexpr int TempFile = -175;
constexpr int Zipping = -178;
constexpr int Copying = -179;
constexpr int ReplaceArchive = -189;
constexpr int NameNotMatched = -1;
constexpr int Format = -2;
constexpr int ArchiveError = -3;
constexpr int OpenFile = -9;
constexpr int Crc = -15;
constexpr int DiskFull = -50;
constexpr int Structure = -51;
constexpr int BadPassword = -61;
} // namespace zerr

// Zip flags of LSZIP_EXECUTE.
namespace zflag {
constexpr int Encrypt = 0x10;
constexpr int ArchiveComment = 0x20;
constexpr int FileComment = 0x40;
constexpr int FullPath = 0x80;
constexpr int MoveFiles = 0x100;
constexpr int SystemAndHidden = 0x200;
constexpr int LatestDate = 0x400;
constexpr int TempFolder = 0x1000;
constexpr int MultipleVolumes = 0x4000;
} // namespace zflag

// Unzip operations and flags of LSUZ_EXECUTE.
namespace uzop {
constexpr int Count = 1;
constexpr int HasComment = 2;
constexpr int Extract = 3;
constexpr int Test = 4;
constexpr int Overwrite = 0x2;
constexpr int NoFolders = 0x10;
} // namespace uzop

// Receives a run's progress: the member it starts and how far it is through
// it. Abort() is asked often; true ends the run with zerr::Aborted.
class ZipProgress {
public:
    virtual ~ZipProgress() = default;
    virtual void Item(const std::string& name) = 0;
    virtual void Percent(int percent) = 0;
    virtual bool Abort() = 0;
};

// One member as LSUZ_GETNEXT gives it.
struct ZipEntry {
    std::string name;
    std::uint32_t index = 0;
    std::uint16_t date = 0, time = 0; // MS-DOS date and time
    std::uint64_t size = 0, packedSize = 0;
    std::uint16_t ratio = 0; // per cent saved
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t attributes = 0; // external attributes
    std::uint16_t methodFlags = 0;
    std::string comment;
    std::uint16_t disk = 0;
};

// ---- zip side ----
void LSZIP_INIT(ZipProgress* progress);
int LSZIP_VER();
// Accepts an existing folder. The temporary archive is still written beside
// the archive: only there can it be renamed into place.
int LSZIP_SETTEMPATH(const std::string& folder);
int LSZIP_INCLUDE(const std::string& maskList);
void LSZIP_PASSWORD(const std::string& password);
void LSZIP_SETARCHIVECMT(const std::string& comment);
void LSZIP_SETFILECMT(const std::string& comment);
// Only files dated within [after, before] (day numbers, 0: open) are added;
// 0 when the dates cannot be used.
int LSZIP_SETDATE(long before, long after);
int LSZIP_EXECUTE(const std::string& archive, int method, int level, int flags);
// Removes an archive: only a regular file that opens as a zip archive. 1 when
// it was removed or did not exist, 0 when it was left alone.
int LSZIP_REMOVEARCHIVE(const std::string& archive);

// ---- unzip side ----
void LSUZ_INIT(ZipProgress* progress);
int LSUZ_VER();
int LSUZ_ZIPNAME(const std::string& archive);
int LSUZ_INCLUDE(const std::string& maskList);
void LSUZ_EXTRACTTO(const std::string& folder);
void LSUZ_PASSWORD(const std::string& password);
int LSUZ_EXECUTE(int operation, int flags);
int LSUZ_GETNEXT(ZipEntry& entry);
int LSUZ_GETCMT(std::string& comment);
void LSUZ_RESET();

// ---- hooks for the data files ----
// Holds a file steady while the kit reads it for an archive (a read
// transaction on a live database); released once the file has been read.
class ZipReadHold {
public:
    virtual ~ZipReadHold() = default;
};
// Called before a file is read (on a system thread while the archive is
// written); nullptr with error set refuses the file.
using ZipReadHook =
    std::function<std::unique_ptr<ZipReadHold>(const std::filesystem::path& file, int& error)>;
void SetZipReadHook(ZipReadHook hook);
// Called for each file an extract writes: first, when a file is there already,
// before anything is written (replacing false), then right before the file is
// placed (replacing true). A non-zero error number ends the run with it.
using ZipReplaceHook = std::function<int(const std::filesystem::path& target, bool replacing)>;
void SetZipReplaceHook(ZipReplaceHook hook);
// Asked for each source of a move (zflag::MoveFiles) once the archive is in
// place; false keeps that source.
using ZipMoveHook = std::function<bool(const std::filesystem::path& source)>;
void SetZipMoveHook(ZipMoveHook hook);

} // namespace rt
