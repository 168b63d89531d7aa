// Internal to catalogue/songs: its own sources (and their tests) include it, no other library.
// The song form's parts shared by its two files: the state of one call, and the departures
// from the record-form family (catalogue/update_song_actions.cpp).
#pragma once

#include "core/files.h"
#include "engines/record_form.h"
#include "runtime/base/value.h"
#include "runtime/ui/event.h"

#include <string>
#include <utility>
#include <vector>

namespace rt {
class Window;
}

namespace tdp {

// One call of the song form.
struct SongCall {
    bool copy = false;         // a copy request, handled as an insert
    TunedeckRecord callerCopy; // the song as the caller left it
    std::vector<std::string> media;
    std::vector<std::pair<std::string, rt::Long>> categories; // name, id; sorted by name
};

// The call a form belongs to.
SongCall& CallOf(const RecordForm& form);

// The album fields an album-bound song takes while it is being numbered.
void TakeAlbumContext();
// "Default with Album Information", and the set-up of an album-bound insert.
void TransferAlbum(bool insert);

// Fills the lists of the two drop combos; false after a read error (shown).
bool LoadMedia(SongCall& call, rt::Window& w);
bool LoadCategories(SongCall& call, rt::Window& w);
// Shows the song's category in the category combo (not during an accept-all pass).
void RefreshCategory(rt::Window& w);
// The play and open buttons follow the file name.
void EnableFileButtons(rt::Window& w);

// The field checks; false when the check failed (shown, focus on the field).
bool CheckMedia(RecordForm& form, rt::Window& w);
bool CheckCategory(RecordForm& form, rt::Window& w);
bool CheckRanges(RecordForm& form, rt::Window& w, int control);
// Every check of the form, for the controls an accept-all pass does not reach (other tabs).
bool CheckAll(RecordForm& form, rt::Window& w);

// OK: FormAnswer, the automatic album, then the family's OK.
void PressSongOk(RecordForm& form, rt::Window& w);
// The buttons of the form other than OK and Cancel; false for any other control.
bool PressSongButton(RecordForm& form, rt::Window& w, int control);

} // namespace tdp
