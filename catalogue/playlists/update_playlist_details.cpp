// The entry form: one `PlaylistDetails` record, its note and the song it plays. A new entry
// is numbered as the last of its playlist and reserved at once.
#include "catalogue/playlists/playlists.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/start.h"
#include "core/warnings.h"
#include "engines/form_calls.h"
#include "engines/record_form.h"
#include "runtime/ui/window.h"

#include <optional>

namespace tdp {

namespace {

struct DetailCall {
    rt::Long playlistId = 0; // the playlist a new entry belongs to
};
using CallEntry = RunningCall<DetailCall>;

DetailCall& DetailCallOf(const RecordForm& form) {
    return *RunningCalls<DetailCall>().at(&form);
}

void Controls(rt::Window& w) {
    w.SetFont("MS Sans Serif", 8);
    w.Sheet(kDetailSheet, {4, 4, 292, 84});
    w.Tab(kDetailTabGeneral, kDetailSheet, "General");
    const int general = kDetailTabGeneral;
    w.Prompt(kDetailNotesPrompt, "&Playlist Notes:", {12, 24, 56, 10}).In(general);
    // The note holds 40 characters: the entry takes no more than are kept.
    w.Entry(kDetailNotes, PLA.PlaylistNotes, "@s40", {70, 24, 216, 10})
        .Tip("Playlist Notes")
        .In(general);
    w.Button(kDetailSelectSong, "&Select Song", {70, 38, 60, 14}).In(general);
    w.Prompt(kDetailArtistPrompt, "&Artist:", {12, 58, 56, 10}).In(general);
    w.Entry(kDetailArtist, TUN.Artist, "@s50", {70, 58, 216, 10})
        .Tip("Artist")
        .ReadOnly()
        .In(general);
    w.Prompt(kDetailTitlePrompt, "&Title:", {12, 72, 56, 10}).In(general);
    w.Entry(kDetailTitle, TUN.Title, "@s50", {70, 72, 216, 10}).Tip("Title").ReadOnly().In(general);
    w.Button(kDetailOk, "&Ok", {190, 92, 50, 14}).Icon("OK.ICO").Default();
    w.Button(kDetailCancel, "Cancel", {246, 92, 50, 14}).Icon("CANCEL.ICO");
}

// The entry's song, read for its artist and title; none (also number 0) shows blank.
void ShowSong(rt::Window& w) {
    Tunedeck.Clear();
    TUN.ID = static_cast<rt::Long>(PLA.ID.Scaled());
    if (TUN.ID == 0 || Tunedeck.Get(TUN_KEYID) != 0)
        Tunedeck.Clear();
    w.Display();
}

void SelectSong(RecordForm& form, rt::Window& w) {
    std::optional<rt::Long> chosen;
    form.Ask([&] {
        CallRequest = SelectRequest;
        CallProcedure(kSelectFileNumber);
        if (CallResponse == ResponseCompleted)
            chosen = TUN.ID;
        return 0;
    });
    if (chosen) // leaving the list without a choice keeps the song
        PLA.ID = *chosen;
    ShowSong(w);
}

// The playlist's highest entry number + 1 (1 for its first entry), under the playlist id
// the caller gave: the family numbered the key's first component, which is not ours.
bool NumberEntry(RecordForm& form) {
    const rt::Long id = DetailCallOf(form).playlistId;
    const rt::RecordCopy mine(PlaylistDetails);
    PlaylistDetails.Clear();
    PLA.PlaylistID = id;
    PlaylistDetails.SetAt(PLA_KeyPlaylistID, 1);
    std::int64_t number = 1;
    const int error = PlaylistDetails.Previous();
    if (error == 0 && PLA.PlaylistID == id) {
        number = PLA.PlaylistSeq.Scaled() + 1;
    } else if (error != 0 && error != rt::ErrNoRecord) {
        ShowWarningFor(35, "PlaylistDetails");
        return false;
    }
    mine.Restore(PlaylistDetails);
    PLA.PlaylistID = id;
    PLA.PlaylistSeq = number;
    return true;
}

bool Departures(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    switch (ev.event) {
    case rt::Event::OpenWindow:
        ShowSong(w);
        return false;
    case rt::Event::GainFocus:
    case rt::Event::Sized:
        ShowSong(w);
        return false;
    case rt::Event::NewSelection:
        if (ev.control == kDetailSheet)
            ShowSong(w);
        return false;
    case rt::Event::Accepted:
        if (ev.control == kDetailSelectSong && !ev.inAcceptAll) {
            SelectSong(form, w);
            return true;
        }
        return false;
    default:
        return false;
    }
}

const RecordFormMember& Member() {
    static const RecordFormMember m = [] {
        RecordFormMember m;
        m.name = tdp::kUpdatePlaylistDetails;
        m.file = &PlaylistDetails;
        m.title = "Update the PlaylistDetails File";
        m.width = 300;
        m.height = 110;
        m.helpKeyword = "UpdatePlaylistDetails";
        m.controls = Controls;
        m.firstField = kDetailNotes;
        m.okButton = kDetailOk;
        m.cancelButton = kDetailCancel;
        m.insertTitle = "Adding a Playlist Detail";
        m.changeTitle = "Changing a Playlist Detail";
        m.positionSection = "UpdatePlaylistDetails";
        m.fields = {{kDetailNotes, "PLA:PlaylistNotes"}};
        m.dittoKey = rt::key::CtrlQuoteLeft;
        m.dittoControl = kDetailNotes;
        m.numberKey = &PLA_KeyPlaylistID;
        m.uniqueKeys = {{&PLA_KeyPlaylistID, "Playlist"}};
        m.readErrorSubject = "PlaylistDetails";
        m.update = RelationUpdatePlaylistDetails;
        m.remove = RelationDeletePlaylistDetails;
        m.prime = [](RecordForm& form) {
            DetailCallOf(form).playlistId = PLA.PlaylistID;
            return true;
        };
        m.reserving = NumberEntry;
        m.event = Departures;
        return m;
    }();
    return m;
}

} // namespace

void UpdatePlaylistDetails() {
    FileUse others{&Tunedeck};
    others.Open();
    DetailCall call;
    RecordForm form(Member());
    const CallEntry entry(form, call);
    form.Run();
}

} // namespace tdp
