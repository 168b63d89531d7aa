// The multiple-compilation window: one reserved album at a time, its names typed, its songs
// loaded from the clipboard and edited on side 1; "&OK" saves it, prints its flap page and
// reserves the next. Cancel or closing removes the reserved album with its songs.
//
// The album lives in a WizardAlbum, not in the shared album buffer: other windows read other
// albums into that buffer while this one waits, so the album is put back right before every
// song form, clipboard load, flap page and save.
#include "catalogue/album_wizards/multi_compilation_wizard.h"

#include "catalogue/albums/album_songs.h"
#include "catalogue/albums/get_replace_command.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/report_globals.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "catalogue/album_wizards/wizard_album.h"
#include "catalogue/album_wizards/wizard_ditto.h"
#include "catalogue/album_wizards/wizard_song_list.h"
#include "runtime/base/text.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <memory>
#include <string>
#include <vector>

namespace tdp {

namespace {

constexpr const char* kSection = "ToolMultiCompilationWizard";
constexpr const char* kVarious = "Various";

struct Run {
    WizardAlbum album;
    AlbumRecord ditto; // the album last saved here: blank until the first OK
    bool savedAny = false;
    std::unique_ptr<WizardSongList> songs;
};

constexpr DittoEntry kDittoEntries[] = {
    {kMcArtist, [](const AlbumRecord& a) { ALB.Artist = a.Artist; }},
    {kMcAlbum, [](const AlbumRecord& a) { ALB.Album = a.Album; }},
    {kMcFileNumber, [](const AlbumRecord& a) { ALB.FileNumber = a.FileNumber; }},
};

void Controls(rt::Window& w) {
    w.SetFont("MS Sans Serif", 8);
    w.Prompt(kMcArtistPrompt, "&Artist:", {8, 8, 50, 10});
    w.Entry(kMcArtist, ALB.Artist, "@s50", {62, 8, 200, 10});
    w.Prompt(kMcAlbumPrompt, "A&lbum:", {8, 22, 50, 10});
    w.Entry(kMcAlbum, ALB.Album, "@s50", {62, 22, 200, 10});
    w.Prompt(kMcFileNumberPrompt, "&File Number:", {8, 36, 50, 10});
    w.Entry(kMcFileNumber, ALB.FileNumber, "@s20", {62, 36, 100, 10});
    w.Button(kMcLoad, "Load from &clipboard", {290, 34, 90, 14}).Icon("NOTEPAGE.ICO");
    w.List(kMcSongs, {8, 54, 380, 120})
        .Immediate()
        .Alert(rt::key::Insert)
        .Alert(rt::key::Delete)
        .Alert(rt::key::CtrlEnter)
        .Alert(rt::key::MouseLeft2);
    w.Button(kMcAdd, "Add", {8, 178, 36, 14});
    w.Button(kMcCopy, "Copy", {46, 178, 36, 14});
    w.Button(kMcEdit, "Edit", {84, 178, 36, 14});
    w.Button(kMcDelete, "Delete", {122, 178, 36, 14});
    w.Button(kMcEditAll, "Edit All Son&gs", {160, 178, 60, 14}).Tip("Edit All Songs");
    w.Button(kMcMoveUp, "", {224, 178, 16, 14}).Icon("vsmoveup.ico").Tip("Move record up one");
    w.Button(kMcMoveTop, "", {242, 178, 16, 14}).Icon("vsmoveBg.ico").Tip("Move record to the top");
    w.Button(kMcMoveDown, "", {260, 178, 16, 14}).Icon("vsmovedn.ico").Tip("Move record down one");
    w.Button(kMcMoveBottom, "", {278, 178, 16, 14})
        .Icon("vsmovEnd.ico")
        .Tip("Move record to the bottom");
    w.Button(kMcCancel, "Cancel", {284, 198, 50, 14}).Icon("CANCEL.ICO");
    w.Button(kMcOk, "&OK", {338, 198, 50, 14}).Icon("OK.ICO").Default();
}

void LoadFromClipboard(rt::Window& w, Run& r) {
    r.songs->ReadHighlighted();
    r.album.Enter();
    CallProcedure(kLoadSongsFromClipboard);
    r.songs->Load();
    w.Select(kMcSongs);
}

// "Replace...": the texts exactly as typed (the dialog's closing "|" dropped) in the chosen
// field of the album's songs from side 1 on; a failed write is shown by the replacement.
void Replace(rt::Window& w, Run& r) {
    ReplaceRequest request;
    if (!AskReplace(request))
        return;
    r.album.Enter();
    {
        rt::BusyCursor busy;
        ReplaceInAlbumSongs(request.field, request.find, request.replacement);
    }
    r.songs->Load();
    w.Select(kMcSongs);
}

// A reserved album is entered as a compilation by "Various" until the user types otherwise.
bool Prime(Run& r) {
    if (!r.album.Reserve())
        return false;
    ALB.Artist = kVarious;
    r.album.Keep();
    r.album.Enter();
    return true;
}

void Title(rt::Window& w) {
    w.SetTitle(std::string("Compilations from Clipboard") + "  (New)");
}

// "&OK": the album written over its reservation (a refused write is shown and the album
// stays on screen), its flap page printed, and the next album reserved. False when no next
// album could be reserved: the window closes.
bool Save(rt::Window& w, Run& r) {
    w.Update();
    r.album.Keep();
    switch (r.album.Finish()) {
    case FinishOutcome::Saved:
        break;
    case FinishOutcome::BlankArtist:
        rt::Beep();
        w.Select(kMcArtist);
        return true;
    case FinishOutcome::BlankAlbum:
        rt::Beep();
        w.Select(kMcAlbum);
        return true;
    default:
        w.Display();
        w.Select(kMcAlbum);
        return true;
    }
    r.savedAny = true;
    r.ditto = r.album.Entered();
    r.album.Enter();
    StartingFileNumber = "-1";
    EndingFileNumber = "-1";
    PageStyle = "Flap";
    CallProcedure(kReportCDFlapPages);
    if (!Prime(r))
        return false;
    r.songs->FromTop();
    r.songs->Load();
    Title(w);
    w.Display();
    w.Select(kMcAlbum);
    return true;
}

} // namespace

void ToolMultiCompilationWizard() {
    CallRequest = InsertRequest;
    ProcedureScope scope;
    Run r;
    FileUse use{&Album, &Categories, &Tunedeck};
    use.Open();
    r.album.side = 1;
    r.album.songFormMode = 3;
    r.album.StartFromBuffer();
    if (!Prime(r)) {
        scope.Respond(ResponseCancelled);
        return;
    }

    rt::Window w("Compilations from Clipboard", 396, 216);
    w.Resizable();
    w.SetHelp("UpdateAlbums");
    Controls(w);
    w.Open();
    rt::RestoreWindowPosition(w, PositionFileName.str(), kSection);
    SetDittoKeys(w, kDittoEntries);
    r.songs = std::make_unique<WizardSongList>(
        w, kMcSongs, r.album,
        WizardSongButtons{kMcAdd, kMcCopy, kMcEdit, kMcDelete, kMcEditAll, kMcMoveUp, kMcMoveDown,
                          kMcMoveTop, kMcMoveBottom},
        kSection);
    bool closing = false;
    bool laidOut = false;
    auto keepLayout = [&] {
        if (laidOut)
            return;
        laidOut = true;
        r.songs->SaveLayout();
        rt::SaveWindowPosition(w, PositionFileName.str(), kSection);
    };
    // Whatever closes the window, the album being entered goes with its songs; if its songs
    // cannot be deleted they are kept without an album rather than left under a lost number.
    auto discard = [&] {
        if (!r.album.Cancel())
            r.album.CloseDown();
    };
    while (auto ev = w.Accept()) {
        r.album.Enter();
        if (ev->event == rt::Event::NewSelection && ev->control == kMcSongs && ev->rightButton) {
            r.songs->Engine().NewSelection(w.Choice(kMcSongs));
            if (rt::Popup("Replace...") == 1)
                Replace(w, r);
            continue;
        }
        if (r.songs->Event(*ev)) {
            if (ev->event == rt::Event::NewSelection)
                w.Enable(kMcCopy, !r.songs->Empty());
            continue;
        }
        switch (ev->event) {
        case rt::Event::OpenWindow:
            Title(w);
            r.songs->Opened();
            r.songs->Load();
            w.Select(kMcArtist);
            break;
        case rt::Event::CloseDown:
        case rt::Event::CloseWindow:
            if (!closing)
                discard();
            closing = true;
            keepLayout();
            rt::DefaultEvent(w, *ev);
            break;
        case rt::Event::Rejected:
            rt::Beep();
            w.Display(ev->control);
            w.Select(ev->control);
            break;
        case rt::Event::AlertKey:
            if (IsDittoKey(ev->keyCode)) {
                Ditto(w, r.album, kDittoEntries, r.ditto, ev->control);
            } else {
                r.songs->Action(*ev);
            }
            break;
        case rt::Event::Accepted:
            if (r.songs->Action(*ev))
                break;
            switch (ev->control) {
            case kMcOk:
                if (!Save(w, r)) {
                    closing = true;
                    w.Post(rt::Event::CloseWindow);
                }
                break;
            case kMcCancel:
                discard();
                closing = true;
                w.Post(rt::Event::CloseWindow);
                break;
            case kMcLoad:
                LoadFromClipboard(w, r);
                break;
            default:
                break;
            }
            break;
        default:
            rt::DefaultEvent(w, *ev);
            break;
        }
        if (!closing && ev->event != rt::Event::CloseWindow) {
            w.Update();
            r.album.Keep();
        }
    }
    r.songs.reset();
    if (r.savedAny && r.album.LastSaved() != 0) {
        Album.GetPointer(r.album.LastSaved());
        scope.Respond(ResponseCompleted);
    } else {
        scope.Respond(ResponseCancelled);
    }
}

} // namespace tdp
