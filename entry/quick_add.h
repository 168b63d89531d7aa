// The quick-add windows: AddSingleArtist ("Add Album by Single Artist") and AddCompilation
// ("Add Compilation"). The user fills the album fields once, builds the track list in the
// staging file by hand (the track forms) or from the disc in the drive, orders it, and OK
// writes the album and one song per staged track (quick_add_ok.h).
//
// One design: a record form over the song buffer with a child list of the window's staged
// tracks. Each window holds its own staging instance and its own "Add Information to Album
// Database" box, so windows open at the same time never touch each other's tracks.
#pragma once

namespace tdp {

// Control numbers of both windows.
enum : int {
    kQaSheet = 1,
    kQaTabGeneral,
    kQaTabSongs,
    kQaArtistPrompt,
    kQaArtist,
    kQaAlbumPrompt,
    kQaAlbum,
    kQaReleasePrompt,
    kQaRelease,
    kQaFileNumberPrompt,
    kQaFileNumber,
    kQaCategoryPrompt,
    kQaCategory,
    kQaMediaPrompt,
    kQaMedia,
    kQaList,
    kQaMoveUp,
    kQaMoveTop,
    kQaMoveDown,
    kQaMoveBottom,
    kQaAdd,
    kQaChange,
    kQaDelete,
    kQaReadCd,
    kQaEditAll,
    kQaOk,
    kQaCancel,
    kQaAutoAdd,
};

void AddSingleArtist();
void AddCompilation();

} // namespace tdp
