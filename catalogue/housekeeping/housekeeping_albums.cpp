// The housekeeping processes that tie songs to albums: CreateAlbumsFromSongs,
// TestLinkIntegrity and CalculateAlbumTimes.
#include "catalogue/housekeeping/housekeeping.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "engines/progress_process.h"
#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/data/read_scope.h"

namespace tdp {

namespace {

bool SameText(std::string_view a, std::string_view b) {
    return rt::RTrim(a) == rt::RTrim(b);
}

// Reads the album with this artist and title into ALB; true when there is one.
bool FindAlbum(std::string_view artist, std::string_view title) {
    Album.Clear();
    ALB.Artist = artist;
    ALB.Album = title;
    return Album.Get(ALB_KEYALBUM) == 0;
}

// ---- CreateAlbumsFromSongs -----------------------------------------------------------------

struct CopyState {
    std::string previousArtist; // of the song handled before the current one
    std::string previousTitle;
    // The album last found under a song's own artist and title. The songs of an album
    // mostly follow one another, so it saves looking the same album up again; any write to
    // the album file forgets it.
    std::string foundArtist, foundTitle;
    rt::Long foundId = 0;
};

// Adds an album made from the song in TUN and links the song to it. False when the add
// failed: the song is then left as it was, never linked to an album that does not exist.
bool MakeAlbum() {
    rt::Long highest = 0;
    {
        // Only the last album is wanted: a walk's batch read ahead behind it would be thrown
        // away, once per album made.
        const rt::ReadScope single(1);
        Album.Set(ALB_KEYALBUMID);
        if (Album.Previous() == 0)
            highest = ALB.AlbumID;
    }
    const rt::Long id = highest == 0 ? 2 : highest + 1;

    Album.Clear();
    ALB.AlbumID = id;
    ALB.Artist = TUN.Artist.str();
    ALB.Album = TUN.Album.str();
    ALB.Media = TUN.Media.str();
    ALB.ReleaseDate = TUN.ReleaseDate;
    ALB.CategoryID = rt::Decimal<11>(TUN.CategoryID);
    ALB.Notes = TUN.Notes;
    const bool numbered = rt::RTrim(TUN.FileNumber.str()).empty();
    const std::string fileNumber =
        numbered ? rt::Format(rt::Value(std::int64_t{id}), "n06") : TUN.FileNumber.str();
    ALB.FileNumber = fileNumber;
    if (Album.Add() != 0) {
        rt::Message("Error adding album " + std::string(rt::RTrim(TUN.Artist.str())) + " - " +
                        std::string(rt::RTrim(TUN.Album.str())) + " (" + std::to_string(id) + ").",
                    "Error", rt::Icon::None, rt::ButtonOk);
        return false;
    }
    if (numbered)
        TUN.FileNumber = fileNumber;
    TUN.AlbumID = id;
    return true;
}

bool CopySongToAlbum(CopyState& run) {
    const rt::Long kept = TUN.AlbumID;
    if (TUN.AlbumID != 0) {
        Album.Clear();
        ALB.AlbumID = TUN.AlbumID;
        if (Album.Get(ALB_KEYALBUMID) != 0)
            TUN.AlbumID = 0; // its album is gone: linked again as if it had none
    }
    bool linked = true;
    if (TUN.AlbumID == 0) {
        const std::string artist(TUN.Artist.str());
        const std::string title(TUN.Album.str());
        if (run.foundId != 0 && artist == run.foundArtist && title == run.foundTitle) {
            TUN.AlbumID = run.foundId;
        } else if (FindAlbum(artist, title)) {
            TUN.AlbumID = ALB.AlbumID;
            run.foundArtist = artist;
            run.foundTitle = title;
            run.foundId = ALB.AlbumID;
        } else {
            run.foundId = 0;
            if (!SameText(title, run.previousTitle)) {
                linked = MakeAlbum();
            } else if (FindAlbum(run.previousArtist, title)) {
                // The second song of a compilation: its album becomes the "Various" one.
                ALB.Artist = "Various";
                Album.Put(); // unchecked: a "Various" album of this title may exist already
                TUN.AlbumID = ALB.AlbumID;
            } else if (FindAlbum("Various", title)) {
                TUN.AlbumID = ALB.AlbumID;
            } else {
                linked = MakeAlbum();
            }
        }
    }
    run.previousArtist = TUN.Artist.str();
    run.previousTitle = TUN.Album.str();
    return linked && TUN.AlbumID != kept;
}

bool AskCopy() {
    rt::MessageRequest r;
    r.caption = "Housekeeping";
    r.icon = rt::Icon::Question;
    r.text = "This process will copy information from the songs database to the album "
             "database.  Only songs that are not \"joined\" to an existing album will be "
             "examined.";
    r.custom = "&Proceed|Cancel";
    r.defaultButton = 2;
    return rt::Message(r) == 1;
}

// ---- TestLinkIntegrity ---------------------------------------------------------------------

struct LinkState {
    rt::Long highestId = 0; // the highest song id when the run began
    rt::Long lastGiven = 0; // the last id given in this run, 0 before the first
    // The album found for an earlier song.
    bool cached = false;
    std::string cachedArtist, cachedTitle;
    rt::Long cachedId = 0;
};

// True when a song other than the one in TUN holds the id. The lookup borrows the record
// buffer; the song and its place are put back.
bool SongIdTaken(rt::Long id) {
    const rt::RecordCopy song(Tunedeck);
    const std::string position = Tunedeck.Position();
    Tunedeck.Clear();
    TUN.ID = id;
    const bool taken = Tunedeck.Get(TUN_KEYID) == 0;
    Tunedeck.Reget(position);
    song.Restore(Tunedeck);
    return taken;
}

bool LinkSong(LinkState& run) {
    if (TUN.AlbumID != 0)
        return false; // songs with an album are not touched
    bool changed = false;
    const std::string artist(TUN.Artist.str());
    const std::string title(TUN.Album.str());
    rt::Long albumId = 0;
    if (run.cached && SameText(run.cachedArtist, artist) && SameText(run.cachedTitle, title)) {
        albumId = run.cachedId;
    } else if (FindAlbum(artist, title) || FindAlbum("Various", title)) {
        albumId = ALB.AlbumID;
        run.cached = true;
        run.cachedArtist = ALB.Artist.str();
        run.cachedTitle = ALB.Album.str();
        run.cachedId = ALB.AlbumID;
    }
    if (albumId != 0) {
        TUN.AlbumID = albumId;
        changed = true;
    }
    if (TUN.ID == 0) {
        rt::Long id = run.lastGiven == 0 ? run.highestId + 2 : run.lastGiven + 1;
        while (SongIdTaken(id))
            ++id;
        run.lastGiven = id;
        TUN.ID = id;
        changed = true;
    }
    return changed;
}

// ---- CalculateAlbumTimes -------------------------------------------------------------------

bool AddUpAlbumTime() {
    if (ALB.TotalTime != 0)
        return false;
    Tunedeck.Clear();
    TUN.AlbumID = ALB.AlbumID;
    Tunedeck.SetAt(TUN_KeyAlbumID, 1);
    // A read error just ends the scan.
    while (Tunedeck.Next() == 0 && TUN.AlbumID == ALB.AlbumID)
        ALB.TotalTime += TUN.Time;
    return ALB.TotalTime != 0;
}

} // namespace

void CreateAlbumsFromSongs() {
    CopyState run;
    const ProgressMember m = [&run] {
        ProgressMember m;
        m.name = tdp::kCreateAlbumsFromSongs;
        m.file = &Tunedeck;
        m.order = TUN_KEYID;
        m.uses = {&Album, &Tunedeck};
        // A song is linked to an album the same run adds: both files commit together, or
        // songs could point to albums that were never written.
        m.transactionFiles = {&Tunedeck, &Album};
        m.status = "Copying...";
        m.confirm = AskCopy;
        m.rule = [&run] { return CopySongToAlbum(run); };
        return m;
    }();
    RunProgressProcess(m);
}

void TestLinkIntegrity() {
    LinkState run;
    const ProgressMember m = [&run] {
        ProgressMember m;
        m.name = tdp::kTestLinkIntegrity;
        m.file = &Tunedeck;
        m.order = TUN_SongsByAlbum;
        m.uses = {&Album, &Tunedeck};
        m.buffered = {&Tunedeck};
        m.status = "Testing Link Integrity";
        m.begin = [&run] {
            Tunedeck.Set(TUN_KEYID);
            if (Tunedeck.Previous() == 0)
                run.highestId = TUN.ID;
        };
        m.rule = [&run] { return LinkSong(run); };
        return m;
    }();
    RunProgressProcess(m);
}

void CalculateAlbumTimes() {
    static const ProgressMember m = [] {
        ProgressMember m;
        m.name = tdp::kCalculateAlbumTimes;
        m.file = &Album;
        m.order = ALB_KEYALBUMID;
        m.uses = {&Album, &Tunedeck};
        m.buffered = {&Album};
        m.status = "Calculate Album Times";
        m.rule = AddUpAlbumTime;
        return m;
    }();
    RunProgressProcess(m);
}

} // namespace tdp
