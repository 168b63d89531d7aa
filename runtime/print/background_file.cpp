// A file written out by a thread of the system, chunk by chunk.
#include "runtime/print/background_file.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::print {

namespace {

// Past this much waiting for the disk a caller is asked to hold back; past
// the second, Write itself waits (a caller that never asks stays bounded).
constexpr std::size_t kBacklog = 8 << 20;
constexpr std::size_t kMost = 64 << 20;

} // namespace

BackgroundFile::~BackgroundFile() {
    if (!worker_.joinable())
        return;
    bool closing;
    {
        std::lock_guard lock(mutex_);
        closing = closing_;
    }
    if (!closing)
        StartClose({});
    worker_.join();
}

bool BackgroundFile::Open(const QString& path) {
    // Not cut to nothing here: for a large file that takes the disk a while,
    // and the writing thread does it.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        Fail(errno);
        return false;
    }
    path_ = path;
    worker_ = std::thread([this] { Run(); });
    return true;
}

void BackgroundFile::Write(std::string chunk) {
    if (chunk.empty())
        return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queued_ < kMost || failed_; });
    if (!worker_.joinable() || closing_ || failed_)
        return;
    queued_ += chunk.size();
    queue_.push_back(std::move(chunk));
    changed_.notify_all();
}

bool BackgroundFile::Backlogged() const {
    std::lock_guard lock(mutex_);
    return queued_ >= kBacklog;
}

bool BackgroundFile::WaitForRoom(std::chrono::nanoseconds most) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, most, [&] { return queued_ < kBacklog; });
}

bool BackgroundFile::Ok() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0 && !failed_;
}

void BackgroundFile::StartClose(std::function<std::optional<std::string>()> last, bool drop) {
    std::lock_guard lock(mutex_);
    if (!worker_.joinable() || closing_)
        return;
    closing_ = true;
    drop_ = drop;
    last_ = std::move(last);
    changed_.notify_all();
}

bool BackgroundFile::WaitClosed(std::chrono::nanoseconds most) {
    if (!worker_.joinable())
        return true; // never opened, or waited for already
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, most, [&] { return closed_; }))
            return false;
    }
    worker_.join();
    return true;
}

bool BackgroundFile::Whole() const {
    std::lock_guard lock(mutex_);
    return closed_ && whole_;
}

std::string BackgroundFile::Error() const {
    std::lock_guard lock(mutex_);
    return error_ != 0 ? std::strerror(error_) : std::string();
}

void BackgroundFile::Fail(int error) {
    std::lock_guard lock(mutex_);
    if (error_ == 0)
        error_ = error != 0 ? error : EIO;
    failed_ = true;
}

bool BackgroundFile::WriteAll(const std::string& data) {
    const char* at = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Fail(n < 0 ? errno : EIO);
            return false;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void BackgroundFile::Run() {
    // A file being replaced loses its old contents first (a device, such as
    // /dev/full, has none to lose).
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && ::ftruncate(fd_, 0) != 0)
        Fail(errno);
    for (;;) {
        std::string chunk;
        bool failed;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
            if (queue_.empty() || drop_)
                break;
            chunk = std::move(queue_.front());
            queue_.pop_front();
            failed = failed_;
        }
        // After a failure the rest is let go unwritten: the file is removed at the end.
        if (!failed)
            WriteAll(chunk);
        {
            std::lock_guard lock(mutex_);
            queued_ -= chunk.size();
        }
        changed_.notify_all();
    }
    std::function<std::optional<std::string>()> last;
    bool keep; // nothing failed and nothing dropped
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        queued_ = 0;
        last = std::move(last_);
        keep = !failed_ && !drop_;
    }
    bool whole = false;
    if (keep && last) {
        const std::optional<std::string> tail = last();
        whole = tail && WriteAll(*tail);
    }
    if (::close(fd_) != 0) {
        Fail(errno);
        whole = false;
    }
    // A file that is not whole is of no use to any reader; one ended as it
    // stands (no last text given) is left for what it holds.
    if (!whole && (!keep || last))
        QFile::remove(path_);
    std::lock_guard lock(mutex_);
    whole_ = whole;
    closed_ = true;
    changed_.notify_all();
}

} // namespace rt::print
