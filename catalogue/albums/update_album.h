// The album form: one album of `Album` with the live list of its songs.
//
// UpdateAlbum is called, never started: the caller sets CallRequest (InsertRequest with a
// cleared or a copied album in the `ALB` buffer, ChangeRequest, DeleteRequest) and reads
// CallResponse afterwards. Song changes made from the form are written at once; the album
// itself at OK.
#pragma once

namespace tdp {

void UpdateAlbum();

enum UpdateAlbumControl {
    kAlbumSheet = 1,
    kAlbumTabGeneral,
    kAlbumTabSongs,
    kAlbumTabNotes,
    kAlbumTabFiles,
    kAlbumTabCd,
    kAlbumTabOther,
    // General
    kAlbumArtistPrompt,
    kAlbumArtist,
    kAlbumSwapName,
    kAlbumAlbumPrompt,
    kAlbumAlbum,
    kAlbumSwapArtistAlbum,
    kAlbumMediaPrompt,
    kAlbumMedia,
    kAlbumCategoryPrompt,
    kAlbumCategory,
    kAlbumFileNumberPrompt,
    kAlbumFileNumber,
    kAlbumReleasePrompt,
    kAlbumRelease,
    // Songs
    kAlbumSongList,
    kAlbumSongAdd,
    kAlbumSongCopy,
    kAlbumSongChange,
    kAlbumSongDelete,
    kAlbumEditAll,
    kAlbumMoveUp,
    kAlbumMoveTop,
    kAlbumMoveDown,
    kAlbumMoveBottom,
    kAlbumReadCdInfo,
    kAlbumCascade,
    kAlbumSidePrompt,
    kAlbumSide,
    kAlbumReassign,
    // Notes
    kAlbumNotes,
    // Associated Files
    kAlbumWavPrompt,
    kAlbumWav,
    kAlbumWavBrowse,
    kAlbumWavPlay,
    kAlbumWavPlayer,
    kAlbumWavOpen,
    kAlbumImagePrompt,
    kAlbumImage,
    kAlbumImageBrowse,
    kAlbumPicture,
    kAlbumPlaylistPrompt,
    kAlbumPlaylist,
    // Compact Disc
    kAlbumCdGroup,
    kAlbumCdRead,
    kAlbumCdSerialPrompt,
    kAlbumCdSerial,
    kAlbumCddbGroup,
    kAlbumXccdPrompt,
    kAlbumXccd,
    kAlbumCddbLookup,
    // Other
    kAlbumRecordingPrompt,
    kAlbumRecording,
    kAlbumPerformancePrompt,
    kAlbumPerformance,
    kAlbumRatingPrompt,
    kAlbumRating,
    // Footer
    kAlbumOk,
    kAlbumCancel,
};

} // namespace tdp
