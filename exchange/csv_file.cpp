// The comma-separated file: creating, writing, opening, reading and splitting its lines.
#include "exchange/csv_file.h"

#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tdp {

namespace {

// Writes and reads comma-separated files through CsvExchangeFile. For an export, OpenExport locks
// the named file and opens a temporary one beside it, AppendField builds a line in line_,
// WriteLine gathers lines in pending_, and CloseExport renames the new file over the target or
// removes it. For an import, OpenImport locks the file and notes its size and time, ReadLine takes
// a record, perhaps spanning several lines, into line_, and NextField, then ConvertField, work on
// one field at a time in work_. Both directions rely on the lock on the named file to keep an
// import off a file being exported.
constexpr std::size_t kFlushBytes = 1 << 16;

std::string ErrorBody(int error) {
    return "Error #" + std::to_string(error) + " - " + std::string(rt::RTrim(std::strerror(error)));
}

void FileError(const char* operation, const std::string& name, int error) {
    rt::Message(ErrorBody(error), operation + name, rt::Icon::Stop, rt::ButtonOk);
}

} // namespace

// Gives the picture's first letter in upper case, past blanks and one "@": "@n8" gives 'N'. No
// picture at all counts as text, 'S'.
char PictureKindOf(std::string_view picture) {
    picture = rt::Trim(picture);
    if (!picture.empty() && picture.front() == '@')
        picture.remove_prefix(1);
    if (picture.empty())
        return 'S';
    const char c = picture.front();
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// An export still open here counts as cancelled, so its temporary file is removed and the old file
// stays. A device or pipe has no temporary file and is just closed.
CsvExchangeFile::~CsvExchangeFile() {
    if (in_)
        std::fclose(in_);
    if (fd_ >= 0 && !temp_.empty()) {
        CloseExport(false);
    } else if (fd_ >= 0) {
        ::close(fd_);
    }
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
    // Must be asked before the open below, which creates a missing file. The answer later decides
    // whether a failed export removes the file of that name.
    existed_ = ::stat(file.c_str(), &st) == 0;
    // The file of the name is held (never emptied) while the export runs, so that a second
    // export or an import of it waits for this one.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        FileError("Cannot CREATE ", file, errno);
        return false;
    }
    struct stat opened {};
    ::fstat(fd, &opened);
    // Undoes the open: a file that this call created is removed again. The error comes in as an
    // argument, so close and unlink cannot overwrite it before it is shown.
    auto refuse = [&](const char* operation, int error) {
        ::close(fd);
        if (!existed_)
            ::unlink(file.c_str());
        FileError(operation, file, error);
        return false;
    };
    // LOCK_NB makes a lock held elsewhere fail at once instead of blocking; it is then reported as
    // a busy file.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return refuse("Cannot OPEN ", errno == EWOULDBLOCK ? EBUSY : errno);
    pending_.clear();
    beside_ = false;
    if (!S_ISREG(opened.st_mode)) {
        fd_ = fd; // a device or a pipe is written as it is
        return true;
    }
    // A new file beside the old one: a failed or cancelled export leaves the old one whole.
    char* real = ::realpath(file.c_str(), nullptr);
    // With links resolved, the rename at the end replaces the file a link points to and not the
    // link. The temporary file lands in that same folder, so the rename stays within one
    // directory.
    target_ = real ? real : file;
    std::free(real);
    const std::size_t slash = target_.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::random_device random;
    int tfd = -1;
    // O_EXCL refuses a name already taken, and just that error is worth another random suffix. For
    // "/data/songs.csv" a try looks like "/data/.songs.csv.0a1b2c3d".
    for (int attempt = 0; attempt < 20 && tfd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        temp_ = folder + "." + base + "." + suffix;
        tfd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (tfd < 0 && errno != EEXIST)
            break;
    }
    if (tfd < 0) {
        // A filled temp_ tells CloseExport and the destructor that there is a file to rename or
        // remove, so it must be empty when none was made.
        temp_.clear();
        return refuse("Cannot CREATE ", errno);
    }
    // The new file takes over the old one's permission bits, which would otherwise change with the
    // rename.
    if (existed_)
        ::fchmod(tfd, opened.st_mode & 07777);
    // The lock lives as long as this descriptor, so it stays open beside the one being written to
    // until CloseExport is done.
    lockFd_ = fd;
    fd_ = tfd;
    beside_ = true;
    return true;
}

void CsvExchangeFile::StartLine() {
    line_.clear();
    first_ = true;
}

