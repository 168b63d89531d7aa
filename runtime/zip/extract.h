// Writing members into a folder without ever leaving it: every folder on the
// way is opened relative to the one before and never through a link. A member
// is first written under a temporary name beside its target (WriteMember);
// once every member is written, the file system is flushed once and the
// temporary files are renamed into place (PlaceMembers), or all of them are
// removed (DiscardMembers). A placing that fails half-way puts back what it
// replaced, so the folder is as it was or holds every member.
#pragma once

#include "runtime/zip/kit.h"

#include <string>
#include <vector>
#include <zip.h>

namespace rt::zipkit {

struct PendingFile {
    std::vector<std::string> folders; // below the extract folder
    std::string leaf, temp;           // temp empty: nothing to place
    // Folders the write made (each as its parts), to take away again when
    // the run fails.
    std::vector<std::vector<std::string>> made;
    // Set while placing: the target is the member's now, and `backup` (when
    // not empty) holds what it replaced.
    bool placed = false;
    std::string backup;
};

// path: a checked relative path (SafeMemberPath). A folder member (trailing
// '/') makes the folder. 0 or a kit error number.
int WriteMember(zip_t* za, zip_uint64_t index, int folderFd, const std::string& path,
                const std::string& shownAs, bool overwrite, ZipProgress* progress,
                PendingFile& out);
int PlaceMembers(int folderFd, std::vector<PendingFile>& files);
void DiscardMembers(int folderFd, std::vector<PendingFile>& files);
// After a failed run: removes the folders the writes made, where empty.
void RemoveMadeFolders(int folderFd, std::vector<PendingFile>& files);

} // namespace rt::zipkit
