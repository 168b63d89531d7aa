// The album form: one album with the live list of its songs.
#include "catalogue/albums/update_album.h"

#include "catalogue/albums/album_songs.h"
#include "catalogue/albums/update_album_parts.h"
#include "catalogue/picklists/select_lists.h"
#include "catalogue/songs/update_song.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "core/warnings.h"
#include "engines/choice_lists.h"
#include "engines/form_calls.h"
#include "engines/record_form.h"
#include "entry/cddb_lookup.h"
#include "entry/read_cd_information.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/os/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace tdp {

namespace {

using CallEntry = RunningCall<AlbumCall>;

// Binds most entry controls straight to the shared ALB buffer, so an edit lands in the record
// without copying. In() ties a control to its tab; OK and Cancel are declared without it and so
// belong to no tab.
void Controls(rt::Window& w) {
    w.SetFont("MS Sans Serif", 8);
    w.Sheet(kAlbumSheet, {4, 4, 452, 200});
    w.Tab(kAlbumTabGeneral, kAlbumSheet, "General");
    w.Tab(kAlbumTabSongs, kAlbumSheet, "Songs");
    w.Tab(kAlbumTabNotes, kAlbumSheet, "Notes");
    w.Tab(kAlbumTabFiles, kAlbumSheet, "Associated Files");
    w.Tab(kAlbumTabCd, kAlbumSheet, "Compact Disc");
    w.Tab(kAlbumTabOther, kAlbumSheet, "Other");

    const int general = kAlbumTabGeneral;
    w.Prompt(kAlbumArtistPrompt, "&Artist:", {12, 26, 54, 10}).In(general);
    w.Entry(kAlbumArtist, ALB.Artist, "@s50", {68, 26, 200, 10}).Tip("Artist").In(general);
    w.Button(kAlbumSwapName, "", {272, 25, 14, 12})
        .Icon("RORURE.ICO")
        .Tip("Swap order of artist name")
        .In(general);
    w.Prompt(kAlbumAlbumPrompt, "A&lbum:", {12, 40, 54, 10}).In(general);
    w.Entry(kAlbumAlbum, ALB.Album, "@s50", {68, 40, 200, 10}).Tip("Album").In(general);
    w.Button(kAlbumSwapArtistAlbum, "", {272, 39, 14, 12})
        .Icon("VCRUP.ICO")
        .Tip("Swap artist and title")
        .In(general);
    w.Prompt(kAlbumMediaPrompt, "&Media:", {12, 55, 54, 10}).In(general);
    w.DropCombo(kAlbumMedia, rt::Bind(ALB.Media), {68, 54, 100, 12}).Tip("Media").In(general);
    // The combo is bound to CAT.Category because the album stores only CategoryID. RefreshCategory
    // turns the number into a name for display, and CheckCategory turns the name back into a
    // number.
    w.Prompt(kAlbumCategoryPrompt, "&Category:", {12, 70, 54, 10}).In(general);
    w.DropCombo(kAlbumCategory, rt::Bind(CAT.Category), {68, 69, 130, 12})
        .Tip("Category")
        .In(general);
    w.Prompt(kAlbumFileNumberPrompt, "&File Number:", {12, 85, 54, 10}).In(general);
    w.Entry(kAlbumFileNumber, ALB.FileNumber, "@s20", {68, 85, 100, 10})
        .Tip("File Number")
        .In(general);
    w.Prompt(kAlbumReleasePrompt, "&Release Date:", {12, 99, 54, 10}).In(general);
    w.Entry(kAlbumRelease, ALB.ReleaseDate, "@d2", {68, 99, 60, 10}).Tip("Release").In(general);

    const int songs = kAlbumTabSongs;
    // The alerted keys and the double click reach the program as events, which Departures offers
    // to the song list first. Drag and drop carry the same "Songs" id, so this list accepts what
    // it gives out itself.
    w.List(kAlbumSongList, {10, 22, 440, 130})
        .Immediate()
        .Alert(rt::key::MouseLeft2)
        .Alert(rt::key::Insert)
        .Alert(rt::key::Delete)
        .Alert(rt::key::CtrlEnter)
        .Alert(rt::key::AnyCharacter)
        .DragId("Songs")
        .DropId("Songs")
        .In(songs);
    w.Button(kAlbumSongAdd, "&Add", {10, 156, 40, 14}).In(songs);
    w.Button(kAlbumSongCopy, "Cop&y", {52, 156, 40, 14}).Tip("Copy record").In(songs);
    w.Button(kAlbumSongChange, "&Change", {94, 156, 40, 14}).In(songs);
    w.Button(kAlbumSongDelete, "&Delete", {136, 156, 40, 14}).In(songs);
    w.Button(kAlbumEditAll, "Edit All Son&gs", {178, 156, 60, 14}).In(songs);
    w.Button(kAlbumMoveUp, "", {242, 156, 16, 14})
        .Icon("vsmoveup.ico")
        .Tip("Move record up one")
        .In(songs);
    w.Button(kAlbumMoveTop, "", {260, 156, 16, 14})
        .Icon("vsmoveBg.ico")
        .Tip("Move record to the top")
        .In(songs);
    w.Button(kAlbumMoveDown, "", {278, 156, 16, 14})
        .Icon("vsmovedn.ico")
        .Tip("Move record down one")
        .In(songs);
    w.Button(kAlbumMoveBottom, "", {296, 156, 16, 14})
        .Icon("vsmovEnd.ico")
        .Tip("Move record to the bottom")
        .In(songs);
    w.Button(kAlbumReadCdInfo, "Read CD &Information", {10, 174, 84, 14})
        .Icon("Note.ico")
        .In(songs);
    w.Button(kAlbumCascade, "Cascade", {98, 174, 50, 14}).In(songs);
    w.Prompt(kAlbumSidePrompt, "Side/Disc:", {320, 158, 36, 10}).In(songs);
    // The side is a global rather than a field of the album: it is not saved with the record, and
    // Opened sets it to 1 for each form.
    w.Spin(kAlbumSide, GLO_Side, 0, 99, {358, 157, 30, 12}).Picture("@n2b").In(songs);
    w.Button(kAlbumReassign, "Re-assign Songs", {390, 174, 60, 14}).In(songs);

    w.TextBox(kAlbumNotes, ALB.Notes, {12, 24, 436, 172}).In(kAlbumTabNotes);

    const int files = kAlbumTabFiles;
    w.Prompt(kAlbumWavPrompt, "WAV/MP3 File:", {12, 28, 54, 10}).In(files);
    w.Entry(kAlbumWav, ALB.AssociatedWAVFile, "@s128", {68, 28, 240, 10}).Tip("WAV File").In(files);
    w.Button(kAlbumWavBrowse, "...", {312, 27, 18, 12}).Tip("Browse and select").In(files);
    w.Button(kAlbumWavPlay, "", {334, 25, 20, 16}).Icon("NOTE.ICO").Tip("Play WAV file").In(files);
    w.Button(kAlbumWavPlayer, "", {358, 25, 20, 16})
        .Icon("SMM_PLAY.ICO")
        .Tip("Play using associated player (Windows Explorer File Type)")
        .In(files);
    w.Button(kAlbumWavOpen, "", {382, 25, 20, 16})
        .Icon("Open.ico")
        .Tip("Open using Windows Explorer")
        .In(files);
    w.Prompt(kAlbumImagePrompt, "Image:", {12, 46, 54, 10}).In(files);
    w.Entry(kAlbumImage, ALB.AssociatedImage, "@s128", {68, 46, 240, 10})
        .Tip("Image File")
        .In(files);
    w.Button(kAlbumImageBrowse, "...", {312, 45, 18, 12}).Tip("Browse and select").In(files);
    w.Image(kAlbumPicture, "", {68, 62, 160, 110}).In(files);
    w.Prompt(kAlbumPlaylistPrompt, "Playlist:", {12, 180, 54, 10}).In(files);
    w.Entry(kAlbumPlaylist, ALB.Playlist, "@s70", {68, 180, 240, 10}).Tip("Playlist").In(files);

    const int cd = kAlbumTabCd;
    w.Group(kAlbumCdGroup, "Tunedeck Pro CD Information", {12, 24, 300, 40}).In(cd);
    w.Button(kAlbumCdRead, "Read", {20, 40, 40, 14}).In(cd);
    w.Prompt(kAlbumCdSerialPrompt, "CD Serial #:", {70, 42, 50, 10}).In(cd);
    w.Entry(kAlbumCdSerial, ALB.CDIdentifier, "@s24", {122, 42, 120, 10})
        .Tip("CD Serial Number")
        .In(cd);
    w.Group(kAlbumCddbGroup, "CDDB (Internet)", {12, 70, 300, 36}).In(cd);
    w.Prompt(kAlbumXccdPrompt, "ID:", {20, 86, 20, 10}).In(cd);
    w.Entry(kAlbumXccd, ALB.XCCD, "@s32", {42, 86, 150, 10}).Tip("CDDB Number (Internet)").In(cd);
    w.Button(kAlbumCddbLookup, "Look Up", {200, 84, 50, 14})
        .Tip("Look the disc up in the CD database")
        .In(cd);

    const int other = kAlbumTabOther;
    w.Prompt(kAlbumRecordingPrompt, "Recording:", {12, 24, 60, 10}).In(other);
    w.TextBox(kAlbumRecording, ALB.Recording, {12, 35, 436, 50})
        .Tip("Recording Information")
        .In(other);
    w.Prompt(kAlbumPerformancePrompt, "Performance:", {12, 90, 60, 10}).In(other);
    w.TextBox(kAlbumPerformance, ALB.Performance, {12, 101, 436, 60}).Tip("Performance").In(other);
    w.Prompt(kAlbumRatingPrompt, "Rating:", {12, 168, 40, 10}).In(other);
    // The spin itself lets through 0 to 255; the limit of 10 is enforced by CheckRating, both when
    // the field is accepted and at completion.
    w.Spin(kAlbumRating, ALB.Rating, 0, 255, {54, 167, 30, 12})
        .Picture("@n2b")
        .Tip("Rating")
        .In(other);

    w.Button(kAlbumOk, "&OK", {350, 208, 50, 14}).Icon("OK.ICO").Default();
    w.Button(kAlbumCancel, "Cancel", {406, 208, 50, 14}).Icon("CANCEL.ICO");
}

// Finds a control's tab by comparing its number with the last control of each tab, so it depends
// on UpdateAlbumControl listing the controls tab by tab. kAlbumMedia lies before kAlbumRelease and
// gives 1; kAlbumRating passes every test and gives 6. A new control placed outside its tab's
// block would make FocusOn open the wrong tab.
int TabOf(int control) {
    if (control <= kAlbumRelease)
        return 1;
    if (control <= kAlbumReassign)
        return 2;
    if (control == kAlbumNotes)
        return 3;
    if (control <= kAlbumPlaylist)
        return 4;
    if (control <= kAlbumCddbLookup)
        return 5;
    return 6;
}

// Turns the sheet to the control's tab before selecting it, because a check at completion may
// reject a field on a tab that is not on show.
void FocusOn(rt::Window& w, int control) {
    if (w.Choice(kAlbumSheet) != TabOf(control))
        w.SetChoice(kAlbumSheet, TabOf(control));
    w.Display(control);
    w.Select(control);
}

// A copy starts as "<name> - Copy" with no CD serial number; every new album is this year's.
bool Prime(RecordForm&) {
    // A title already in the buffer is the sign of a copy, since a plain insert starts from a
    // cleared record. Trailing blanks go first, so "Blue   " becomes "Blue - Copy". The serial
    // number is emptied because ALB_KEYCDIDENTIFIER is among the unique keys, and the copy would
    // otherwise clash with its source.
    if (!ALB.Album.empty()) {
        ALB.Album = std::string(rt::RTrim(ALB.Album.str())) + " - Copy";
        ALB.CDIdentifier = "";
    }
    ALB.ReleaseDate = rt::YearOf(rt::Today());
    return true;
}

// Fills the drop list and gives an album without a medium the first one listed. A medium already
// set is kept here even if the list lacks it; CheckMedia decides about it later. With no media at
// all the field is blanked. False means the list could not be loaded, and the window then closes.
bool LoadMedia(AlbumCall& call, rt::Window& w) {
    if (!LoadMediaChoices(call.media, w, kAlbumMedia))
        return false;
    if (call.media.empty())
        ALB.Media = "";
    else if (ALB.Media.empty())
        ALB.Media = call.media.front();
    w.Display(kAlbumMedia);
    return true;
}

// Keeps the name and number pairs in the call, where CheckCategory looks up the typed name without
// reading the file again.
bool LoadCategories(AlbumCall& call, rt::Window& w) {
    return LoadCategoryChoices(call.categories, w, kAlbumCategory);
}

// The category box shows the album's category.
void RefreshCategory(rt::Window& w) {
    Categories.Clear();
    CAT.CategoryID = ALB.CategoryID;
    // Number 0 stands for no category and is not looked up. If the lookup fails, the buffer is
    // cleared again so that the box shows blank and the searched number does not linger in the
    // shared record.
    if (ALB.CategoryID.Scaled() == 0 || Categories.Get(CAT_KeyCategoryID) != 0)
        Categories.Clear();
    w.Display(kAlbumCategory);
}

// The three buttons need a file name; a field holding nothing but blanks counts as unnamed.
void EnableFileButtons(rt::Window& w) {
    const bool named = !rt::Trim(ALB.AssociatedWAVFile.str()).empty();
    for (int n : {kAlbumWavPlay, kAlbumWavPlayer, kAlbumWavOpen})
        w.Enable(n, named);
}

// Called on opening, after the image field is accepted and after a file is chosen, so the picture
// follows the field. An empty field passes an empty name.
void ShowPicture(rt::Window& w) {
    w.SetImage(kAlbumPicture, std::string(rt::RTrim(ALB.AssociatedImage.str())));
}

// Settles the medium in two steps: the loaded list corrects the spelling, then the Media file
// decides whether it exists. With "CD" in the list, a typed "cd" is stored as "CD". A medium
// missing from the list but present in the file still passes.
bool CheckMedia(RecordForm& form, rt::Window& w) {
    const AlbumCall& call = AlbumCallOf(form);
    const auto listed = std::find_if(call.media.begin(), call.media.end(), [](const auto& m) {
        return rt::EqualFolded(m, ALB.Media.str());
    });
    if (listed != call.media.end())
        ALB.Media = *listed;
    MED.Media = ALB.Media;
    if (Media.Get(MED_KeyMedia) != 0) {
        // The answer to the warning only chooses whether the focus returns to the field. The check
        // fails either way.
        if (form.Ask([] { return ShowWarning(11, "Media", "Media"); }) != 0)
            FocusOn(w, kAlbumMedia);
        return false;
    }
    w.Display(kAlbumMedia);
    return true;
}

// Translates the name in the category box into ALB.CategoryID, ignoring case, and puts the listed
// spelling back in the box. An empty box is valid and stores 0.
bool CheckCategory(RecordForm& form, rt::Window& w) {
    const std::string typed(rt::RTrim(CAT.Category.str()));
    if (typed.empty()) {
        ALB.CategoryID = 0;
        return true;
    }
    for (const auto& [name, id] : AlbumCallOf(form).categories)
        if (rt::EqualFolded(name, typed)) {
            ALB.CategoryID = id;
            CAT.Category = name;
            w.Display(kAlbumCategory);
            return true;
        }
    // An unknown name brings no warning, just the focus back on the box. ALB.CategoryID keeps its
    // earlier value, so the name shown and the number stored differ until the box is corrected.
    FocusOn(w, kAlbumCategory);
    return false;
}

bool CheckRating(RecordForm& form, rt::Window& w) {
    // Only the upper limit needs a test, as the spin starts at 0. A rating of 10 passes and 11
    // brings the warning.
    if (ALB.Rating <= 10)
        return true;
    if (form.Ask([] { return ShowWarning(10, "0 and 10", "Rating"); }) != 0)
        FocusOn(w, kAlbumRating);
    return false;
}

// The pass reaches the controls of the tab on show only: the checks run again at completion.
bool CheckAll(RecordForm& form, rt::Window& w) {
    // The category combo edits the shared category buffer: take what it shows.
    w.Update(kAlbumCategory);
    // The chain stops at the first failure, so the user gets one warning at a time and the focus
    // is not moved on by a later check.
    return CheckMedia(form, w) && CheckCategory(form, w) && CheckRating(form, w);
}

// Serves both browse buttons; wav picks the field and the dialog. The dialog works on a local
// copy, so cancelling leaves the field alone. A path of 128 characters is stored, while one of 129
// is dropped without a message and the field keeps its value.
void ChooseFile(RecordForm& form, rt::Window& w, bool wav) {
    auto& field = wav ? ALB.AssociatedWAVFile : ALB.AssociatedImage;
    std::string file = field.str();
    // Ask returns a number, so the dialog's yes or no is turned into 1 or 0. The field is assigned
    // after Ask has returned, when the form has its own record back in ALB.
    const bool chosen = form.Ask([&] {
        return (wav ? rt::FileDialog("Select WAV File", file, "WAV Files|*.WAV")
                    : rt::FileDialog("Choose a File", file, "All Files|*.*"))
                   ? 1
                   : 0;
    }) != 0;
    // A longer path would name another file once cut to the field.
    if (chosen && rt::CharCount(file) <= 128)
        field = file;
    // Both refreshes run whichever file was chosen, and after a cancelled dialog too; they merely
    // bring the window in line with the fields.
    EnableFileButtons(w);
    ShowPicture(w);
    w.Display();
}

// Runs a CD feature: it reads the disc into the shared album buffer, which becomes the
// form's record afterwards (the form keeps its record apart from other windows meanwhile).
// The songs it wrote are listed again.
rt::Long RunCdFeature(RecordForm& form, rt::Window& w, const std::function<rt::Long()>& feature) {
    AlbumRecord after;
    // The result has to be copied inside the lambda: once Ask returns, ALB holds the form's own
    // record again and what the feature wrote there is gone. The assignment after Ask then makes
    // the copy the form's record.
    const rt::Long result = form.Ask([&] {
        const rt::Long r = feature();
        after = ALB;
        return r;
    });
    ALB = after;
    // Runs even when the feature returned 0, so songs written before it gave up are shown as well.
    ReloadSongs(form);
    w.Display();
    return result;
}

// A full read of the disc; then the disc id, which also sets the album's total time.
rt::Long ReadWholeDisc() {
    // The disc id is worked out only after a successful read, because it is computed from the
    // track positions. When this runs through RunCdFeature, both the id and the total time are in
    // ALB before the copy is taken.
    const rt::Long read = ReadCDInformation(kFullRead, 0);
    if (read)
        ALB.XCCD = rt::cd::CDDBDiscID(TrackPositionQueue(), ALB.TotalTime);
    return read;
}

// The quick read of the CD tab: tells whether the disc gave this album a new identifier.
void ReadIdentification(RecordForm& form, rt::Window& w) {
    // Taken before the read because RunCdFeature replaces the whole ALB record, the old identifier
    // included.
    const std::string kept(ALB.CDIdentifier.str());
    // A result of 0 ends here without a message, so "not updated" means that a read succeeded and
    // gave the identifier the album already had.
    if (!RunCdFeature(form, w, [] { return ReadCDInformation(kQuickRead, 0); }))
        return;
    const bool changed = std::string(ALB.CDIdentifier.str()) != kept;
    form.Ask([&] {
        return rt::Message(changed ? "CD Identification updated."
                                   : "CD Identification not updated.",
                           "Process complete");
    });
}

// Carries out the form's own buttons and tells whether the control was one of them. Controls it
// does not know, such as OK and Cancel, give false and stay with the record form.
bool PressButton(RecordForm& form, rt::Window& w, int control) {
    switch (control) {
    case kAlbumSwapName:
        ALB.Artist = SwapNameOrder(ALB.Artist.str());
        w.Display();
        return true;
    case kAlbumSwapArtistAlbum: {
        // The artist is saved as a separate string first, since the next line overwrites the field
        // it comes from.
        const std::string artist(ALB.Artist.str());
        ALB.Artist = ALB.Album.str();
        ALB.Album = artist;
        w.Display();
        return true;
    }
    case kAlbumWavBrowse:
    case kAlbumImageBrowse:
        ChooseFile(form, w, control == kAlbumWavBrowse);
        return true;
    case kAlbumWavPlay: {
        const std::string file(rt::RTrim(ALB.AssociatedWAVFile.str()));
        // Playing happens inside the program, and a failure is reported. The two cases below hand
        // the file to the desktop instead, with the verb "play" or "open", and do not look at the
        // result.
        if (!rt::PlaySoundFile(file))
            form.Ask([&] { return rt::Message("Could not play " + file + ".", "Error"); });
        return true;
    }
    case kAlbumWavPlayer:
        rt::ShellOpenFile(ALB.AssociatedWAVFile.str(), "play", 0);
        return true;
    case kAlbumWavOpen:
        rt::ShellOpenFile(ALB.AssociatedWAVFile.str(), "open", 0);
        return true;
    case kAlbumCdRead:
        ReadIdentification(form, w);
        return true;
    case kAlbumReadCdInfo:
        // The return value is not used: whatever the read left in ALB becomes the record, and no
        // closing message follows as it does in ReadIdentification.
        RunCdFeature(form, w, ReadWholeDisc);
        return true;
    case kAlbumCddbLookup:
        RunCdFeature(form, w, [] {
            CDDBLookup();
            return rt::Long{0};
        });
        return true;
    default:
        return false;
    }
}

// The ditto key: the field with the focus takes the same field of the last album completed.
// The three text controls take the key but receive nothing.
constexpr int kDittoControls[] = {kAlbumArtist,      kAlbumAlbum,    kAlbumMedia, kAlbumFileNumber,
                                  kAlbumRelease,     kAlbumNotes,    kAlbumWav,   kAlbumImage,
                                  kAlbumPlaylist,    kAlbumCdSerial, kAlbumXccd,  kAlbumRecording,
                                  kAlbumPerformance, kAlbumRating};

bool Ditto(RecordForm& form, rt::Window& w, int control) {
    if (control == kAlbumNotes || control == kAlbumRecording || control == kAlbumPerformance)
        return true;
    // The member's field table links the control to its field name, which serves both to find the
    // column and to fetch the remembered value. A control without an entry there, such as the
    // category combo, ends in false.
    for (const RecordFormField& f : form.Member().fields) {
        if (f.control != control)
            continue;
        const int field = Album.Decl().FieldIndex(f.field);
        const std::string value = RecordForm::DittoValue(form.Member().name, f.field);
        // Remembered values are kept as text. A text field takes them as they are; for any other
        // field they are converted first, so "7" is stored in the rating as the number 7.
        if (Album.Decl().fields[static_cast<std::size_t>(field)].IsText())
            Album.SetField(field, rt::Value(value));
        else
            Album.SetField(field, rt::Value(rt::TextToInt(value)));
        w.Display();
        return true;
    }
    return false;
}

void Opened(RecordForm& form, rt::Window& w) {
    // Both key codes are alerted on each ditto control, and Departures treats them alike. A
    // control left out of the list would not send the key to the form.
    for (int control : kDittoControls) {
        w.SetAlert(control, rt::key::CtrlQuoteLeft);
        w.SetAlert(control, rt::key::CtrlApostrophe);
    }
    SongFormMode = 1;
    GLO_Side = 1;
    ShowPicture(w);
    EnableFileButtons(w);
    // Creates the list that SongListEvent and ReloadSongs work with; until this has run, both do
    // nothing.
    OpenSongList(form, w);
}

// Gives the song list the first look at each event, then handles what the album form adds to the
// record form. True claims the event; false leaves it to the record form's usual handling.
bool Departures(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    if (SongListEvent(form, ev))
        return true;
    AlbumCall& call = AlbumCallOf(form);
    switch (ev.event) {
    case rt::Event::OpenWindow:
        // Without its two choice lists the form cannot be used, so a failed load posts the close.
        // RefreshCategory comes after both loads because loading may leave the category buffer on
        // another record.
        if (!LoadMedia(call, w) || !LoadCategories(call, w)) {
            w.Post(rt::Event::CloseWindow);
            return true;
        }
        RefreshCategory(w);
        return false;
    case rt::Event::GainFocus:
        // The category buffer is shared with other windows, so it may hold another record when
        // this window becomes active again. It is filled afresh from ALB.CategoryID.
        RefreshCategory(w);
        return false;
    case rt::Event::Accepted:
        switch (ev.control) {
        case kAlbumMedia:
            CheckMedia(form, w);
            return true;
        case kAlbumCategory:
            CheckCategory(form, w);
            return true;
        case kAlbumRating:
            CheckRating(form, w);
            return true;
        case kAlbumWav:
            EnableFileButtons(w);
            return true;
        case kAlbumImage:
            ShowPicture(w);
            return true;
        default:
            // The accept-all pass sends Accepted for controls nobody pressed. Without this test it
            // would swap names, open dialogs or read the disc while the form is merely being
            // validated.
            return !ev.inAcceptAll && PressButton(form, w, ev.control);
        }
    case rt::Event::Completed:
        // The result is inverted: a failed check claims the event with true, which holds back the
        // completion.
        return !CheckAll(form, w);
    case rt::Event::AlertKey:
        if (ev.keyCode == rt::key::CtrlQuoteLeft || ev.keyCode == rt::key::CtrlApostrophe)
            return Ditto(form, w, ev.control);
        return false;
    case rt::Event::Selected:
        // Reading the disc fills an empty CD-database number.
        if (ev.control == kAlbumXccd && rt::Trim(ALB.XCCD.str()).empty())
            RunCdFeature(form, w, [] { return ReadCDInformation(kFullRead, 0); });
        return false;
    case rt::Event::CloseWindow:
    case rt::Event::CloseDown:
        // A new album that goes away takes the songs filed under its number along (or
        // leaves them without an album): the next new album gets the same number.
        if (form.Request() == InsertRequest && form.Response() != ResponseCompleted) {
            // Only closing the window itself asks the user. CloseDown goes ahead without a
            // question, and a refusal there does not keep the form open.
            const bool ask = ev.event == rt::Event::CloseWindow;
            // Copied before Ask, since ALB is not certain to hold this form's record while the
            // question is on screen.
            const rt::Long id = ALB.AlbumID;
            const bool released =
                form.Ask([&] { return ReleaseSongsOfCancelledAlbum(id, ask) ? 1 : 0; }) != 0;
            // A refusal keeps the window open and returns before the layout is saved, so the form
            // carries on as if nothing had been closed.
            if (!released && ask) {
                w.KeepOpen();
                return true;
            }
        }
        // The list does not exist when the window never got as far as Opened.
        if (call.songs)
            call.songs->SaveLayout();
        return false;
    default:
        return false;
    }
}

const RecordFormMember& Member() {
    // Built on the first call and shared by all later forms, so nothing belonging to a single call
    // may go in here. Such state lives in AlbumCall.
    static const RecordFormMember m = [] {
        RecordFormMember m;
        m.name = tdp::kUpdateAlbum;
        m.file = &Album;
        m.title = "Update Album";
        m.width = 460;
        m.height = 226;
        m.helpKeyword = "UpdateAlbums";
        m.icon = "RORURE.ICO";
        m.controls = Controls;
        m.firstField = kAlbumArtist;
        m.okButton = kAlbumOk;
        m.cancelButton = kAlbumCancel;
        m.insertTitle = "Adding an Album Record";
        m.changeTitle = "Changing an Album Record";
        m.positionSection = "UpdateAlbum";
        // Links each control to its field by name, and Ditto searches this table. The category is
        // absent because its combo edits CAT.Category and the album's own field is set by
        // CheckCategory.
        m.fields = {
            {kAlbumArtist, "ALB:Artist"},
            {kAlbumAlbum, "ALB:Album"},
            {kAlbumMedia, "ALB:Media"},
            {kAlbumFileNumber, "ALB:FileNumber"},
            {kAlbumRelease, "ALB:ReleaseDate"},
            {kAlbumNotes, "ALB:Notes"},
            {kAlbumWav, "ALB:AssociatedWAVFile"},
            {kAlbumImage, "ALB:AssociatedImage"},
            {kAlbumPlaylist, "ALB:Playlist"},
            {kAlbumCdSerial, "ALB:CDIdentifier"},
            {kAlbumXccd, "ALB:XCCD"},
            {kAlbumRecording, "ALB:Recording"},
            {kAlbumPerformance, "ALB:Performance"},
            {kAlbumRating, "ALB:Rating"},
        };
        m.numberKey = &ALB_KEYALBUMID;
        // Each key is paired with the name used for it in messages. Prime clears the serial number
        // and changes the title of a copy with these keys in mind.
        m.uniqueKeys = {{&ALB_KEYALBUMID, "Album ID"},
                        {&ALB_KEYALBUM, "Album"},
                        {&ALB_KEYARTIST, "Artist"},
                        {&ALB_KEYCDIDENTIFIER, "CD Serial Number"}};
        m.readErrorSubject = "Album";
        m.snapshot = RelationSnapshotAlbum;
        m.update = RelationUpdateAlbum;
        m.remove = RelationDeleteAlbum;
        m.prime = Prime;
        m.opened = Opened;
        m.event = Departures;
        return m;
    }();
    return m;
}

} // namespace

// Finds the state of a running call by the address of its form. It works only while the entry made
// in UpdateAlbum exists, so it must not be used before that entry or after the call ends.
AlbumCall& AlbumCallOf(const RecordForm& form) {
    return *RunningCalls<AlbumCall>().at(&form);
}

void UpdateAlbum() {
    // Lists the files used besides Album, which reaches the form through its member table.
    // Declared first, this object is destroyed last, so the files outlast the form and the song
    // list.
    FileUse others{&Categories, &Media, &Tunedeck};
    others.Open();
    AlbumCall call;
    RecordForm form(Member());
    // Registers the call before Run, because the handlers reach their state through AlbumCallOf.
    // Being declared last, the entry is removed before the form and the state it points to are
    // destroyed.
    const CallEntry entry(form, call);
    form.Run();
    // The list holds on to the form and its window, so it is closed here while the form still
    // exists. It is null if the window never opened fully.
    if (call.songs)
        call.songs->Close();
}

} // namespace tdp
