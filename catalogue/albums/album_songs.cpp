// What the album form does to the songs of its album: track moves, copies and deletes.
#include "catalogue/albums/album_songs.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "core/text_helpers.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

#include <chrono>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace tdp {

namespace {

// Carries out the album form's work on whole groups of songs: numbering tracks, assigning,
// copying, rewriting, releasing and editing them. The functions work through the shared record
// buffers: most take the album from ALB, and nearly all overwrite TUN, so a caller that still
// needs its song must save it first. Changes to many songs run as a body inside InOneTransaction,
// usually around WalkAlbumSongs, so that one failing song undoes them all. Dropping a song adds a
// single record without that frame, and the editing run leaves each song to the song form.
constexpr std::chrono::milliseconds kWait{2000};
constexpr int kIdTries = 3;

void ShowUpdateError(const std::string& text, const std::string& caption = "Error") {
    rt::Message("Error updating song database - " + text, caption, rt::Icon::Exclamation);
}

// Runs `body` in one transaction over Tunedeck. `body` returns 0 or the failing file error;
// a failure rolls everything back and is shown after the rollback. True when committed.
bool InOneTransaction(const std::function<int()>& body, const std::string& caption = "Error") {
    if (rt::BeginTransaction(kWait, {&Tunedeck}) != 0) {
        ShowUpdateError(rt::ErrorText(), caption);
        return false;
    }
    // Only file changes are rolled back. Counters the body has captured keep their values, so
    // callers look at the result before they use them.
    if (body() != 0) {
        // The text is fetched before the rollback so that it still tells of the failure that
        // stopped the body.
        const std::string text = rt::ErrorText();
        rt::RollbackTransaction();
        ShowUpdateError(text, caption);
        return false;
    }
    if (rt::CommitTransaction() != 0) {
        const std::string text = rt::ErrorText();
        rt::RollbackTransaction();
        ShowUpdateError(text, caption);
        return false;
    }
    return true;
}

// Walks the album's songs in TUN:KeyAlbumID order from (album, side) on; `side` 0 = all.
// `each` returns 0 to go on or a file error to stop with it. A read error stops with it too.
int WalkAlbumSongs(rt::Long albumId, rt::Byte side, const std::function<int()>& each) {
    Tunedeck.Clear();
    TUN.AlbumID = albumId;
    TUN.Side = side;
    // The second argument says how many leading key fields count. With side 0 only the album does,
    // and the walk begins at its first song; with side 2 it begins there and goes on through sides
    // 3 and 4, since only a change of album ends it.
    Tunedeck.SetAt(TUN_KeyAlbumID, side == 0 ? 1 : 2);
    for (;;) {
        const int error = Tunedeck.Next();
        // Running into the next album ends the walk as a success, but TUN then holds a song of
        // that other album.
        if (error == rt::ErrNoRecord || (error == 0 && TUN.AlbumID != albumId))
            return 0;
        if (error != 0)
            return error;
        // The callback may rewrite the song but must leave the fields of the walking key alone, or
        // the walk would lose its place. ReleaseSongs, which clears the album number, has a loop
        // of its own for that reason.
        if (const int e = each(); e != 0)
            return e;
    }
}

// The highest song number + 1 (1 for an empty file); -1 on a read error.
rt::Long NextSongId() {
    // Positioned on the key as a whole, Previous reads the last record in number order: with 41 as
    // the highest number the result is 42. The read replaces the song in TUN.
    Tunedeck.Set(TUN_KEYID);
    const int error = Tunedeck.Previous();
    if (error == rt::ErrNoRecord)
        return 1;
    if (error != 0)
        return -1;
    return TUN.ID + 1;
}

} // namespace

SequenceGroup AlbumSideGroup() {
    SequenceGroup g;
    g.file = &Tunedeck;
    g.key = TUN_KeyAlbumID;
    // Album and side, the first two key fields, make up a group, so each side of an album has its
    // own run of track numbers.
    g.groupFields = 2;
    g.highest = 255;
    return g;
}

bool MoveTrack(SequenceMove direction, rt::Long lowerBound) {
    return MoveInSequence(AlbumSideGroup(), direction, lowerBound).outcome ==
           SequenceOutcome::Moved;
}

// Names the group through a cleared TUN, with the album from ALB and the side from the argument. A
// track of 0 or less is turned away before the buffer is touched.
bool CloseTrackGap(rt::Long track, rt::Byte side) {
    if (track <= 0)
        return false;
    Tunedeck.Clear();
    TUN.AlbumID = ALB.AlbumID;
    TUN.Side = side;
    return CloseSequenceGap(AlbumSideGroup(), track).outcome == SequenceOutcome::Moved;
}

