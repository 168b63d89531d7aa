// The playlist form: one `PlaylistMaster` record with the live list of its entries. Entries
// are written at once by their own actions; OK and Cancel concern the playlist record only,
// except that a new playlist that goes away takes the entries added to it along.
#include "catalogue/playlists/playlists.h"
#include "catalogue/playlists/update_playlist_parts.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/start.h"
#include "engines/form_calls.h"
#include "engines/record_form.h"
#include "runtime/base/datetime.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

using CallEntry = RunningCall<PlaylistCall>;

// Binds the controls to live storage: description, notes and edit date to the `PLD` buffer, the
// total to `call->totalTime`. `call` must therefore outlive the window. The page controls each
// name their tab with `In`; Ok and Cancel name none, as they belong to the whole form.
void Controls(rt::Window& w, PlaylistCall* call) {
    w.SetFont("MS Sans Serif", 8);
    w.Sheet(kPlaylistSheet, {4, 4, 392, 200});
    w.Tab(kPlaylistTabList, kPlaylistSheet, "Play List");
    w.Tab(kPlaylistTabNotes, kPlaylistSheet, "Notes");

    const int list = kPlaylistTabList;
    w.Prompt(kPlaylistDescriptionPrompt, "&Playlist Description:", {12, 24, 76, 10}).In(list);
    w.Entry(kPlaylistDescription, PLD.PlaylistDescription, "@S20", {90, 24, 120, 10})
        .Tip("Playlist Description")
        .In(list);
    // The alerted keys and the "Songs" drop are not handled in this function: their events reach
    // `Departures`, which offers them to `EntryListEvent` first.
    w.List(kPlaylistEntries, {12, 40, 376, 120})
        .Immediate()
        .Alert(rt::key::MouseLeft2)
        .Alert(rt::key::Insert)
        .Alert(rt::key::Delete)
        .Alert(rt::key::CtrlEnter)
        .Alert(rt::key::AnyCharacter)
        .DropId("Songs")
        .In(list);
    w.Button(kPlaylistMoveUp, "", {12, 164, 16, 14})
        .Icon("vsmoveup.ico")
        .Tip("Move record up one")
        .In(list);
    w.Button(kPlaylistMoveTop, "", {30, 164, 16, 14})
        .Icon("vsmoveBg.ico")
        .Tip("Move record to the top")
        .In(list);
    w.Button(kPlaylistMoveDown, "", {48, 164, 16, 14})
        .Icon("vsmovedn.ico")
        .Tip("Move record down one")
        .In(list);
    w.Button(kPlaylistMoveBottom, "", {66, 164, 16, 14})
        .Icon("vsmovEnd.ico")
        .Tip("Move record to the bottom")
        .In(list);
    w.Button(kPlaylistChart, "Char&t", {88, 164, 40, 14})
        .Tip("Copy the current chart order into the last week column")
        .In(list);
    w.Button(kPlaylistAdd, "&Add", {134, 164, 40, 14}).In(list);
    w.Button(kPlaylistChange, "&Change", {176, 164, 40, 14}).In(list);
    w.Button(kPlaylistDelete, "&Delete", {218, 164, 40, 14}).In(list);
    w.Prompt(kPlaylistTotalPrompt, "Total Time:", {280, 166, 44, 10}).In(list);
    // Read-only, since the figure is derived from the entries and is no field of the playlist
    // record.
    w.Entry(kPlaylistTotal, call->totalTime, "@T4", {326, 166, 62, 10}).ReadOnly().In(list);
    w.Prompt(kPlaylistDropText, "Drag from the \"Songs\" window and drop on the Playlist",
             {12, 184, 240, 10})
        .In(list);

    w.TextBox(kPlaylistNotes, PLD.Notes, {12, 24, 376, 156}).Tip("Notes").In(kPlaylistTabNotes);
    w.Prompt(kPlaylistEditPrompt, "Last Edit Date:", {12, 186, 56, 10})
        .Disable()
        .In(kPlaylistTabNotes);
    // Disabled because the user does not set this date: `Departures` stamps it when the form
    // completes.
    w.Entry(kPlaylistEditDate, PLD.LastEditDate, "@d2", {70, 186, 60, 10})
        .Tip("Last Edited")
        .Disable()
        .In(kPlaylistTabNotes);

    w.Button(kPlaylistOk, "&Ok", {290, 208, 50, 14}).Icon("OK.ICO").Default();
    w.Button(kPlaylistCancel, "Cancel", {346, 208, 50, 14}).Icon("CANCEL.ICO");
}

