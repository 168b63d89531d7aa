// The album a wizard is entering: reservation, context, "&Finish", Cancel, close-down and the
// copy of the album fields to its songs.
#include "catalogue/album_wizards/wizard_album.h"

#include "catalogue/albums/album_songs.h"
#include "core/song_globals.h"
#include "core/warnings.h"
#include "entry/cddb_lookup.h"
#include "entry/read_cd_information.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/cd/disc_id.h"
#include "runtime/data/datafile.h"

#include <chrono>

namespace tdp {

namespace {

// An album in progress lives in album_, and the shared Album buffer is only borrowed: Enter copies
// the album out before each piece of work and Keep takes the result back. Start or StartFromBuffer
// must run before Reserve, because every try is built from start_. Reserve adds a real record
// early, which gives the songs an AlbumID to belong to, and Finish later writes the final fields
// over it. A nonzero reserved_ means that record is still provisional, and Cancel and CloseDown
// delete it.
constexpr int kReserveTries = 3;
constexpr std::chrono::milliseconds kWait{2000};

bool Blank(std::string_view s) {
    return rt::RTrim(s).empty();
}

// Whether another album than the one at `self` holds the buffer's value of `key`.
bool Duplicates(const rt::Key& key, std::int64_t self) {
    // The lookup reads a found album over the buffer, so the entered values are put back before
    // returning. Without that, Finish would test its next key with the other album's values.
    const rt::RecordCopy keep(Album);
    const bool found = Album.Get(key) == 0 && Album.Pointer() != self;
    keep.Restore(Album);
    return found;
}

// A function-local static, so the store is built on first use and one copy serves every wizard
// until the program ends.
AlbumRecord& DittoStore() {
    static AlbumRecord store;
    return store;
}

} // namespace

const AlbumRecord& WizardDittoStore() {
    return DittoStore();
}

void WizardAlbum::Start() {
    Album.Clear();
    ALB.Media = "CD";
    ALB.ReleaseDate = rt::YearOf(rt::Today());
    start_ = ALB;
    album_ = ALB;
}

void WizardAlbum::StartFromBuffer() {
    ALB.CDIdentifier = "";
    ALB.XCCD = "";
    ALB.Artist = "";
    ALB.Album = "";
    ALB.FileNumber = "";
    ALB.Media = "CD";
    ALB.ReleaseDate = rt::YearOf(rt::Today());
    start_ = ALB;
    album_ = ALB;
}

bool WizardAlbum::Reserve() {
    for (;;) {
        for (int tries = 0; tries < kReserveTries; ++tries) {
            // Setting by key without a value and stepping back reads the highest id. If that is 41
            // the new album gets 42; in an empty file Previous gives ErrNoRecord and id stays 1.
            Album.Set(ALB_KEYALBUMID);
            const int error = Album.Previous();
            rt::Long id = 1;
            if (error == 0) {
                id = ALB.AlbumID + 1;
            } else if (error != rt::ErrNoRecord) {
                ShowWarningFor(35, "Album");
                ALB = album_;
                return false;
            }
            // Previous left the highest album in the buffer, so the whole start copy goes back
            // first; otherwise the new record would inherit that album's fields.
            ALB = start_;
            ALB.AlbumID = id;
            ALB.ReleaseDate = rt::YearOf(rt::Today());
            // A failed Add, for instance because another user took the same id in between, goes
            // round again and reads the highest id afresh. Retry at the warning grants three more
            // tries.
            if (Album.Add() == 0) {
                reserved_ = Album.Pointer();
                album_ = ALB;
                return true;
            }
        }
        if (ShowWarningPlain(25) != rt::ButtonRetry) {
            ALB = album_;
            return false;
        }
    }
}

void WizardAlbum::Keep() {
    // The id is taken aside before the assignment, which would otherwise replace it with the id of
    // whatever album the buffer holds.
    const rt::Long id = album_.AlbumID;
    album_ = ALB;
    album_.AlbumID = id;
}

void WizardAlbum::Enter() const {
    ALB = album_;
    SongFormMode = songFormMode;
    GLO_Side = side;
}

void WizardAlbum::ChooseArtists(bool compilation) {
    songFormMode = compilation ? 3 : 2;
    if (compilation && Blank(album_.Artist.str()))
        album_.Artist = "Various";
}

FinishOutcome WizardAlbum::Finish() {
    Enter();
    if (Blank(ALB.Artist.str()))
        return FinishOutcome::BlankArtist;
    if (Blank(ALB.Album.str()))
        return FinishOutcome::BlankAlbum;
    DittoStore() = album_;
    int error = 0;
    if (reserved_ == 0) {
        error = Album.Add();
    } else {
        // GetPointer makes the reserving record current for Put but also loads its stored fields.
        // The entered fields are restored in between, so that Put writes them and not the old ones
        // back.
        const rt::RecordCopy entered(Album);
        error = Album.GetPointer(reserved_);
        entered.Restore(Album);
        if (error == 0)
            error = Album.Put();
    }
    if (error == 0) {
        // Once reserved_ is 0 a later Cancel or CloseDown finds nothing to delete, which is what
        // keeps the saved album in the file.
        lastSaved_ = Album.Pointer();
        reserved_ = 0;
        return FinishOutcome::Saved;
    }
    // The error does not tell which key collided, so each is looked up in turn and the first hit
    // is named. When none is found, control falls through to the general warning.
    if (error == rt::ErrDuplicateKey) {
        const struct {
            const rt::Key* key;
            const char* subject;
        } keys[] = {{&ALB_KEYALBUMID, "Album ID"},
                    {&ALB_KEYALBUM, "Album"},
                    {&ALB_KEYARTIST, "Artist"},
                    {&ALB_KEYCDIDENTIFIER, "CD Serial Number"}};
        for (const auto& k : keys) {
            if (k.key == &ALB_KEYCDIDENTIFIER && Blank(ALB.CDIdentifier.str()))
                continue; // a blank identifier is left out of its key
            if (Duplicates(*k.key, reserved_)) {
                ShowWarningFor(24, k.subject);
                ALB = album_;
                return FinishOutcome::Duplicate;
            }
        }
    }
    ShowWarningPlain(14);
    ALB = album_;
    return FinishOutcome::Failed;
}

void WizardAlbum::DeleteReserving() {
    if (reserved_ == 0)
        return;
    const rt::RecordCopy keep(Album);
    // The id is compared as well as the pointer, so a different album found at that position is
    // left alone.
    if (Album.GetPointer(reserved_) == 0 && ALB.AlbumID == album_.AlbumID)
        Album.Delete();
    keep.Restore(Album);
    reserved_ = 0;
}

bool WizardAlbum::Cancel() {
    // The songs go before the record. If they cannot be removed, the reserving record and
    // reserved_ stay as they are and Cancel can be tried again.
    if (reserved_ != 0 && !DeleteSongsOfCancelledAlbum(album_.AlbumID))
        return false;
    DeleteReserving();
    return true;
}

void WizardAlbum::CloseDown() {
    if (reserved_ != 0)
        ReleaseSongsOfCancelledAlbum(album_.AlbumID, false);
    DeleteReserving();
}

bool WizardAlbum::ReadCd() {
    Enter();
    if (ReadCDInformation(kFullRead, 0) != 1) {
        // album_ has not changed since Enter, so copying it back undoes anything the failed read
        // left in the buffer.
        ALB = album_;
        return false;
    }
    rt::Long total = 0;
    ALB.XCCD = rt::cd::CDDBDiscID(TrackPositionQueue(), total);
    ALB.TotalTime = total;
    Keep();
    return true;
}

void WizardAlbum::Lookup() {
    Enter();
    CDDBLookup();
    Keep();
}

bool WizardAlbum::CopyToSongs() {
    const AlbumRecord a = album_;
    // Upper-casing makes "Various Artists" and "various" both match, and the songs of such an
    // album keep their own artists.
    const bool keepArtists = rt::Upper(a.Artist.str()).find("VARIOUS") != std::string::npos;
    if (rt::BeginTransaction(kWait, {&Tunedeck}) != 0) {
        ShowWarningFor(15, "Tunedeck");
        return false;
    }
    int error = 0;
    Tunedeck.Clear();
    TUN.AlbumID = a.AlbumID;
    Tunedeck.SetAt(TUN_KeyAlbumID, 1);
    for (;;) {
        error = Tunedeck.Next();
        // Songs come in album order, so the first one with another AlbumID ends the run, as does
        // the end of the file. Both are normal ends, and error is zeroed so that the commit goes
        // ahead.
        if (error == rt::ErrNoRecord || (error == 0 && TUN.AlbumID != a.AlbumID)) {
            error = 0;
            break;
        }
        if (error != 0)
            break;
        TUN.Album = a.Album;
        TUN.FileNumber = a.FileNumber;
        TUN.CategoryID = static_cast<rt::Long>(a.CategoryID.Scaled());
        TUN.ReleaseDate = a.ReleaseDate;
        if (!keepArtists)
            TUN.Artist = a.Artist;
        if ((error = Tunedeck.Put()) != 0)
            break;
    }
    if (error == 0)
        error = rt::CommitTransaction();
    // A failed read, write or commit all arrive here, and the rollback leaves either every song
    // updated or none.
    if (error != 0) {
        rt::RollbackTransaction();
        ShowWarningFor(15, "Tunedeck");
        return false;
    }
    return true;
}

std::string SwapArtistNameOrder(std::string_view artist) {
    const std::string name(rt::RTrim(rt::LTrim(artist)));
    // A comma decides the direction: "Beatles, The" becomes "The Beatles", and "Beatles," with
    // nothing after the comma becomes just "Beatles".
    if (const auto comma = name.find(','); comma != std::string::npos) {
        const std::string given(rt::RTrim(rt::LTrim(std::string_view(name).substr(comma + 1))));
        const std::string surname(rt::RTrim(std::string_view(name).substr(0, comma)));
        if (given.empty())
            return surname;
        return given + " " + surname;
    }
    const auto blank = name.find(' ');
    // One word (or nothing) has no order to swap.
    if (blank == std::string::npos)
        return name;
    // Without a comma the split is at the first blank only, so "A B C" becomes "B C, A".
    const std::string rest(rt::LTrim(std::string_view(name).substr(blank + 1)));
    return rest + ", " + name.substr(0, blank);
}

void AddDefaultCategories() {
    Categories.Set();
    // Anything but ErrNoRecord returns, so a read error also leaves the file as it is.
    if (Categories.Next() != rt::ErrNoRecord)
        return;
    static const char* const names[] = {"Rock", "Pop", "Jazz", "Classical", "Country"};
    rt::Long id = 1;
    for (const char* name : names) {
        Categories.Clear();
        CAT.CategoryID = rt::Decimal<11>(id++);
        CAT.Category = name;
        if (Categories.Add() != 0) {
            ShowWarningFor(14, "Categories");
            return;
        }
    }
}

} // namespace tdp
