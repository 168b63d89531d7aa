// The comma-separated file through which songs and albums leave the catalogue and songs enter
// it. Each export or import run owns one CsvExchangeFile, so two runs never share a file, a
// line or a position.
//
// Written lines end in CR LF: a text field is quoted with inner quotes doubled and trailing
// blanks dropped; a number field is its own text, unquoted; any other field is the value
// formatted with its picture, quoted as it is. An export over a regular file writes a new
// file beside it and puts it in the old one's place only once it is whole.
//
// Read records end at CR LF, LF or CR alone, except inside a quoted field, which runs to its
// closing quote across line ends (our memos hold line ends). A UTF-8 byte-order mark is
// skipped, a UTF-16 file is refused. A field that is not UTF-8 is read as Windows-1252; a
// field with a NUL, or with bytes neither reads, is named by FieldFault().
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
    // Writes what is still held and, with `keep`, puts the file in place; false when the file
    // is not whole in place (a failure told, the user gave up, or not `keep`). Without `keep`
    // the new file is dropped and an old file of the name stays as it was.
    bool CloseExport(bool keep = true);
    // True when the export writes beside an old file (or a new name) rather than into a
    // device; `Replacing()` when a file of the name was there before.
    bool WritesBeside() const { return beside_; }
    bool Replacing() const { return existed_; }
    const std::string& Line() const { return line_; }

    // ---- reading ----
    // Blank name: the "Import File" dialog, asked again while an empty file is picked.
    // Returns the file's size in bytes, 0 when none was opened (a named empty file too).
    std::int64_t OpenImport(const std::string& name);
    void Rewind();
    // Reads the next record; the bytes it took (its line end included), 0 at the end, -1 when
    // the file could not be read or changed while it was read (Failure() says which).
    std::int64_t ReadLine();
    // The file's line on which the record read last begins (1 for the first).
    std::int64_t LineNumber() const { return lineNumber_; }
    const std::string& Failure() const { return failure_; }
    // The next field into Work(): 0 none, 1 quoted, 2 plain.
    int NextField();
    // Empty, or what keeps the field read last from being text ("holds a NUL character").
    const std::string& FieldFault() const { return fieldFault_; }
    // Converts Work() with the picture unless its kind is text or number; once per field.
    // False when the text does not read under the picture (Work() then keeps the text).
    bool ConvertField(std::string_view picture);
    void CloseImport();
    const std::string& Work() const { return work_; }
    std::int64_t Size() const { return size_; } // of the import file, in bytes
    // Sets the line read (tests, and callers that parse a line they hold).
    void SetLine(std::string line);

private:
    bool FlushPending();
    void DecodeField(); // work_ from its bytes, for a line that is not plain UTF-8
    int fd_ = -1;
    int lockFd_ = -1;      // the file of the name, held while a new one is written beside it
    std::string temp_;     // the new file beside it; empty: written in place (a device)
    std::string target_;   // the path the new file takes
    bool existed_ = false; // a file of the name was there before
    bool beside_ = false;
    std::FILE* in_ = nullptr;
    std::int64_t bom_ = 0;        // bytes of the byte-order mark skipped
    std::int64_t offset_ = 0;     // of the next byte to read
    std::int64_t nextLine_ = 1;   // the line the next record begins on
    std::int64_t lineNumber_ = 0; // the line the record read begins on
    std::int64_t modified_ = 0;   // the file's change time when opened, nanoseconds
    std::string failure_;
    std::string fieldFault_;
    bool plainUtf8_ = true; // the line is UTF-8 without NUL: its fields need no decoding
    bool convertedOk_ = true;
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
