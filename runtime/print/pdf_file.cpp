// Writing a PDF file front to back, and the text and number forms its objects use.
#include "runtime/print/pdf_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <zlib.h>

namespace rt::print {

namespace {

// What is written goes to the disk in pieces of about this size.
constexpr std::size_t kChunk = 1 << 20;

} // namespace

PdfFile::~PdfFile() {
    // A file never closed is left as it stands, with all that was written.
    if (open_)
        Hand();
    // deflateEnd frees the buffers zlib allocated behind the stream, which deleting zip_ alone
    // would leak. The pointer stays null until the first compressed stream.
    if (zip_) {
        deflateEnd(zip_);
        delete zip_;
    }
}

bool PdfFile::Open(const QString& path) {
    if (!out_.Open(path))
        return false;
    // Set before the header goes out, because Write drops all text while open_ is false.
    open_ = true;
    pending_.reserve(kChunk);
    // The binary comment tells transfer programs the file is not text.
    Write("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    return ok_;
}

// offsets_ starts with an entry for object 0, so the first call returns 1. The new entry stays 0
// until BeginObject, and the table made in StartClose is given up if it finds such a 0.
int PdfFile::Reserve() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size()) - 1;
}

void PdfFile::BeginObject(int number) {
    // Taken before the head is written, so it points at the first digit of the number. The header
    // is 15 bytes, so an object begun right after Open gets offset 15.
    offsets_[static_cast<size_t>(number)] = offset_;
    std::string head = std::to_string(number);
    head += " 0 obj\n";
    Write(head);
}

void PdfFile::EndObject() {
    Write("\nendobj\n");
}

void PdfFile::Write(std::string_view text) {
    if (!open_ || text.empty())
        return;
    pending_.append(text);
    // Counts bytes accepted, not bytes handed on, so offsets are right while text still waits in
    // pending_.
    offset_ += static_cast<long long>(text.size());
    if (pending_.size() >= kChunk)
        Hand();
}

void PdfFile::Hand() {
    out_.Write(std::move(pending_));
    // A moved-from string has unspecified contents, so it is emptied before it is filled again.
    pending_.clear();
    pending_.reserve(kChunk);
}

// The data is deflated whole before the object is begun, since /Length stands ahead of it. A zlib
// failure thus leaves no half-written object, only ok_ false, which makes StartClose abandon the
// file.
void PdfFile::WriteStream(int number, std::string_view dictionary, std::string_view data,
                          bool compress) {
    std::string_view body = data;
    if (compress) {
        if (!zip_) {
            zip_ = new z_stream{};
            if (deflateInit(zip_, Z_BEST_SPEED) != Z_OK) {
                delete zip_;
                zip_ = nullptr;
                ok_ = false;
                return;
            }
        } else {
            // Keeps zlib's buffers for the next stream and sets total_out back to 0, which the
            // length of `body` relies on.
            deflateReset(zip_);
        }
        // Room for the worst case, so that a single deflate call with Z_FINISH can reach
        // Z_STREAM_END.
        packed_.resize(deflateBound(zip_, static_cast<uLong>(data.size())));
        zip_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        zip_->avail_in = static_cast<uInt>(data.size());
        zip_->next_out = reinterpret_cast<Bytef*>(packed_.data());
        zip_->avail_out = static_cast<uInt>(packed_.size());
        if (deflate(zip_, Z_FINISH) != Z_STREAM_END) {
            ok_ = false;
            return;
        }
        body = std::string_view(packed_.data(), zip_->total_out);
    }
    BeginObject(number);
    std::string head = "<<";
    head += dictionary;
    head += "/Length ";
    head += std::to_string(body.size());
    if (compress)
        head += "/Filter/FlateDecode";
    head += ">>\nstream\n";
    Write(head);
    Write(body);
    Write("\nendstream");
    EndObject();
}

void PdfFile::StartClose(int catalog, int info) {
    if (!open_)
        return;
    // From here Write ignores text and a second StartClose returns at once; Hand does not look at
    // open_, so the last piece still goes out.
    open_ = false;
    Hand();
    if (!ok_) {
        // Part of the file was never made: ending it would not make it readable.
        out_.StartClose({}, true);
        return;
    }
    // The table is made on the writing thread: tens of thousands of lines
    // for a file of many pages.
    out_.StartClose([offsets = std::move(offsets_), xref = offset_, catalog,
                     info]() -> std::optional<std::string> {
        // The lambda owns the offsets and a copy of offset_, so it touches nothing of this object
        // from the other thread. `xref` is the count of bytes before the table, which is where it
        // starts.
        std::string table = "xref\n0 " + std::to_string(offsets.size()) + "\n";
        table.reserve(table.size() + offsets.size() * 20 + 200);
        table += "0000000000 65535 f \n";
        // Each entry must be exactly 20 bytes, as readers find one by multiplying; the terminating
        // null needs one more.
        char entry[24];
        for (size_t i = 1; i < offsets.size(); ++i) {
            if (offsets[i] == 0)
                return std::nullopt; // reserved and never written
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", offsets[i]);
            table += entry;
        }
        table += "trailer\n<</Size " + std::to_string(offsets.size()) + "/Root " +
                 std::to_string(catalog) + " 0 R/Info " + std::to_string(info) +
                 " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return table;
    });
}

bool PdfFile::Close(int catalog, int info) {
    StartClose(catalog, info);
    while (!WaitClosed(std::chrono::seconds(1))) {
    }
    return Whole();
}

std::string PdfText(const QString& text) {
    bool plain = true;
    for (QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    std::string out = "(";
    auto put = [&](unsigned char b) {
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        if (b < 0x20 || b >= 0x7F) {
            char oct[5];
            // Always three digits, so a digit that follows is not taken into the escape. In the
            // UTF-16 form U+00E9 becomes (\376\377\000\351).
            std::snprintf(oct, sizeof oct, "\\%03o", b);
            out += oct;
        } else {
            out += static_cast<char>(b);
        }
    };
    if (plain) {
        for (QChar c : text)
            put(static_cast<unsigned char>(c.unicode()));
    } else {
        put(0xFE);
        put(0xFF);
        for (QChar c : text) {
            put(static_cast<unsigned char>(c.unicode() >> 8));
            put(static_cast<unsigned char>(c.unicode() & 0xFF));
        }
    }
    out += ')';
    return out;
}

void AppendNumber(std::string& out, double value) {
    long long hundredths = std::llround(value * 100);
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, hundredths / 100).ptr;
    out.append(buf, end);
    const int fraction = static_cast<int>(hundredths % 100);
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            out += static_cast<char>('0' + fraction % 10);
    }
}

} // namespace rt::print
