// A PDF file written front to back: each object goes to the disk as soon as
// it is made, so a report of thousands of pages never sits in memory; the
// cross-reference table and the trailer close the file. The disk is written
// by a thread of the system (see background_file.h): the maker of the pages
// never waits for it, and the file's end is made and written there too.
#pragma once

#include "runtime/print/background_file.h"

#include <QString>
#include <chrono>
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
    bool Ok() const { return open_ && ok_ && out_.Ok(); }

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

    // The disk is behind by more than it should be: a caller that can wait
    // stops making objects for a while (WaitForRoom waits at most `most`).
    bool Backlogged() const { return out_.Backlogged(); }
    bool WaitForRoom(std::chrono::nanoseconds most) { return out_.WaitForRoom(most); }

    // Starts to end the file: the cross-reference table and the trailer are
    // made and written after the rest, and the file is closed, all on the
    // writing thread. An incomplete file is removed: no reader could open it
    // (a disk that filled up leaves no room to end it).
    void StartClose(int catalog, int info);
    // Waits at most `most` for the end; true once the file is closed.
    bool WaitClosed(std::chrono::nanoseconds most) { return out_.WaitClosed(most); }
    // Once closed: the file is whole.
    bool Whole() const { return out_.Whole(); }
    // Ends the file and waits for it; false when the file is incomplete.
    bool Close(int catalog, int info);

    // What the system said of the first write that failed; empty when none did.
    std::string Error() const { return out_.Error(); }

private:
    void Hand();

    BackgroundFile out_;
    bool open_ = false;
    std::string pending_; // written, not yet handed to `out_`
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