// Adds one field to line_: text in quotes, a number bare, and any other kind formatted by its
// picture and put in quotes. StartLine must come first, or the field joins the previous line.
void CsvExchangeFile::AppendField(const rt::Value& value, std::string_view picture, bool header) {
    if (!first_)
        line_ += ',';
    first_ = false;
    const char kind = PictureKindOf(picture);
    if (kind == 'S') {
        std::string text(rt::CutChars(value.ToText(), kCsvWorkChars));
        if (header) {
            // A header with a subscript loses its brackets and commas: "Name[1,2]" becomes
            // "Name_1_2", the blank left by "]" being trimmed below.
            if (text.find('[') != std::string::npos)
                for (char& c : text)
                    c = c == ',' || c == '[' ? '_' : c == ']' ? ' ' : c;
        }
        line_ += '"';
        const std::string_view kept = rt::RTrim(text);
        if (header) {
            line_ += kept;
        } else {
            // A quote inside the text is doubled, so say "hi" is written as "say ""hi""";
            // NextField undoes it.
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
        // A write that takes nothing yet sets no error is treated as a full disk, so that the loop
        // cannot spin on it unseen.
        const int error = n < 0 ? errno : ENOSPC;
        // Drops what already reached the file, so a retry goes on at the right byte: with 60 of
        // 100 bytes written, 40 are left.
        pending_.erase(0, done);
        done = 0;
        // Retry writes the same lines again; Abort gives up on them.
        const int answer = rt::Message(ErrorBody(error), "Cannot ADD to " + name_, rt::Icon::Stop,
                                       rt::ButtonAbort + rt::ButtonRetry, rt::ButtonAbort);
        // After Abort the waiting lines are gone but the file is still open. The caller has to end
        // with CloseExport(false), as keeping it would put the shortened file in place of the old
        // one.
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
    // Below 65536 bytes the line is just held in memory, so true does not mean written; a write
    // error may show up at a later line or in CloseExport.
    if (pending_.size() < kFlushBytes)
        return true;
    return FlushPending();
}

bool CsvExchangeFile::CloseExport(bool keep) {
    if (fd_ < 0)
        return keep;
    // Without keep the waiting lines are thrown away and ok starts as false, which leads to the
    // clean-up below.
    bool ok = keep ? FlushPending() : (pending_.clear(), false);
    // The old file is given up only for a new one that is on the disk.
    if (ok && existed_ && !temp_.empty() && ::fsync(fd_) != 0) {
        FileError("Cannot CLOSE ", name_, errno);
        ok = false;
    }
    if (::close(fd_) != 0 && keep) {
        FileError("Cannot CLOSE ", name_, errno);
        ok = false;
    }
    fd_ = -1;
    if (!temp_.empty()) {
        if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
            FileError("Cannot CLOSE ", name_, errno);
            ok = false;
        }
        // Besides the temporary file, the empty file that OpenExport created to hold the name goes
        // too, unless one stood there before.
        if (!ok) {
            ::unlink(temp_.c_str());
            if (!existed_)
                ::unlink(target_.c_str());
        }
        // The lock is given up after the rename or removal above, so the name stays held until its
        // outcome is settled.
        temp_.clear();
        ::close(lockFd_);
        lockFd_ = -1;
    }
    return ok;
}

// ---- reading ---------------------------------------------------------------------------------

std::int64_t CsvExchangeFile::OpenImport(const std::string& name) {
    // Settled once, since the dialog fills in the name: an empty file picked there brings the
    // dialog back, while one passed by the caller just returns 0.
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
            unsigned char head[3] = {0, 0, 0};
            // pread leaves the file position alone; Rewind sets it, past the byte order mark if
            // there is one.
            const ssize_t got = ::pread(fd, head, sizeof head, 0);
            if (got >= 2 &&
                ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
                ::close(fd);
                rt::Message("The file is UTF-16 text.  Save it as UTF-8 (or as plain text) and "
                            "import it again.",
                            "Cannot OPEN " + file, rt::Icon::Stop, rt::ButtonOk);
                return 0;
            }
            bom_ = got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
            // The stream now owns the descriptor, so fclose also releases the shared lock.
            in_ = ::fdopen(fd, "rb");
            name_ = file;
            // No record is loaded yet, and this makes NextField return 0 until ReadLine has run.
            pos_ = std::string::npos;
            size_ = st.st_size;
            modified_ =
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            Rewind();
            return size_;
        }
        ::close(fd);
        if (!ask)
            return 0;
        rt::Message("That file is empty!  Please pick another file.", "Attention!",
                    rt::Icon::Information, rt::ButtonOk);
    }
}