// Returns the new song's number, or 0 when nothing was added. A song that cannot be read or is
// already on this album gives 0 without a message; a failed add shows one.
rt::Long DropSongOnAlbum(rt::Long songId) {
    Tunedeck.Clear();
    TUN.ID = songId;
    if (Tunedeck.Get(TUN_KEYID) != 0 || TUN.AlbumID == ALB.AlbumID)
        return 0;
    // Always a copy: the dropped song stays in its own album.
    const TunedeckRecord dropped = TUN;
    for (int attempt = 0;; ++attempt) {
        const rt::Long id = NextSongId();
        int error = id < 0 ? rt::ErrorCode() : 0;
        if (error == 0) {
            // NextSongId has read another song into TUN, so the dropped one is put back before
            // each try and only its number and album are changed.
            TUN = dropped;
            TUN.ID = id;
            TUN.AlbumID = ALB.AlbumID;
            error = Tunedeck.Add();
            if (error == 0)
                return id;
        }
        // Another station took the number meanwhile: try the next highest.
        if (error != rt::ErrDuplicateKey || attempt + 1 >= kIdTries) {
            ShowUpdateError(rt::ErrorText());
            TUN = dropped;
            return 0;
        }
    }
}

void ReassignSongs() {
    const std::string fileNumber(rt::RTrim(ALB.FileNumber.str()));
    // No is also the answer when the question is never asked: an album with a blank file number
    // goes straight to the pick list.
    int answer = rt::ButtonNo;
    if (!fileNumber.empty()) {
        rt::MessageRequest ask;
        ask.caption = "Assign Songs To Album";
        ask.icon = rt::Icon::Question;
        ask.buttons = rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel;
        ask.defaultButton = rt::ButtonNo;
        ask.text = "Do you want to assign all songs with file number \"" + fileNumber +
                   "\" and media type \"" + std::string(rt::RTrim(ALB.Media.str())) +
                   "\" to this album?";
        answer = rt::Message(ask);
    }
    if (answer == rt::ButtonCancel)
        return;
    if (answer == rt::ButtonNo) {
        CallRequest = SelectRequest;
        CallProcedure(kSelectFileNumber);
        if (CallResponse != ResponseCompleted)
            return;
        // The number is kept because the body clears TUN and reads the song afresh inside the
        // transaction. This path assigns just the one picked song.
        const rt::Long song = TUN.ID;
        InOneTransaction([&] {
            Tunedeck.Clear();
            TUN.ID = song;
            if (const int e = Tunedeck.Get(TUN_KEYID); e != 0)
                return e;
            TUN.AlbumID = ALB.AlbumID;
            return Tunedeck.Put();
        });
        return;
    }
    int assigned = 0;
    std::string failure; // the message for "Process failed.", when nothing matched
    std::string readError;
    const bool written = InOneTransaction(
        [&] {
            Tunedeck.Clear();
            TUN.Media = ALB.Media;
            TUN.FileNumber = ALB.FileNumber;
            // Media and file number lead this key, so the matching songs stand together and the
            // first one that differs ends the run.
            Tunedeck.SetAt(TUN_SongsByMedia, 2);
            for (;;) {
                const int error = Tunedeck.Next();
                if (error == rt::ErrNoRecord) {
                    if (assigned == 0)
                        failure = "No songs with that media type and file number were found.";
                    // Finding nothing is no file error: the empty transaction commits, and the
                    // reason kept in `failure` is shown afterwards.
                    return 0;
                }
                if (error != 0) {
                    readError = rt::ErrorText();
                    assigned = 0;
                    return error;
                }
                if (TUN.Media.str() != ALB.Media.str()) {
                    if (assigned == 0)
                        failure = "No songs with that media type were found.";
                    return 0;
                }
                // Case and trailing blanks do not count: "a12 " on a song matches "A12" on the
                // album.
                if (rt::Upper(rt::RTrim(TUN.FileNumber.str())) != rt::Upper(fileNumber)) {
                    if (assigned == 0)
                        failure = "No songs with that file number were found.";
                    return 0;
                }
                TUN.AlbumID = ALB.AlbumID;
                if (const int e = Tunedeck.Put(); e != 0) {
                    assigned = 0;
                    return e;
                }
                ++assigned;
            }
        },
        "Assignment Cancelled");
    // InOneTransaction has already shown the error.
    if (!written)
        return;
    if (assigned == 0)
        rt::Message(failure, "Process failed.", rt::Icon::Exclamation);
    else
        rt::Message(std::to_string(assigned) + " songs assigned.", "Process complete.",
                    rt::Icon::Information);
}

