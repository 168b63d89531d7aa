// The zip side of the kit: adding, updating, freshening and deleting members.
#include "runtime/zip/beside.h"
#include "runtime/zip/file_source.h"
#include "runtime/zip/kit_state.h"
#include "runtime/zip/mask.h"
#include "runtime/zip/member_name.h"
#include "runtime/zip/pkware.h"
#include "runtime/zip/work_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rt {

namespace {

using zipkit::Zip;

struct Candidate {
    fs::path file;
    std::string name; // stored name
    struct stat st {};
};

// Day number (from 28 December 1800) of a file time, in local time.
long DayNumber(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    using namespace std::chrono;
    const sys_days day = year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday;
    return (day - sys_days{year{1800} / December / 28}).count();
}

// The files a mask list names: the masks apply to the last part of each
// path; the rest is the folder looked in (the current one when none). `order`
// lists them by name, each name once.
int Collect(const std::vector<std::string>& masks, int flags, const struct stat* archive,
            std::vector<Candidate>& found, std::vector<size_t>& order, ZipProgress* progress) {
    for (const std::string& pathMask : masks) {
        const fs::path p(pathMask);
        const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
        const std::string mask = p.filename().string();
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec)
            continue;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            if (zipkit::AbortAsked(progress))
                return zerr::Aborted;
            const std::string leaf = it->path().filename().string();
            if (!MaskMatches(mask, leaf))
                continue;
            if (leaf[0] == '.' && !(flags & zflag::SystemAndHidden))
                continue;
            Candidate c;
            c.file = it->path();
            // Links are not followed: only the folder's own regular files go in.
            if (::lstat(c.file.c_str(), &c.st) != 0 || !S_ISREG(c.st.st_mode))
                continue;
            if (archive && c.st.st_dev == archive->st_dev && c.st.st_ino == archive->st_ino)
                continue;
            const fs::path stored =
                p.has_parent_path() && (flags & zflag::FullPath) ? folder / leaf : fs::path(leaf);
            c.name = StoredName(stored.string());
            if (Zip().before || Zip().after) {
                const long day = DayNumber(c.st.st_mtime);
                if ((Zip().after && day < Zip().after) || (Zip().before && day > Zip().before))
                    continue;
            }
            found.push_back(std::move(c));
        }
    }
    // By name; a name two masks found goes in once, as the first found it. The order is
    // worked out on numbers: moving the files themselves about would take a while.
    order.resize(found.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // A long sort stops when asked as well.
    bool stop = false;
    unsigned compared = 0;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (++compared % 4096 == 0)
            stop = zipkit::AbortAsked(progress) || stop;
        return found[a].name < found[b].name;
    });
    if (stop)
        return zerr::Aborted;
    order.erase(std::unique(order.begin(), order.end(),
                            [&](size_t a, size_t b) { return found[a].name == found[b].name; }),
                order.end());
    return 0;
}

// True when path names nothing, or a regular file that opens as a zip archive.
bool ArchiveOrNothing(const std::string& archive) {
    struct stat st {};
    if (::lstat(archive.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISLNK(st.st_mode) && ::stat(archive.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) || st.st_size == 0)
        return false;
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!za)
        return false;
    zip_discard(za);
    return true;
}

