// The album wizards' ditto key: Ctrl+` or Ctrl+' in an entry takes that field from an earlier
// album.
#pragma once

#include "catalogue/album_wizards/wizard_album.h"

#include <span>

namespace rt {
class Window;
}

namespace tdp {

// An entry the ditto key fills, with the album field it takes.
struct DittoEntry {
    int control;
    void (*put)(const AlbumRecord& from);
};

// Gives each of the entries the ditto keys.
void SetDittoKeys(rt::Window& w, std::span<const DittoEntry> entries);
bool IsDittoKey(int keyCode);
// The ditto key in `control`: the window's edits taken, the entry's field from `from`, the
// album kept and the entry shown. Nothing for a control that is not one of the entries.
void Ditto(rt::Window& w, WizardAlbum& album, std::span<const DittoEntry> entries,
           const AlbumRecord& from, int control);

} // namespace tdp
