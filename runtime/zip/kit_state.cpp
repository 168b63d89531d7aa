// State the kit's two sides keep between calls, and shared helpers.
#include "runtime/zip/kit_state.h"

#include <cerrno>

namespace rt::zipkit {

// Holds the kit's process-wide state and turns libzip errors into the kit's numbers. Each accessor
// returns a reference to one function-local static, built at its first call, so what one call
// stores the next one finds. Nothing here locks that state.
ZipSide& Zip() {
    static ZipSide side;
    return side;
}

UnzipSide& Unzip() {
    static UnzipSide side;
    return side;
}

ZipReadHook& ReadHook() {
    static ZipReadHook hook;
    return hook;
}

ZipReplaceHook& ReplaceHook() {
    static ZipReplaceHook hook;
    return hook;
}

ZipMoveHook& MoveHook() {
    static ZipMoveHook hook;
    return hook;
}

int MemberReadError(zip_file_t* f, const zip_stat_t& member) {
    const int code = zip_error_code_zip(zip_file_get_error(f));
    // The method field means something only when its valid bit is set.
    const bool encrypted =
        (member.valid & ZIP_STAT_ENCRYPTION_METHOD) && member.encryption_method != ZIP_EM_NONE;
    // A CRC failure gives -61 on an encrypted member but -15 on a plain one.
    if (encrypted && (code == ZIP_ER_ZLIB || code == ZIP_ER_CRC || code == ZIP_ER_COMPRESSED_DATA))
        return zerr::BadPassword;
    return KitError(code, 0);
}

// systemError matters only for write and close failures: with ENOSPC or EDQUOT they give -50,
// otherwise -178. Codes without a case become zerr::Internal.
int KitError(int zipError, int systemError) {
    switch (zipError) {
    case ZIP_ER_OK:
        return 0;
    case ZIP_ER_CANCELLED:
        return zerr::Aborted;
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
        return zerr::OpenFile;
    case ZIP_ER_NOZIP:
        return zerr::Format;
    case ZIP_ER_EXISTS:
        return zerr::RepeatedName;
    case ZIP_ER_INCONS:
        return zerr::Structure;
    case ZIP_ER_CRC:
        return zerr::Crc;
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return zerr::BadPassword;
    case ZIP_ER_MEMORY:
        return -4;
    case ZIP_ER_TMPOPEN:
        return zerr::TempFile;
    case ZIP_ER_RENAME:
        return zerr::ReplaceArchive;
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
        return systemError == ENOSPC || systemError == EDQUOT ? zerr::DiskFull : zerr::Zipping;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        return zerr::ArchiveError;
    default:
        return zerr::Internal;
    }
}

} // namespace rt::zipkit

namespace rt {

// Replaces the earlier hook; an empty function turns it off, since Source::Take tests the hook
// before calling it.
void SetZipReadHook(ZipReadHook hook) {
    zipkit::ReadHook() = std::move(hook);
}
void SetZipReplaceHook(ZipReplaceHook hook) {
    zipkit::ReplaceHook() = std::move(hook);
}
void SetZipMoveHook(ZipMoveHook hook) {
    zipkit::MoveHook() = std::move(hook);
}

} // namespace rt
