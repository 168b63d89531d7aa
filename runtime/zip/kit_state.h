// Internal to runtime/zip: its own sources (and their tests) include it, no other library.
// State the kit's two sides keep between calls, and helpers both use.
#pragma once

#include "runtime/zip/kit.h"

#include <string>
#include <vector>
#include <zip.h>

namespace rt::zipkit {

struct ZipSide {
    ZipProgress* progress = nullptr;
    std::string tempFolder;
    std::vector<std::string> masks;
    std::string password;
    std::string archiveComment;
    std::string fileComment;
    long before = 0, after = 0; // day numbers; 0 = open
};

struct UnzipSide {
    ZipProgress* progress = nullptr;
    std::string archive;
    std::vector<std::string> masks;
    std::string folder;
    std::string password;
    zip_t* listing = nullptr; // open between a count and LSUZ_RESET
    zip_int64_t next = 0;
};

ZipSide& Zip();
UnzipSide& Unzip();
ZipReadHook& ReadHook();
ZipReplaceHook& ReplaceHook();
ZipMoveHook& MoveHook();

// The kit's error number for a libzip error (and the system error with it).
int KitError(int zipError, int systemError);
// The error of reading a member's data. The standard encryption checks a password against one
// byte, so about one wrong password in 256 gets through and decrypts garbage: on an encrypted
// member, data that does not inflate or fails its CRC means a wrong password.
int MemberReadError(zip_file_t* f, const zip_stat_t& member);

// How much of a member to ask for next: one byte past its declared size at
// most, so that data inflating beyond it is caught (MemberOverrun) without
// inflating the rest.
inline size_t ReadLimit(const zip_stat_t& member, zip_uint64_t done, size_t buffer) {
    if (!(member.valid & ZIP_STAT_SIZE))
        return buffer;
    const zip_uint64_t left = done < member.size ? member.size - done + 1 : 1;
    return left < buffer ? static_cast<size_t>(left) : buffer;
}
inline bool MemberOverrun(const zip_stat_t& member, zip_uint64_t done) {
    return (member.valid & ZIP_STAT_SIZE) && done > member.size;
}

// Asks the receiver whether to stop; no receiver never stops.
inline bool AbortAsked(ZipProgress* p) {
    return p && p->Abort();
}

} // namespace rt::zipkit