// Goes back to the first record and forgets an earlier failure, which would otherwise keep
// ReadLine returning -1.
void CsvExchangeFile::Rewind() {
    if (!in_)
        return;
    std::fseek(in_, static_cast<long>(bom_), SEEK_SET);
    std::clearerr(in_);
    offset_ = bom_;
    nextLine_ = 1;
    lineNumber_ = 0;
    failure_.clear();
}

namespace {

constexpr std::size_t kMostQuoted = 1 << 16; // a quoted field longer than this was never closed

bool LineEnd(int c) {
    return c == '\r' || c == '\n';
}

} // namespace

// Returns the bytes used, line end included, so an empty line still gives 1 or 2; 0 is the end and
// -1 a failure. The quotes stay in the record, because NextField needs them to split it.
std::int64_t CsvExchangeFile::ReadLine() {
    if (!in_)
        return 0;
    if (!failure_.empty())
        return -1;
    std::string raw;
    // A quote opens a field just at Start, so the one in 5" disc is plain text. QuoteSeen waits
    // for one more character to tell a closing quote from a doubled one.
    enum { Start, Plain, Quoted, QuoteSeen } state = Start;
    std::int64_t bytes = 0;
    std::int64_t breaks = 0;                    // line ends inside quotes
    std::size_t firstBreak = std::string::npos; // where the first of them stands in `raw`
    std::int64_t firstBreakBytes = 0;
    int c = EOF;
    int previous = EOF;
    bool ended = false;
    while ((c = getc_unlocked(in_)) != EOF) {
        ++bytes;
        if (state == Quoted) {
            if (c == '"') {
                state = QuoteSeen;
            } else if (LineEnd(c)) {
                if (firstBreak == std::string::npos) {
                    firstBreak = raw.size();
                    firstBreakBytes = bytes - 1;
                }
                // A carriage return and line feed pair counts once, at the carriage return, to
                // keep the line numbers right.
                if (!(c == '\n' && previous == '\r'))
                    ++breaks;
                if (raw.size() > kMostQuoted)
                    break; // never closed: handled below as at the end of the file
            }
            raw += static_cast<char>(c);
            previous = c;
            continue;
        }
        if (state == QuoteSeen && c == '"') {
            state = Quoted; // a doubled quote
            raw += '"';
            previous = c;
            continue;
        }
        if (LineEnd(c)) {
            if (c == '\r') {
                const int n = getc_unlocked(in_);
                if (n == '\n')
                    ++bytes;
                else if (n != EOF)
                    std::ungetc(n, in_);
            }
            ended = true;
            break;
        }
        // NextField skips the same character with q + 2. The two must agree on where a field
        // starts, or a line end could be taken as quoted in one and not in the other.
        if (state == QuoteSeen)
            state = Start; // the character after a closing quote stands for the comma
        else if (state == Start && c == '"')
            state = Quoted;
        else
            state = c == ',' ? Start : Plain;
        raw += static_cast<char>(c);
        previous = c;
    }
    if (std::ferror(in_)) {
        failure_ = "Error #" + std::to_string(errno) + " - " + std::strerror(errno);
        return -1;
    }
    // Example: a last record "abc, CR, LF, def is cut to "abc and bytes falls back to 4; the line
    // end is then read again, making 6, and the next record starts at def.
    if (!ended && state == Quoted && firstBreak != std::string::npos) {
        // A quote never closed takes the rest of its own line only; reading goes on after it.
        raw.resize(firstBreak);
        bytes = firstBreakBytes;
        std::fseek(in_, static_cast<long>(offset_ + bytes), SEEK_SET);
        std::clearerr(in_);
        const int e = getc_unlocked(in_);
        ++bytes;
        if (e == '\r') {
            const int n = getc_unlocked(in_);
            if (n == '\n')
                ++bytes;
            else if (n != EOF)
                std::ungetc(n, in_);
        }
        breaks = 0;
    }
    if (bytes == 0) {
        // The end: the file must be the one that was opened, read whole.
        struct stat st {};
        // offset_ adds up the bytes used from the byte order mark on, so it matches size_ when
        // nothing was left out.
        const bool same =
            ::fstat(::fileno(in_), &st) == 0 && st.st_size == size_ && offset_ == size_ &&
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec ==
                modified_;
        if (!same) {
            failure_ = "The file changed while it was read.";
            return -1;
        }
        return 0;
    }
    offset_ += bytes;
    lineNumber_ = nextLine_;
    nextLine_ += 1 + breaks;
    SetLine(std::move(raw));
    return bytes;
}

