// Makes the song browse known by name, with the query wizard's texts its query uses.
#include "catalogue/songs/browse_songs.h"
#include "core/procedures.h"
#include "core/start.h"
#include "runtime/querywiz/texts.h"

namespace tdp {

void RegisterSongBrowse() {
    RegisterProcedure("BrowseSongs", BrowseSongs);
    SetQueryWizardTextsHook([] { rt::querywiz::SetQueryWizardTexts(); });
}

} // namespace tdp
