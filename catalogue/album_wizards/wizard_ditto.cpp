// The album wizards' ditto key.
#include "catalogue/album_wizards/wizard_ditto.h"

#include "runtime/ui/window.h"

namespace tdp {

// Alerts the two ditto keys on the listed entries and answers a press by copying that entry's
// field from an earlier album; Ditto does not look at the key itself, so IsDittoKey has to be
// asked first.
void SetDittoKeys(rt::Window& w, std::span<const DittoEntry> entries) {
    for (const DittoEntry& d : entries) {
        w.SetAlert(d.control, rt::key::CtrlQuoteLeft);
        w.SetAlert(d.control, rt::key::CtrlApostrophe);
    }
}

bool IsDittoKey(int keyCode) {
    return keyCode == rt::key::CtrlQuoteLeft || keyCode == rt::key::CtrlApostrophe;
}

void Ditto(rt::Window& w, WizardAlbum& album, std::span<const DittoEntry> entries,
           const AlbumRecord& from, int control) {
    for (const DittoEntry& d : entries)
        if (d.control == control) {
            // Typed text reaches the buffer before the field is put, so Keep stores the user's
            // other pending edits together with the copied value.
            w.Update();
            d.put(from);
            album.Keep();
            w.Display(control);
        }
}

} // namespace tdp