void CsvExchangeFile::SetLine(std::string line) {
    line_ = std::move(line);
    pos_ = 0;
    // Checked once for the whole line, so that NextField can pass over DecodeField for its fields.
    plainUtf8_ = std::memchr(line_.data(), 0, line_.size()) == nullptr && rt::IsValidUtf8(line_);
}

namespace {

// True when the bytes hold a whole UTF-8 sequence of two or more bytes: text meant as UTF-8.
bool HoldsUtf8Sequence(std::string_view s) {
    // A lead byte must be followed by all its continuation bytes. The Windows-1252 bytes E9 74 E9
    // give false: 74 is no continuation, and the last E9 runs past the end.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c >= 0xC2 && c <= 0xDF   ? 1
                              : c >= 0xE0 && c <= 0xEF ? 2
                              : c >= 0xF0 && c <= 0xF4 ? 3
                                                       : 0;
        if (n == 0 || i + n >= s.size())
            continue;
        bool whole = true;
        for (std::size_t k = 1; k <= n; ++k)
            whole = whole && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (whole)
            return true;
    }
    return false;
}

} // namespace

void CsvExchangeFile::DecodeField() {
    if (work_.find('\0') != std::string::npos) {
        fieldFault_ = "holds a NUL character";
        std::erase(work_, '\0');
    }
    if (rt::IsValidUtf8(work_))
        return;
    // Not UTF-8: Windows-1252 text, unless it mixes in UTF-8 (a damaged file) or uses bytes
    // Windows-1252 leaves undefined.
    const bool mixed = HoldsUtf8Sequence(work_);
    work_ = rt::FromOutsideText(work_);
    // The first fault found is kept, so a NUL already noted is not overwritten. EF BF BD is the
    // Unicode replacement character, a sign that a byte had no meaning.
    if (fieldFault_.empty() && (mixed || work_.find("\xEF\xBF\xBD") != std::string::npos))
        fieldFault_ = "holds bytes that are not text";
}

// Puts the next field into work_ and returns 1 for a quoted one, 2 for a plain one and 0 when the
// rest of the line is blank. So "a,,b" has an empty second field, but "a," ends after the first.
int CsvExchangeFile::NextField() {
    converted_ = false;
    fieldFault_.clear();
    if (pos_ >= line_.size() || rt::RTrim(std::string_view(line_).substr(pos_)).empty()) {
        work_.clear();
        pos_ = std::string::npos;
        return 0;
    }
    int kind = 2;
    if (line_[pos_] == '"') {
        kind = 1;
        std::size_t q = line_.find('"', pos_ + 1);
        // Steps over doubled quotes to the closing one: in "a""b",c the raw text is a""b, which
        // the loop below turns into a"b.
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
    } else {
        const std::size_t comma = line_.find(',', pos_);
        if (comma == std::string::npos) {
            work_ = line_.substr(pos_);
            pos_ = std::string::npos;
        } else {
            work_ = line_.substr(pos_, comma - pos_);
            pos_ = comma + 1;
        }
    }
    if (!plainUtf8_)
        DecodeField();
    // The byte length cannot be less than the character count, so shorter fields need no counting;
    // the cut itself is made by characters.
    if (work_.size() > kCsvWorkChars)
        work_.resize(rt::BytesForChars(work_, kCsvWorkChars));
    return kind;
}

// Turns the text in work_ into the value its picture describes, once per field: a second call
// returns the first outcome, whatever its picture, because work_ is already changed. On failure
// work_ keeps the text as read.
bool CsvExchangeFile::ConvertField(std::string_view picture) {
    if (converted_)
        return convertedOk_;
    converted_ = true;
    convertedOk_ = true;
    const char kind = PictureKindOf(picture);
    // An empty field stays empty: no date or time, not the picture's reading of nothing.
    if (kind == 'S' || kind == 'N' || rt::Trim(work_).empty())
        return true;
    const std::optional<rt::Value> v = rt::Deformat(work_, picture);
    if (!v) {
        convertedOk_ = false;
        return false;
    }
    work_ = v->ToText();
    return true;
}

void CsvExchangeFile::CloseImport() {
    if (in_)
        std::fclose(in_);
    // Keeps the destructor from closing the stream a second time, and makes a later ReadLine
    // return 0.
    in_ = nullptr;
}

} // namespace tdp
