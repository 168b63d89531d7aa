// The song form and the add-mode choice it may ask for first.
#include "catalogue/songs/update_song.h"

#include "catalogue/songs/update_song_parts.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "core/thread_instance.h"
#include "core/warnings.h"
#include "engines/form_calls.h"
#include "engines/record_form.h"
#include "runtime/base/datetime.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <map>
#include <optional>
#include <string>

namespace tdp {

namespace {

using CallEntry = RunningCall<SongCall>;

// Runs the song form for adding, copying and changing a song, bound directly to the global TUN
// buffer. UpdateSong decides between a quick-add wizard and the form, turns a copy request into an
// insert and registers the call's state, which the hooks find again through CallOf. For a new song
// Prime fills the defaults, NumberTrack finds the track and Opened finishes the record and locks
// what the album decides; Departures then handles the events. SongFormMode tells them whether a
// caller has an album open, and must be set before the call.
void Controls(rt::Window& w) {
    w.SetFont("MS Sans Serif", 8);
    w.Sheet(kSongSheet, {4, 4, 292, 166});
    w.Tab(kSongTabGeneral, kSongSheet, "&General");
    w.Tab(kSongTabDJ, kSongSheet, "DJ");
    w.Tab(kSongTabRecording, kSongSheet, "Recording/Performance");
    w.Tab(kSongTabCustom, kSongSheet, "Custom");
    w.Tab(kSongTabNotes, kSongSheet, "&Notes");
    w.Tab(kSongTabFiles, kSongSheet, "Associated Files");

    // The spins take what their field can hold; the form's own checks give the ranges, so
    // a value written elsewhere is refused, not quietly cut to fit.
    const int general = kSongTabGeneral;
    w.Prompt(kSongArtistPrompt, "&Artist:", {12, 26, 54, 10}).In(general);
    w.Entry(kSongArtist, TUN.Artist, "@s50", {68, 26, 190, 10}).Tip("Artist").In(general);
    w.Button(kSongSwapName, "", {262, 25, 14, 12})
        .Icon("RORURE.ICO")
        .Tip("Swap order of artist name")
        .In(general);
    w.Prompt(kSongTitlePrompt, "&Title:", {12, 40, 54, 10}).In(general);
    w.Entry(kSongTitle, TUN.Title, "@s50", {68, 40, 190, 10}).Tip("Title").In(general);
    w.Button(kSongSwapArtistTitle, "", {262, 39, 14, 12})
        .Icon("VCRUP.ICO")
        .Tip("Swap artist and title")
        .In(general);
    w.Prompt(kSongAlbumPrompt, "A&lbum:", {12, 54, 54, 10}).In(general);
    w.Entry(kSongAlbum, TUN.Album, "@s50", {68, 54, 190, 10}).Tip("Album").In(general);
    w.Prompt(kSongMediaPrompt, "&Media:", {12, 68, 54, 10}).In(general);
    w.DropCombo(kSongMedia, rt::Bind(TUN.Media), {68, 67, 100, 12}).Tip("Media").In(general);
    w.Prompt(kSongTimePrompt, "T&ime:", {12, 83, 54, 10}).In(general);
    // Blank when the song has no time, so that opening a song never gives it one.
    w.Entry(kSongTime, TUN.Time, "@t4b", {68, 83, 50, 10}).Tip("Time").In(general);
    w.Prompt(kSongFileNumberPrompt, "&File Number:", {12, 97, 54, 10}).In(general);
    w.Entry(kSongFileNumber, TUN.FileNumber, "@s20", {68, 97, 100, 10})
        .Tip("File Number")
        .In(general);
    w.Prompt(kSongReleasePrompt, "&Release Date:", {12, 111, 54, 10}).In(general);
    w.Entry(kSongRelease, TUN.ReleaseDate, "@d17", {68, 111, 60, 10}).Tip("Release").In(general);
    w.Prompt(kSongCategoryPrompt, "&Category:", {12, 125, 54, 10}).In(general);
    // Bound to the category record's text and not to a song field, so it has no row in the
    // member's field table; its acceptance goes to CheckCategory.
    w.DropCombo(kSongCategory, rt::Bind(CAT.Category), {68, 124, 130, 12})
        .Tip("Category")
        .In(general);
    w.Prompt(kSongTrackPrompt, "Trac&k Number:", {12, 140, 54, 10}).In(general);
    w.Spin(kSongTrack, TUN.TrackNumber, 0, 255, {68, 139, 40, 12})
        .Picture("@n3")
        .Tip("Track")
        .In(general);
    w.Prompt(kSongSidePrompt, "&Side/Disc:", {130, 140, 40, 10}).In(general);
    w.Spin(kSongSide, TUN.Side, 0, 255, {172, 139, 40, 12})
        .Picture("@n2b")
        .Tip("Side / Disc")
        .In(general);

    const int dj = kSongTabDJ;
    w.Prompt(kSongBpmPrompt, "Beats Per Minute:", {12, 26, 80, 10}).In(dj);
    w.Spin(kSongBpm, TUN.BeatsPerMinute, 0, 9999, {96, 25, 50, 12})
        .Picture("@n_4b")
        .Tip("Beats Per Minute (BPM)")
        .In(dj);
    w.Prompt(kSongChartPrompt, "Highest Chart Number:", {12, 40, 80, 10}).In(dj);
    w.Spin(kSongChart, TUN.ChartNumber, 0, 255, {96, 39, 50, 12})
        .Picture("@n3b")
        .Tip("Chart")
        .In(dj);
    w.Prompt(kSongMixPrompt, "Mix:", {12, 54, 80, 10}).In(dj);
    w.Entry(kSongMix, TUN.Mix, "@s30", {96, 54, 150, 10})
        .Tip("Mix or version specific information")
        .In(dj);
    w.Prompt(kSongStylePrompt, "Style:", {12, 68, 80, 10}).In(dj);
    w.Entry(kSongStyle, TUN.Style, "@s30", {96, 68, 150, 10}).Tip("Style").In(dj);
    w.Prompt(kSongRatingPrompt, "Rating:", {12, 82, 80, 10}).In(dj);
    w.Spin(kSongRating, TUN.Rating, 0, 255, {96, 81, 50, 12}).Picture("@n2b").In(dj);
    w.Prompt(kSongInOutPrompt, "In/Out:", {12, 96, 80, 10}).In(dj);
    w.Entry(kSongInOut, TUN.InOut, "@s20", {96, 96, 100, 10}).Tip("In/Out information").In(dj);
    w.Check(kSongSkips, "Skips", TUN.Skips, {12, 112, 60, 10}).Tip("Skips").In(dj);
    w.Check(kSongDoNotPlay, "Do Not Play", TUN.DoNotPlay, {76, 112, 70, 10}).In(dj);
    w.Check(kSongLive, "Live", TUN.Live, {150, 112, 60, 10}).In(dj);
    // The field stores the chosen radio's text, such as "Slow", so changing one of the Value texts
    // below would leave songs already stored without a matching choice.
    w.Option(kSongEndType, "Type of Ending", TUN.EndType, {12, 126, 200, 26})
        .Tip("Type of ending")
        .In(dj);
    w.Radio(kSongEndSlow, kSongEndType, "Slow", {20, 137, 50, 10}).Value("Slow");
    w.Radio(kSongEndFast, kSongEndType, "Fast", {80, 137, 50, 10}).Value("Fast");
    w.Radio(kSongEndAbrupt, kSongEndType, "Abrupt", {140, 137, 60, 10}).Value("Abrupt");

    const int rec = kSongTabRecording;
    w.Prompt(kSongRecordingPrompt, "Recording Information:", {12, 24, 120, 10}).In(rec);
    w.TextBox(kSongRecording, TUN.Recording, {12, 35, 276, 42})
        .Tip("Recording Information (Engineer, Producer, Etc)")
        .In(rec);
    w.Prompt(kSongComposerPrompt, "Composer:", {12, 84, 50, 10}).In(rec);
    w.Entry(kSongComposer, TUN.Composer, "@s80", {64, 84, 224, 10}).Tip("Composer").In(rec);
    w.Prompt(kSongPerformancePrompt, "Performance Notes:", {12, 99, 120, 10}).In(rec);
    w.TextBox(kSongPerformance, TUN.PerformanceNotes, {12, 110, 276, 52})
        .Tip("Performance Notes")
        .In(rec);

    const int custom = kSongTabCustom;
    w.Prompt(kSongUdkPrompt, "User Defined Key Field:", {12, 28, 90, 10}).In(custom);
    w.Entry(kSongUdk, TUN.UserDefinedKeyField, "@s30", {104, 28, 150, 10})
        .Tip("See File/Preferences/Customization to label this field to suit your needs")
        .In(custom);
    w.Prompt(kSongInfo1Prompt, "Additional Information 1:", {12, 46, 90, 10}).In(custom);
    w.Entry(kSongInfo1, TUN.AdditionalInformation1, "@s80", {104, 46, 184, 10})
        .Tip("Addition Information (1)")
        .In(custom);
    w.Prompt(kSongInfo2Prompt, "Additional Information 2:", {12, 62, 90, 10}).In(custom);
    w.Entry(kSongInfo2, TUN.AdditionalInformation2, "@s80", {104, 62, 184, 10})
        .Tip("Addition Information (2)")
        .In(custom);
    w.Prompt(kSongInfo3Prompt, "Additional Information 3:", {12, 78, 90, 10}).In(custom);
    w.Entry(kSongInfo3, TUN.AdditionalInformation3, "@s80", {104, 78, 184, 10})
        .Tip("Addition Information (3)")
        .In(custom);

    w.TextBox(kSongNotes, TUN.Notes, {12, 24, 276, 138}).Tip("Notes").In(kSongTabNotes);

    const int files = kSongTabFiles;
    w.Prompt(kSongWavPrompt, "WAV/MP3 File:", {12, 28, 54, 10}).In(files);
    w.Entry(kSongWav, TUN.AssociatedWAVFile, "@s128", {68, 28, 196, 10}).Tip("WAV File").In(files);
    w.Button(kSongWavBrowse, "...", {268, 27, 18, 12}).Tip("Browse and select").In(files);
    w.Button(kSongWavPlay, "", {68, 44, 20, 16}).Icon("NOTE.ICO").Tip("Play WAV file").In(files);
    w.Button(kSongWavPlayer, "", {92, 44, 20, 16})
        .Icon("SMM_PLAY.ICO")
        .Tip("Play using associated player (Windows Explorer File Type)")
        .In(files);
    w.Button(kSongWavOpen, "", {116, 44, 20, 16})
        .Icon("Open.ico")
        .Tip("Open using Windows Explorer")
        .In(files);

    // These strings and the buttons after them name no tab, so they stay in view whichever tab is
    // chosen.
    w.String(kSongPlaceSide, rt::Bind(TUN.Side), "@p<<-pb", {8, 178, 14, 10});
    w.String(kSongPlaceTrack, rt::Bind(TUN.TrackNumber), "@n3", {22, 178, 16, 10});
    w.Button(kSongDefaultAlbum, "Default with Album Information", {44, 176, 124, 14});
    w.Button(kSongOk, "&OK", {190, 176, 50, 14}).Icon("OK.ICO").Default();
    w.Button(kSongCancel, "Cancel", {246, 176, 50, 14}).Icon("CANCEL.ICO");
}

// The priming of a new song, before it is numbered: the album last read gives its fields.
bool Prime(RecordForm&) {
    TUN.Artist = ALB.Artist;
    TUN.Album = ALB.Album;
    TUN.FileNumber = ALB.FileNumber;
    // The album buffer holds whatever album any window read last: only a caller with an
    // album open may link the song to it.
    TUN.AlbumID = SongFormMode != 0 ? ALB.AlbumID : 0;
    // Only the year is stored, such as 2024, not a full date.
    TUN.ReleaseDate = rt::YearOf(rt::Today());
    TUN.Side = 1;
    TUN.Media = "CD";
    // Replaces the defaults above with the open album's own release date and the current side.
    // Artist and Media are not part of that context and stay as set here.
    if (SongFormMode != 0)
        TakeAlbumContext();
    return true;
}

// The new song's track: one after the last track of its album side.
bool NumberTrack(RecordForm&) {
    // The search below reads another song into TUN, so the primed song is kept aside.
    const TunedeckRecord primed = TUN;
    // 255 is the highest track the field is given in the form, so stepping back from there finds
    // the last track of this album side.
    TUN.TrackNumber = 255;
    Tunedeck.SetAt(TUN_KeyAlbumID);
    const int error = Tunedeck.Previous();
    rt::Byte track = 1;
    // The step back may land on another album or side, which means this side has no songs yet and
    // the track stays 1. If the last track found is 7, the new song gets 8.
    if (error == 0 && TUN.AlbumID == primed.AlbumID && TUN.Side == primed.Side)
        track = static_cast<rt::Byte>(TUN.TrackNumber + 1);
    // Restored before the error is looked at, so the primed song is back in the buffer on failure
    // too.
    TUN = primed;
    // Finding no record at all is no error here; it is the first song. Any other error stops the
    // insert.
    if (error != 0 && error != rt::ErrNoRecord) {
        ShowWarningFor(35, "Tunedeck");
        return false;
    }
    TUN.TrackNumber = track;
    // The album's fields are taken again after the restore; the track just set is not among them.
    if (SongFormMode != 0)
        TakeAlbumContext();
    return true;
}

// Runs when the record is ready and the window exists. The order matters: the copied song goes in
// first, then the media default, then the album's data, so that an open album wins over what was
// copied.
void Opened(RecordForm& form, rt::Window& w) {
    SongCall& call = CallOf(form);
    if (form.Request() == InsertRequest) {
        if (call.copy) {
            // The new record already has its own number. The copy overwrites the whole buffer, so
            // that number is saved and put back; otherwise the copy would carry the ID of the song
            // it came from.
            const rt::Long id = TUN.ID;
            TUN = call.callerCopy;
            TUN.ID = id;
        }
        // A copied song may have no media, since the whole record was replaced above.
        if (TUN.Media.empty())
            TUN.Media = "CD";
        if (SongFormMode != 0)
            TransferAlbum(true);
    }
    // Cleared so that a caller reading it afterwards sees the outcome of this form and not of an
    // earlier one.
    FormAnswer = "";
    // The Custom tab shows the user's own name for the field; with no name set, the standard
    // prompt stays.
    if (!UDKPrompt.empty())
        w.SetText(kSongUdkPrompt, UDKPrompt.str() + ":");
    // With an album open its data is already in the song, so the button that would fetch it is
    // hidden and the album and media fields are locked.
    if (SongFormMode != 0) {
        w.Hide(kSongDefaultAlbum);
        w.Disable(kSongAlbum);
        w.Disable(kSongMedia);
    }
    // In mode 2 the artist comes from the album as well and cannot be edited.
    if (SongFormMode == 2) {
        TUN.Artist = ALB.Artist;
        w.Disable(kSongArtist);
    }
}

// Sees each event before the form family does. True means it is dealt with here; false lets the
// family go on with its own handling, so a case that only refreshes something must return false.
bool Departures(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    switch (ev.event) {
    case rt::Event::OpenWindow:
        EnableFileButtons(w);
        // Without the category and media lists the form cannot be filled in, so it closes at once.
        if (!LoadCategories(CallOf(form), w) || !LoadMedia(CallOf(form), w)) {
            w.Post(rt::Event::CloseWindow);
            return true;
        }
        RefreshCategory(w);
        return false; // the family shows the record and focuses the artist
    case rt::Event::GainFocus:
    case rt::Event::Sized:
        RefreshCategory(w);
        return false;
    case rt::Event::NewSelection:
        if (ev.control == kSongSheet)
            RefreshCategory(w);
        return false;
    case rt::Event::Accepted:
        switch (ev.control) {
        case kSongOk:
            // An Accepted sent by the accept-all pass is not a press of OK, and must not start
            // saving again from within the pass.
            if (!ev.inAcceptAll)
                PressSongOk(form, w);
            return true;
        case kSongMedia:
            CheckMedia(form, w);
            return true;
        case kSongCategory:
            CheckCategory(form, w);
            return true;
        // The spins accept whatever their field holds, so the narrower limits are tested here as
        // each value is accepted.
        case kSongTrack:
        case kSongChart:
        case kSongRating:
            CheckRanges(form, w, ev.control);
            return true;
        // The buttons that play or open the file depend on this entry, so they are set again after
        // a change.
        case kSongWav:
            EnableFileButtons(w);
            return true;
        default:
            // Buttons act on a real press only; in the accept-all pass they are passed over, or
            // saving would also swap names or open files.
            return !ev.inAcceptAll && PressSongButton(form, w, ev.control);
        }
    // When CheckAll refuses, this returns true and the form does not go on to complete the save.
    case rt::Event::Completed:
        // The pass reaches the controls of the tab on show only.
        return !CheckAll(form, w);
    case rt::Event::CloseWindow:
    case rt::Event::CloseDown:
        // Esc, the close box, Cancel, or No to saving again: the caller must not go on as if
        // the song had been written.
        if (form.Response() != ResponseCompleted)
            FormAnswer = "Cancel";
        return false;
    default:
        return false;
    }
}

const RecordFormMember& Member() {
    // Built once and shared by all calls, so it holds nothing about a particular song; that
    // belongs in SongCall.
    static const RecordFormMember m = [] {
        RecordFormMember m;
        m.name = tdp::kUpdateSong;
        m.file = &Tunedeck;
        m.title = "Update the Tunedeck Database";
        m.width = 300;
        m.height = 196;
        m.helpKeyword = "UpdateTunedeck";
        m.controls = Controls;
        m.firstField = kSongArtist;
        m.okButton = kSongOk;
        m.cancelButton = kSongCancel;
        m.insertTitle = "Adding Information";
        m.changeTitle = "Changing Information";
        m.positionSection = "UpdateSong";
        // Pairs each control with its song field. A new control bound to a TUN field in Controls
        // needs a row here as well.
        m.fields = {
            {kSongArtist, "TUN:Artist"},
            {kSongTitle, "TUN:Title"},
            {kSongAlbum, "TUN:Album"},
            {kSongMedia, "TUN:Media"},
            {kSongTime, "TUN:Time"},
            {kSongFileNumber, "TUN:FileNumber"},
            {kSongRelease, "TUN:ReleaseDate"},
            {kSongTrack, "TUN:TrackNumber"},
            {kSongSide, "TUN:Side"},
            {kSongBpm, "TUN:BeatsPerMinute"},
            {kSongChart, "TUN:ChartNumber"},
            {kSongMix, "TUN:Mix"},
            {kSongStyle, "TUN:Style"},
            {kSongRating, "TUN:Rating"},
            {kSongInOut, "TUN:InOut"},
            {kSongSkips, "TUN:Skips"},
            {kSongDoNotPlay, "TUN:DoNotPlay"},
            {kSongLive, "TUN:Live"},
            {kSongEndType, "TUN:EndType"},
            {kSongRecording, "TUN:Recording"},
            {kSongComposer, "TUN:Composer"},
            {kSongPerformance, "TUN:PerformanceNotes"},
            {kSongUdk, "TUN:UserDefinedKeyField"},
            {kSongInfo1, "TUN:AdditionalInformation1"},
            {kSongInfo2, "TUN:AdditionalInformation2"},
            {kSongInfo3, "TUN:AdditionalInformation3"},
            {kSongNotes, "TUN:Notes"},
            {kSongWav, "TUN:AssociatedWAVFile"},
        };
        // The song ID numbers new records and is also the key checked for duplicates.
        m.numberKey = &TUN_KEYID;
        m.uniqueKeys = {{&TUN_KEYID, "Unique Song ID"}};
        m.readErrorSubject = "Tunedeck";
        m.snapshot = RelationSnapshotEmpty;
        m.update = RelationUpdateTunedeck;
        m.remove = RelationDeleteTunedeck;
        m.updateFromForm = 0;
        // Prime runs before the song is numbered and Opened after it, because Opened relies on the
        // ID already standing in TUN.
        m.prime = Prime;
        m.reserving = NumberTrack;
        m.opened = Opened;
        m.event = Departures;
        return m;
    }();
    return m;
}

bool Blank(const rt::FixedText<50>& t) {
    return t.empty();
}

// The quick-add wizard that takes a new song instead of the form, as AddMode says; empty
// when the form goes on.
std::optional<ProcName> Wizard() {
    // Only the first letter of the setting counts; an empty setting becomes a blank, which matches
    // no wizard.
    const char mode = AddMode.empty() ? ' ' : AddMode.str()[0];
    char choice = mode;
    // 'A' asks the user each time, while 'C' and 'S' go straight to their wizard.
    if (mode == 'A') {
        // Asked only for a song that holds nothing yet.
        if (!Blank(TUN.Title) || !Blank(TUN.Artist) || !TUN.FileNumber.empty() || !Blank(TUN.Album))
            return {};
        const std::string chosen = SelectAddMode();
        // "Compilation" gives 'C', "Single Artist" gives 'S', and "Normal" gives 'N', which falls
        // through to the form. Closing the choice window keeps its starting value, so that leads
        // to the compilation wizard.
        choice = chosen.empty() ? ' ' : chosen[0];
    }
    if (choice == 'C')
        return kAddCompilation;
    if (choice == 'S')
        return kAddSingleArtist;
    return std::nullopt;
}

} // namespace

// A checked lookup by the form's address: it works only while the CallEntry made in UpdateSong
// exists, so hooks may use it during Run and not after.
SongCall& CallOf(const RecordForm& form) {
    return *RunningCalls<SongCall>().at(&form);
}

// Copies the album's data from the ALB buffer, except the side, which comes from GLO_Side. It does
// not test SongFormMode itself; Prime and NumberTrack call it only when a caller has an album
// open, since the buffer may otherwise hold an unrelated album.
void TakeAlbumContext() {
    TUN.FileNumber = ALB.FileNumber;
    TUN.Album = ALB.Album;
    TUN.ReleaseDate = ALB.ReleaseDate;
    TUN.AlbumID = ALB.AlbumID;
    TUN.Side = GLO_Side;
}

void UpdateSong() {
    // Done before the snapshot below, so that a copied song carries a media too.
    if (TUN.Media.empty())
        TUN.Media = "CD";
    SongCall call;
    // Taken before anything else can change TUN; for a copy request this is the song Opened puts
    // into the new record.
    call.callerCopy = TUN;

    // Wizards are for a plain insert. A copy request, a change, or a song for an open album goes
    // straight to the form.
    if (CallRequest == InsertRequest && SongFormMode == 0) {
        if (const std::optional<ProcName> wizard = Wizard()) {
            // Asking for the mode may have cleared the request, and the wizard reads it.
            CallRequest = InsertRequest;
            CallProcedure(*wizard);
            ProcedureScope scope; // nothing opened, nothing shown: the response is Cancelled
            return;
        }
        CallRequest = InsertRequest; // the choice window cleared it
    }
    // Remembered in the call's state, because the request is changed to an insert next and Opened
    // could no longer tell a copy from a new song.
    call.copy = CallRequest == SelectRequest;
    if (call.copy)
        CallRequest = InsertRequest;

    // The form's own staging instance: a quick-add window open meanwhile keeps its tracks.
    const InstanceHold instance;
    FileUse others{&Album, &Categories, &Media};
    others.Open();
    RecordForm form(Member());
    // Registered before Run, because the hooks look the call up from the first event. Locals end
    // in reverse order, so the entry goes before the form and the state it refers to.
    const CallEntry entry(form, call);
    form.Run();
}

} // namespace tdp