// The archive a run writes: a link to (or a copy of) the old archive under a temporary name
// of the kit's own, which libzip rewrites through its own temporary beside it; the result then
// replaces the archive. A run killed half-way so leaves only names a later run can tell as the
// kit's. The link is removed when the run ends.
class WorkCopy {
public:
    ~WorkCopy() {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    std::string Make(const std::string& archive, bool exists) {
        std::string temp = zipkit::MakeWorkFile(archive);
        if (temp.empty())
            return {};
        path_ = temp;
        // libzip makes a new archive itself; the name stays the kit's meanwhile.
        ::unlink(temp.c_str());
        if (exists && ::link(archive.c_str(), temp.c_str()) != 0) {
            std::error_code ec;
            if (!fs::copy_file(archive, temp, ec))
                return {};
        }
        return temp;
    }

private:
    std::string path_;
};

int CloseError(zip_t* za, const zipkit::SourceRun& run) {
    if (run.aborted)
        return zerr::Aborted;
    if (run.refused)
        return run.refused;
    const zip_error_t* e = zip_get_error(za);
    return zipkit::KitError(zip_error_code_zip(e), zip_error_code_system(e));
}

int Execute(const std::string& archive, int method, int level, int flags) {
    if (archive.empty())
        return zerr::BadArchiveName;
    if (flags & zflag::MultipleVolumes)
        return zerr::NoMultipleVolumes;
    if ((flags & zflag::Encrypt) && Zip().password.empty())
        return zerr::BadPassword;
    bool usable = false;
    if (zipkit::Beside(Zip().progress, [&] {
            zipkit::SweepLeftovers(archive);
            usable = ArchiveOrNothing(archive);
        }))
        return zerr::Aborted;
    if (!usable)
        return zerr::BadArchiveName;
    const bool adding = method >= 2 && method <= 4;
    if (method < 0 || method > 4 || (method == 0 && !(flags & zflag::ArchiveComment)))
        return zerr::NothingToDo;

    struct stat ast {};
    const bool exists = ::stat(archive.c_str(), &ast) == 0;
    // Reading a large folder takes a while, and the disk may keep it waiting: beside the caller.
    std::vector<Candidate> files;
    std::vector<size_t> order;
    if (adding) {
        zipkit::Relay relay;
        ZipProgress* progress = Zip().progress ? &relay : nullptr;
        int e = 0;
        const bool stop = zipkit::Beside(
            Zip().progress,
            [&] {
                e = Collect(Zip().masks, flags, exists ? &ast : nullptr, files, order, progress);
            },
            &relay);
        if (e || stop)
            return e ? e : zerr::Aborted;
    }

    // The old archive stays in place until the new one, whole (and encrypted when asked),
    // replaces it.
    const bool encrypt = flags & zflag::Encrypt;
    WorkCopy guard;
    const std::string work = guard.Make(archive, exists);
    if (work.empty())
        return zerr::TempFile;
    // Reading the directory of a large archive takes a while: beside the caller.
    int err = 0, systemError = 0;
    zip_t* za = nullptr;
    const bool stop = zipkit::Beside(Zip().progress, [&] {
        za = zip_open(work.c_str(), adding ? ZIP_CREATE : 0, &err);
        systemError = errno;
    });
    if (za && stop) {
        zip_discard(za);
        return zerr::Aborted;
    }
    if (!za)
        return err == ZIP_ER_NOENT ? zerr::BadArchiveName : zipkit::KitError(err, systemError);

    zipkit::SourceRun run;
    run.progress = Zip().progress;
    zip_register_cancel_callback_with_state(
        za,
        [](zip_t*, void* ud) {
            return zipkit::AbortAsked(static_cast<zipkit::SourceRun*>(ud)->progress) ? 1 : 0;
        },
        nullptr, &run);

    int touched = 0;
    time_t newest = 0;
    std::vector<fs::path> added;
    for (const size_t k : order) {
        const Candidate& c = files[k];
        if (zipkit::AbortAsked(run.progress)) {
            zip_discard(za);
            return zerr::Aborted;
        }
        const zip_int64_t at = zip_name_locate(za, c.name.c_str(), 0);
        if (method == 4 && at < 0)
            continue;
        if ((method == 3 || method == 4) && at >= 0) {
            zip_stat_t zs;
            if (zip_stat_index(za, static_cast<zip_uint64_t>(at), 0, &zs) == 0 &&
                (zs.valid & ZIP_STAT_MTIME) && zs.mtime >= c.st.st_mtime)
                continue;
        }
        zip_source_t* src = zipkit::FileSource(za, c.file, c.name, &run);
        const zip_int64_t idx =
            src ? zip_file_add(za, c.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(za);
            return zerr::Zipping;
        }
        const auto i = static_cast<zip_uint64_t>(idx);
        // A replaced member would keep the old one's encryption, which libzip
        // cannot write; encryption, when asked for, is applied afterwards.
        zip_file_set_encryption(za, i, ZIP_EM_NONE, nullptr);
        zip_set_file_compression(za, i, level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(std::clamp(level, 1, 9)));
        zip_file_set_mtime(za, i, c.st.st_mtime, 0);
        zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | (c.st.st_mode & 0777))
                                             << 16);
        if ((flags & zflag::FileComment) && !Zip().fileComment.empty())
            zip_file_set_comment(
                za, i, Zip().fileComment.c_str(),
                static_cast<zip_uint16_t>(std::min<size_t>(Zip().fileComment.size(), 65535)),
                ZIP_FL_ENC_UTF_8);
        newest = std::max(newest, c.st.st_mtime);
        added.push_back(c.file);
        ++touched;
    }
    if (method == 1) {
        const zip_int64_t n = zip_get_num_entries(za, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
            for (const std::string& m : Zip().masks)
                if (name && MaskMatches(m, name)) {
                    zip_delete(za, static_cast<zip_uint64_t>(i));
                    ++touched;
                    break;
                }
        }
    }
    if (flags & zflag::ArchiveComment) {
        const std::string& c = Zip().archiveComment;
        zip_set_archive_comment(za, c.c_str(),
                                static_cast<zip_uint16_t>(std::min<size_t>(c.size(), 65535)));
        ++touched;
    }
    if (touched == 0) {
        zip_discard(za);
        return zerr::NothingToDo;
    }
    // The archive is written beside the caller, which passes the progress on and answers
    // Cancel meanwhile; the old archive stays in place until the new one is whole.
    int closed = 0;
    {
        zipkit::Relay relay;
        if (run.progress)
            run.progress = &relay;
        zipkit::Beside(
            Zip().progress, [&] { closed = zip_close(za); }, &relay);
        run.progress = Zip().progress;
    }
    if (closed != 0) {
        const int e = CloseError(za, run);
        zip_discard(za);
        return e;
    }
    if (encrypt) {
        const int e = zipkit::EncryptArchive(work, archive, Zip().password, run.progress);
        if (e)
            return e;
    } else if (struct stat wst {}; ::lstat(work.c_str(), &wst) != 0) {
        // libzip removes an archive left without members: so goes the archive.
        if (exists && ::unlink(archive.c_str()) != 0 && errno != ENOENT)
            return zerr::ReplaceArchive;
    } else if (::rename(work.c_str(), archive.c_str()) != 0) {
        return zerr::ReplaceArchive;
    }
    if ((flags & zflag::LatestDate) && newest) {
        const struct timespec times[2] = {{newest, 0}, {newest, 0}};
        ::utimensat(AT_FDCWD, archive.c_str(), times, 0);
    }
    if (flags & zflag::MoveFiles)
        for (const fs::path& f : added) {
            if (zipkit::MoveHook() && !zipkit::MoveHook()(f))
                continue;
            std::error_code ec;
            fs::remove(f, ec);
        }
    return 0;
}

} // namespace

