// The album range transfer: one engine for both directions, parameterised by which files
// send and which receive.
#include "exchange/album_transfer.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/warnings.h"
#include "engines/progress_process.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

#include <chrono>

namespace tdp {

namespace {

// One catalogue's two files as a transfer sees them.
struct CatalogueFiles {
    rt::DataFile* albums;
    rt::DataFile* songs;
    AlbumRecord* album;
    TunedeckRecord* song;
    const rt::Key* albumById;
    const rt::Key* albumByFileNumber;
    const rt::Key* songById;
    const rt::Key* songByAlbum;
};

CatalogueFiles Ours() {
    return {&Album,          &Tunedeck,          &ALB,       &TUN,
            &ALB_KEYALBUMID, &ALB_KEYFILENUMBER, &TUN_KEYID, &TUN_KeyAlbumID};
}

CatalogueFiles Other() {
    return {&ImportAlbums,  &ImportSongs,      &IA,       &IS,
            &IA_KEYALBUMID, &IA_KEYFILENUMBER, &IS_KEYID, &IS_KeyAlbumID};
}

void AddFailed(const char* what, rt::Long id, const std::string& named = {}) {
    rt::Message(std::string("Error adding ") + what + ", database record #" + std::to_string(id) +
                    ":\r" + rt::ErrorText() + "." + named,
                "Error", rt::Icon::None, rt::ButtonOk);
}

// The record number of a refused album is the one it would have had on the receiving side,
// which tells the user nothing: the album is named as its form names it.
std::string AlbumNamed(const AlbumRecord& a) {
    return "\rArtist: " + std::string(rt::RTrim(a.Artist.str())) +
           "\rAlbum: " + std::string(rt::RTrim(a.Album.str())) +
           "\rFile Number: " + std::string(rt::RTrim(a.FileNumber.str()));
}

// The id after the highest of the key, 1 when the file is empty; false on a read error.
template <class Id>
bool NextId(rt::DataFile& file, const rt::Key& key, const Id& field, rt::Long& next) {
    file.Set(key);
    const int rc = file.Previous();
    if (rc == rt::ErrNoRecord) {
        next = 1;
        return true;
    }
    if (rc != 0)
        return false;
    next = static_cast<rt::Long>(field) + 1;
    return true;
}

class Transfer {
public:
    Transfer(CatalogueFiles from, CatalogueFiles to, const char* name, const char* status)
        : from_(from), to_(to), name_(name), status_(status) {}

    rt::Long Run(const FileNumberRange& range) {
        ProgressMember m;
        m.name = name_;
        m.status = status_;
        m.uses = {&Album, &Tunedeck, &ImportAlbums, &ImportSongs};
        // The receiving files commit together at the end (after Cancel too): the other
        // folder never holds an album whose songs are missing because the run broke.
        m.transactionFiles = {to_.albums, to_.songs};
        m.amount = [] { return std::int64_t{1000}; };
        m.begin = [&] {
            from_.albums->Send("QUICKSCAN=on");
            if (AlbumsInRange(*from_.albums, *from_.album, *from_.albumByFileNumber, range, ids_) !=
                0) {
                ShowWarningPlain(36);
                ids_.clear();
            }
        };
        m.next = [&]() -> std::int64_t {
            group_ = steps_.Next(ids_.size() - at_);
            return static_cast<std::int64_t>(group_);
        };
        m.rule = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            CopyGroup();
            steps_.Took(std::chrono::steady_clock::now() - t0, group_);
            return false;
        };
        m.stopped = [&] { return failed_; };
        m.end = [&] { from_.albums->Send("QUICKSCAN=off"); };
        return RunProgressProcess(m);
    }

private:
    bool ReadFailed(const rt::DataFile& file) {
        ShowWarningFor(35, file.Label());
        failed_ = true;
        return false;
    }

    // The step's albums: every read of the sending files first, then the writes, so that
    // the reads share one read transaction per file. Nothing else runs in between.
    void CopyGroup() {
        const std::size_t end = at_ + group_;
        taken_.clear();
        for (; at_ < end; ++at_)
            if (!ReadAlbum(ids_[at_]))
                return;
        if (taken_.empty())
            return;
        // Ids follow the highest of each receiving file at each step: records another
        // window added meanwhile count.
        rt::Long albumId = 0, songId = 0;
        if (!NextId(*to_.albums, *to_.albumById, to_.album->AlbumID, albumId)) {
            ReadFailed(*to_.albums);
            return;
        }
        if (!NextId(*to_.songs, *to_.songById, to_.song->ID, songId)) {
            ReadFailed(*to_.songs);
            return;
        }
        for (Taken& t : taken_) {
            *to_.album = t.album;
            to_.album->AlbumID = albumId;
            if (to_.albums->Add() != 0) {
                AddFailed("album", albumId, AlbumNamed(t.album));
                continue; // its songs would point at an album that is not there
            }
            for (const TunedeckRecord& song : t.songs) {
                *to_.song = song;
                to_.song->AlbumID = albumId;
                to_.song->ID = songId++;
                if (to_.songs->Add() != 0)
                    AddFailed("song", to_.song->ID);
            }
            ++albumId;
        }
    }

    // Reads the album and its songs (all of them before anything is written, so a read
    // error writes nothing of it); false after a read error (told).
    bool ReadAlbum(rt::Long id) {
        from_.albums->Clear();
        from_.album->AlbumID = id;
        int rc = from_.albums->Get(*from_.albumById);
        if (rc == rt::ErrNotFound)
            return true; // deleted meanwhile
        if (rc != 0)
            return ReadFailed(*from_.albums);
        taken_.push_back({*from_.album, {}});
        Taken& t = taken_.back();
        from_.songs->Clear();
        from_.song->AlbumID = id;
        from_.songs->SetAt(*from_.songByAlbum, 1);
        while ((rc = from_.songs->Next()) == 0 && from_.song->AlbumID == id)
            t.songs.push_back(*from_.song);
        if (rc != 0 && rc != rt::ErrNoRecord)
            return ReadFailed(*from_.songs);
        return true;
    }

    CatalogueFiles from_, to_;
    const char* name_;
    const char* status_;
    // An album of the step and its songs as read.
    struct Taken {
        AlbumRecord album;
        std::vector<TunedeckRecord> songs;
    };

    std::vector<rt::Long> ids_;
    std::size_t at_ = 0;
    std::size_t group_ = 0;
    StepSize steps_;
    std::vector<Taken> taken_;
    bool failed_ = false;
};

} // namespace

rt::Long ExportAlbumsProcess(const FileNumberRange& range) {
    return Transfer(Ours(), Other(), "ExportAlbumsProcess", "Exporting Albums").Run(range);
}

rt::Long ImportAlbumsProcess(const FileNumberRange& range) {
    return Transfer(Other(), Ours(), "ImportAlbumsProcess", "Importing Albums").Run(range);
}

} // namespace tdp
