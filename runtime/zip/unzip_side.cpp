// The unzip side of the kit: listing, testing and extracting members.
#include "runtime/zip/beside.h"
#include "runtime/zip/extract.h"
#include "runtime/zip/kit_state.h"
#include "runtime/zip/local_headers.h"
#include "runtime/zip/mask.h"
#include "runtime/zip/member_name.h"
#include "runtime/zip/read_source.h"
#include "runtime/zip/work_file.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace rt {

namespace {

using zipkit::Unzip;

// Opens the named archive for reading; the kit's error number on failure. A run (`progress`
// given) reads the directory beside the caller and stops there when asked.
zip_t* OpenArchive(int flags, int& error, ZipProgress* progress = nullptr) {
    error = 0;
    // The name is empty here when LSUZ_ZIPNAME refused it or none was given, so a refused name
    // turns up as this error once an operation needs the archive.
    if (Unzip().archive.empty()) {
        error = zerr::BadArchiveName;
        return nullptr;
    }
    struct stat st {};
    if (::stat(Unzip().archive.c_str(), &st) != 0) {
        error = zerr::OpenFile;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = zerr::Format;
        return nullptr;
    }
    // Reading the directory of a large archive takes a while: beside the caller.
    int err = 0, systemError = 0;
    zip_t* za = nullptr;
    const bool stop = zipkit::Beside(progress, [&] {
        zip_error_t ze;
        zip_error_init(&ze);
        if (zip_source_t* src = zipkit::ArchiveReadSource(Unzip().archive, &ze)) {
            za = zip_open_from_source(src, ZIP_RDONLY | flags, &ze);
            // A successful open takes over the source; after a failed one it still belongs to the
            // caller and has to be freed here.
            if (!za)
                zip_source_free(src);
        }
        // Both codes are copied out before zip_error_fini, since `ze` ends with this block.
        err = zip_error_code_zip(&ze);
        systemError = zip_error_code_system(&ze);
        zip_error_fini(&ze);
    });
    // The open can succeed even though a stop was asked for, and then the handle must still be
    // given up. An open that failed reports its own error below, stop or not.
    if (za && stop) {
        zip_discard(za);
        error = zerr::Aborted;
        return nullptr;
    }
    if (!za) {
        error = zipkit::KitError(err, systemError);
        return nullptr;
    }
    if (!Unzip().password.empty())
        zip_set_default_password(za, Unzip().password.c_str());
    return za;
}

// Without masks every member is selected; otherwise one matching mask is enough.
bool Selected(const char* name) {
    if (Unzip().masks.empty())
        return true;
    for (const std::string& m : Unzip().masks)
        if (MaskMatches(m, name))
            return true;
    return false;
}

// For a member marked as made on Unix, the upper 16 bits of the attributes hold the file mode.
// Attributes 0xA1FF0000 give mode 0120777, whose type bits 0120000 are those of a symbolic link.
bool IsLink(zip_t* za, zip_uint64_t i) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Reads each selected member to its end and throws the data away; libzip compares the checksum as
// a member is read through, so damage shows up as a failed read. The first failure ends the test.
int Test(zip_t* za) {
    ZipProgress* progress = Unzip().progress;
    std::vector<char> buf(1 << 18);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t k = 0; k < n; ++k) {
        const auto i = static_cast<zip_uint64_t>(k);
        const char* name = zip_get_name(za, i, 0);
        if (!name)
            return zerr::ArchiveError;
        if (!Selected(name))
            continue;
        if (progress)
            progress->Item(name);
        zip_stat_t zs;
        if (zip_stat_index(za, i, 0, &zs) != 0)
            return zerr::ArchiveError;
        zip_file_t* f = zip_fopen_index(za, i, 0);
        if (!f)
            return zipkit::KitError(zip_error_code_zip(zip_get_error(za)), 0);
        zip_uint64_t done = 0;
        // No percentage equals -1, so the first one worked out is reported even when it is 0.
        int last = -1;
        for (;;) {
            // Asked before each read, so a cancel waits for one buffer at the most, even inside a
            // huge member.
            if (zipkit::AbortAsked(progress)) {
                zip_fclose(f);
                return zerr::Aborted;
            }
            const zip_int64_t got =
                zip_fread(f, buf.data(), zipkit::ReadLimit(zs, done, buf.size()));
            if (got < 0) {
                // The error is taken from `f` before zip_fclose frees it.
                const int e = zipkit::MemberReadError(f, zs);
                zip_fclose(f);
                return e;
            }
            if (got == 0)
                break;
            done += static_cast<zip_uint64_t>(got);
            if (zipkit::MemberOverrun(zs, done)) {
                zip_fclose(f);
                return zerr::Structure;
            }
            // A member of unknown or zero size gets no percentage, which also keeps the division
            // from having a zero divisor. After 262144 of 1000000 bytes `p` is 26, and it is
            // passed on only when it differs from the last one.
            if (progress && (zs.valid & ZIP_STAT_SIZE) && zs.size) {
                const int p = static_cast<int>(done * 100 / zs.size);
                if (p != last)
                    progress->Percent(last = p > 100 ? 100 : p);
            }
        }
        zip_fclose(f);
    }
    return 0;
}