void LSZIP_INIT(ZipProgress* progress) {
    Zip().progress = progress;
}
int LSZIP_VER() {
    return 200;
}

int LSZIP_SETTEMPATH(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return 0;
    Zip().tempFolder = folder;
    return 1;
}

int LSZIP_INCLUDE(const std::string& maskList) {
    std::vector<std::string> masks = SplitMaskList(maskList);
    if (masks.empty())
        return 0;
    Zip().masks = std::move(masks);
    return 1;
}

void LSZIP_PASSWORD(const std::string& password) {
    Zip().password = password;
}
void LSZIP_SETARCHIVECMT(const std::string& comment) {
    Zip().archiveComment = comment;
}
void LSZIP_SETFILECMT(const std::string& comment) {
    Zip().fileComment = comment;
}

int LSZIP_SETDATE(long before, long after) {
    if (before < 0 || after < 0 || (before && after && after > before))
        return 0;
    Zip().before = before;
    Zip().after = after;
    return 1;
}

int LSZIP_EXECUTE(const std::string& archive, int method, int level, int flags) {
    const int result = Execute(archive, method, level, flags);
    // A run uses its mask list and password once.
    Zip().masks.clear();
    Zip().password.assign(Zip().password.size(), '\0');
    Zip().password.clear();
    return result;
}

int LSZIP_REMOVEARCHIVE(const std::string& archive) {
    struct stat st {};
    if (archive.empty())
        return 0;
    if (::lstat(archive.c_str(), &st) != 0)
        return errno == ENOENT ? 1 : 0;
    if (!S_ISREG(st.st_mode) || !ArchiveOrNothing(archive))
        return 0;
    return ::unlink(archive.c_str()) == 0 ? 1 : 0;
}

} // namespace rt
