// OK of the quick-add windows: the album and the window's staged tracks written as songs.
//
// The album fields come from the song buffer (TUN), as the window's entries left them; every
// new song takes the buffer's other fields too. The album, the songs and the removal of the
// staged tracks that became songs are one transaction over Album, Tunedeck and AddWizard:
// after a failed commit nothing has changed. Messages (a duplicate album, failed adds) are
// shown once the writing is over, so no other window runs inside the transaction.
#pragma once

#include "runtime/base/value.h"

#include <string>
#include <vector>

namespace tdp {

struct QuickAddOk {
    rt::Long instance = 0;    // the window's staged tracks
    bool compilation = false; // album artist "Various", each song its track's artist
    bool addAlbum = true;     // the window's "Add Information to Album Database"
    std::string cdIdentifier; // the disc read last, or what the album buffer held at open
};

struct QuickAddOutcome {
    bool committed = false;
    rt::Long albumId = 0; // the album the songs belong to (0: none)
    bool albumAdded = false;
    int songsAdded = 0;
    std::vector<std::string> failures; // "Track n: error text", one per song not added
};

// Writes and reports. The song buffer is left as it was before (the window's record).
QuickAddOutcome WriteQuickAdd(const QuickAddOk& ok);

} // namespace tdp
