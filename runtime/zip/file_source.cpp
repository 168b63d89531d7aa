// A file as libzip reads it for an archive, held steady while read.
#include "runtime/zip/file_source.h"

#include "runtime/zip/kit_state.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::zipkit {

namespace {

// Feeds a disk file to libzip through a callback source. FileSource gives libzip a heap-allocated
// Source, and Callback turns libzip's commands into work on it: a stat or an open takes the hold
// and the descriptor, a read reports progress and may cancel, a close releases both, and a free
// deletes the object. The caller's SourceRun carries the refusal number and the abort flag back
// out, so it must outlive the source.
struct Source {
    std::filesystem::path file;
    std::string name;
    SourceRun* run = nullptr;
    std::unique_ptr<ZipReadHold> hold;
    int fd = -1;
    bool held = false;
    // Stays true after Release, so a later stat is answered from st without taking the file again.
    bool known = false; // st is filled in
    struct stat st {};
    zip_uint64_t done = 0;
    int lastPercent = -1;
    zip_error_t error;

    ~Source() { Release(); }

    // The hold comes first and the file is opened under it; the file is
    // closed before the hold goes, since closing a descriptor of a database
    // file drops every lock this process holds on it.
    bool Take() {
        // A stat followed by an open shares one hold and one descriptor.
        if (held)
            return true;
        int refused = 0;
        if (ReadHook()) {
            hold = ReadHook()(file, refused);
            // A null hold with no error number is not a refusal: the file is then read without a
            // hold.
            if (!hold && refused) {
                run->refused = refused;
                zip_error_set(&error, ZIP_ER_READ, EACCES);
                return false;
            }
        }
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            // errno is stored before Release, whose close could change it.
            zip_error_set(&error, ZIP_ER_OPEN, errno);
            Release();
            return false;
        }
        held = known = true;
        return true;
    }

    void Release() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        hold.reset();
        held = false;
    }

    zip_int64_t Read(void* data, zip_uint64_t len) {
        // Asked before each read, so a stop takes effect within one buffer; KitError maps this
        // code to zerr::Aborted.
        if (AbortAsked(run->progress)) {
            run->aborted = true;
            zip_error_set(&error, ZIP_ER_CANCELLED, 0);
            return -1;
        }
        ssize_t n;
        do
            n = ::read(fd, data, len);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            zip_error_set(&error, ZIP_ER_READ, errno);
            return -1;
        }
        done += static_cast<zip_uint64_t>(n);
        if (run->progress && st.st_size > 0) {
            // 50 bytes done of 200 give 25. A file that grew after fstat can pass 100, hence the
            // cap; the size test above keeps an empty file from dividing by zero.
            const int p = static_cast<int>(done * 100 / static_cast<zip_uint64_t>(st.st_size));
            if (p != lastPercent)
                run->progress->Percent(lastPercent = p > 100 ? 100 : p);
        }
        return n;
    }
};

zip_int64_t Callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<Source*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    case ZIP_SOURCE_STAT: {
        if (len < sizeof(zip_stat_t) || (!s->known && !s->Take()))
            return -1;
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(s->st.st_size);
        st->mtime = s->st.st_mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
        if (!s->Take())
            return -1;
        if (::lseek(s->fd, 0, SEEK_SET) < 0) {
            zip_error_set(&s->error, ZIP_ER_SEEK, errno);
            return -1;
        }
        s->done = 0;
        s->lastPercent = -1;
        if (s->run->progress)
            s->run->progress->Item(s->name);
        return 0;
    case ZIP_SOURCE_READ:
        return s->Read(data, len);
    case ZIP_SOURCE_CLOSE:
        s->Release();
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        delete s;
        return 0;
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

zip_source_t* FileSource(zip_t* za, const std::filesystem::path& file, const std::string& name,
                         SourceRun* run) {
    auto* s = new Source;
    s->file = file;
    s->name = name;
    s->run = run;
    zip_error_init(&s->error);
    zip_source_t* src = zip_source_function(za, Callback, s);
    // Once the source exists, libzip owns s and ends it with ZIP_SOURCE_FREE; on failure no such
    // command comes, so it is deleted here.
    if (!src)
        delete s;
    return src;
}

} // namespace rt::zipkit
