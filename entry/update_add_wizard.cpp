// The two staged-track forms: one member table each, built from one design.
#include "entry/update_add_wizard.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/relations.h"
#include "core/song_globals.h"
#include "core/warnings.h"
#include "engines/form_calls.h"
#include "engines/record_form.h"
#include "entry/staged_tracks.h"
#include "runtime/base/text.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

#include <string>

namespace tdp {

namespace {

// The instance the form's new track belongs to, fixed when the form is called: the thread
// may let other windows run (a message) before the track is reserved.
struct TrackCall {
    rt::Long instance = 0;
};

TrackCall& TrackCallOf(const RecordForm& form) {
    return *RunningCalls<TrackCall>().at(&form);
}

void Controls(rt::Window& w, bool artist) {
    w.SetFont("MS Sans Serif", 8);
    // The track entry is made last: it comes last in the tab order.
    const int top = artist ? 22 : 8;
    if (artist) {
        w.Prompt(kTrackFormArtistPrompt, "&Artist:", {8, 22, 40, 10});
        w.Entry(kTrackFormArtist, AW.ARTIST, "@s50", {50, 22, 196, 10});
    }
    w.Prompt(kTrackFormTitlePrompt, "&Title:", {8, top + 14, 40, 10});
    w.Entry(kTrackFormTitle, AW.TITLE, "@s50", {50, top + 14, 196, 10});
    w.Prompt(kTrackFormTimePrompt, "T&ime:", {8, top + 28, 40, 10});
    w.Entry(kTrackFormTime, AW.TIME, "@t4b", {50, top + 28, 50, 10});
    w.Prompt(kTrackFormTrackPrompt, "Track:", {8, 8, 40, 10});
    w.Entry(kTrackFormTrack, AW.Track, "@n3", {50, 8, 30, 10}).Tip("Track Number");
    w.Button(kTrackFormOk, "&Ok", {142, top + 46, 50, 14}).Icon("OK.ICO").Default();
    w.Button(kTrackFormCancel, "Cancel", {196, top + 46, 50, 14}).Icon("CANCEL.ICO");
}

bool Prime(RecordForm& form) {
    AW.Instance = TrackCallOf(form).instance;
    AW.Side = 1;
    return true;
}

// Every try of the reservation: the window's highest track + 1, read afresh.
bool NumberTrack(RecordForm& form) {
    const AddWizardRecord primed = AW;
    const rt::Long instance = TrackCallOf(form).instance;
    const std::int64_t next = NextStagedTrack(instance);
    AW = primed;
    if (next < 0) {
        ShowWarningFor(35, "AddWizard");
        return false;
    }
    AW.Instance = instance;
    AW.Side = 1;
    AW.Track = next;
    return true;
}

// The ditto key on any entry takes that field of the last track completed.
bool Ditto(RecordForm& form, rt::Window& w, int control) {
    for (const RecordFormField& f : form.Member().fields) {
        if (f.control != control)
            continue;
        const int field = AddWizard.Decl().FieldIndex(f.field);
        const std::string value = RecordForm::DittoValue(form.Member().name, f.field);
        if (AddWizard.Decl().fields[static_cast<std::size_t>(field)].IsText())
            AddWizard.SetField(field, rt::Value(value));
        else
            AddWizard.SetField(field, rt::Value(rt::TextToInt(value)));
        w.Display();
        return true;
    }
    return false;
}

// A song's track number is one byte: a staged track above that could never become one.
bool TrackFits(RecordForm& form, rt::Window& w) {
    if (AW.Track.Scaled() <= kHighestStagedTrack)
        return true;
    form.Ask([] { return ShowWarning(10, "0 and 255", "Track"); });
    w.Select(kTrackFormTrack);
    return false;
}

void Opened(RecordForm& form, rt::Window& w) {
    for (const RecordFormField& f : form.Member().fields)
        w.SetAlert(f.control, rt::key::CtrlApostrophe);
    if (form.Request() == ChangeRequest)
        w.SetTitle("Track Will Be Changed  (" + std::to_string(AW.Track.Scaled()) + ")");
    FormAnswer = "Cancel";
}

bool Departures(RecordForm& form, rt::Window& w, const rt::EventRecord& ev) {
    switch (ev.event) {
    case rt::Event::Accepted:
        if (ev.control == kTrackFormTrack) {
            TrackFits(form, w);
            return true;
        }
        if (ev.control == form.Member().okButton && !ev.inAcceptAll)
            FormAnswer = "OK";
        return false;
    case rt::Event::Completed:
        return !TrackFits(form, w);
    case rt::Event::AlertKey:
        return ev.keyCode == rt::key::CtrlApostrophe && Ditto(form, w, ev.control);
    default:
        return false;
    }
}

RecordFormMember MakeMember(bool artist) {
    RecordFormMember m;
    m.name = artist ? "UpdateAddWizard" : "UpdateAddWizardNoArtist";
    m.file = &AddWizard;
    m.title = "Track";
    m.width = 254;
    m.height = artist ? 90 : 76;
    m.helpKeyword = "UpdateAddWizard";
    m.controls = [artist](rt::Window& w) { Controls(w, artist); };
    m.firstField = artist ? kTrackFormArtist : kTrackFormTitle;
    m.okButton = kTrackFormOk;
    m.cancelButton = kTrackFormCancel;
    m.insertTitle = "Track Will Be Added  (New)";
    m.changeTitle = "Track Will Be Changed";
    m.positionSection = m.name;
    m.fields = {
        {kTrackFormTrack, "AW:Track"}, {kTrackFormTitle, "AW:TITLE"}, {kTrackFormTime, "AW:TIME"}};
    if (artist)
        m.fields.push_back({kTrackFormArtist, "AW:ARTIST"});
    m.numberKey = &AW_KeyInstance;
    m.uniqueKeys = {{&AW_KeyInstance, "Instance Side Track"}};
    m.readErrorSubject = "AddWizard";
    m.snapshot = RelationSnapshotEmpty;
    m.update = RelationUpdateAddWizard;
    m.remove = RelationDeleteAddWizard;
    m.prime = Prime;
    m.reserving = NumberTrack;
    m.opened = Opened;
    m.event = Departures;
    return m;
}

void RunTrackForm(const RecordFormMember& member) {
    TrackCall call{ThreadInstance};
    FormAnswer = "Cancel";
    RecordForm form(member);
    const RunningCall<TrackCall> entry(form, call);
    form.Run();
}

} // namespace

void UpdateAddWizardNoArtist() {
    static const RecordFormMember m = MakeMember(false);
    RunTrackForm(m);
}

void UpdateAddWizard() {
    static const RecordFormMember m = MakeMember(true);
    RunTrackForm(m);
}

} // namespace tdp
