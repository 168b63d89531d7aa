// A PDF file written front to back: each object goes to the disk as soon as
// it is made, so a report of thousands of pages never sits in memory; the
// cross-reference table and the trailer close the file.
#pragma once

#include <QString>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;

namespace rt::print {

class PdfFile {
public:
    PdfFile() = default;
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // Creates (or replaces) the file and writes the header.
    bool Open(const QString& path);
    // False once anything failed to be written.
    bool Ok() const { return file_ && ok_; }

    // A new object number, for an object written now or later.
    int Reserve();
    // Starts and ends object `number` ("n 0 obj" ... "endobj").
    void BeginObject(int number);
    void EndObject();
    void Write(std::string_view text);

    // Object `number` as a stream of `data`; `dictionary` holds any entries
    // besides /Length and /Filter. Deflated at zlib's fastest level unless
    // `compress` is false (data that is compressed already).
    void WriteStream(int number, std::string_view dictionary, std::string_view data,
                     bool compress = true);

    // Writes the cross-reference table and the trailer and closes the file;
    // false when the file is incomplete. An incomplete file is removed: no
    // reader could open it (a disk that filled up leaves no room to end it).
    bool Close(int catalog, int info);

    // What the system said of the first write that failed; empty when none did.
    const std::string& Error() const { return error_; }

private:
    void Failed(int error);

    std::FILE* file_ = nullptr;
    QString path_;
    std::string error_;
    bool ok_ = true;
    long long offset_ = 0;
    std::vector<long long> offsets_{0}; // by object number; 0 = not yet written
    z_stream_s* zip_ = nullptr;
    std::string packed_;
};

// A PDF text string: plain when it is printable ASCII, else UTF-16 with a
// byte-order mark, both escaped for a literal string.
std::string PdfText(const QString& text);

// Appends `value` to `out` with at most two decimals and no trailing zeros.
void AppendNumber(std::string& out, double value);

} // namespace rt::print
