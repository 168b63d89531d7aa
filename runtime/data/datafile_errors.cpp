// The process-wide error state of data files: codes, texts and the duplicate key name.
#include "runtime/data/datafile.h"

#include "runtime/data/db.h"
#include "runtime/data/internal.h"

namespace rt {

namespace detail {

// The state is never destroyed: files that are globals settle in their destructors, which
// may run after any other static is gone.
ErrorState& Err() {
    static auto* e = new ErrorState;
    return *e;
}

} // namespace detail

namespace layout {

// Picks the runtime code for a SQLite result. ErrDriver doubles as "nothing more specific", which
// DbFailure relies on when it decides whether to replace its caller's code. SQLITE_OK lands there
// too, so call this only after a failure.
int MapSqlite(int rc) {
    // The low byte is the primary result code, so extended codes map like their parent:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY, giving ErrLocked.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrLocked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return ErrAccessDenied;
    case SQLITE_NOTADB:
        return ErrInvalidFile;
    case SQLITE_CANTOPEN:
        return ErrNoFile;
    default:
        return ErrDriver;
    }
}

} // namespace layout

using detail::Err;

int ErrorCode() {
    return Err().code;
}
// The driver's own number behind ErrorCode: a Build that finds a load in progress leaves ErrLocked
// there and SQLITE_BUSY here.
int FileErrorCode() {
    return Err().driverCode;
}
std::string FileErrorText() {
    return Err().driverText;
}
std::string ErrorFileLabel() {
    return Err().label;
}
// Filled by Build when a unique key cannot be built, as prefix, colon and key name; the next
// SetError empties it.
std::string DuplicateKeyName() {
    return Err().dupKey;
}
std::string ErrorText() {
    return ErrorTextFor(Err().code);
}

std::string ErrorTextFor(int code) {
    switch (code) {
    case ErrNone:
        return "";
    case ErrNoFile:
        return "File Not Found";
    case ErrAccessDenied:
        return "Access Denied";
    case ErrLocked:
        return "File Is Already Locked";
    case ErrNoRecord:
        return "Record Not Available";
    case ErrNotFound:
        return "Record Not Found";
    case ErrInvalidFile:
        return "Invalid Data File";
    case ErrNotOpen:
        return "File Not Open";
    case ErrDuplicateKey:
        return "Creates Duplicate Key";
    case ErrBadKeys:
        return "Key Files Must Be Rebuilt";
    case ErrBadLayout:
        return "Invalid Record Declaration";
    case ErrAlreadyOpen:
        return "File Already Open";
    case ErrInTransaction:
        return "Transaction Already Active";
    case 88:
        return "Invalid Key Length";
    case ErrChanged:
        return "Record Changed By Another Station";
    case ErrDriver:
        return "File System Error";
    case ErrNoTransaction:
        return "No Transaction Active";
    // A code without a text still shows its number: 1234 gives "Error 1234".
    default:
        return "Error " + std::to_string(code);
    }
}

void SetError(int code, int driverCode, std::string driverText, std::string fileLabel) {
    auto& e = Err();
    e.code = code;
    e.driverCode = driverCode;
    e.driverText = std::move(driverText);
    e.label = std::move(fileLabel);
    // Build must therefore store its duplicate key after calling SetError, not before.
    e.dupKey.clear();
}

void ClearError() {
    SetError(0);
}

} // namespace rt
