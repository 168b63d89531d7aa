// The album range delete: the range's albums with their songs, in one transaction for the
// run. An album one of whose songs a playlist names stays whole, as the album form's own
// delete refuses it: deleting it would leave playlist entries naming no song.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/start.h"
#include "core/warnings.h"
#include "engines/progress_process.h"
#include "exchange/album_transfer.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

#include <algorithm>
#include <chrono>

namespace tdp {

namespace {

// Walks the songs of album `albumId` (never 0: songs holding 0 belong to no album) in the
// song file's buffer; each(TUN) for every one. The walk's result: 0 or the read error.
template <class Each> int WalkAlbumSongs(rt::Long albumId, Each each) {
    Tunedeck.Clear();
    TUN.AlbumID = albumId;
    Tunedeck.SetAt(TUN_KeyAlbumID, 1);
    int rc;
    while ((rc = Tunedeck.Next()) == 0 && TUN.AlbumID == albumId)
        each();
    return rc == rt::ErrNoRecord ? 0 : rc;
}

class RangeDelete {
public:
    rt::Long Run(const FileNumberRange& range) {
        ProgressMember m;
        m.name = tdp::kDeleteAlbumsProcess;
        m.status = "Deleting Albums";
        m.uses = {&Album, &Tunedeck, &PlaylistDetails};
        m.transactionFiles = {&Album, &Tunedeck};
        m.amount = [] { return std::int64_t{1000}; };
        m.confirm = [&] { return ListRange(range); };
        m.begin = [] { Album.Send("QUICKSCAN=on"); };
        m.next = [&]() -> std::int64_t {
            group_ = steps_.Next(ids_.size() - at_);
            return static_cast<std::int64_t>(group_);
        };
        m.rule = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            DeleteGroup();
            steps_.Took(std::chrono::steady_clock::now() - t0, group_);
            return false;
        };
        m.stopped = [&] { return failed_; };
        m.end = [] { Album.Send("QUICKSCAN=off"); };
        const rt::Long response = RunProgressProcess(m);
        files_.Release();
        if (!kept_.empty()) {
            std::string names;
            for (std::size_t i = 0; i < kept_.size() && i < 20; ++i)
                names += "|" + kept_[i];
            if (kept_.size() > 20)
                names += "|... and " + std::to_string(kept_.size() - 20) + " more";
            rt::Message("These albums were not deleted: songs of theirs are in a playlist." + names,
                        "Delete Albums and Related Songs", rt::Icon::Exclamation, rt::ButtonOk);
        }
        return response;
    }

private:
    // An album of the step as read before anything of the step is written.
    struct Doomed {
        rt::Long id;
        std::int64_t pointer;
        std::string name;
        bool named = false; // a playlist names one of its songs
    };

    // Lists the range's albums; OK has already said to delete them.
    bool ListRange(const FileNumberRange& range) {
        // Held open to the end of the run: opening a large song file again takes a while.
        files_.Open();
        if (AlbumsInRange(Album, ALB, ALB_KEYFILENUMBER, range, ids_) != 0) {
            ShowWarningPlain(36);
            return false;
        }
        if (ids_.empty()) {
            rt::Message("No album has a file number from " + std::string(rt::RTrim(range.start)) +
                            " to " + std::string(rt::RTrim(range.end)) + ".",
                        "Delete Albums and Related Songs", rt::Icon::Information, rt::ButtonOk);
            return false;
        }
        return true;
    }

    void Failed() {
        ShowWarning(31, "Process:View", "Delete");
        failed_ = true;
    }

    void ReadFailed(const rt::DataFile& file) {
        ShowWarningFor(35, file.Label());
        failed_ = true;
    }

    // The step's albums: every read first (the albums, their songs, the playlist entries),
    // then the writes, so that the reads share their read transactions. Nothing else runs
    // in between, so the songs deleted are the songs looked at.
    void DeleteGroup() {
        const std::size_t end = at_ + group_;
        doomed_.clear();
        for (; at_ < end; ++at_) {
            const rt::Long id = ids_[at_];
            Album.Clear();
            ALB.AlbumID = id;
            const int rc = Album.Get(ALB_KEYALBUMID);
            if (rc == rt::ErrNotFound)
                continue; // gone meanwhile
            if (rc != 0)
                return ReadFailed(Album);
            doomed_.push_back({id, Album.Pointer(),
                               std::string(rt::RTrim(ALB.FileNumber.str())) + "  " +
                                   std::string(rt::RTrim(ALB.Album.str()))});
            songIds_.clear();
            if (WalkAlbumSongs(id, [&] {
                    if (TUN.ID != 0)
                        songIds_.push_back(TUN.ID);
                }) != 0)
                return ReadFailed(Tunedeck);
            for (rt::Long songId : songIds_) {
                PlaylistDetails.Clear();
                PLA.ID = rt::Decimal<11>(songId);
                const int found = PlaylistDetails.Get(PLA_KeyID, 1);
                if (found == 0) {
                    doomed_.back().named = true;
                    break;
                }
                if (found != rt::ErrNotFound)
                    return ReadFailed(PlaylistDetails);
            }
        }
        for (const Doomed& d : doomed_) {
            if (d.named) {
                kept_.push_back(d.name);
                continue;
            }
            // The songs first, in one statement: a failure leaves the album whole or
            // without songs, never songs without their album.
            Tunedeck.Clear();
            TUN.AlbumID = d.id;
            if (Tunedeck.DeleteGroup(TUN_KeyAlbumID, 1) != 0)
                return Failed();
            Album.SetCurrent(d.pointer, 0, false);
            if (Album.Delete() != 0)
                return Failed();
        }
    }

    FileUse files_{&Album, &Tunedeck, &PlaylistDetails};
    std::vector<rt::Long> ids_;
    std::size_t at_ = 0;
    std::size_t group_ = 0;
    StepSize steps_;
    std::vector<Doomed> doomed_;
    std::vector<rt::Long> songIds_;
    std::vector<std::string> kept_;
    bool failed_ = false;
};

} // namespace

rt::Long DeleteAlbumsProcess(const FileNumberRange& range) {
    return RangeDelete().Run(range);
}

} // namespace tdp