bool CopyAlbumToSongs() {
    rt::MessageRequest ask;
    ask.caption = "Cascade Album Changes to Songs";
    ask.icon = rt::Icon::Question;
    ask.custom = "&Single Artist|&Compilation|Cancel";
    ask.defaultButton = 3;
    ask.text = "This process will copy (cascade) information from the album database to the song "
               "database for one of two types of albums:\r\rSingle Artist:  Artist, Album, "
               "Media, File Number, Release Date\rCompilation:  Album, Media, File "
               "Number\r\rWhich process would you like to apply?";
    const int answer = rt::Message(ask);
    // The custom buttons count from 1, so 3 is Cancel, which is also the default.
    if (answer != 1 && answer != 2)
        return false;
    const bool single = answer == 1;
    // The values come from a copy, so every song gets the same ones even if ALB is read into
    // during the walk.
    const AlbumRecord album = ALB;
    return InOneTransaction([&] {
        return WalkAlbumSongs(album.AlbumID, 0, [&] {
            if (single) {
                TUN.Artist = album.Artist;
                TUN.ReleaseDate = album.ReleaseDate;
            }
            TUN.Album = album.Album;
            TUN.Media = album.Media;
            TUN.FileNumber = album.FileNumber;
            return Tunedeck.Put();
        });
    });
}

// The match is exact apart from trailing blanks: "Title  " is found, "title" is not. For an
// unknown name `field` keeps its value.
bool ReplaceFieldNamed(std::string_view name, ReplaceField& field) {
    const std::string_view n = rt::RTrim(name);
    if (n == "Artist")
        field = ReplaceField::Artist;
    else if (n == "Title")
        field = ReplaceField::Title;
    else if (n == "File Number")
        field = ReplaceField::FileNumber;
    else
        return false;
    return true;
}

namespace {

// Rewrites every song of the album from GLO:Side on whose `change` says it changed.
int RewriteFromShownSide(const std::function<bool()>& change) {
    const rt::Long albumId = ALB.AlbumID;
    int changed = 0;
    const bool ok = InOneTransaction([&] {
        return WalkAlbumSongs(albumId, GLO_Side, [&] {
            if (!change())
                return 0;
            // Counted before the write; should the Put fail, the rollback follows and the count is
            // dropped for -1.
            ++changed;
            return Tunedeck.Put();
        });
    });
    // -1 marks a run that was rolled back, as against 0, where no song needed a change.
    return ok ? changed : -1;
}

} // namespace

int ReplaceInAlbumSongs(ReplaceField field, std::string_view find, std::string_view replacement) {
    // Replacing nothing has no meaning: leave every song alone.
    if (find.empty())
        return 0;
    return RewriteFromShownSide([&] {
        switch (field) {
        case ReplaceField::Artist: {
            // The old text is kept for comparison, so a song without the searched text is neither
            // written nor counted: with 12 songs of which 2 contain it, the result is 2.
            const auto before = TUN.Artist;
            ReplaceAllText(find, replacement, TUN.Artist);
            return !(before == TUN.Artist);
        }
        case ReplaceField::Title: {
            const auto before = TUN.Title;
            ReplaceAllText(find, replacement, TUN.Title);
            return !(before == TUN.Title);
        }
        case ReplaceField::FileNumber: {
            const auto before = TUN.FileNumber;
            ReplaceAllText(find, replacement, TUN.FileNumber);
            return !(before == TUN.FileNumber);
        }
        }
        return false;
    });
}

int SwapAlbumSongsArtistTitle() {
    return RewriteFromShownSide([] {
        // A copy of the text is needed, since the next line overwrites the artist. Every song
        // walked counts as changed, even one whose artist and title are equal.
        const std::string artist(TUN.Artist.str());
        TUN.Artist = TUN.Title.str();
        TUN.Title = artist;
        return true;
    });
}

int CountAlbumSongs(rt::Long albumId) {
    int count = 0;
    WalkAlbumSongs(albumId, 0, [&] {
        ++count;
        return 0;
    });
    return count;
}

