// The song form's departures from the record-form family: its field checks, the lists of
// its drop combos, the automatic album, the category added on the spot, the swaps and the
// associated file.
#include "catalogue/songs/update_song.h"
#include "catalogue/songs/update_song_parts.h"
#include "core/calling.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/warnings.h"
#include "engines/choice_lists.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/os/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

#include <algorithm>
#include <string>

namespace tdp {

namespace {

// The tab a control of the form lives on.
int TabOf(int control) {
    // The enum lists the controls tab by tab, so comparing with the last control of each tab is
    // enough: kSongRating lies past kSongSide but not past kSongEndAbrupt, which gives 2. A new
    // control has to join its own tab's group in the enum, or its failed check would turn to the
    // wrong tab.
    if (control <= kSongSide)
        return 1;
    if (control <= kSongEndAbrupt)
        return 2;
    if (control <= kSongPerformance)
        return 3;
    if (control <= kSongInfo3)
        return 4;
    if (control == kSongNotes)
        return 5;
    return 6;
}

// A check that failed: the field is shown and takes the focus, which also ends an
// accept-all pass.
void FocusOn(rt::Window& w, int control) {
    // The sheet turns first, so that the field's tab is in front when the field takes the focus.
    if (w.Choice(kSongSheet) != TabOf(control))
        w.SetChoice(kSongSheet, TabOf(control));
    w.Display(control);
    w.Select(control);
}

bool AllBlank(std::string_view text) {
    return rt::Trim(text).empty();
}

// Adds a new album for the song, numbered highest + 1. False when it could not be added
// (shown): the song then keeps no album.
bool AddAlbumForSong(RecordForm& form) {
    Album.Set(ALB_KEYALBUMID);
    // Stepping back from the end of the id key reads the highest album: 41 there makes the new one
    // 42. An empty file answers ErrNoRecord, which counts as no error and leaves the id at 1.
    const int read = Album.Previous();
    rt::Long id = 1;
    if (read == 0)
        id = ALB.AlbumID + 1;
    int error = read == 0 || read == rt::ErrNoRecord ? 0 : read;
    if (error == 0) {
        // The buffer now holds the album just read; without the clear its other fields would be
        // stored in the new one.
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Notes = TUN.Notes;
        ALB.FileNumber = TUN.FileNumber;
        ALB.Artist = TUN.Artist;
        ALB.Album = TUN.Album;
        ALB.Media = TUN.Media;
        ALB.ReleaseDate = TUN.ReleaseDate;
        ALB.CategoryID.SetScaled(TUN.CategoryID);
        error = Album.Add();
    }
    if (error != 0) {
        const std::string text = "Unable to add album - " + rt::ErrorText();
        form.Ask([&] { return rt::Message(text, "Error!", rt::Icon::Exclamation); });
        return false;
    }
    TUN.AlbumID = ALB.AlbumID;
    return true;
}

// Finds or makes the album of a song that has none. A song without album and artist gets
// none: such an album could never be found again, so every OK would add another.
bool AutomaticAlbum(RecordForm& form) {
    // True means that OK may go on, not that the song has an album; only a failed add gives false.
    if (!AutoAddToAlbumsIsOn() || TUN.AlbumID != 0)
        return true;
    if (TUN.Album.empty() && TUN.Artist.empty())
        return true;
    ALB.Artist = TUN.Artist;
    ALB.Album = TUN.Album;
    if (Album.Get(ALB_KEYALBUM) == 0) {
        TUN.AlbumID = ALB.AlbumID;
        return true;
    }
    return AddAlbumForSong(form);
}

void ChooseFile(RecordForm& form, rt::Window& w) {
    // The dialog works on a copy, so a cancelled choice or a path over 128 characters leaves the
    // song's file name as it was.
    std::string file = TUN.AssociatedWAVFile.str();
    const bool chosen = form.Ask([&] {
        return rt::FileDialog("Select WAV File", file, "WAV Files|*.WAV") ? 1 : 0;
    }) != 0;
    // A longer path would name another file once cut to the field.
    if (chosen && rt::CharCount(file) <= 128)
        TUN.AssociatedWAVFile = file;
    EnableFileButtons(w);
    RefreshCategory(w);
}

void DefaultWithAlbum(RecordForm& form, rt::Window& w) {
    CallRequest = SelectRequest;
    const rt::Long answer = form.Ask([] {
        CallProcedure(kSelectAlbum);
        return CallResponse;
    });
    // CallResponse is shared by all calls. With the answer already copied, it is reset so that the
    // album list's "completed" is not taken for the song form's own result.
    CallResponse = ResponseCancelled;
    if (answer == ResponseCompleted)
        TransferAlbum(form.Request() == InsertRequest);
    // The category combo shows the album's category, which the check at OK then keeps.
    RefreshCategory(w);
}

} // namespace

std::string SwapNameOrder(std::string_view name) {
    const std::string text(rt::RTrim(name));
    const std::size_t comma = text.find(',');
    std::string swapped = text;
    // A comma decides before a blank does. "Mary Ann Jones" has only blanks and splits at the
    // first, giving "Ann Jones, Mary"; swapped again, the comma brings "Mary Ann Jones" back.
    if (const std::size_t blank = text.find(' '); comma != std::string::npos)
        swapped = std::string(rt::Trim(text.substr(comma + 1))) + " " + text.substr(0, comma);
    else if (blank != std::string::npos)
        swapped = std::string(rt::Trim(text.substr(blank))) + ", " + text.substr(0, blank + 1);
    return std::string(rt::RTrim(swapped));
}

// An insert takes over every album value, even an empty one. Otherwise notes, file number, artist,
// release date and category only fill gaps, so what the user entered stays.
void TransferAlbum(bool insert) {
    if (insert || AllBlank(TUN.Notes))
        TUN.Notes = ALB.Notes;
    if (insert || TUN.FileNumber.empty())
        TUN.FileNumber = ALB.FileNumber;
    if (insert || TUN.Artist.empty())
        TUN.Artist = ALB.Artist;
    if (insert || TUN.ReleaseDate == 0)
        TUN.ReleaseDate = ALB.ReleaseDate;
    if (insert || TUN.CategoryID == 0)
        TUN.CategoryID = static_cast<rt::Long>(ALB.CategoryID.Scaled());
    // These tie the song to its album and are replaced in either case; a GLO_Side of 0 means side
    // 1.
    TUN.Album = ALB.Album;
    TUN.Media = ALB.Media;
    TUN.AlbumID = ALB.AlbumID;
    TUN.Side = GLO_Side != 0 ? GLO_Side : 1;
}

bool LoadMedia(SongCall& call, rt::Window& w) {
    if (!LoadMediaChoices(call.media, w, kSongMedia))
        return false;
    // An empty list blanks the song's media and an empty media takes the first entry. A value that
    // is not in the list stays, for CheckMedia to judge.
    if (call.media.empty())
        TUN.Media = "";
    else if (TUN.Media.empty())
        TUN.Media = call.media.front();
    w.Display(kSongMedia);
    return true;
}

bool LoadCategories(SongCall& call, rt::Window& w) {
    return LoadCategoryChoices(call.categories, w, kSongCategory);
}

void RefreshCategory(rt::Window& w) {
    // The combo's buffer may hold a typed name that is still unchecked; reading the stored
    // category over it would lose the entry.
    if (w.InAcceptAll())
        return;
    CAT.CategoryID.SetScaled(TUN.CategoryID);
    // A song without a category, or with an id that cannot be read, shows an empty combo instead
    // of the category read before.
    if (Categories.Get(CAT_KeyCategoryID) != 0)
        Categories.Clear();
    w.Display();
}

void EnableFileButtons(rt::Window& w) {
    const bool named = !TUN.AssociatedWAVFile.empty();
    for (int n : {kSongWavPlay, kSongWavPlayer, kSongWavOpen})
        w.Enable(n, named);
}

bool CheckMedia(RecordForm& form, rt::Window& w) {
    const SongCall& call = CallOf(form);
    // Case is ignored here and the list's spelling is taken over, so "cd" becomes "CD" if that is
    // listed. The read of the media file below still decides whether the value is valid.
    const auto listed = std::find_if(call.media.begin(), call.media.end(), [](const auto& m) {
        return rt::EqualFolded(m, TUN.Media.str());
    });
    if (listed != call.media.end())
        TUN.Media = *listed;
    MED.Media = TUN.Media;
    if (Media.Get(MED_KeyMedia) != 0) {
        form.Ask([] { return ShowWarning(11, "Media", "Media"); });
        FocusOn(w, kSongMedia);
        return false;
    }
    w.Display(kSongMedia);
    return true;
}

bool CheckCategory(RecordForm& form, rt::Window& w) {
    // The name is copied because the reads and the clear further down overwrite the category
    // buffer it was typed into.
    const std::string typed = CAT.Category.str();
    if (typed.empty()) {
        TUN.CategoryID = 0;
        return true;
    }
    const SongCall& call = CallOf(form);
    for (const auto& [name, id] : call.categories)
        if (rt::EqualFolded(name, typed)) {
            // The song stores only the id; the name goes back into the buffer in its listed
            // spelling.
            TUN.CategoryID = id;
            CAT.Category = name;
            return true;
        }
    FocusOn(w, kSongCategory);
    const rt::Long answer = form.Ask([] {
        return rt::Message("Add new category?", "Category not found", rt::Icon::Question,
                           rt::ButtonYes | rt::ButtonNo);
    });
    if (answer != rt::ButtonYes)
        return false;
    // Added at once, outside the song's own write: it stays when the form is cancelled.
    Categories.Set(CAT_KeyCategoryID);
    const int read = Categories.Previous();
    // Numbered like a new album: one above the highest id, or 1 in an empty file.
    const std::int64_t id = read == 0 ? CAT.CategoryID.Scaled() + 1 : 1;
    int error = read == 0 || read == rt::ErrNoRecord ? 0 : read;
    if (error == 0) {
        Categories.Clear();
        CAT.CategoryID.SetScaled(id);
        CAT.Category = typed;
        error = Categories.Add();
    }
    if (error != 0) {
        const std::string text = "Unable to add category - " + rt::ErrorText();
        form.Ask([&] { return rt::Message(text, "Error!"); });
    }
    CAT.Category = typed;
    // The name is set again after the reload, so that the combo keeps the typed text whatever the
    // reload leaves in the shared buffer.
    LoadCategories(CallOf(form), w);
    CAT.Category = typed;
    // Even after a successful add the check fails for now, which stops an OK in progress. The
    // posted event has the combo accepted again; the name is then found in the reloaded list and
    // its id goes into the song.
    w.Post(rt::Event::Accepted, kSongCategory);
    return false;
}

bool CheckRanges(RecordForm& form, rt::Window& w, int control) {
    struct Range {
        int control;
        rt::Long value;
        rt::Long high;
        const char* subject;
        const char* detail;
    };
    const Range ranges[] = {
        {kSongTrack, TUN.TrackNumber, 99, "Track", "0 and 99"},
        {kSongChart, TUN.ChartNumber, 100, "Chart", "0 and 100"},
        {kSongRating, TUN.Rating, 10, "TUN:Rating", "0 and 10"},
    };
    // Only the row of the given control is tested and both limits are allowed: track 99 passes,
    // 100 fails. A control without a row passes.
    for (const Range& r : ranges)
        if (r.control == control && (r.value < 0 || r.value > r.high)) {
            form.Ask([&] { return ShowWarning(10, r.detail, r.subject); });
            FocusOn(w, control);
            return false;
        }
    return true;
}

bool CheckAll(RecordForm& form, rt::Window& w) {
    // The category combo edits the shared category buffer: take what it shows.
    w.Update(kSongCategory);
    // The first failed check ends the run, so the user gets one message and the focus stays on
    // that field. A disabled media combo is left out, as the user could not correct it.
    if (!w.Disabled(kSongMedia) && !CheckMedia(form, w))
        return false;
    if (!CheckCategory(form, w))
        return false;
    for (int control : {kSongTrack, kSongChart, kSongRating})
        if (!CheckRanges(form, w, control))
            return false;
    return true;
}

void PressSongOk(RecordForm& form, rt::Window& w) {
    FormAnswer = "OK";
    // The album comes before the family's OK because it puts its id into the song's buffer, which
    // has to be complete when the record is written.
    if (!AutomaticAlbum(form)) {
        // Nothing is written while the song's album could not be made.
        FocusOn(w, kSongAlbum);
        return;
    }
    form.PressOk();
}

bool PressSongButton(RecordForm& form, rt::Window& w, int control) {
    switch (control) {
    case kSongSwapName:
        TUN.Artist = SwapNameOrder(TUN.Artist.str());
        w.Display();
        return true;
    case kSongSwapArtistTitle: {
        // The copy keeps the artist while the title is written over it.
        const std::string artist = TUN.Artist.str();
        TUN.Artist = TUN.Title.str();
        TUN.Title = artist;
        w.Display();
        return true;
    }
    case kSongWavBrowse:
        ChooseFile(form, w);
        return true;
    case kSongWavPlay: {
        const std::string file = TUN.AssociatedWAVFile.str();
        if (!rt::PlaySoundFile(file))
            form.Ask([&] { return rt::Message("Could not play " + file + ".", "Error"); });
        return true;
    }
    case kSongWavPlayer:
        rt::ShellOpenFile(TUN.AssociatedWAVFile.str(), "play", 0);
        return true;
    case kSongWavOpen:
        rt::ShellOpenFile(TUN.AssociatedWAVFile.str(), "open", 0);
        return true;
    case kSongDefaultAlbum:
        DefaultWithAlbum(form, w);
        return true;
    default:
        return false;
    }
}

} // namespace tdp
