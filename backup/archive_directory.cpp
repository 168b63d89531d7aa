// The archive object's directory list as the backup assistant works on it: listing, marking
// all or none, sorting, closing, and the dialogs that name a new or an existing archive.
#include "backup/lszip_archive.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "runtime/zip/kit.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace tdp {

namespace {

std::string Folded(const std::string& s) {
    return rt::FoldCase(s);
}

// The folder part of a member name ("" at the top) and its extension ("" when none).
std::string PathOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}
std::string TypeOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return name.substr(dot + 1);
}

// The name with ".ZIP" when it has no extension (the last part of the path has no dot).
std::string WithZipExtension(std::string name) {
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        name += ".ZIP";
    return name;
}

} // namespace

bool LSZipArchive::MarkRow(int row, bool on) {
    if (!LSZQ || row < 1 || row > static_cast<int>(LSZQ->size()))
        return false;
    (*LSZQ)[static_cast<size_t>(row - 1)].MARKED = on ? 1 : 0;
    return true;
}

int LSZipArchive::ListDirectory() {
    if (!LSZQ)
        LSZQ = std::make_unique<std::vector<LSZEntry>>();
    // A new list: positions kept from the old one would point at other members.
    ClearListState();
    ARCHIVECOMMENT.Clear();
    const std::string name = ZIPARCHIVENAME.str();
    if (name.empty())
        return 0;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 && errno == ENOENT)
        return 0; // a new archive: nothing written yet
    if (!rt::LSUZ_ZIPNAME(name)) {
        ReportFailure("Could Not Load Archive", "", rt::zerr::Format);
        return 0;
    }
    const int comment = rt::LSUZ_EXECUTE(rt::uzop::HasComment, 0);
    if (comment < 0) {
        rt::LSUZ_RESET();
        ReportFailure("Could Not Load Archive", "", comment);
        return 0;
    }
    if (comment > 0) {
        std::string text;
        rt::LSUZ_GETCMT(text);
        ARCHIVECOMMENT = text;
    }
    const int count = rt::LSUZ_EXECUTE(rt::uzop::Count, 0);
    if (count < 0) {
        rt::LSUZ_RESET();
        ReportFailure("Could Not Load Archive", "No files in archive.", count);
        return 0;
    }
    {
        rt::BusyCursor busy;
        LSZQ->reserve(static_cast<size_t>(count));
        rt::ZipEntry e;
        for (int i = 0; i < count; ++i)
            if (rt::LSUZ_GETNEXT(e) == 0) {
                LSZQ->push_back(LSZEntry{e});
                S_OSIZE += e.size;
                S_CSIZE += e.packedSize;
            }
    }
    rt::LSUZ_RESET();
    S_ZIPMEMBERS = static_cast<rt::Long>(LSZQ->size());
    S_CRATIO =
        static_cast<std::int16_t>(S_OSIZE && S_CSIZE < S_OSIZE ? 100 - S_CSIZE * 100 / S_OSIZE : 0);
    return 1;
}

void LSZipArchive::SelectAll() {
    MARKSSHOWN = true;
    MULTISELECT = 1;
    if (LSZQ)
        for (LSZEntry& e : *LSZQ)
            e.MARKED = 1;
}

void LSZipArchive::DeselectAll(int current) {
    if (LSZQ)
        for (size_t i = 0; i < LSZQ->size(); ++i)
            (*LSZQ)[i].MARKED = static_cast<int>(i) + 1 == current ? 1 : 0;
    MARKSSHOWN = false;
    MULTISELECT = 0;
}

void LSZipArchive::SortDirectory(int key, bool descending, int current) {
    if (!LSZQ)
        return;
    auto dateTime = [](const LSZEntry& e) { return (std::uint32_t(e.date) << 16) | e.time; };
    auto less = [key, &dateTime](const LSZEntry& a, const LSZEntry& b) {
        switch (key) {
        case kByName:
            return Folded(a.name) < Folded(b.name);
        case kByOriginalSize:
            return a.size < b.size;
        case kByRatio:
            return a.ratio < b.ratio;
        case kByPackedSize:
            return a.packedSize < b.packedSize;
        case kByDate:
            return dateTime(a) < dateTime(b);
        case kByPath: {
            const std::string pa = Folded(PathOf(a.name)), pb = Folded(PathOf(b.name));
            return pa != pb ? pa < pb : Folded(a.name) < Folded(b.name);
        }
        case kByType: {
            const std::string ta = Folded(TypeOf(a.name)), tb = Folded(TypeOf(b.name));
            return ta != tb ? ta < tb : Folded(a.name) < Folded(b.name);
        }
        default:
            return a.index < b.index;
        }
    };
    if (descending)
        std::stable_sort(LSZQ->begin(), LSZQ->end(),
                         [&less](const LSZEntry& a, const LSZEntry& b) { return less(b, a); });
    else
        std::stable_sort(LSZQ->begin(), LSZQ->end(), less);
    DeselectAll(current);
    // The rows kept for a range named other members before the sort: the current row is
    // where the next one starts.
    SHIFTMOUSELEFTNEWPOS = 0;
    SHIFTMOUSELEFTOLDPOS = OLDSELECTPOINTER = NEWSELECTPOINTER = current;
    LASTACTION = 1;
}

void LSZipArchive::ClearListState() {
    if (LSZQ)
        LSZQ->clear();
    S_ZIPMEMBERS = 0;
    S_OSIZE = S_CSIZE = 0;
    S_CRATIO = 0;
    SHIFTMOUSELEFTPOS = SHIFTMOUSELEFTNEWPOS = SHIFTMOUSELEFTOLDPOS = 0;
    NEWSELECTPOINTER = OLDSELECTPOINTER = LASTACTION = 0;
    BYVAR = MULTISELECT = 0;
    MARKSSHOWN = false;
}

void LSZipArchive::CloseArchive() {
    ClearListState();
    ZIPWILDCARD.Clear();
    // The password goes from memory, not only from the field.
    ZIPPASSWORD.Clear();
    ZIPARCHIVENAME.Clear();
    ARCHIVECOMMENT.Clear();
}

std::string LSZipArchive::NewArchiveDialog() {
    std::string name = "*.ZIP";
    if (!rt::FileDialog("New ZIP archive", name, "ZIP archives|*.ZIP", true))
        return ZIPARCHIVENAME.str();
    name = WithZipExtension(std::string(rt::RTrim(name)));
    // Only an old zip archive is replaced (the save dialog has asked); anything else of that
    // name, such as a data file, a folder or a link, stays as it is.
    if (!rt::LSZIP_REMOVEARCHIVE(name)) {
        rt::Message(name + " is not a zip archive. It has been left as it is; choose another "
                           "name for the new archive.",
                    "New ZIP archive", rt::Icon::Exclamation, rt::ButtonOk);
        return ZIPARCHIVENAME.str();
    }
    return name;
}

std::string LSZipArchive::OpenArchiveDialog() {
    std::string name = "*.ZIP";
    if (!rt::FileDialog("Open ZIP archive", name, "ZIP archives|*.ZIP|SFX archives|*.EXE"))
        return ZIPARCHIVENAME.str();
    return std::string(rt::RTrim(name));
}

} // namespace tdp
