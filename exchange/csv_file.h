// The comma-separated file through which songs and albums leave the catalogue and songs enter
// it. Each export or import run owns one CsvExchangeFile, so two runs never share a file, a
// line or a position.
//
// Written lines end in CR LF: a text field is quoted with inner quotes doubled and trailing
// blanks dropped; a number field is its own text, unquoted; any other field is the value
// formatted with its picture, quoted as it is. Read lines may end in LF alone; a line that is
// not UTF-8 is read as Windows-1252.
#pragma once

#include "runtime/base/value.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tdp {

inline constexpr std::size_t kCsvWorkChars = 4000; // a field's text is cut there

// The kind letter of a picture, upper case: 'S' text, 'N' number, others formatted.
char PictureKindOf(std::string_view picture);

class CsvExchangeFile {
public:
    CsvExchangeFile() = default;
    ~CsvExchangeFile();
    CsvExchangeFile(const CsvExchangeFile&) = delete;
    CsvExchangeFile& operator=(const CsvExchangeFile&) = delete;

    const std::string& Name() const { return name_; }

    // ---- writing ----
    // Blank name: the "Export File" dialog (false when cancelled). Creates or replaces the
    // file and holds it exclusively; failures are told ("Cannot CREATE ", "Cannot OPEN ").
    bool OpenExport(const std::string& name);
    void StartLine();
    void AppendField(const rt::Value& value, std::string_view picture, bool header = false);
    // False when the user gave up on a failed write (Abort of "Cannot ADD to ").
    bool WriteLine();
    // Writes what is still held; false when that failed and the user gave up.
    bool CloseExport();
    const std::string& Line() const { return line_; }

    // ---- reading ----
    // Blank name: the "Import File" dialog, asked again while an empty file is picked.
    // Returns the file's size in bytes, 0 when none was opened (a named empty file too).
    std::int64_t OpenImport(const std::string& name);
    void Rewind();
    // Reads the next line; the bytes it took (its line end included), 0 at the end.
    std::int64_t ReadLine();
    // The next field into Work(): 0 none, 1 quoted, 2 plain.
    int NextField();
    // Converts Work() with the picture unless its kind is text or number; once per field.
    void ConvertField(std::string_view picture);
    void CloseImport();
    const std::string& Work() const { return work_; }
    std::int64_t Size() const { return size_; } // of the import file, in bytes
    // Sets the line read (tests, and callers that parse a line they hold).
    void SetLine(std::string line);

private:
    bool FlushPending();
    int fd_ = -1;
    std::FILE* in_ = nullptr;
    std::string name_;
    std::string line_;
    std::string pending_; // written lines not yet handed to the file
    std::string work_;
    std::size_t pos_ = 0; // next field; npos: none left
    std::int64_t size_ = 0;
    bool first_ = true;
    bool converted_ = false;
};

} // namespace tdp
