// The unzip side's buffered archive reader.
#include "runtime/zip/read_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::zipkit {

namespace {

// Serves libzip's source commands from a file held open by one Reader. Seek and tell work on a
// logical offset, and a read copies from a 1 MiB window that is refilled by pread when the offset
// leaves it, so the descriptor's own position plays no part. Failures are kept in the Reader's
// error, which libzip fetches with a separate command. ArchiveReadSource makes the Reader, and the
// free command deletes it.
constexpr zip_uint64_t kWindow = 1 << 20;

struct Reader {
    int fd = -1;
    struct stat st {};
    zip_uint64_t offset = 0;
    std::unique_ptr<char[]> window{new char[kWindow]};
    zip_uint64_t windowStart = 0, windowLength = 0;
    zip_error_t error;

    ~Reader() {
        if (fd >= 0)
            ::close(fd);
        zip_error_fini(&error);
    }

    ssize_t ReadAt(void* to, size_t length, zip_uint64_t at) {
        ssize_t n;
        do
            n = ::pread(fd, to, length, static_cast<off_t>(at));
        while (n < 0 && errno == EINTR);
        if (n < 0)
            zip_error_set(&error, ZIP_ER_READ, errno);
        return n;
    }

    // Gives fewer bytes than asked at the end of the file, and 0 once there. After a failed read
    // the offset stays where it was, even if some bytes were already copied.
    zip_int64_t Read(char* to, zip_uint64_t length) {
        zip_uint64_t done = 0;
        while (done < length) {
            const zip_uint64_t at = offset + done;
            if (at >= windowStart && at < windowStart + windowLength) {
                // Takes what the window still has. With a window of 1048576 bytes from 0, a read
                // of 100 at 1048530 copies 46, then the loop refills at 1048576 and copies the
                // other 54.
                const zip_uint64_t n = std::min(length - done, windowStart + windowLength - at);
                std::memcpy(to + done, window.get() + (at - windowStart), n);
                done += n;
                continue;
            }
            if (length - done >= kWindow) { // a large read goes straight through
                const ssize_t n = ReadAt(to + done, length - done, at);
                if (n < 0)
                    return -1;
                done += static_cast<zip_uint64_t>(n);
                if (n == 0)
                    break;
                continue;
            }
            const ssize_t n = ReadAt(window.get(), kWindow, at);
            if (n < 0)
                return -1;
            windowStart = at;
            windowLength = static_cast<zip_uint64_t>(n);
            if (n == 0)
                break;
        }
        offset += done;
        return static_cast<zip_int64_t>(done);
    }
};

zip_int64_t Callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* r = static_cast<Reader*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    case ZIP_SOURCE_OPEN:
        // Opening just rewinds: the descriptor and window outlive a close, so a source can be
        // opened again without touching the file.
        r->offset = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return r->Read(static_cast<char*>(data), len);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        if (len < sizeof(zip_stat_t))
            return -1;
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(r->st.st_size);
        st->mtime = r->st.st_mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SEEK: {
        // Turns libzip's seek request into an absolute offset, checked against the size taken at
        // opening; a bad request sets the error.
        const zip_int64_t to = zip_source_seek_compute_offset(
            r->offset, static_cast<zip_uint64_t>(r->st.st_size), data, len, &r->error);
        if (to < 0)
            return -1;
        r->offset = static_cast<zip_uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(r->offset);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&r->error, data, len);
    case ZIP_SOURCE_FREE:
        delete r;
        return 0;
    default:
        zip_error_set(&r->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

zip_source_t* ArchiveReadSource(const std::string& path, zip_error_t* error) {
    auto r = std::make_unique<Reader>();
    // Must come before the first return, because the Reader's destructor finishes this error
    // whether or not the file opened.
    zip_error_init(&r->error);
    r->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (r->fd < 0 || ::fstat(r->fd, &r->st) != 0) {
        zip_error_set(error, errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN, errno);
        return nullptr;
    }
    zip_source_t* src = zip_source_function_create(Callback, r.get(), error);
    // libzip owns the Reader from here and gives it back through the free command; had creation
    // failed, r would still delete it.
    if (src)
        r.release();
    return src;
}

} // namespace rt::zipkit
