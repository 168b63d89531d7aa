// The songs' registration: every song procedure under its name.
#include "catalogue/songs/song_procedures.h"

#include "catalogue/songs/update_song.h"
#include "core/procedures.h"
#include "core/start.h"
#include "runtime/querywiz/texts.h"

namespace tdp {

// The browse's header cannot stand beside the form's: their control numbers share names.
void BrowseSongs();

void RegisterSongProcedures() {
    RegisterProcedures({
        {kBrowseSongs, BrowseSongs},
        {kUpdateSong, UpdateSong},
        {kSelectAddMode, [] { SelectAddMode(); }},
    });
    SetQueryWizardTextsHook([] { rt::querywiz::SetQueryWizardTexts(); });
}

} // namespace tdp
