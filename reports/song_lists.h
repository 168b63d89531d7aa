// The standard and brief song lists over the whole song file, in the order
// of one key, and the procedures that run them.
#pragma once

#include "reports/report_run.h"
#include "reports/song_list_layouts.h"
#include "runtime/base/value.h"

#include <memory>

namespace tdp {

// The records of a song list: the song file in the list's key order (the
// standard lists joined to each song's category, a missing category left
// blank), the skip rule of the lists by artist and by title, and the
// criteria's selection on the list's lead field. The files must be open.
std::unique_ptr<RecordSource> OpenSongList(SongListOrder order, bool brief, rt::Date runDate);

// The procedures ("ReportSongsByArtist", "ReportSongsByArtistBrief", ...,
// by BPM, user-defined key and chart number; registered by the reports'
// registration); a standard list shows the criteria window and hands
// "Brief" to its twin.
void ReportSongList(SongListOrder order, bool brief);

// The criteria's selection test: with "Selected" a value prints only when it
// starts with the selection text (letter case ignored); an empty selection
// prints everything.
bool SelectedTest(std::string_view value);
// The folded start of every value the selection test passes, so that a walk may keep to
// that range of a key: "" when it passes everything or no such start is sure.
std::string SelectedStart();

} // namespace tdp
