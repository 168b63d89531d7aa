// The album range: the albums it holds, the other catalogue's folder, one transfer at a time.
#include "exchange/album_range.h"

#include "core/start.h"
#include "core/warnings.h"
#include "runtime/base/text.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/slices.h"
#include "runtime/data/view.h"
#include "runtime/ui/thread.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tdp {

void Pacer::Step() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_)
        return;
    rt::ReadScope::EndReads();
    rt::Yield();
    next_ = std::chrono::steady_clock::now() + kSlice;
}

std::size_t StepSize::Next(std::size_t left) const {
    std::size_t n = 1;
    if (perAlbum_.count() > 0)
        n = std::clamp<std::size_t>(static_cast<std::size_t>(kStepTime / perAlbum_), 1, kMost);
    return std::min(n, left);
}

void StepSize::Took(std::chrono::steady_clock::duration d, std::size_t albums) {
    if (albums > 0)
        perAlbum_ = d / static_cast<long>(albums);
}

int AlbumsInRange(rt::DataFile& albums, AlbumRecord& buffer, const rt::Key& byFileNumber,
                  const FileNumberRange& range, std::vector<rt::Long>& ids) {
    ids.clear();
    rt::FixedText<30> start, end;
    start = range.start;
    end = range.end;
    rt::Bindings names;
    rt::BindFields(names, albums);
    names.Bind("StartingFileNumber", start);
    names.Bind("EndingFileNumber", end);
    const std::string prefix = albums.Decl().prefix;
    const std::string filter = "UPPER(" + prefix +
                               ":FileNumber) >= UPPER(StartingFileNumber) AND UPPER(" + prefix +
                               ":FileNumber) <= UPPER(EndingFileNumber)";
    // The filter's walk over the albums outside the range pauses for the other windows too.
    std::optional<rt::SlicePause> pause;
    if (!rt::SliceClock::Active())
        pause.emplace([] { rt::Yield(); });
    rt::View view(albums);
    view.Order(byFileNumber);
    int rc = view.Filter(filter, names);
    if (rc == 0)
        rc = view.Open();
    if (rc != 0)
        return rc;
    Pacer pace;
    while ((rc = view.Next()) == 0) {
        if (!rt::Trim(buffer.FileNumber.str()).empty())
            ids.push_back(buffer.AlbumID);
        pace.Step(); // after the record is taken: another window may use the buffer
    }
    view.Close();
    return rc == rt::ErrNoRecord ? 0 : rc;
}

namespace {

// The file of the folder whose name is `name` whatever its case; empty when none.
fs::path FileInFolder(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    const std::string wanted = rt::FoldCase(name);
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && rt::FoldCase(e.path().filename().string()) == wanted)
            return e.path();
    return {};
}

// The other catalogue's files opened as the transfer will open them (names set), so that
// one this program cannot read refuses the folder here: the transfer's own open would end
// the program. Nothing stays open; empty when both can be read.
std::string Unreadable() {
    for (rt::DataFile* f : {&ImportAlbums, &ImportSongs}) {
        if (FileUseCount(*f) != 0 || f->IsOpen())
            continue;
        if (OpenOtherDataFile(*f) != 0)
            return "Error: (" + WarningErrorText() + ") accessing " + f->Path() +
                   ".  Nothing can be imported from this folder.";
        f->Close();
    }
    return {};
}

bool TransferRunning = false;

} // namespace

std::string OtherCatalogue::Check(bool importing) const {
    const std::string path(rt::Trim(folder));
    if (path.empty())
        return "Please enter the folder of the other catalogue.";
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return "The folder " + path + " does not exist.";
    // The names live in 255-character globals: a longer one would name another file.
    if ((fs::path(path) / "tdpalbum.tps").string().size() > 255)
        return "The folder name " + path + " is too long.";
    const fs::path own = fs::weakly_canonical(fs::absolute(Tunedeck.Path()).parent_path(), ec);
    if (fs::equivalent(path, own, ec))
        return "The folder " + path + " holds this catalogue; please choose another one.";
    if (importing) {
        if (FileInFolder(path, "tdpdata.tps").empty() || FileInFolder(path, "tdpalbum.tps").empty())
            return "The folder " + path + " holds no catalogue (tdpdata.tps and tdpalbum.tps).";
        Use();
        return Unreadable();
    } else if (::access(path.c_str(), W_OK) != 0) {
        return "The folder " + path + " cannot be written to.";
    }
    return {};
}

void OtherCatalogue::Use() const {
    const fs::path path(std::string(rt::Trim(folder)));
    const fs::path songs = FileInFolder(path, "tdpdata.tps");
    const fs::path albums = FileInFolder(path, "tdpalbum.tps");
    ImportSongsName = (songs.empty() ? path / "tdpdata.tps" : songs).string();
    ImportAlbumsName = (albums.empty() ? path / "tdpalbum.tps" : albums).string();
}

TransferLock::TransferLock() {
    if (TransferRunning)
        return;
    TransferRunning = held_ = true;
}

TransferLock::~TransferLock() {
    if (held_)
        TransferRunning = false;
}

} // namespace tdp
