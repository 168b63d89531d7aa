// The comma-separated file: creating, writing, opening, reading and splitting its lines.
#include "exchange/csv_file.h"

#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tdp {

namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

std::string ErrorBody(int error) {
    return "Error #" + std::to_string(error) + " - " + std::string(rt::RTrim(std::strerror(error)));
}

void FileError(const char* operation, const std::string& name, int error) {
    rt::Message(ErrorBody(error), operation + name, rt::Icon::Stop, rt::ButtonOk);
}

} // namespace

char PictureKindOf(std::string_view picture) {
    picture = rt::Trim(picture);
    if (!picture.empty() && picture.front() == '@')
        picture.remove_prefix(1);
    if (picture.empty())
        return 'S';
    const char c = picture.front();
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

CsvExchangeFile::~CsvExchangeFile() {
    if (in_)
        std::fclose(in_);
    if (fd_ >= 0)
        ::close(fd_);
}

// ---- writing ---------------------------------------------------------------------------------

bool CsvExchangeFile::OpenExport(const std::string& name) {
    std::string file = name;
    if (rt::Trim(file).empty()) {
        if (!rt::FileDialog("Export File", file, "Export Files|*.CSV|All Files|*.*", true))
            return false;
    }
    name_ = file;
    struct stat st {};
    const bool existed = ::stat(file.c_str(), &st) == 0;
    // Not truncated before the lock is held: a file another run is writing stays whole.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        FileError("Cannot CREATE ", file, errno);
        return false;
    }
    struct stat opened {};
    ::fstat(fd, &opened);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        (S_ISREG(opened.st_mode) && ::ftruncate(fd, 0) != 0)) {
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        if (!existed)
            ::unlink(file.c_str());
        FileError("Cannot OPEN ", file, error);
        return false;
    }
    fd_ = fd;
    pending_.clear();
    return true;
}

void CsvExchangeFile::StartLine() {
    line_.clear();
    first_ = true;
}

void CsvExchangeFile::AppendField(const rt::Value& value, std::string_view picture, bool header) {
    if (!first_)
        line_ += ',';
    first_ = false;
    const char kind = PictureKindOf(picture);
    if (kind == 'S') {
        std::string text(rt::CutChars(value.ToText(), kCsvWorkChars));
        if (header) {
            if (text.find('[') != std::string::npos)
                for (char& c : text)
                    c = c == ',' || c == '[' ? '_' : c == ']' ? ' ' : c;
        }
        line_ += '"';
        const std::string_view kept = rt::RTrim(text);
        if (header) {
            line_ += kept;
        } else {
            for (char c : kept) {
                line_ += c;
                if (c == '"')
                    line_ += '"';
            }
        }
        line_ += '"';
    } else if (kind == 'N') {
        line_ += rt::Trim(value.ToText());
    } else {
        line_ += '"';
        line_ += rt::Format(value, picture);
        line_ += '"';
    }
}

bool CsvExchangeFile::FlushPending() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int error = n < 0 ? errno : ENOSPC;
        pending_.erase(0, done);
        done = 0;
        // Retry writes the same lines again; Abort gives up on them.
        const int answer = rt::Message(ErrorBody(error), "Cannot ADD to " + name_, rt::Icon::Stop,
                                       rt::ButtonAbort + rt::ButtonRetry, rt::ButtonAbort);
        if (answer != rt::ButtonRetry) {
            pending_.clear();
            return false;
        }
    }
    pending_.clear();
    return true;
}

bool CsvExchangeFile::WriteLine() {
    if (fd_ < 0)
        return false;
    pending_ += line_;
    pending_ += "\r\n";
    if (pending_.size() < kFlushBytes)
        return true;
    return FlushPending();
}

bool CsvExchangeFile::CloseExport() {
    if (fd_ < 0)
        return true;
    bool ok = FlushPending();
    if (::close(fd_) != 0) {
        FileError("Cannot CLOSE ", name_, errno);
        ok = false;
    }
    fd_ = -1;
    return ok;
}

