// The line-file driver: one record per line of text.
#include "runtime/data/asciifile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace rt {

// Moves fixed-width text records between a caller's buffer and the lines of a file, through one
// stdio handle. Open must succeed before Next or Add, while Create works on the path alone and
// leaves no handle open. Next and Add share one file position, so after an Add, Next reports the
// end until Set rewinds.
AsciiFile::AsciiFile(FileDecl decl, void* buffer) : decl_(std::move(decl)), buffer_(buffer) {}

AsciiFile::~AsciiFile() {
    if (f_)
        std::fclose(f_);
}

int AsciiFile::Fail(int code, int sys) {
    SetError(code, sys, sys ? std::strerror(sys) : std::string(), decl_.label);
    return code;
}

int AsciiFile::Open(int mode) {
    if (f_)
        return Fail(ErrAlreadyOpen);
    const std::string path = Path();
    struct stat st;
    // Checked first because the "a+b" mode below would create a missing file instead of failing.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return Fail(ErrNoFile);
    f_ = std::fopen(path.c_str(), mode == OpenReadOnly ? "rb" : "a+b");
    // A file that may be read but not written still opens; a later Add then fails with ErrDriver.
    if (!f_ && mode != OpenReadOnly && errno == EACCES)
        f_ = std::fopen(path.c_str(), "rb");
    if (!f_)
        return Fail(errno == ENOENT   ? ErrNoFile
                    : errno == EACCES ? ErrAccessDenied
                                      : ErrDriver,
                    errno);
    Set();
    ClearError();
    return 0;
}

int AsciiFile::Create() {
    const std::string path = Path();
    if (path.empty())
        return Fail(ErrNoFile);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return Fail(errno == EACCES ? ErrAccessDenied : ErrDriver, errno);
    std::fclose(f);
    ClearError();
    return 0;
}

int AsciiFile::Close() {
    if (!f_)
        return Fail(ErrNotOpen);
    std::fclose(f_);
    f_ = nullptr;
    ClearError();
    return 0;
}

void AsciiFile::Set() {
    if (f_)
        std::fseek(f_, 0, SEEK_SET);
    pointer_ = 0;
}

int AsciiFile::Next() {
    if (!f_)
        return Fail(ErrNotOpen);
    // Taken before reading, so pointer_ ends up at the line's start.
    std::int64_t at = std::ftell(f_);
    std::string line;
    int c;
    // Tells an empty line, which is a record, from the end of the file.
    bool any = false;
    while ((c = std::fgetc(f_)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (!any)
        return Fail(ErrNoRecord);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::string text = FromOutsideText(line);
    Clear();
    std::string_view rest = text;
    for (const auto& f : decl_.fields) {
        // Widths count characters, not bytes: widths 5 and 3 split "abcdefg" into "abcde" and
        // "fg".
        std::size_t n = BytesForChars(rest, static_cast<std::size_t>(f.width));
        f.setText(buffer_, rest.substr(0, n));
        rest.remove_prefix(n);
    }
    pointer_ = at;
    ClearError();
    return 0;
}

int AsciiFile::Add() {
    if (!f_)
        return Fail(ErrNotOpen);
    std::string line;
    for (const auto& f : decl_.fields)
        line += PadChars(f.getText(buffer_), static_cast<std::size_t>(f.width));
    line = std::string(RTrim(line)) + "\n";
    // C requires a reposition between reading and writing on one stream.
    std::fseek(f_, 0, SEEK_END);
    if (std::fwrite(line.data(), 1, line.size(), f_) != line.size() || std::fflush(f_) != 0)
        return Fail(ErrDriver, errno);
    ClearError();
    return 0;
}

} // namespace rt