// Two members that land on one file, or a file that another member needs as
// its folder: whichever came second would fail half-way through the run.
// The receiver is asked as the names go by: true when it asked to stop.
bool NamesClash(const std::vector<std::string>& paths, bool& stop) {
    std::unordered_set<std::string> files, folders;
    files.reserve(paths.size());
    for (const std::string& path : paths) {
        // The assignment is meant: a stop returns false like a run without clashes, so the caller
        // must look at `stop` after a false answer.
        if ((stop = zipkit::AbortAsked(Unzip().progress)))
            return false;
        const bool folder = !path.empty() && path.back() == '/';
        const std::string target = folder ? path.substr(0, path.size() - 1) : path;
        if (folder)
            folders.insert(target);
        else if (!files.insert(target).second)
            return true;
        // Enters each folder above the target: "a/b/c" adds "a" and "a/b".
        for (size_t slash = target.find('/'); slash != std::string::npos;
             slash = target.find('/', slash + 1))
            folders.insert(target.substr(0, slash));
    }
    // Compared only once all names are in, so the order of members doesn't matter: files "a" and
    // "a/b" clash whichever comes first.
    for (const std::string& f : files)
        if (folders.count(f))
            return true;
    return false;
}

// `check`: the archive's consistency check, running meanwhile; its answer lands in `checked`
// and is awaited before any file is replaced. A failed check fails the run.
int Extract(zip_t* za, int flags, zipkit::Ahead& check, const int& checked) {
    // Every name is checked before anything is written: a hostile member
    // refuses the whole archive rather than leaving half of it restored.
    struct Job {
        zip_uint64_t index;
        // `path` is where the member goes below the target folder, perhaps cut to its last part;
        // `name` is the name as stored in the archive.
        std::string path, name;
    };
    std::vector<Job> jobs;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t k = 0; k < n; ++k) {
        if (zipkit::AbortAsked(Unzip().progress))
            return zerr::Aborted;
        const auto i = static_cast<zip_uint64_t>(k);
        const char* name = zip_get_name(za, i, 0);
        if (!name)
            return zerr::ArchiveError;
        if (!Selected(name))
            continue;
        std::optional<std::string> path = SafeMemberPath(name);
        if (!path || IsLink(za, i))
            return zerr::ArchiveError;
        // "a/b.txt" becomes "b.txt", and a name without a slash stays whole because npos + 1 is 0.
        // Folder members have nothing left to make. "a/x" and "b/x" both become "x", which
        // NamesClash then refuses.
        if (flags & uzop::NoFolders) {
            if (path->back() == '/')
                continue;
            *path = path->substr(path->rfind('/') + 1);
        }
        jobs.push_back({i, *path, name});
    }
    std::vector<std::string> paths;
    for (const Job& j : jobs)
        paths.push_back(j.path);
    bool stop = false;
    if (NamesClash(paths, stop))
        return zerr::RepeatedName;
    if (stop)
        return zerr::Aborted;
    const std::string folder = Unzip().folder.empty() ? "." : Unzip().folder;
    std::error_code ec;
    // The error code isn't looked at: if the folder could not be made, the open below fails.
    std::filesystem::create_directories(folder, ec);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return zerr::OpenFile;
    int e = 0;
    // One slot for each job, at the same index; after an early failure the later slots stay as
    // constructed.
    std::vector<zipkit::PendingFile> pending(jobs.size());
    {
        // `run` works on `dir`, so this block ends it before the descriptor is closed.
        zipkit::ExtractRun run(dir, flags & uzop::Overwrite, Unzip().progress);
        for (size_t k = 0; k < jobs.size() && !e; ++k)
            e = run.WriteMember(za, jobs[k].index, jobs[k].path, jobs[k].name, pending[k]);
        // A damaged archive fails with the check's answer, whatever the writes met.
        const bool stop = check.Wait(Unzip().progress);
        // `checked` may be read only after the wait. Its error comes first, then that of the
        // writes, and a stop counts only when neither failed.
        if (checked)
            e = checked;
        else if (stop && !e)
            e = zerr::Aborted;
        if (!e)
            e = run.PlaceMembers(pending);
        if (e)
            run.UndoPlacing(pending); // the new files written under their own names
        run.DiscardMembers(pending);
        if (e)
            run.RemoveMadeFolders(pending);
    }
    ::close(dir);
    return e;
}

} // namespace