// ---- reading ---------------------------------------------------------------------------------

std::int64_t CsvExchangeFile::OpenImport(const std::string& name) {
    const bool ask = rt::Trim(name).empty();
    std::string file = name;
    for (;;) {
        if (ask && !rt::FileDialog("Import File", file, "Import Files|*.CSV|All Files|*.*"))
            return 0;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        // Others may read it, but an export holding it is still writing.
        if (fd < 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            const int error = fd < 0 ? errno : EBUSY;
            if (fd >= 0)
                ::close(fd);
            FileError("Cannot OPEN ", file, error);
            return 0;
        }
        struct stat st {};
        ::fstat(fd, &st);
        if (st.st_size > 0) {
            in_ = ::fdopen(fd, "rb");
            name_ = file;
            pos_ = std::string::npos;
            size_ = st.st_size;
            return size_;
        }
        ::close(fd);
        if (!ask)
            return 0;
        rt::Message("That file is empty!  Please pick another file.", "Attention!",
                    rt::Icon::Information, rt::ButtonOk);
    }
}

void CsvExchangeFile::Rewind() {
    if (in_)
        std::rewind(in_);
}

std::int64_t CsvExchangeFile::ReadLine() {
    if (!in_)
        return 0;
    std::string raw;
    int c;
    std::int64_t bytes = 0;
    while ((c = getc_unlocked(in_)) != EOF) {
        ++bytes;
        if (c == '\n')
            break;
        raw += static_cast<char>(c);
    }
    if (bytes == 0)
        return 0;
    if (!raw.empty() && raw.back() == '\r')
        raw.pop_back();
    SetLine(rt::IsValidUtf8(raw) ? std::move(raw) : rt::FromOutsideText(raw));
    return bytes;
}

void CsvExchangeFile::SetLine(std::string line) {
    line_ = std::move(line);
    pos_ = 0;
}

int CsvExchangeFile::NextField() {
    converted_ = false;
    if (pos_ >= line_.size() || rt::RTrim(std::string_view(line_).substr(pos_)).empty()) {
        work_.clear();
        pos_ = std::string::npos;
        return 0;
    }
    if (line_[pos_] == '"') {
        std::size_t q = line_.find('"', pos_ + 1);
        while (q != std::string::npos && q + 1 < line_.size() && line_[q + 1] == '"')
            q = line_.find('"', q + 2);
        std::string_view raw;
        if (q == std::string::npos) {
            // No closing quote: the rest of the line, and no field after it.
            raw = std::string_view(line_).substr(pos_ + 1);
            pos_ = std::string::npos;
        } else {
            raw = std::string_view(line_).substr(pos_ + 1, q - pos_ - 1);
            pos_ = q + 2; // the character after the quote is taken to be the comma
        }
        work_.clear();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            work_ += raw[i];
            if (raw[i] == '"' && i + 1 < raw.size() && raw[i + 1] == '"')
                ++i;
        }
        work_ = std::string(rt::CutChars(work_, kCsvWorkChars));
        return 1;
    }
    const std::size_t comma = line_.find(',', pos_);
    if (comma == std::string::npos) {
        work_ = line_.substr(pos_);
        pos_ = std::string::npos;
    } else {
        work_ = line_.substr(pos_, comma - pos_);
        pos_ = comma + 1;
    }
    work_ = std::string(rt::CutChars(work_, kCsvWorkChars));
    return 2;
}

void CsvExchangeFile::ConvertField(std::string_view picture) {
    if (converted_)
        return;
    converted_ = true;
    const char kind = PictureKindOf(picture);
    // An empty field stays empty: no date or time, not the picture's reading of nothing.
    if (kind == 'S' || kind == 'N' || rt::Trim(work_).empty())
        return;
    const std::optional<rt::Value> v = rt::Deformat(work_, picture);
    work_ = v ? v->ToText() : std::string("0");
}

void CsvExchangeFile::CloseImport() {
    if (in_)
        std::fclose(in_);
    in_ = nullptr;
}

} // namespace tdp
