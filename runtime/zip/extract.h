// Internal to runtime/zip: its own sources (and their tests) include it, no other library.
// Writing members into a folder without ever leaving it: every folder on the
// way is opened relative to the one before and never through a link. A member
// that replaces a file, or is too large to be held whole, is first written
// under a temporary name beside its target (WriteMember); once every member is
// written, the temporary files are renamed into place (PlaceMembers), or all
// of them are removed (DiscardMembers). A small member for a new file is read
// and checked whole, then written under its own name at once; a failed run
// takes those away again (UndoPlacing). When a run
// replaces files, the file system is flushed once before the first rename, so
// what was there is never lost to a half-written file. A placing that fails
// half-way puts back what it replaced, so the folder is as it was or holds
// every member.
#pragma once

#include "runtime/zip/kit.h"

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <zip.h>

namespace rt::zipkit {

struct PendingFile {
    std::vector<std::string> folders; // below the extract folder
    std::string leaf, temp;           // temp empty: nothing to place
    bool replaces = false;            // the target held a file when it was written
    // Folders the write made (each as its parts), to take away again when
    // the run fails.
    std::vector<std::vector<std::string>> made;
    // Set while placing: the target is the member's now, and `backup` (when
    // not empty) holds what it replaced.
    bool placed = false;
    std::string backup;
};

// What one extract keeps from member to member: the folders below the
// extract folder, each made and opened once (a few at a time), and one read
// buffer.
class ExtractRun {
public:
    ExtractRun(int folderFd, bool overwrite, ZipProgress* progress);
    ~ExtractRun();
    ExtractRun(const ExtractRun&) = delete;
    ExtractRun& operator=(const ExtractRun&) = delete;

    // path: a checked relative path (SafeMemberPath). A folder member
    // (trailing '/') makes the folder. 0 or a kit error number.
    int WriteMember(zip_t* za, zip_uint64_t index, const std::string& path,
                    const std::string& shownAs, PendingFile& out);
    // Renames every written file into place; asks the receiver's Abort() on
    // the way, and a stop puts everything back (zerr::Aborted).
    int PlaceMembers(std::vector<PendingFile>& files);
    void DiscardMembers(std::vector<PendingFile>& files);
    // Takes away every file placed so far, the last first; those replaced get their old
    // contents back.
    void UndoPlacing(std::vector<PendingFile>& files);
    // After a failed run: removes the folders the writes made, where empty.
    void RemoveMadeFolders(std::vector<PendingFile>& files);

private:
    // The descriptor of the folder `parts` below the extract folder (owned
    // by the run), made when missing (noted in `made`): 0 or an error number.
    int Folder(const std::vector<std::string>& parts, int& fd,
               std::vector<std::vector<std::string>>* made = nullptr);
    std::string ShownPath(const std::vector<std::string>& parts, const std::string& leaf);
    int Copy(zip_file_t* f, int fd, const zip_stat_t& member);
    // A member smaller than the buffer, into the buffer.
    int ReadWhole(zip_file_t* f, const zip_stat_t& member, size_t& length);
    // The buffered member as a new file under its own name (placed at once), or beside it when
    // a file came there meanwhile.
    int CreateWhole(int dir, PendingFile& pending, const zip_stat_t& member, size_t length);
    int PlaceOne(PendingFile& p);
    void ForgetFolders();

    int root_;
    bool overwrite_;
    ZipProgress* progress_;
    std::string rootShown_;
    std::map<std::string, int> folders_; // by parts joined with '/'
    std::unique_ptr<char[]> buffer_;
};

} // namespace rt::zipkit