// The entry list sees each event first, and what it takes goes no further. For the rest, true
// means the event is dealt with here and false leaves it to the form's own handling.
bool Departures(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    if (EntryListEvent(form, ev))
        return true;
    switch (ev.event) {
    case rt::Event::Completed:
        // Edited today: a playlist last edited on an earlier day is written even unchanged.
        PLD.LastEditDate = rt::Today();
        return false;
    case rt::Event::CloseWindow:
    // Only an insert that did not complete is cleaned up: a new playlist 12 cancelled after three
    // entries were added loses those three, while one saved with OK, or an existing playlist,
    // keeps its entries.
    case rt::Event::CloseDown:
        // The next new playlist gets the same number: it must not find these entries.
        if (form.Request() == InsertRequest && form.Response() != ResponseCompleted) {
            const rt::Long id = PlaylistCallOf(form).playlistId;
            // `Ask` takes a number from its callback, so success travels as 1 and failure as 0.
            const bool deleted = form.Ask([&] { return DeletePlaylistEntries(id) ? 1 : 0; }) != 0;
            // A failed delete keeps the window open on `CloseWindow`, leaving the user on the form
            // with the entries still there. On `CloseDown` the close goes ahead regardless.
            if (!deleted && ev.event == rt::Event::CloseWindow) {
                w.KeepOpen();
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

// Returned by value and built anew for each call, because `UpdatePlaylist` adds a `controls`
// function tied to that call's variables. A shared static member would hold on to a call that has
// ended.
RecordFormMember MakeMember() {
    RecordFormMember m;
    m.name = tdp::kUpdatePlaylist;
    m.file = &PlaylistMaster;
    m.title = "Update Playlist";
    m.width = 400;
    m.height = 226;
    m.helpKeyword = "UpdatePlaylist";
    m.icon = "RORURE.ICO";
    m.firstField = kPlaylistDescription;
    m.okButton = kPlaylistOk;
    m.cancelButton = kPlaylistCancel;
    m.insertTitle = "Adding a Playlist Record";
    m.changeTitle = "Changing a Playlist Record";
    m.positionSection = "UpdatePlaylist";
    m.fields = {{kPlaylistDescription, "PLD:PlaylistDescription"}, {kPlaylistNotes, "PLD:Notes"}};
    m.dittoKey = rt::key::CtrlQuoteLeft;
    m.dittoControl = kPlaylistDescription;
    m.numberKey = &PLD_KeyPlaylistID;
    // Both the number and the description must be unique; each key is paired with the name given
    // for it.
    m.uniqueKeys = {{&PLD_KeyPlaylistID, "PLD:KeyPlaylistID"},
                    {&PLD_KEYPLAYLISTDESCRIPTION, "Playlists"}};
    m.readErrorSubject = "PlaylistMaster";
    m.update = RelationUpdatePlaylistMaster;
    m.remove = RelationDeletePlaylistMaster;
    m.opened = [](RecordForm& form, rt::Window& w) { OpenEntryList(form, w); };
    m.event = Departures;
    return m;
}

} // namespace

// Finds the call by the form's address, so it works only while the `RunningCall` made in
// `UpdatePlaylist` exists.
PlaylistCall& PlaylistCallOf(const RecordForm& form) {
    return *RunningCalls<PlaylistCall>().at(&form);
}

// Declaration order matters: `call` comes before the member and the form that refer to it, so it
// is destroyed after them, and `others` is destroyed last of all.
void UpdatePlaylist() {
    FileUse others{&Tunedeck, &PlaylistDetails};
    others.Open();
    PlaylistCall call;
    // The total's entry is bound to this call's own variable.
    RecordFormMember member = MakeMember();
    member.controls = [&call](rt::Window& w) { Controls(w, &call); };
    RecordForm form(member);
    // Must exist before `Run`, since the event handler looks the call up through `PlaylistCallOf`.
    const CallEntry entry(form, call);
    form.Run();
    // The list may never have been set up, hence the test. It is closed while `others` still
    // exists.
    if (call.entries)
        call.entries->Close();
}

} // namespace tdp
