// The album wizards' window: three steps on a wizard sheet, over the album a WizardAlbum
// keeps. "CDDB Wizard" is the same window with the disc lookup in place of the kind of album
// and the side, and "&Finish" going on to the next disc.
#include "catalogue/album_wizards/album_wizard.h"

#include "catalogue/albums/album_songs.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/report_globals.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "core/text_helpers.h"
#include "core/warnings.h"
#include "catalogue/album_wizards/wizard_album.h"
#include "catalogue/album_wizards/wizard_ditto.h"
#include "catalogue/album_wizards/wizard_song_list.h"
#include "entry/staged_tracks.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tdp {

namespace {

// Runs both wizards from one event loop in RunWizard, which differs only where Run::cddb is
// tested. The entry fields write into the shared ALB buffer, while the album itself is held in
// Run::album: Enter puts it into ALB before an event is handled, and Keep takes it back
// afterwards, so a change to ALB without a Keep is lost at the next Enter. Next checks and moves
// through the steps, Finish saves, and the song list gets first refusal of the events. An album
// must be reserved before the window is built, and it is saved, cancelled or closed down before
// the window goes.
constexpr int kSteps = 3;

// The state of one run. The controls are bound to its members, so it has to be declared before the
// window and outlive it. The songs pointer stays null until the window is open, which is why
// LoadSongs and GoToStep test it.
struct Run {
    bool cddb = false;
    WizardAlbum album;
    rt::FixedText<19> artists;
    rt::FixedText<20> discs;
    rt::FixedText<30> category;
    // Bound to the spin box, whose range is 1 to 99, so the casts to the byte in album.side lose
    // nothing. The two are separate values and must be set together.
    rt::Long side = 1;
    int step = 1;
    bool savedAny = false;
    // Names with their ids, in key order. The drop list gets only the names, so TakeCategory looks
    // here for the id.
    std::vector<std::pair<std::string, rt::Long>> categories;
    std::vector<std::string> media;
    std::unique_ptr<WizardSongList> songs;
};

// The entries the ditto key fills from the last saved album, with the field each takes.
constexpr DittoEntry kDittoEntries[] = {
    {kAwArtist, [](const AlbumRecord& a) { ALB.Artist = a.Artist; }},
    {kAwAlbum, [](const AlbumRecord& a) { ALB.Album = a.Album; }},
    {kAwMedia, [](const AlbumRecord& a) { ALB.Media = a.Media; }},
    {kAwFileNumber, [](const AlbumRecord& a) { ALB.FileNumber = a.FileNumber; }},
    {kAwRelease, [](const AlbumRecord& a) { ALB.ReleaseDate = a.ReleaseDate; }},
};

// The two wizards create different controls: with cddb set there are no option groups, side spin
// or "Next Disc or Side" button, and without it no swap buttons. Code that touches one of these
// must run only for the wizard that has it.
void Controls(rt::Window& w, Run& r) {
    w.SetFont("MS Sans Serif", 8);
    w.SetWindowIcon("WIZARD.ICO");
    w.Sheet(kAwSheet, {4, 4, 400, 190}, true);
    w.Tab(kAwStep1, kAwSheet, "Step 1");
    w.Tab(kAwStep2, kAwSheet, "Step 2");
    w.Tab(kAwStep3, kAwSheet, "Step 3");

    if (r.cddb) {
        w.Image(kAwStep1Picture, "cddbwiz1.gif", {340, 10, 48, 48}).In(kAwStep1);
        w.String(kAwStep1Text, "Step 1:  Insert the CD and press Next.", {12, 10, 300, 10})
            .Font("MS Sans Serif", 8, true)
            .In(kAwStep1);
        // kAwExplainFirst is the last value of the control enum, so counting up from it gives the
        // seven lines numbers that no other control uses. Their tops run from 28 to 88.
        int n = kAwExplainFirst;
        int y = 28;
        for (const char* line :
             {"This wizard will examine your CD, and try to get artist/title information",
              "from the CD database. The database is reached over the internet, so a",
              "connection is needed. The login name and server can be given after",
              "pressing Next; the speed depends on the server chosen.",
              "A CD the database does not know can still be filled in by hand.", "",
              "Press Cancel if you are done adding CDs."}) {
            w.String(n++, line, {12, y, 380, 10}).In(kAwStep1);
            y += 10;
        }
    } else {
        w.String(kAwStep1Text, "Step 1:  Select the kind of album you are adding.",
                 {12, 10, 300, 10})
            .Font("MS Sans Serif", 8, true)
            .In(kAwStep1);
        w.Option(kAwArtists, "Number of Artists", r.artists, {12, 26, 180, 40}).In(kAwStep1);
        // The Value text is what lands in r.artists, and Next compares it letter for letter, so
        // the two must change together. At 19 characters it exactly fills the FixedText<19>.
        w.Radio(kAwSingle, kAwArtists, "Single Artist Album", {20, 38, 150, 10})
            .Value("Single Artist Album");
        w.Radio(kAwCompilation, kAwArtists, "Compilation", {20, 50, 150, 10}).Value("Compilation");
        w.Option(kAwDiscs, "Number of Discs/Sides", r.discs, {12, 72, 180, 52}).In(kAwStep1);
        w.Radio(kAwOneDisc, kAwDiscs, "One Disc or Side", {20, 84, 150, 10})
            .Value("One Disc or Side");
        w.Radio(kAwMultiDisc, kAwDiscs, "Multi-Disc CD", {20, 96, 150, 10}).Value("Multi-Disc CD");
        w.Radio(kAwCassette, kAwDiscs, "Cassette", {20, 108, 150, 10}).Value("Cassette");
    }

    const int s2 = kAwStep2;
    w.String(kAwStep2Text, "Step 2:  Enter the basic album information.", {12, 10, 300, 10})
        .Font("MS Sans Serif", 8, true)
        .In(s2);
    w.Prompt(kAwArtistPrompt, "&Artist*:", {12, 28, 60, 10}).In(s2);
    w.Entry(kAwArtist, ALB.Artist, "@s50", {76, 28, 200, 10}).In(s2);
    w.Prompt(kAwAlbumPrompt, "A&lbum*:", {12, 42, 60, 10}).In(s2);
    w.Entry(kAwAlbum, ALB.Album, "@s50", {76, 42, 200, 10}).In(s2);
    if (r.cddb) {
        w.Button(kAwSwapName, "", {280, 27, 14, 12})
            .Icon("RORURE.ICO")
            .Tip("Swap order of artist name")
            .In(s2);
        w.Button(kAwSwapArtistAlbum, "", {280, 41, 14, 12})
            .Icon("VCRUP.ICO")
            .Tip("Swap artist and title")
            .In(s2);
    }
    w.Prompt(kAwMediaPrompt, "&Media:", {12, 57, 60, 10}).In(s2);
    w.DropCombo(kAwMedia, rt::Bind(ALB.Media), {76, 56, 100, 12}).In(s2);
    w.Prompt(kAwCategoryPrompt, "&Category:", {12, 72, 60, 10}).In(s2);
    w.DropCombo(kAwCategory, rt::Bind(r.category), {76, 71, 130, 12}).In(s2);
    w.Prompt(kAwFileNumberPrompt, "&File Number:", {12, 87, 60, 10}).In(s2);
    w.Entry(kAwFileNumber, ALB.FileNumber, "@s20", {76, 87, 100, 10}).In(s2);
    w.Prompt(kAwReleasePrompt, "&Release Date:", {12, 101, 60, 10}).In(s2);
    w.Entry(kAwRelease, ALB.ReleaseDate, "@n4", {76, 101, 60, 10}).In(s2);
    if (!r.cddb) {
        w.Prompt(kAwSidePrompt, "Side/Disc:", {12, 116, 60, 10}).In(s2);
        w.Spin(kAwSide, r.side, 1, 99, {76, 115, 40, 12}).Picture("@n2b").In(s2);
    }
    w.String(kAwRequired, "* - Required Field", {12, 134, 100, 10}).In(s2);

    const int s3 = kAwStep3;
    w.String(kAwStep3Text, "Step 3:  Enter the song details.", {12, 6, 300, 10})
        .Font("MS Sans Serif", 8, true)
        .In(s3);
    if (!r.cddb)
        w.Button(kAwNextSide, "Next &Disc or Side", {300, 4, 90, 14}).In(s3);
    // The alerted keys arrive as AlertKey events, which the loop hands to the song list's Action
    // only while step 3 is showing.
    w.List(kAwSongs, {12, 22, 380, 120})
        .Immediate()
        .Alert(rt::key::Insert)
        .Alert(rt::key::Delete)
        .Alert(rt::key::CtrlEnter)
        .Alert(rt::key::MouseLeft2)
        .In(s3);
    w.Button(kAwReadCd, "Read CD Information", {12, 146, 80, 14}).In(s3);
    w.Button(kAwAdd, "Add", {96, 146, 36, 14}).In(s3);
    w.Button(kAwCopy, "Copy", {134, 146, 36, 14}).In(s3);
    w.Button(kAwEdit, "Edit", {172, 146, 36, 14}).In(s3);
    w.Button(kAwDelete, "Delete", {210, 146, 36, 14}).In(s3);
    w.Button(kAwEditAll, "Edit All Son&gs", {248, 146, 60, 14}).Tip("Edit All Songs").In(s3);
    w.Button(kAwMoveUp, "", {312, 146, 16, 14})
        .Icon("vsmoveup.ico")
        .Tip("Move record up one")
        .In(s3);
    w.Button(kAwMoveTop, "", {330, 146, 16, 14})
        .Icon("vsmoveBg.ico")
        .Tip("Move record to the top")
        .In(s3);
    w.Button(kAwMoveDown, "", {348, 146, 16, 14})
        .Icon("vsmovedn.ico")
        .Tip("Move record down one")
        .In(s3);
    w.Button(kAwMoveBottom, "", {366, 146, 16, 14})
        .Icon("vsmovEnd.ico")
        .Tip("Move record to the bottom")
        .In(s3);
    if (r.cddb)
        w.Button(kAwSwapAll, "Swap artist and title information for all songs", {12, 164, 180, 14})
            .In(s3);
    else {
        w.Button(kAwPrintCover, "Print Quick CD Cover", {12, 164, 90, 14}).In(s3);
        // The step's picture loads songs from the clipboard when clicked.
        w.Image(kAwClipboardPicture, "NOTEPAGE.ICO", {370, 164, 16, 16}).In(s3);
        // The region covers the picture exactly, and it is the region's Accepted event that the
        // loop answers.
        w.Region(kAwClipboardRegion, {370, 164, 16, 16}).In(s3);
    }

    w.Button(kAwCancel, "Cancel", {194, 198, 50, 14}).Icon("CANCEL.ICO");
    w.Button(kAwBack, "&Back", {248, 198, 50, 14});
    w.Button(kAwNext, "&Next", {300, 198, 50, 14});
    w.Button(kAwFinish, "&Finish", {352, 198, 50, 14}).Icon("OK.ICO");
}

// Step 1 has Back disabled and Next as the default button; step 2 enables both; step 3 disables
// Next and shows Finish as the default. Finish is unhidden before it is made the default.
void ShowButtons(rt::Window& w, int step) {
    const bool last = step >= kSteps;
    w.Hide(kAwFinish, !last);
    w.SetDefault(last ? kAwFinish : kAwNext);
    w.Enable(kAwNext, !last);
    w.Enable(kAwBack, step > 1);
}

// The list read again around the highlighted song, and the buttons that need one.
void LoadSongs(Run& r) {
    if (r.songs)
        r.songs->Load();
}

// Runs when the window opens. Both files are read from the start of a key until Next returns
// nonzero, so an empty file simply gives an empty list.
void LoadChoices(rt::Window& w, Run& r) {
    r.media.clear();
    Media.Set(MED_KeyMedia);
    while (Media.Next() == 0)
        r.media.push_back(MED.Media.str());
    w.SetItems(kAwMedia, r.media);
    if (rt::RTrim(ALB.Media.str()).empty() && !r.media.empty()) {
        ALB.Media = r.media.front();
        // The caller runs Enter right after this, which would put the blank media back if the
        // default were not kept here.
        r.album.Keep();
    }
    r.categories.clear();
    std::vector<std::string> names;
    Categories.Set(CAT_KeyCategory);
    while (Categories.Next() == 0) {
        r.categories.emplace_back(CAT.Category.str(),
                                  static_cast<rt::Long>(CAT.CategoryID.Scaled()));
        names.push_back(CAT.Category.str());
    }
    w.SetItems(kAwCategory, names);
}

// The category typed: blank is none, a listed name its id; other text is refused.
bool TakeCategory(rt::Window& w, Run& r) {
    // Case is ignored, and the first match wins. The id goes only into ALB, so callers must run
    // Keep afterwards, as Next and Finish do.
    const std::string typed(rt::RTrim(r.category.str()));
    if (typed.empty()) {
        ALB.CategoryID = rt::Decimal<11>(0);
        return true;
    }
    for (const auto& [name, id] : r.categories)
        if (rt::Upper(name) == rt::Upper(typed)) {
            ALB.CategoryID = rt::Decimal<11>(id);
            return true;
        }
    w.Select(kAwCategory);
    return false;
}

void GoToStep(rt::Window& w, Run& r, int step);

// The media typed: a listed one takes the list's spelling; one the Media file does not hold
// is refused with warning 11 and the typing goes back to it.
bool TakeMedia(rt::Window& w, Run& r) {
    for (const std::string& m : r.media)
        if (rt::EqualFolded(m, rt::RTrim(ALB.Media.str())))
            ALB.Media = m;
    // Kept before the lookup, so that the Enter after the warning brings back the media just
    // typed, in the list's spelling if it matched.
    r.album.Keep();
    // A keyed Get searches for the value in the record buffer, so the key field is filled first.
    // Zero means the record was found.
    MED.Media = ALB.Media;
    if (Media.Get(MED_KeyMedia) == 0) {
        w.Display(kAwMedia);
        return true;
    }
    ShowWarning(11, "Media", "Media");
    r.album.Enter();
    // Finish can call this from step 3, where the media entry is not on the visible tab, so step 2
    // is shown before the entry is selected.
    if (r.step != 2)
        GoToStep(w, r, 2);
    w.Select(kAwMedia);
    return false;
}

// The side shown changed: the list starts again at its first song.
void NewSide(Run& r) {
    // The caller has already set album.side. FromTop comes before the load, which would otherwise
    // try to stay around the song highlighted on the previous side.
    r.album.Enter();
    r.songs->FromTop();
    LoadSongs(r);
}

// The typing is kept before the disc is read and the album is entered again after it, so the
// fields display what the reading left in the album.
void ReadDisc(rt::Window& w, Run& r) {
    r.album.Keep();
    if (r.cddb)
        r.album.Lookup();
    else
        r.album.ReadCd();
    r.album.Enter();
    w.Display();
    LoadSongs(r);
}

// Called only for the album wizard, the one that creates these three controls.
void ShowSideControls(rt::Window& w, bool shown) {
    w.Hide(kAwSidePrompt, !shown);
    w.Hide(kAwSide, !shown);
    w.Hide(kAwNextSide, !shown);
}

// Looks for the letters anywhere, whatever their case: "cd-r" becomes "CD-R" and counts, while
// "Cassette" becomes "CASSETTE" and does not.
bool MediaIsCd() {
    return rt::Upper(ALB.Media.str()).find("CD") != std::string::npos;
}

// The step is clamped, so 0 becomes 1 and 4 becomes 3, which also keeps the kFirstField index in
// range. The tab is chosen before the field is selected, because the field has to be on the
// visible step.
void GoToStep(rt::Window& w, Run& r, int step) {
    r.step = step < 1 ? 1 : (step > kSteps ? kSteps : step);
    w.SetChoice(kAwSheet, r.step);
    ShowButtons(w, r.step);
    w.Display();
    // A step shown takes the typing at its first field, not at the button that showed it
    // (a blank typed there would press it).
    static constexpr int kFirstField[] = {kAwSingle, kAwArtist, kAwSongs};
    w.Select(kFirstField[r.step - 1]);
    // A list on a step not shown before had no height to fill.
    if (r.step == kSteps && r.songs)
        r.songs->Shown();
}

// Update brings the typing into the variables before anything is checked. Leaving step 2 requires
// a media and a category that are accepted; if either is refused, the step stays and nothing is
// read or copied.
void Next(rt::Window& w, Run& r) {
    w.Update();
    if (r.step == 2 && (!TakeMedia(w, r) || !TakeCategory(w, r)))
        return;
    r.album.Keep();
    if (r.cddb) {
        // Going on from step 1 sets mode 2 and reads the disc. Going on from step 2 runs
        // CopyToSongs while the mode is still 2, and only then sets 3.
        r.album.songFormMode = 2;
        if (r.step == 1)
            ReadDisc(w, r);
        else if (r.step == 2) {
            r.album.CopyToSongs();
            r.album.songFormMode = 3;
        }
    } else if (r.step == 1) {
        // "Compilation" passes true here and "Single Artist Album" false. Likewise "Cassette" or
        // "Multi-Disc CD" shows the side controls, and "One Disc or Side" hides them.
        r.album.ChooseArtists(rt::RTrim(r.artists.str()) != "Single Artist Album");
        ShowSideControls(w, rt::RTrim(r.discs.str()) != "One Disc or Side");
    } else if (r.step == 2 && MediaIsCd()) {
        ReadDisc(w, r);
    }
    // The work above may have changed the album, so it goes back into ALB before GoToStep displays
    // the fields.
    r.album.Enter();
    GoToStep(w, r, r.step + 1);
    LoadSongs(r);
}

// Media and category are checked here again, since they can be changed on step 2 after an earlier
// Next. Only a saved album leaves the step for a new disc or closes the window; a blank name goes
// back to its field on step 2.
void Finish(rt::Window& w, Run& r) {
    w.Update();
    if (!TakeMedia(w, r) || !TakeCategory(w, r))
        return;
    r.album.Keep();
    switch (r.album.Finish()) {
    case FinishOutcome::Saved:
        r.savedAny = true;
        if (!r.cddb) {
            w.Post(rt::Event::CloseWindow);
            return;
        }
        w.SetText(kAwStep1Text, "Step 1:  Insert another CD and press Next.");
        // The next disc needs its own reservation before step 1 is shown. If that fails the window
        // closes, but savedAny is already set, so the caller still gets a completed response.
        if (!r.album.Reserve()) {
            w.Post(rt::Event::CloseWindow);
            return;
        }
        GoToStep(w, r, 1);
        r.songs->FromTop();
        LoadSongs(r);
        // Selected last because GoToStep puts the focus on a step's first field, and the disc
        // wizard's step 1 has none to type in.
        w.Select(kAwNext);
        return;
    case FinishOutcome::BlankArtist:
        GoToStep(w, r, 2);
        w.Select(kAwArtist);
        return;
    case FinishOutcome::BlankAlbum:
        GoToStep(w, r, 2);
        w.Select(kAwAlbum);
        return;
    default:
        w.Display();
        w.Select(kAwNext);
        return;
    }
}

// Order matters here: files open, album started and reserved, ALB filled, controls built, window
// opened, song list made. A failed reservation responds as cancelled before any window exists.
void RunWizard(bool cddb) {
    ProcedureScope scope;
    Run r;
    r.cddb = cddb;
    r.artists = DefaultWizardCompilation == 1 ? "Compilation" : "Single Artist Album";
    r.discs = "One Disc or Side";
    FileUse use{&Album, &Categories, &Media, &Tunedeck};
    use.Open();
    r.album.Start();
    if (cddb)
        TUN.Notes.clear();
    if (!r.album.Reserve()) {
        scope.Respond(ResponseCancelled);
        return;
    }
    AddDefaultCategories();
    r.album.side = 1;
    r.album.songFormMode = 1;
    r.album.Enter();

    rt::Window w(cddb ? "CDDB Wizard" : "Album Wizard", 406, 216);
    w.Resizable();
    w.SetHelp("UpdateAlbums");
    Controls(w, r);
    GoToStep(w, r, 1);
    w.Open();
    // Separate section names keep the window place and list format of the two wizards apart.
    const std::string section = cddb ? "CDDBWizard" : "AlbumWizard";
    rt::RestoreWindowPosition(w, PositionFileName.str(), section);
    SetDittoKeys(w, kDittoEntries);
    r.songs = std::make_unique<WizardSongList>(
        w, kAwSongs, r.album,
        WizardSongButtons{kAwAdd, kAwCopy, kAwEdit, kAwDelete, kAwEditAll, kAwMoveUp, kAwMoveDown,
                          kAwMoveTop, kAwMoveBottom},
        section);
    // The flag is copied and then cleared, so it affects this run alone. The copy is used once the
    // window opens.
    const bool fromPlayer = cddb && StartedFromCDPlayer == 1;
    if (cddb)
        StartedFromCDPlayer = 0;
    // Set once the album has been dealt with. It stops CloseDown from running after a successful
    // Cancel, and stops the Keep at the end of the loop.
    bool closing = false;
    bool saved = false;
    // The list's format and the window's place are kept once, while the window is there.
    auto keepLayout = [&] {
        if (saved)
            return;
        saved = true;
        r.songs->SaveLayout();
        rt::SaveWindowPosition(w, PositionFileName.str(), section);
    };
    while (auto ev = w.Accept()) {
        r.album.Enter();
        // Events the song list takes skip the Update and Keep at the end of the loop. Copy is
        // enabled only while the list has a song.
        if (r.songs->Event(*ev)) {
            if (ev->event == rt::Event::NewSelection)
                w.Enable(kAwCopy, !r.songs->Empty());
            continue;
        }
        switch (ev->event) {
        case rt::Event::OpenWindow:
            LoadChoices(w, r);
            r.album.Enter();
            r.songs->Opened();
            LoadSongs(r);
            w.Select(kAwNext);
            // Posting Accepted acts as a press of Next, so a disc already in the player is read
            // without waiting for the user.
            if (fromPlayer)
                w.Post(rt::Event::Accepted, kAwNext);
            break;
        case rt::Event::CloseDown:
        case rt::Event::CloseWindow:
            if (!closing)
                r.album.CloseDown();
            closing = true;
            // Runs before DefaultEvent, which closes the window whose position and list are being
            // saved.
            keepLayout();
            rt::DefaultEvent(w, *ev);
            break;
        case rt::Event::NewSelection:
            if (ev->control == kAwSide) {
                // Update moves the spin's new number into r.side first; copying it earlier would
                // give the album the previous side.
                w.Update(kAwSide);
                r.album.side = static_cast<rt::Byte>(r.side);
                NewSide(r);
            }
            break;
        case rt::Event::AlertKey:
            if (IsDittoKey(ev->keyCode)) {
                Ditto(w, r.album, kDittoEntries, WizardDittoStore(), ev->control);
            } else if (r.step == kSteps) {
                r.songs->Action(*ev);
            }
            break;
        case rt::Event::Accepted:
            if (r.songs->Action(*ev))
                break;
            switch (ev->control) {
            case kAwNext:
                Next(w, r);
                break;
            case kAwBack:
                GoToStep(w, r, r.step - 1);
                break;
            case kAwFinish:
                Finish(w, r);
                break;
            case kAwCancel:
                // When Cancel returns false the window stays open and the album stays in entry.
                if (r.album.Cancel()) {
                    closing = true;
                    w.Post(rt::Event::CloseWindow);
                }
                break;
            case kAwReadCd:
                ReadDisc(w, r);
                break;
            case kAwNextSide:
                // Going from side 1 to 2 changes the album first, then the spin's variable and its
                // display, so the later Update does not bring the old number back.
                r.album.side = static_cast<rt::Byte>(r.album.side + 1);
                r.side = r.album.side;
                w.Display(kAwSide);
                NewSide(r);
                if (MediaIsCd())
                    ReadDisc(w, r);
                // Then the new side's songs are edited in turn, as Alt+G would.
                r.songs->EditAll();
                break;
            case kAwClipboardRegion:
                r.album.Enter();
                CallProcedure(kLoadSongsFromClipboard);
                LoadSongs(r);
                break;
            case kAwPrintCover:
                // Both ends of the range are this album's own file number.
                StartingFileNumber = ALB.FileNumber.str();
                EndingFileNumber = ALB.FileNumber.str();
                PageStyle = "Flap";
                CallProcedure(kReportCDFlapPages);
                break;
            case kAwSwapName:
                w.Update();
                ALB.Artist = SwapArtistNameOrder(ALB.Artist.str());
                r.album.Keep();
                // Without this Display, the Update at the end of the loop would read the old name
                // from the screen and undo the swap.
                w.Display();
                break;
            case kAwSwapArtistAlbum: {
                w.Update();
                // The artist is copied out first, because the next line overwrites it.
                const std::string artist = ALB.Artist.str();
                ALB.Artist = ALB.Album.str();
                ALB.Album = artist;
                r.album.Keep();
                w.Display();
                break;
            }
            case kAwSwapAll: {
                const rt::Byte side = r.album.side;
                // The swap is for the whole album, so it starts from side 1 whatever side is
                // showing. The shown side is put back before the list is loaded.
                r.album.side = 1;
                r.album.Enter();
                SwapAlbumSongsArtistTitle();
                r.album.side = side;
                LoadSongs(r);
                break;
            }
            default:
                break;
            }
            break;
        default:
            rt::DefaultEvent(w, *ev);
            break;
        }
        // Takes the typing into the album after an event, so the next Enter does not overwrite it.
        // Skipped when closing, as the album is no longer being entered.
        if (!closing && ev->event != rt::Event::CloseWindow) {
            w.Update();
            r.album.Keep();
        }
    }
    // Locals are destroyed in reverse order, so the window would go before r. The song list was
    // built on that window and is therefore released first.
    r.songs.reset();
    // After the disc wizard the Album file is left at the last album saved, ready for the caller.
    // The album wizard only reports whether anything was saved.
    if (cddb && r.savedAny && r.album.LastSaved() != 0) {
        Album.GetPointer(r.album.LastSaved());
        scope.Respond(ResponseCompleted);
    } else {
        scope.Respond(r.savedAny ? ResponseCompleted : ResponseCancelled);
    }
}

} // namespace

void AlbumWizard() {
    RunWizard(false);
}

void CDDBWizard() {
    RunWizard(true);
}

} // namespace tdp
