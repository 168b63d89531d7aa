// Writing members into a folder without ever leaving it: every folder on the
// way is opened relative to the one before and never through a link. A member
// is first written under a temporary name beside its target (WriteMember);
// once every member is written, the file system is flushed once and the
// temporary files are renamed into place (PlaceMembers), or all of them are
// removed (DiscardMembers).
#pragma once

#include "runtime/zip/kit.h"

#include <string>
#include <vector>
#include <zip.h>

namespace rt::zipkit {

struct PendingFile {
    std::vector<std::string> folders; // below the extract folder
    std::string leaf, temp;           // temp empty: nothing to place
};

// path: a checked relative path (SafeMemberPath). A folder member (trailing
// '/') makes the folder. 0 or a kit error number.
int WriteMember(zip_t* za, zip_uint64_t index, int folderFd, const std::string& path,
                const std::string& shownAs, bool overwrite, ZipProgress* progress,
                PendingFile& out);
int PlaceMembers(int folderFd, std::vector<PendingFile>& files);
void DiscardMembers(int folderFd, std::vector<PendingFile>& files);

} // namespace rt::zipkit