namespace {

// How the songs of a cancelled new album go: 0 ask, 1 delete, 2 keep without an album.
bool ReleaseSongs(rt::Long albumId, int how) {
    // Songs without an album carry album number 0, so walking album 0 would take in all of them;
    // it counts as having no songs instead.
    const int count = albumId == 0 ? 0 : CountAlbumSongs(albumId);
    if (count == 0)
        return true;
    const bool askUser = how == 0;
    rt::MessageRequest question;
    question.caption = "Cancel New Album";
    question.icon = rt::Icon::Question;
    question.custom = "&Delete Songs|&Keep Songs|Cancel";
    question.defaultButton = 3;
    question.text = std::to_string(count) + (count == 1 ? " song was" : " songs were") +
                    " added to this album. Delete them, or keep them without an album?";
    // `how` uses the numbers of the buttons, 1 to delete and 2 to keep, so it can stand in for the
    // answer.
    const int answer = askUser ? rt::Message(question) : how;
    if (answer != 1 && answer != 2)
        return false;
    // A song some playlist names is never deleted here: it is kept without an album.
    std::set<rt::Long> inPlaylist;
    if (answer == 1) {
        FileUse use{&PlaylistDetails};
        use.Open();
        std::vector<rt::Long> ids;
        // The numbers are collected first and looked up in the playlists afterwards, all before
        // the transaction, which covers the song file alone.
        WalkAlbumSongs(albumId, 0, [&] {
            ids.push_back(TUN.ID);
            return 0;
        });
        for (rt::Long id : ids) {
            PlaylistDetails.Clear();
            PLA.ID = rt::Decimal<11>(id);
            PlaylistDetails.SetAt(PLA_KeyID);
            // Next may deliver the entry of a later song when this one has none, hence the
            // comparison: looking for 7 and reading 9 means that 7 is in no playlist.
            if (PlaylistDetails.Next() == 0 && PLA.ID.Scaled() == id)
                inPlaylist.insert(id);
        }
    }
    return InOneTransaction([&] {
        for (;;) {
            // Re-read from the start each time: the song written leaves the album's range.
            Tunedeck.Clear();
            TUN.AlbumID = albumId;
            Tunedeck.SetAt(TUN_KeyAlbumID, 1);
            const int error = Tunedeck.Next();
            if (error == rt::ErrNoRecord || (error == 0 && TUN.AlbumID != albumId))
                return 0;
            if (error != 0)
                return error;
            int e = 0;
            // With songs 11, 12 and 13 and a playlist naming 12, Delete removes 11 and 13, while
            // 12 stays with album number 0.
            if (answer == 1 && !inPlaylist.count(TUN.ID)) {
                e = Tunedeck.Delete();
            } else {
                TUN.AlbumID = 0;
                e = Tunedeck.Put();
            }
            // Each pass must take one song out of the album, or the loop would read the same song
            // again without end; an error therefore leaves at once.
            if (e != 0)
                return e;
        }
    });
}

} // namespace

bool ReleaseSongsOfCancelledAlbum(rt::Long albumId, bool ask) {
    // False means that the user cancelled or the transaction failed, and the songs are still on
    // the album. Without asking they are kept, never deleted.
    return ReleaseSongs(albumId, ask ? 0 : 2);
}

bool DeleteSongsOfCancelledAlbum(rt::Long albumId) {
    return ReleaseSongs(albumId, 1);
}

void EditAllAlbumSongs() {
    EditAllAlbumSongsFrom(0, 1);
}

// Collects the song numbers first and then opens the form on each, because an edit may change the
// side, track or album and so move the song within the key being read.
void EditAllAlbumSongsFrom(rt::Byte firstSide, rt::Byte songFormMode) {
    const rt::Long albumId = ALB.AlbumID;
    std::vector<rt::Long> ids;
    Tunedeck.Clear();
    TUN.AlbumID = albumId;
    TUN.Side = firstSide;
    Tunedeck.SetAt(TUN_KeyAlbumID, firstSide == 0 ? 1 : 2);
    while (Tunedeck.Next() == 0 && TUN.AlbumID == albumId)
        ids.push_back(TUN.ID);
    const rt::RecordCopy album(Album);
    for (rt::Long id : ids) {
        Tunedeck.Clear();
        TUN.ID = id;
        if (Tunedeck.Get(TUN_KEYID) != 0 || TUN.AlbumID != albumId)
            continue; // gone or moved meanwhile
        // The form's album context: the album, whatever the form before it read.
        album.Restore(Album);
        // These globals are set anew for each song, as the form before may have changed them. The
        // answer is blanked so that a form that sets none counts as not OK.
        SongFormMode = songFormMode;
        CallRequest = ChangeRequest;
        FormAnswer = "";
        CallProcedure(kUpdateSong);
        // Any answer but OK ends the run. Songs already saved stay saved, as no transaction spans
        // the forms.
        if (rt::RTrim(FormAnswer.str()) != "OK")
            break;
    }
    // Reached after a break as well, so the caller finds its own album in ALB again.
    album.Restore(Album);
}

} // namespace tdp
