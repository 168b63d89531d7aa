// A file written out by a thread of the system: the caller hands over whole
// chunks and goes on at once, so that a window making thousands of pages never
// waits for the disk. What the disk takes long over happens on that thread:
// letting go of the blocks of a large file being replaced, the writes, and the
// close (which, after a file was cut to nothing and written again, waits until
// its data has reached the disk).
#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace rt::print {

class BackgroundFile {
public:
    BackgroundFile() = default;
    // Ends the file as it stands (what was handed over is written) and waits.
    ~BackgroundFile();
    BackgroundFile(const BackgroundFile&) = delete;
    BackgroundFile& operator=(const BackgroundFile&) = delete;

    // Creates the file, or opens the one there to replace it; false, with
    // the reason in Error(), when it cannot be written.
    bool Open(const QString& path);
    // Queues `chunk`. Waits only while far more than Backlogged() asks is queued.
    void Write(std::string chunk);
    // More is queued than the disk should be given: a caller that can stop
    // does (see WaitForRoom).
    bool Backlogged() const;
    // Waits at most `most` until the queue is no longer backlogged.
    bool WaitForRoom(std::chrono::nanoseconds most);
    // False once a write failed.
    bool Ok() const;

    // Ends the file on the writing thread: after the chunks queued, the text
    // `last` makes there (nullopt: the file is not whole). A file that is not
    // whole, or whose writes failed, is removed. With `drop` the file is
    // removed at once, whatever is queued.
    void StartClose(std::function<std::optional<std::string>()> last, bool drop = false);
    // Waits at most `most` for the close; true once it is done (at once for
    // a file never opened).
    bool WaitClosed(std::chrono::nanoseconds most);
    // After the close: the file is whole.
    bool Whole() const;

    // What the system said of the first thing that failed; empty when nothing
    // did, or when the file was found not whole without the system's word.
    std::string Error() const;

private:
    void Run();
    bool WriteAll(const std::string& data);
    void Fail(int error);

    QString path_;
    int fd_ = -1;
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    std::size_t queued_ = 0;
    bool closing_ = false, drop_ = false, closed_ = false;
    bool failed_ = false, whole_ = false;
    int error_ = 0;
    std::function<std::optional<std::string>()> last_;
};

} // namespace rt::print
