// The album range delete: the range's albums with their songs, in one transaction for the
// run. An album one of whose songs a playlist names stays whole, as the album form's own
// delete refuses it: deleting it would leave playlist entries naming no song.
#include "core/calling.h"
#include "core/files.h"
#include "core/start.h"
#include "core/warnings.h"
#include "engines/progress_process.h"
#include "exchange/album_transfer.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

namespace tdp {

bool AlbumInPlaylists(rt::Long albumId, bool& named) {
    named = false;
    std::vector<rt::Long> songIds;
    Tunedeck.Clear();
    TUN.AlbumID = albumId;
    Tunedeck.SetAt(TUN_KeyAlbumID, 1);
    int rc;
    while ((rc = Tunedeck.Next()) == 0 && TUN.AlbumID == albumId)
        if (TUN.ID != 0)
            songIds.push_back(TUN.ID);
    if (rc != 0 && rc != rt::ErrNoRecord) {
        ShowWarningFor(35, Tunedeck.Label());
        return false;
    }
    for (rt::Long id : songIds) {
        PlaylistDetails.Clear();
        PLA.ID = rt::Decimal<11>(id);
        rc = PlaylistDetails.Get(PLA_KeyID, 1);
        if (rc == 0) {
            named = true;
            return true;
        }
        if (rc != rt::ErrNotFound) {
            ShowWarningFor(35, PlaylistDetails.Label());
            return false;
        }
    }
    return true;
}

namespace {

class RangeDelete {
public:
    rt::Long Run(const FileNumberRange& range) {
        ProgressMember m;
        m.name = "DeleteAlbumsProcess";
        m.status = "Deleting Albums";
        m.uses = {&Album, &Tunedeck, &PlaylistDetails};
        m.transactionFiles = {&Album, &Tunedeck};
        m.amount = [] { return std::int64_t{1000}; };
        m.confirm = [&] { return Ask(range); };
        m.begin = [] { Album.Send("QUICKSCAN=on"); };
        m.next = [&]() -> std::int64_t { return at_ < ids_.size() ? 1 : 0; };
        m.rule = [&] {
            DeleteAlbum(ids_[at_++]);
            return false;
        };
        m.stopped = [&] { return failed_; };
        m.end = [] { Album.Send("QUICKSCAN=off"); };
        const rt::Long response = RunProgressProcess(m);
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
    // Lists the range and asks once, with the numbers.
    bool Ask(const FileNumberRange& range) {
        FileUse use{&Album, &Tunedeck};
        use.Open();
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
        std::int64_t songs = 0;
        Pacer pace;
        for (rt::Long id : ids_) {
            Tunedeck.Clear();
            TUN.AlbumID = id;
            Tunedeck.SetAt(TUN_KeyAlbumID, 1);
            while (Tunedeck.Next() == 0 && TUN.AlbumID == id)
                ++songs;
            pace.Step();
        }
        return rt::Message("Delete " + std::to_string(ids_.size()) +
                               " album(s) with file numbers from " +
                               std::string(rt::RTrim(range.start)) + " to " +
                               std::string(rt::RTrim(range.end)) + " and their " +
                               std::to_string(songs) + " song(s)?",
                           "Delete Albums and Related Songs", rt::Icon::Question,
                           rt::ButtonYes + rt::ButtonNo, rt::ButtonNo) == rt::ButtonYes;
    }

    void Failed() {
        ShowWarning(31, "Process:View", "Delete");
        failed_ = true;
    }

    void DeleteAlbum(rt::Long id) {
        Album.Clear();
        ALB.AlbumID = id;
        int rc = Album.Get(ALB_KEYALBUMID);
        if (rc == rt::ErrNotFound)
            return; // gone meanwhile
        if (rc != 0) {
            ShowWarningFor(35, Album.Label());
            failed_ = true;
            return;
        }
        const std::int64_t albumPointer = Album.Pointer();
        const std::string name = std::string(rt::RTrim(ALB.FileNumber.str())) + "  " +
                                 std::string(rt::RTrim(ALB.Album.str()));
        bool named = false;
        if (!AlbumInPlaylists(id, named)) {
            failed_ = true;
            return;
        }
        if (named) {
            kept_.push_back(name);
            return;
        }
        pointers_.clear();
        Tunedeck.Clear();
        TUN.AlbumID = id;
        Tunedeck.SetAt(TUN_KeyAlbumID, 1);
        while ((rc = Tunedeck.Next()) == 0 && TUN.AlbumID == id)
            pointers_.push_back(Tunedeck.Pointer());
        if (rc != 0 && rc != rt::ErrNoRecord) {
            ShowWarningFor(35, Tunedeck.Label());
            failed_ = true;
            return;
        }
        for (std::int64_t p : pointers_) {
            if (Tunedeck.GetPointer(p) != 0 || Tunedeck.Delete() != 0)
                return Failed();
        }
        if (Album.GetPointer(albumPointer) != 0 || Album.Delete() != 0)
            return Failed();
    }

    std::vector<rt::Long> ids_;
    std::size_t at_ = 0;
    std::vector<std::int64_t> pointers_;
    std::vector<std::string> kept_;
    bool failed_ = false;
};

} // namespace

rt::Long DeleteAlbumsProcess(const FileNumberRange& range) {
    return RangeDelete().Run(range);
}

} // namespace tdp
