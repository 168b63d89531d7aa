// The quick-add windows' OK: the album, then one song per staged track.
#include "entry/quick_add_ok.h"

#include "core/files.h"
#include "core/warnings.h"
#include "entry/staged_tracks.h"
#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/data/datafile.h"

#include <chrono>
#include <optional>

namespace tdp {

namespace {

// Saves a quick-add window in one transaction. WriteAlbum settles the album id first; then each
// staged track becomes a song with that id and leaves the staging file. Reads and adds share the
// ALB and TUN buffers, so the code copies records before each lookup that would overwrite them and
// restores both at the end. A song that can't be added is noted and passed over, while a staging
// read or delete error undoes everything.
constexpr std::chrono::milliseconds kWait{2000};
constexpr std::string_view kVarious = "Various";

// What the album step leaves to be said once the transaction is over.
struct AlbumStep {
    rt::Long id = 0;
    bool added = false;
    bool duplicate = false;
    std::string error; // "Error adding album information:" text
    int failed = 0;    // a read or write error that ends the whole OK
};

// Looks up the key values now in ALB. Get overwrites the buffer on a hit, so the record being
// built is saved and put back.
bool AlbumHas(const rt::Key& key) {
    const rt::RecordCopy keep(Album);
    const bool found = Album.Get(key) == 0;
    keep.Restore(Album);
    return found;
}

// The album of this name and artist, or 0.
rt::Long ExistingAlbum(const std::string& album, const std::string& artist) {
    // Leaves ALB changed, so WriteAlbum calls it only when it no longer needs the record there.
    Album.Clear();
    ALB.Album = album;
    ALB.Artist = artist;
    return Album.Get(ALB_KEYALBUM) == 0 ? ALB.AlbumID : 0;
}

// Reads the last record in id order. A failed read gives 0, so numbering then starts at 1.
rt::Long HighestAlbumId() {
    Album.Set(ALB_KEYALBUMID);
    return Album.Previous() == 0 ? ALB.AlbumID : 0;
}

AlbumStep WriteAlbum(const QuickAddOk& ok) {
    AlbumStep step;
    const std::string artist = ok.compilation ? std::string(kVarious) : TUN.Artist.str();
    const std::string typed = TUN.Album.str();
    // With the box off no album is added; the songs join an existing album of this name and
    // artist, or get album id 0.
    if (!ok.addAlbum) {
        step.id = ExistingAlbum(typed, artist);
        return step;
    }
    rt::Long id = HighestAlbumId() + 1;
    Album.Clear();
    ALB.CDIdentifier = ok.cdIdentifier;
    ALB.Notes = TUN.Notes;
    ALB.FileNumber = TUN.FileNumber;
    ALB.Album = typed;
    ALB.Media = TUN.Media;
    ALB.ReleaseDate = TUN.ReleaseDate;
    ALB.CategoryID = TUN.CategoryID;
    ALB.Artist = artist;
    const AlbumRecord made = ALB;
    // Tries ids upward until a lookup finds no record: after a highest id of 41 it starts at 42.
    // Each lookup overwrites ALB, hence the copy in made.
    for (;;) {
        Album.Clear();
        ALB.AlbumID = id;
        if (Album.Get(ALB_KEYALBUMID) != 0)
            break;
        ++id;
    }
    ALB = made;
    ALB.AlbumID = id;
    // An identifier another album already holds is dropped, so that the album can still be added
    // without it.
    if (!ALB.CDIdentifier.empty() && AlbumHas(ALB_KEYCDIDENTIFIER))
        ALB.CDIdentifier = "";
    // A taken name gets a suffix: "Ballads" becomes "Ballads (Copy)". The artist key is tested
    // after this, with the changed name.
    if (AlbumHas(ALB_KEYALBUM))
        ALB.Album = std::string(rt::RTrim(typed)) + " (Copy)";
    if (AlbumHas(ALB_KEYARTIST)) {
        step.duplicate = true;
    } else if (Album.Add() == 0) {
        step.id = ALB.AlbumID;
        step.added = true;
        return step;
    } else {
        // The error text is fetched before the lookups below, which could replace it. They then
        // append the name of each key under which a record already exists, such as "[CD][Album]".
        std::string text = "Error adding album information:|" + rt::ErrorText() + "|";
        const AlbumRecord failed = ALB;
        const std::pair<const rt::Key*, const char*> keys[] = {{&ALB_KEYALBUMID, "[ID]"},
                                                               {&ALB_KEYCDIDENTIFIER, "[CD]"},
                                                               {&ALB_KEYALBUM, "[Album]"},
                                                               {&ALB_KEYARTIST, "[Artist]"}};
        for (const auto& [key, name] : keys) {
            ALB = failed;
            if (AlbumHas(*key))
                text += name;
        }
        step.error = text;
    }
    // No album was added: the songs go with the album of the typed name and artist when
    // there is one, never with a number no album holds.
    step.id = ExistingAlbum(typed, artist);
    return step;
}

rt::Long HighestSongId() {
    Tunedeck.Set(TUN_KEYID);
    return Tunedeck.Previous() == 0 ? TUN.ID : 0;
}

// The last five characters of the time as hours, minutes and seconds: "03:05".
std::string ShortHms(rt::Long time) {
    // The picture gives "00:03:05", and the last five characters are "03:05"; a text of five or
    // fewer is kept whole.
    const std::string hms = rt::Format(rt::Value(static_cast<std::int64_t>(time)), "@t4");
    return hms.size() > 5 ? hms.substr(hms.size() - 5) : hms;
}

} // namespace

QuickAddOutcome WriteQuickAdd(const QuickAddOk& ok) {
    QuickAddOutcome out;
    const TunedeckRecord song = TUN; // the window's record: every new song starts from it
    const AlbumRecord albumBuffer = ALB;

    std::vector<std::int64_t> staged;
    // The pointers are gathered before the transaction, so deleting tracks in the loop does not
    // disturb the walk.
    if (!StagedTrackPointers(ok.instance, staged)) {
        rt::Message("Error adding from Wizard:  " + rt::ErrorText(), "Error!");
        return out;
    }
    if (rt::BeginTransaction(kWait, {&Album, &Tunedeck, &AddWizard}) != 0) {
        ShowWarning(34, "Tunedeck", "Add");
        return out;
    }
    const AlbumStep album = WriteAlbum(ok);
    std::string readError;
    rt::Long id = HighestSongId() + 1;
    for (std::int64_t pointer : staged) {
        if (AddWizard.GetPointer(pointer) != 0) {
            readError = rt::ErrorText();
            break;
        }
        const AddWizardRecord track = AW;
        // Starting again from the window's record keeps one track's title, artist or time from
        // reaching the next: a track without a time gets the window's, not its predecessor's.
        TUN = song;
        TUN.AlbumID = album.id;
        TUN.TrackNumber = static_cast<rt::Byte>(track.Track.Scaled());
        TUN.Title = track.TITLE.empty() ? "Track " + std::to_string(track.Track.Scaled())
                                        : track.TITLE.str();
        if (ok.compilation)
            TUN.Artist = track.ARTIST;
        if (track.TIME != 0) {
            TUN.Time = track.TIME;
            TUN.AdditionalInformation1 = ShortHms(track.TIME);
        }
        TUN.ID = id;
        // The id is not used up by a failed add. With 500 as the highest id and the second of
        // three tracks failing, the songs get 501 and 502.
        if (Tunedeck.Add() != 0) {
            // The staged track stays, to be added again from a later window.
            out.failures.push_back("Track " + std::to_string(track.Track.Scaled()) + ": " +
                                   rt::ErrorText());
            continue;
        }
        ++id;
        ++out.songsAdded;
        // The staged track is read again so that Delete acts on it. If either step fails
        // everything is rolled back; otherwise the track would be both a song and still staged.
        if (AddWizard.GetPointer(pointer) != 0 || AddWizard.Delete() != 0) {
            readError = rt::ErrorText();
            break;
        }
    }
    // Commit is tried only when no read or delete failed. Its error text is taken before the
    // rollback, which could replace it.
    const bool committed = readError.empty() && rt::CommitTransaction() == 0;
    const std::string commitError = committed ? "" : rt::ErrorText();
    if (!committed)
        rt::RollbackTransaction();
    TUN = song;
    ALB = albumBuffer;
    if (!committed) {
        // After a rollback no song exists, so the count and the list of single failures no longer
        // apply.
        out.failures.clear();
        out.songsAdded = 0;
        rt::Message("Error adding from Wizard:  " + (readError.empty() ? commitError : readError) +
                        "||Nothing was saved.",
                    "Error!");
        return out;
    }
    out.committed = true;
    out.albumId = album.id;
    out.albumAdded = album.added;
    // These reports come after a successful commit: the songs are saved even when the album was a
    // duplicate or some tracks failed.
    if (album.duplicate)
        rt::Message("The artist and album information is a duplicate of information already "
                    "in the database",
                    "Warning");
    if (!album.error.empty())
        rt::Message(album.error, "Error");
    if (!out.failures.empty()) {
        std::string text = "Error adding to music database from Wizard:  ";
        for (const std::string& f : out.failures)
            text += "|" + f;
        rt::Message(text, "Error!");
    }
    return out;
}

} // namespace tdp
