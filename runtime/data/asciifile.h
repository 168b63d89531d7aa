// The line-file driver: one record per line of text, the fields one after another at
// their character widths. Readers take LF or CR LF line ends and lines with or without
// trailing blanks, and read text that is not UTF-8 as Windows-1252. Writers end lines
// with LF and leave out trailing blanks.
#pragma once

#include "runtime/data/datafile.h"

#include <cstdio>

namespace rt {

class AsciiFile {
public:
    // The declaration holds text fields only (Declare<R>(...).Driver("ASCII")).
    AsciiFile(FileDecl decl, void* buffer);
    ~AsciiFile();
    AsciiFile(const AsciiFile&) = delete;
    AsciiFile& operator=(const AsciiFile&) = delete;

    const FileDecl& Decl() const { return decl_; }
    std::string Path() const { return decl_.Path(); }
    int Open(int mode = OpenShared); // 2 when missing, 52 when open
    // Creates the file empty (an existing one is emptied: these are written afresh).
    int Create();
    int Close();
    bool IsOpen() const { return f_ != nullptr; }
    void Clear() { decl_.clear(buffer_); }
    void Set();                                       // back to the first line
    int Next();                                       // 0, or 33 at the end
    int Add();                                        // appends the buffer as a line
    std::int64_t Pointer() const { return pointer_; } // byte offset of the last line read

private:
    int Fail(int code, int sys = 0);
    FileDecl decl_;
    void* buffer_;
    std::FILE* f_ = nullptr;
    std::int64_t pointer_ = 0;
};

} // namespace rt