// The pointer is kept, not the object, so the receiver must outlive its use here. Null means no
// reports, and LSUZ_RESET leaves it set.
void LSUZ_INIT(ZipProgress* progress) {
    Unzip().progress = progress;
}
int LSUZ_VER() {
    return 200;
}

// Returns 1 when the name is a regular file. Otherwise it returns 0 and leaves no archive set,
// rather than the previous one. The old listing has to go, as Count and the comment calls reuse an
// open one.
int LSUZ_ZIPNAME(const std::string& archive) {
    // A new name ends a listing; the member masks and password stay.
    if (Unzip().listing)
        zip_discard(Unzip().listing);
    Unzip().listing = nullptr;
    Unzip().next = 0;
    Unzip().archive.clear();
    if (!archive.empty())
        zipkit::SweepLeftovers(archive); // what a killed add of it left behind
    struct stat st {};
    if (archive.empty() || ::stat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    Unzip().archive = archive;
    return 1;
}

// An empty list is refused and the earlier masks stay; stored, it would make Selected take every
// member.
int LSUZ_INCLUDE(const std::string& maskList) {
    std::vector<std::string> masks = SplitMaskList(maskList);
    if (masks.empty())
        return 0;
    Unzip().masks = std::move(masks);
    return 1;
}

void LSUZ_EXTRACTTO(const std::string& folder) {
    Unzip().folder = folder;
}
// Handed to libzip when an archive is opened, so a listing already open keeps the one it was
// opened with.
void LSUZ_PASSWORD(const std::string& password) {
    Unzip().password = password;
}

// Count returns the number of members and HasComment 1 or 0, each an error number if the archive
// can't be opened; Extract and Test return 0 or an error. The first two share the open listing,
// while the others open and discard a handle of their own.
int LSUZ_EXECUTE(int operation, int flags) {
    int error = 0;
    switch (operation) {
    case uzop::Count: {
        if (!Unzip().listing)
            Unzip().listing = OpenArchive(0, error);
        if (!Unzip().listing)
            return error;
        // Counting also rewinds, so the next LSUZ_GETNEXT starts at the first member.
        Unzip().next = 0;
        const zip_int64_t count = zip_get_num_entries(Unzip().listing, 0);
        return count > INT_MAX ? INT_MAX : static_cast<int>(count);
    }
    case uzop::HasComment: {
        if (!Unzip().listing)
            Unzip().listing = OpenArchive(0, error);
        if (!Unzip().listing)
            return error;
        int len = 0;
        const char* c = zip_get_archive_comment(Unzip().listing, &len, 0);
        return c && len > 0 ? 1 : 0;
    }
    case uzop::Extract: {
        // The consistency check reads every local header: it runs beside the writes, which
        // replace no file before it has answered; a failed check takes away what they wrote.
        int checked = 0;
        // The check writes `checked` through a reference, so that variable is declared first and
        // outlives it. The archive name is copied, which keeps the check off the shared state.
        zipkit::Ahead check([&checked, archive = Unzip().archive] {
            checked = zipkit::CheckLocalHeaders(archive);
        });
        zip_t* za = OpenArchive(0, error, Unzip().progress);
        if (!za)
            return error;
        const int result = Extract(za, flags, check, checked);
        zip_discard(za);
        check.Wait(Unzip().progress); // a run refused before its writes
        // Covers runs that Extract ended before its own wait, such as one with a repeated name:
        // the check's error still wins.
        return checked ? checked : result;
    }
    case uzop::Test: {
        zip_t* za = OpenArchive(ZIP_CHECKCONS, error, Unzip().progress);
        if (!za)
            return error;
        const int result = Test(za);
        zip_discard(za);
        return result;
    }
    default:
        return zerr::Internal;
    }
}

// Fills `entry` and returns 0, or returns 1 at the end, on a failed read or when no listing is
// open; it doesn't open one itself.
int LSUZ_GETNEXT(ZipEntry& entry) {
    zip_t* za = Unzip().listing;
    if (!za || Unzip().next >= zip_get_num_entries(za, 0))
        return 1;
    // Moves on before the member is read, so a call after a failure goes to the next one.
    const auto i = static_cast<zip_uint64_t>(Unzip().next++);
    zip_stat_t zs;
    if (zip_stat_index(za, i, 0, &zs) != 0)
        return 1;
    entry = ZipEntry{};
    entry.name = zs.name ? zs.name : "";
    entry.index = static_cast<std::uint32_t>(i);
    struct tm tm {};
    localtime_r(&zs.mtime, &tm);
    // DOS dates begin in 1980, which is tm_year 80; for earlier times both fields keep their
    // initial values.
    if (tm.tm_year >= 80) {
        // Seconds are stored halved: 13:45:30 gives 26624 + 1440 + 15 = 28079.
        entry.time =
            static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
        // 15 March 2024 gives 44 << 9, 3 << 5 and 15, together 22639; tm_mon counts from 0, hence
        // the added 1.
        entry.date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) |
                                                tm.tm_mday);
    }
    entry.size = zs.size;
    entry.packedSize = zs.comp_size;
    // The percentage saved: 1000 bytes packed to 250 give 75. A member that grew gives 0, as the
    // unsigned subtraction would wrap round, and so does an empty one.
    entry.ratio = zs.size ? static_cast<std::uint16_t>(
                                zs.comp_size >= zs.size ? 0 : 100 - zs.comp_size * 100 / zs.size)
                          : 0;
    entry.method = zs.comp_method;
    entry.crc = zs.crc;
    zip_uint8_t opsys = 0;
    zip_file_get_external_attributes(za, i, 0, &opsys, &entry.attributes);
    entry.methodFlags = zs.encryption_method != ZIP_EM_NONE ? 1 : 0;
    zip_uint32_t len = 0;
    if (const char* c = zip_file_get_comment(za, i, &len, 0))
        entry.comment.assign(c, len);
    return 0;
}

// An archive without a comment gives an empty string and 0. The listing's position isn't touched,
// so this can be called between two LSUZ_GETNEXT calls.
int LSUZ_GETCMT(std::string& comment) {
    comment.clear();
    int error = 0;
    if (!Unzip().listing)
        Unzip().listing = OpenArchive(0, error);
    if (!Unzip().listing)
        return error;
    int len = 0;
    if (const char* c = zip_get_archive_comment(Unzip().listing, &len, 0))
        comment.assign(c, static_cast<size_t>(len));
    return 0;
}

// The archive name, target folder and progress receiver stay, so a later Count opens the same
// archive again, now with every member selected and no password.
void LSUZ_RESET() {
    if (Unzip().listing)
        zip_discard(Unzip().listing);
    Unzip().listing = nullptr;
    Unzip().next = 0;
    Unzip().masks.clear();
    // Overwritten first, because clear() alone only sets the length and would leave the characters
    // in the buffer.
    Unzip().password.assign(Unzip().password.size(), '\0');
    Unzip().password.clear();
}

} // namespace rt
