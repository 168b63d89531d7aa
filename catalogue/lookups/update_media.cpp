// The media format form: one entry on MED:Media; a new media format is added at OK.
#include "catalogue/lookups/lookups.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "engines/record_form.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Holds the layout, titles, key check and relation functions of the media form in one table, built
// at first use, which RunRecordForm then runs for an insert, a change or a delete. The entry works
// on MED.Media in the record buffer that the caller left filled.
const RecordFormMember& Member() {
    static const RecordFormMember m = [] {
        RecordFormMember m;
        m.name = tdp::kUpdateMedia;
        m.file = &Media;
        m.title = "Update Media Format";
        m.width = 159;
        m.height = 50;
        m.helpKeyword = "UpdateMedia";
        m.icon = "RORURE.ICO";
        m.controls = [](rt::Window& w) {
            w.Prompt(kMediaPrompt, "&Media:", {7, 10, 28, 10});
            w.Entry(kMediaEntry, MED.Media, "@s20", {40, 10, 111, 10});
            w.Button(kMediaOk, "&OK", {54, 30, 45, 14}).Icon("OK.ICO").Default();
            w.Button(kMediaCancel, "Cancel", {106, 30, 45, 14}).Icon("CANCEL.ICO");
        };
        m.firstField = kMediaEntry;
        m.okButton = kMediaOk;
        m.cancelButton = kMediaCancel;
        m.insertTitle = "Adding Media Format";
        m.changeTitle = "Changing Media Format";
        m.positionSection = "UpdateMedia";
        m.fields = {{kMediaEntry, "MED:Media"}};
        m.dittoKey = rt::key::CtrlApostrophe;
        m.dittoControl = kMediaEntry;
        // The name is the only unique key, and no numberKey is set here, unlike in the category
        // form: no number has to be taken when an insert starts, and the record can wait for OK.
        m.uniqueKeys = {{&MED_KeyMedia, "MED:KeyMedia"}};
        m.readErrorSubject = "Media";
        m.snapshot = RelationSnapshotMedia;
        m.update = RelationUpdateMedia; // carries the rename into songs and albums
        m.remove = RelationDeleteMedia;
        return m;
    }();
    return m;
}

} // namespace

void UpdateMedia() {
    RunRecordForm(Member());
}

} // namespace tdp
