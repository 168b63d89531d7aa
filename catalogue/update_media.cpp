/*
 * Runs the form for one media format and carries a changed name into the albums, which store the
 * media by name. A description built once gives the general record form its window, field, key and
 * relation procedures. On saving, the form calls the update procedure given there, which stores
 * the media record first and goes through the albums only if that succeeded and the name differs.
 * Both steps return 0 for success, and the album buffer is put back after the pass.
 */
#include "catalogue/forms.h"
#include "catalogue/record_form.h"
#include "core/files.h"
#include "core/start.h"
#include "core/warnings.h"
#include "runtime/base/text.h"
#include "runtime/ui/window.h"

#include <chrono>
#include <string>

namespace tdp {

namespace {

const RecordFormMember& Member() {
    // Built on the first call and kept, so the form can hold references to it.
    static const RecordFormMember m = [] {
        RecordFormMember m;
        m.name = "UpdateMedia";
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
        m.uniqueKeys = {{&MED_KeyMedia, "MED:KeyMedia"}};
        m.readErrorSubject = "Media";
        m.snapshot = RelationSnapshotMedia;
        // Takes the place of the plain relation update, so that a rename reaches the albums too.
        m.update = UpdateMediaWithAlbums;
        m.remove = RelationDeleteMedia;
        return m;
    }();
    return m;
}

} // namespace

void UpdateMedia() {
    RunRecordForm(Member());
}

rt::Long UpdateMediaWithAlbums(const RelationSnapshot& kept, rt::Byte fromForm) {
    const rt::Long result = RelationUpdateMedia(kept, fromForm);
    // The comparison is exact, so changing just "cd" to "CD" also rewrites the albums.
    if (result == 0 && MED.Media.str() != kept.KeptMedia.str())
        CascadeMediaToAlbums(kept.KeptMedia.str(), MED.Media.str());
    return result;
}

rt::Long CascadeMediaToAlbums(std::string_view oldMedia, std::string_view newMedia) {
    const std::string from(oldMedia);
    const std::string to(newMedia);
    FileUse use{&Album};
    use.Open();
    const rt::RecordCopy keep(Album); // another window may hold an album in the buffer
    // Waits up to two seconds for the transaction; when it cannot begin, no album has been
    // touched.
    if (rt::BeginTransaction(std::chrono::milliseconds(2000), {&Album}) != 0) {
        SaveRelationError();
        ShowWarning(34, Album.Label(), "Update");
        return 1;
    }
    // Albums have no key on their media: one pass over the file in stored order.
    Album.Set();
    int error = 0;
    while ((error = Album.Next()) == 0) {
        // Case is ignored: renaming "CD" also changes albums that hold "cd".
        if (!rt::EqualFolded(ALB.Media.str(), from))
            continue;
        ALB.Media = to;
        if (Album.Put() != 0) {
            SaveRelationError();
            ShowWarningFor(15, Album.Label());
            keep.Restore(Album);
            return 1;
        }
    }
    // The loop ends on any read error, and only ErrNoRecord means that every album was seen.
    // Anything else returns before the commit.
    if (error != rt::ErrNoRecord) {
        SaveRelationError();
        ShowWarningFor(35, Album.Label());
        keep.Restore(Album);
        return 1;
    }
    const int committed = rt::CommitTransaction();
    // Restored before the result is tested, so a failed commit gives the other window its album
    // back as well.
    keep.Restore(Album);
    if (committed != 0) {
        SaveRelationError();
        ShowWarningFor(15, Album.Label());
        return 1;
    }
    return 0;
}

} // namespace tdp
