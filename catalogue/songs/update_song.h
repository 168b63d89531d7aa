// The song form and the add-mode choice it may ask for first.
//
// UpdateSong is called, never started: the caller sets SongFormMode and CallRequest
// (InsertRequest, ChangeRequest, DeleteRequest, or SelectRequest to add a copy of the song in
// the buffer) right before the call and reads CallResponse and FormAnswer afterwards
// (core/song_globals.h). An insert from outside an album may go to one of the quick-add album
// wizards instead, as the AddMode setting says.
#pragma once

#include "catalogue/songs/song_procedures.h"

#include <string>
#include <string_view>

namespace tdp {

void UpdateSong();

// "Compilation", "Single Artist" or "Normal": the mode chosen when the window closed.
std::string SelectAddMode();

// The "Swap order of artist name" rule: "Smith, John" gives "John Smith", "John Smith" gives
// "Smith, John"; a one-word name stays.
std::string SwapNameOrder(std::string_view name);

// Registers the songs' procedures (song_procedures.h), the song form among them.
inline void RegisterSongForm() {
    RegisterSongProcedures();
}

enum UpdateSongControl {
    kSongSheet = 1,
    kSongTabGeneral,
    kSongTabDJ,
    kSongTabRecording,
    kSongTabCustom,
    kSongTabNotes,
    kSongTabFiles,
    // General
    kSongArtistPrompt,
    kSongArtist,
    kSongSwapName,
    kSongTitlePrompt,
    kSongTitle,
    kSongSwapArtistTitle,
    kSongAlbumPrompt,
    kSongAlbum,
    kSongMediaPrompt,
    kSongMedia,
    kSongTimePrompt,
    kSongTime,
    kSongFileNumberPrompt,
    kSongFileNumber,
    kSongReleasePrompt,
    kSongRelease,
    kSongCategoryPrompt,
    kSongCategory,
    kSongTrackPrompt,
    kSongTrack,
    kSongSidePrompt,
    kSongSide,
    // DJ
    kSongBpmPrompt,
    kSongBpm,
    kSongChartPrompt,
    kSongChart,
    kSongMixPrompt,
    kSongMix,
    kSongStylePrompt,
    kSongStyle,
    kSongRatingPrompt,
    kSongRating,
    kSongInOutPrompt,
    kSongInOut,
    kSongSkips,
    kSongDoNotPlay,
    kSongLive,
    kSongEndType,
    kSongEndSlow,
    kSongEndFast,
    kSongEndAbrupt,
    // Recording/Performance
    kSongRecordingPrompt,
    kSongRecording,
    kSongComposerPrompt,
    kSongComposer,
    kSongPerformancePrompt,
    kSongPerformance,
    // Custom
    kSongUdkPrompt,
    kSongUdk,
    kSongInfo1Prompt,
    kSongInfo1,
    kSongInfo2Prompt,
    kSongInfo2,
    kSongInfo3Prompt,
    kSongInfo3,
    // Notes
    kSongNotes,
    // Associated Files
    kSongWavPrompt,
    kSongWav,
    kSongWavBrowse,
    kSongWavPlay,
    kSongWavPlayer,
    kSongWavOpen,
    // Footer
    kSongPlaceSide,
    kSongPlaceTrack,
    kSongDefaultAlbum,
    kSongOk,
    kSongCancel,
};

enum SelectAddModeControl {
    kAddModeOption = 1,
    kAddModeCompilation,
    kAddModeSingle,
    kAddModeNormal,
    kAddModeOk
};

} // namespace tdp
