// AddSingleArtist and AddCompilation: the record form over the song buffer, the staged-track
// list with its buttons, the category and media entries, the disc read, "Edit All Songs",
// OK and closing.
#include "entry/quick_add.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/relations.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "core/text_helpers.h"
#include "core/thread_instance.h"
#include "core/warnings.h"
#include "engines/browse_engine.h"
#include "engines/child_list.h"
#include "engines/choice_lists.h"
#include "engines/form_calls.h"
#include "engines/record_form.h"
#include "entry/quick_add_ok.h"
#include "entry/read_cd_information.h"
#include "entry/staged_tracks.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/expr/binding.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tdp {

namespace {

// Runs one quick-add window from opening to OK. RunQuickAdd keeps a QuickAddCall on its stack,
// registers it under the record form and runs the form. The form and list descriptions are shared
// by all windows, so their handlers find this window's state through CallOf. Album fields gather
// in TUN and tracks in the staging file under the window's instance number, which has to be
// restored before track forms run because other windows can change the global one. PressOk checks
// category and media, then hands everything to WriteQuickAdd.
struct QuickAddCall {
    bool compilation = false;
    const InstanceHold* instance = nullptr;
    bool copy = false; // a SelectRequest: a new song copied from the caller's
    // Taken before RunQuickAdd can clear TUN; Opened puts it back when the window was called to
    // copy a song.
    TunedeckRecord callerSong;
    TunedeckRecord reserved; // the song as the window opened, for the question on leaving
    // This window's "Add Information to Album Database": checked at open, never the setting.
    rt::FixedText<20> autoAdd{"1"};
    // Starts as the album buffer's value at open and changes only after a disc read that returned
    // nonzero; PressOk passes it on.
    std::string cdIdentifier;
    // Set once OK has committed, so that closing no longer asks about unsaved changes.
    bool written = false;
    std::vector<std::string> media;
    std::vector<std::pair<std::string, rt::Long>> categories;
    // Set in Opened. TrackFormCall receives only the form and needs the window to post the next
    // Add.
    rt::Window* window = nullptr;
    // Null until Opened has run, which is why Departures and RunQuickAdd test it before use.
    std::unique_ptr<ChildList> tracks;
};

// Works only while RunQuickAdd's RunningCall entry exists, so the entry has to be made before the
// form runs.
QuickAddCall& CallOf(const RecordForm& form) {
    return *RunningCalls<QuickAddCall>().at(&form);
}

// The call whose window is being built on this thread: the check box binds to its own box.
rt::PerThread<QuickAddCall*>& Building() {
    // Controls gets the window but not the form, so it can't use CallOf. One pointer per thread
    // keeps windows being built on different threads apart.
    static rt::PerThread<QuickAddCall*> building;
    return building;
}

// Only a compilation's tracks carry their own artist; in the other window every song takes the
// artist entered for the album.
ProcName TrackForm(bool compilation) {
    return compilation ? kUpdateAddWizard : kUpdateAddWizardNoArtist;
}

// ---- the window ---------------------------------------------------------------------------

void Controls(rt::Window& w, bool compilation) {
    w.SetFont("MS Sans Serif", 8);
    w.Sheet(kQaSheet, {4, 4, 292, 160});
    w.Tab(kQaTabGeneral, kQaSheet, "&General");
    w.Tab(kQaTabSongs, kQaSheet, "&Songs");

    const int general = kQaTabGeneral;
    // The y of the current row. A compilation has no artist row, so its later rows sit 16 units
    // higher: the album entry is at 26 instead of 42.
    int y = 26;
    if (!compilation) {
        w.Prompt(kQaArtistPrompt, "&Artist:", {12, y, 60, 10}).In(general);
        w.Entry(kQaArtist, TUN.Artist, "@s50", {76, y, 200, 10}).In(general);
        y += 16;
    }
    w.Prompt(kQaAlbumPrompt, compilation ? "Compilation &Name:" : "A&lbum:", {12, y, 62, 10})
        .In(general);
    w.Entry(kQaAlbum, TUN.Album, "@s50", {76, y, 200, 10}).In(general);
    y += 16;
    w.Prompt(kQaReleasePrompt, "&Release Date:", {12, y, 60, 10}).In(general);
    w.Entry(kQaRelease, TUN.ReleaseDate, "@d17", {76, y, 60, 10}).In(general);
    y += 16;
    w.Prompt(kQaFileNumberPrompt, "&File Number:", {12, y, 60, 10}).In(general);
    w.Entry(kQaFileNumber, TUN.FileNumber, "@s20", {76, y, 100, 10}).In(general);
    y += 16;
    w.Prompt(kQaCategoryPrompt, "&Category:", {12, y, 60, 10}).In(general);
    // Bound to the category record's name, not to the song, which holds only an id. CheckCategory
    // turns the text into TUN.CategoryID, and RefreshCategory turns the id back into text.
    w.DropCombo(kQaCategory, rt::Bind(CAT.Category), {76, y - 1, 130, 12}).In(general);
    y += 16;
    w.Prompt(kQaMediaPrompt, "&Media:", {12, y, 60, 10}).In(general);
    w.DropCombo(kQaMedia, rt::Bind(TUN.Media), {76, y - 1, 100, 12}).In(general);

    const int songs = kQaTabSongs;
    w.List(kQaList, {10, 22, 262, 112}).Tip("Browsing Records").In(songs);
    w.Button(kQaMoveUp, "", {276, 22, 16, 14})
        .Icon("vsmoveup.ico")
        .Tip("Move record up one")
        .In(songs);
    w.Button(kQaMoveTop, "", {276, 38, 16, 14})
        .Icon("vsmoveBg.ico")
        .Tip("Move record to the top")
        .In(songs);
    w.Button(kQaMoveDown, "", {276, 54, 16, 14})
        .Icon("vsmovedn.ico")
        .Tip("Move record down one")
        .In(songs);
    w.Button(kQaMoveBottom, "", {276, 70, 16, 14})
        .Icon("vsmovEnd.ico")
        .Tip("Move record to the bottom")
        .In(songs);
    w.Button(kQaAdd, "&Add", {10, 138, 38, 14}).In(songs);
    w.Button(kQaChange, "&Change", {50, 138, 38, 14}).In(songs);
    w.Button(kQaDelete, "&Delete", {90, 138, 38, 14}).In(songs);
    w.Button(kQaReadCd, "&Read Compact Disc Information", {130, 138, 106, 14}).In(songs);
    w.Button(kQaEditAll, "&Edit All Songs", {238, 138, 54, 14}).In(songs);

    // Needs Building() to point at this window's call already, so RunQuickAdd sets it before
    // form.Run. The box stores "1" or an empty text, and PressOk tests only for empty.
    w.Check(kQaAutoAdd, "Add Information to Album Database", (*Building())->autoAdd,
            {8, 170, 150, 10})
        .Values("1", "");
    w.Button(kQaOk, "&OK", {190, 168, 50, 14}).Icon("OK.ICO").Default();
    w.Button(kQaCancel, "Cancel", {246, 168, 50, 14}).Icon("CANCEL.ICO");
}

// ---- the staged-track list -----------------------------------------------------------------

void TrackColumns(BrowseMember& m, bool compilation) {
    // The leading fields stand in the order of the columns in listFormat, so a change to one needs
    // the same change in the other. AW:Instance and AW:Side come last because they have no column.
    m.pageFields = compilation ? std::vector<std::string>{"AW:Track", "AW:ARTIST",   "AW:TITLE",
                                                          "TimeText", "AW:Instance", "AW:Side"}
                               : std::vector<std::string>{"AW:Track", "AW:TITLE", "TimeText",
                                                          "AW:Instance", "AW:Side"};
    m.computedFields = {{"TimeText", [] { return rt::Value(ListTimeText(AW.TIME)); }}};
    m.listFormat = compilation ? "24R(2)|M~Track~C(0)@n3@90L(2)|M~Artist~@s50@110L(2)|M~Title~@"
                                 "s50@32L(2)|M~Time~@s10@"
                               : "24R(2)|M~Track~C(0)@n3@200L(2)|M~Title~@s50@32L(2)|M~Time~@s10@";
}

// Track by track: the track form on its caller's instance; an insert is followed by the next
// one until the user cancels, and no track is renumbered around an insert or a delete.
bool TrackFormCall(RecordForm& form, rt::Long request) {
    QuickAddCall& call = CallOf(form);
    call.instance->Restore();
    if (request == InsertRequest) {
        // The list's range shows only rows with this window's instance number, so a new track must
        // carry it or it would not appear here.
        AddWizard.Clear();
        AW.Instance = call.instance->Number();
        AW.Side = 1;
        CallRequest = InsertRequest;
        CallProcedure(TrackForm(call.compilation));
        // Posting a new press of Add, rather than looping, lets this call return before the next
        // form opens. Any other response ends the chain.
        if (CallResponse == ResponseCompleted)
            call.window->Post(rt::Event::Accepted, kQaAdd);
        return true;
    }
    if (request == DeleteRequest) {
        CallRequest = DeleteRequest;
        CallProcedure(TrackForm(call.compilation));
        return true;
    }
    return false;
}

// The result is built once per variant and shared by windows, so the functions stored in it may
// capture the variant but nothing of a single window.
ChildListMember MakeTrackList(bool compilation) {
    ChildListMember m;
    m.name = compilation ? "AddCompilation" : "AddSingleArtist";
    m.file = &AddWizard;
    m.parent = &Tunedeck;
    m.key = "AW:KeyInstance";
    m.range = "(AW:Instance=ThreadInstance)";
    // The name stands for this window's own instance, whatever other windows did to the
    // global meanwhile.
    m.bindNames = [](rt::Bindings& names, RecordForm& form) {
        // The number is read through this window's InstanceHold each time the bound function runs.
        // The hold lives on RunQuickAdd's stack, so the list must be closed before that function
        // returns.
        const InstanceHold* instance = CallOf(form).instance;
        names.Bind("ThreadInstance", rt::NameKind::Number(),
                   [instance] { return rt::Value(static_cast<std::int64_t>(instance->Number())); });
    };
    m.stepField = "AW:Track";
    m.numberColumn = 0;
    m.columns = [compilation](BrowseMember& b) { TrackColumns(b, compilation); };
    m.readErrorSubject = "AddWizard";
    m.list = kQaList;
    m.sheet = kQaSheet;
    // Counted from 1: Songs is the second tab of the sheet.
    m.tab = 2;
    m.add = kQaAdd;
    m.change = kQaChange;
    m.remove = kQaDelete;
    m.moveUp = kQaMoveUp;
    m.moveTop = kQaMoveTop;
    m.moveDown = kQaMoveDown;
    m.moveBottom = kQaMoveBottom;
    m.keysPressButtons = true;
    m.childForm = TrackForm(compilation);
    // Sets the same two fields as the insert branch of TrackFormCall; keep them in step.
    m.prime = [](RecordForm& form) {
        AW.Instance = CallOf(form).instance->Number();
        AW.Side = 1;
    };
    m.place = [] { return ChildPlace{AW.Track.Scaled(), 1}; };
    m.move = [](SequenceMove direction) { MoveStagedTrack(direction); };
    // Both hooks are empty on purpose, so numbers stay as the user gave them: with closeGap doing
    // nothing, removing track 3 of 1 to 5 leaves 1, 2, 4, 5.
    m.placeNew = [](rt::Long) {};
    m.closeGap = [](RecordForm&, ChildPlace) {};
    m.beforeForm = TrackFormCall;
    return m;
}

const ChildListMember& TrackList(bool compilation) {
    static const ChildListMember single = MakeTrackList(false);
    static const ChildListMember many = MakeTrackList(true);
    return compilation ? many : single;
}

// ---- the album fields ----------------------------------------------------------------------

void RefreshCategory(rt::Window& w) {
    // During the accept-all pass the typed category must stay in CAT until CheckCategory has seen
    // it; a read here would replace it with the stored one.
    if (w.InAcceptAll())
        return;
    CAT.CategoryID = TUN.CategoryID;
    // When no category has the song's id the record is cleared, so the combo shows blank rather
    // than the name some earlier read left there.
    if (Categories.Get(CAT_KeyCategoryID) != 0)
        Categories.Clear();
    w.Display();
}

bool LoadMedia(QuickAddCall& call, rt::Window& w) {
    if (!LoadMediaChoices(call.media, w, kQaMedia))
        return false;
    // Only the single-artist window falls back to the first medium in the list; a compilation
    // keeps an empty one.
    if (!call.compilation && TUN.Media.empty() && !call.media.empty())
        TUN.Media = call.media.front();
    w.Display(kQaMedia);
    return true;
}

// The category typed or chosen: its id into the song, or a new category on the spot.
bool CheckCategory(RecordForm& form, rt::Window& w) {
    QuickAddCall& call = CallOf(form);
    // A copy, because the lookup of the highest id and the reload further down overwrite CAT.
    const std::string typed = CAT.Category.str();
    // No category is a valid choice and is stored as id 0.
    if (typed.empty()) {
        TUN.CategoryID = 0;
        return true;
    }
    // Letter case is ignored and the stored spelling wins: "rock" typed against a listed "Rock"
    // gives the song that category's id and shows "Rock".
    for (const auto& [name, id] : call.categories)
        if (rt::EqualFolded(name, typed)) {
            TUN.CategoryID = id;
            CAT.Category = name;
            return true;
        }
    w.Select(kQaCategory);
    const rt::Long answer = form.Ask([] {
        return rt::Message("Add new category?", "Category not found", rt::Icon::Question,
                           rt::ButtonYes | rt::ButtonNo);
    });
    if (answer != rt::ButtonYes)
        return false;
    // Set on the id key followed by Previous reads the record with the highest id. If that is 12
    // the new category gets 13; in an empty file it gets 1.
    Categories.Set(CAT_KeyCategoryID);
    const int read = Categories.Previous();
    const std::int64_t id = read == 0 ? CAT.CategoryID.Scaled() + 1 : 1;
    // ErrNoRecord only means the file is empty. Any other read error skips the add and goes to the
    // message below.
    int error = read == 0 || read == rt::ErrNoRecord ? 0 : read;
    if (error == 0) {
        // The buffer still holds the last category read; without the clear its other fields would
        // go into the new one.
        Categories.Clear();
        CAT.CategoryID.SetScaled(id);
        CAT.Category = typed;
        error = Categories.Add();
    }
    if (error != 0) {
        const std::string text = "Unable to add category - " + rt::ErrorText();
        form.Ask([&] { return rt::Message(text, "Error!"); });
    }
    // The choices are reloaded so that the new name can be matched, and the typed text is put back
    // afterwards.
    LoadCategoryChoices(call.categories, w, kQaCategory);
    CAT.Category = typed;
    // The posted event runs this check again, and that second pass finds the new category and sets
    // the song's id. False is returned meanwhile, so an OK in progress stops and has to be pressed
    // again.
    w.Post(rt::Event::Accepted, kQaCategory);
    return false;
}

// The media: one of the Media file's (the compilation's combo takes any text, as designed).
bool CheckMedia(RecordForm& form, rt::Window& w) {
    const QuickAddCall& call = CallOf(form);
    // Replaces the text with the list's spelling when they differ only in letter case.
    for (const std::string& m : call.media)
        if (rt::EqualFolded(m, TUN.Media.str()))
            TUN.Media = m;
    if (call.compilation) {
        w.Display(kQaMedia);
        return true;
    }
    MED.Media = TUN.Media;
    // In the single-artist window the medium must exist in the Media file; otherwise the user is
    // sent back to the combo and OK does not go on.
    if (Media.Get(MED_KeyMedia) != 0) {
        form.Ask([] { return ShowWarning(11, "Media", "Media"); });
        w.Select(kQaMedia);
        return false;
    }
    w.Display(kQaMedia);
    return true;
}

// ---- the buttons ---------------------------------------------------------------------------

void ReadDisc(RecordForm& form) {
    QuickAddCall& call = CallOf(form);
    call.tracks->Act([&] {
        call.instance->Restore();
        // A zero result leaves the identifier of an earlier read, or the one from opening, in
        // place.
        if (ReadCDInformation(kFullRead, 1) != 0)
            call.cdIdentifier = ALB.CDIdentifier.str();
    });
}

void EditAllSongs(RecordForm& form) {
    QuickAddCall& call = CallOf(form);
    call.tracks->Act([&] {
        std::vector<std::int64_t> tracks;
        // The pointers are collected before the first form opens, so an edit that changes a
        // track's number can't make the walk skip or repeat a track. False here skips the loop and
        // leads to the error message.
        bool ended = StagedTrackPointers(call.instance->Number(), tracks);
        for (std::size_t i = 0; ended && i < tracks.size(); ++i) {
            const int read = AddWizard.GetPointer(tracks[i]);
            if (read == rt::ErrNoRecord)
                continue; // deleted meanwhile
            if (read != 0) {
                ended = false;
                break;
            }
            // Emptied before each form so that the "OK" of the previous track can't count for this
            // one. Any answer but "OK" ends the walk without a message.
            FormAnswer = "";
            call.instance->Restore();
            CallRequest = ChangeRequest;
            CallProcedure(TrackForm(call.compilation));
            if (FormAnswer.str() != "OK")
                return;
        }
        if (ended)
            rt::Message("End of songs on this album.", "Information", rt::Icon::Information);
        else
            rt::Message(rt::ErrorText() + "|" + AddWizard.Label(), "Unexpected Error",
                        rt::Icon::Exclamation);
    });
}

void PressOk(RecordForm& form, rt::Window& w) {
    QuickAddCall& call = CallOf(form);
    // The checks and WriteQuickAdd read CAT and TUN, so the entries have to reach the buffers
    // first.
    w.Update();
    // Category comes first; when it fails, media is not checked and nothing is written.
    if (!CheckCategory(form, w) || !CheckMedia(form, w))
        return;
    QuickAddOk ok;
    ok.instance = call.instance->Number();
    ok.compilation = call.compilation;
    ok.addAlbum = !call.autoAdd.empty();
    ok.cdIdentifier = call.cdIdentifier;
    QuickAddOutcome outcome;
    // The real result comes back through the captured outcome; the 0 is only there to give Ask a
    // value.
    form.Ask([&] {
        outcome = WriteQuickAdd(ok);
        return 0;
    });
    // The window stays open with its entries for another try. The list is reloaded because the
    // attempt moved through the staging file.
    if (!outcome.committed) {
        call.tracks->Reload();
        return;
    }
    // Written: the window closes as Cancel does (the reserving song goes), without asking.
    call.written = true;
    form.SetResponse(ResponseCancelled);
    w.Post(rt::Event::CloseWindow);
}

// ---- the record form's departures ----------------------------------------------------------

bool Prime(RecordForm&) {
    // Starts the song from the album buffer. AlbumID and Side also matter to NumberTrack, which
    // looks for the last track under that pair.
    TUN.Artist = ALB.Artist;
    TUN.Album = ALB.Album;
    TUN.FileNumber = ALB.FileNumber;
    TUN.ReleaseDate = rt::YearOf(rt::Today());
    TUN.Side = 1;
    TUN.AlbumID = ALB.AlbumID;
    TUN.Media = "CD";
    return true;
}

// Finds the next track number on the primed album and side. It positions at track 255, the highest
// a byte holds, and reads backwards: if the record found is track 12 of the same album and side
// the answer is 13, and if it belongs elsewhere, or there is none, it is 1.
bool NumberTrack(RecordForm&) {
    const TunedeckRecord primed = TUN;
    TUN.TrackNumber = 255;
    Tunedeck.SetAt(TUN_KeyAlbumID);
    const int error = Tunedeck.Previous();
    rt::Byte track = 1;
    if (error == 0 && TUN.AlbumID == primed.AlbumID && TUN.Side == primed.Side)
        track = static_cast<rt::Byte>(TUN.TrackNumber + 1);
    // Previous overwrote the song buffer. It is put back before the error test, so a failed read
    // leaves the primed song intact as well.
    TUN = primed;
    if (error != 0 && error != rt::ErrNoRecord) {
        ShowWarningFor(35, "Tunedeck");
        return false;
    }
    TUN.TrackNumber = track;
    return true;
}

void Opened(RecordForm& form, rt::Window& w) {
    QuickAddCall& call = CallOf(form);
    call.window = &w;
    if (form.EntryRequest() == InsertRequest && call.copy) {
        // The copy replaces the whole record, so the new song's own id is saved and put back; the
        // id key must stay unique. Notes are not copied.
        const rt::Long id = TUN.ID;
        TUN = call.callerSong;
        TUN.ID = id;
        TUN.Notes.clear();
    }
    if (TUN.Media.empty())
        TUN.Media = "CD";
    if (ALB.Media.empty())
        ALB.Media = "CD";
    // Taken after the copy and the defaults, so that the question on closing reacts only to later
    // changes.
    call.reserved = TUN;
    call.instance->Restore();
    w.SetTitle(call.compilation ? "Add Compilation" : "Add Album by Single Artist");
    call.tracks = std::make_unique<ChildList>(TrackList(call.compilation), form, w);
    if (call.compilation && StartedFromCDPlayer != 0) {
        // Cleared at once so that just this window starts the disc read. The press is posted, so
        // it runs as an event after opening, not inside it.
        StartedFromCDPlayer = 0;
        w.Post(rt::Event::Accepted, kQaReadCd);
    }
}

// True means the event is dealt with here; false lets the record form go on with its own handling.
bool Departures(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    QuickAddCall& call = CallOf(form);
    call.instance->Restore();
    // The list sees each event first and can end its handling before the window's own cases.
    if (call.tracks && call.tracks->Event(ev))
        return true;
    switch (ev.event) {
    case rt::Event::OpenWindow:
        // Without its choices the window can't be used, so a failed load closes it again.
        if (!LoadMedia(call, w) || !LoadCategoryChoices(call.categories, w, kQaCategory)) {
            w.Post(rt::Event::CloseWindow);
            return true;
        }
        RefreshCategory(w);
        return false;
    // Another window may have read a different category into CAT meanwhile, so it is fetched again
    // from the song's id.
    case rt::Event::GainFocus:
        RefreshCategory(w);
        return false;
    case rt::Event::Accepted:
        switch (ev.control) {
        case kQaCategory:
            CheckCategory(form, w);
            return true;
        case kQaMedia:
            CheckMedia(form, w);
            return true;
        case kQaOk:
            // The accept-all pass sends Accepted to buttons too. It must not act as a press, yet
            // the event still counts as handled.
            if (!ev.inAcceptAll)
                PressOk(form, w);
            return true;
        case kQaReadCd:
            if (!ev.inAcceptAll)
                ReadDisc(form);
            return true;
        case kQaEditAll:
            if (!ev.inAcceptAll)
                EditAllSongs(form);
            return true;
        default:
            return false;
        }
    case rt::Event::Completed:
        return true; // only OK writes, and never through the family's completion
    case rt::Event::CloseWindow:
        // The tests run left to right, so the question appears only for an unwritten insert whose
        // song differs from the one at open. Any answer but Yes keeps the window.
        if (form.EntryRequest() == InsertRequest && !call.written && !(TUN == call.reserved) &&
            form.Ask([] { return ShowWarningPlain(23); }) != rt::ButtonYes) {
            w.KeepOpen();
            return true;
        }
        return false;
    default:
        return false;
    }
}

RecordFormMember MakeMember(bool compilation) {
    RecordFormMember m;
    m.name = compilation ? "AddCompilation" : "AddSingleArtist";
    m.file = &Tunedeck;
    m.title = compilation ? "Add Compilation" : "Add Album by Single Artist";
    m.width = 300;
    m.height = 186;
    m.helpKeyword = "UpdateTunedeck";
    m.controls = [compilation](rt::Window& w) { Controls(w, compilation); };
    m.firstField = compilation ? kQaAlbum : kQaArtist;
    m.okButton = kQaOk;
    m.cancelButton = kQaCancel;
    m.insertTitle = m.title;
    m.positionSection = compilation ? "" : "AddSingleArtist";
    m.fields = {{kQaAlbum, "TUN:Album"},
                {kQaRelease, "TUN:ReleaseDate"},
                {kQaFileNumber, "TUN:FileNumber"},
                {kQaMedia, "TUN:Media"}};
    // The artist entry exists only in the single-artist window, so only there may it be tied to a
    // field.
    if (!compilation)
        m.fields.push_back({kQaArtist, "TUN:Artist"});
    m.numberKey = &TUN_KEYID;
    m.uniqueKeys = {{&TUN_KEYID, "Unique Song ID"}};
    m.readErrorSubject = "Tunedeck";
    m.snapshot = RelationSnapshotEmpty;
    m.update = RelationUpdateTunedeck;
    m.remove = RelationDeleteTunedeck;
    m.prime = Prime;
    m.reserving = NumberTrack;
    m.opened = Opened;
    m.event = Departures;
    return m;
}

void RunQuickAdd(bool compilation) {
    const rt::Long request = CallRequest;
    // These windows only add; change and delete requests get a warning and no window opens.
    if (request == ChangeRequest || request == DeleteRequest) {
        ProcedureScope scope;
        ShowWarningPlain(request == ChangeRequest ? 20 : 21);
        return;
    }
    QuickAddCall call;
    call.compilation = compilation;
    // A select request means copying the caller's song. From here on it runs as an insert, with
    // the flag remembering the difference for Opened.
    call.copy = request == SelectRequest;
    call.callerSong = TUN;
    if (call.copy)
        CallRequest = InsertRequest;
    if (CallRequest != InsertRequest) {
        // Not the song buffer as some other window left it: its leftovers would reach every
        // new song.
        Tunedeck.Clear();
        TUN.Media = "CD";
    }
    call.cdIdentifier = ALB.CDIdentifier.str();
    const InstanceHold instance;
    call.instance = &instance;
    // The files needed besides Tunedeck, which is the form's own.
    FileUse others{&AddWizard, &Album, &Categories, &Media};
    others.Open();
    static const RecordFormMember single = MakeMember(false);
    static const RecordFormMember many = MakeMember(true);
    RecordForm form(compilation ? many : single);
    const RunningCall<QuickAddCall> entry(form, call);
    // Kept and put back after the run, so a quick-add window opened from within another on the
    // same thread does not leave the outer one's pointer changed.
    QuickAddCall* const outer = *Building();
    *Building() = &call;
    form.Run();
    *Building() = outer;
    // Closed while the form, the files and the instance still exist: call was declared before
    // them, so the list object itself is destroyed after them.
    if (call.tracks)
        call.tracks->Close();
}

} // namespace

void AddSingleArtist() {
    RunQuickAdd(false);
}

void AddCompilation() {
    RunQuickAdd(true);
}

} // namespace tdp
