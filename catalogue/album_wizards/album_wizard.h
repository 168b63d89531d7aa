// The album wizards: "Album Wizard" (an album with its songs in three steps) and "CDDB
// Wizard" (albums from audio discs through the disc lookup, one after another).
#pragma once

namespace tdp {

// The controls of both wizards' window.
enum AlbumWizardControl {
    kAwSheet = 1,
    kAwStep1,
    kAwStep2,
    kAwStep3,
    kAwStep1Text,
    kAwStep1Explain,
    kAwArtists,
    kAwSingle,
    kAwCompilation,
    kAwDiscs,
    kAwOneDisc,
    kAwMultiDisc,
    kAwCassette,
    kAwStep2Text,
    kAwArtistPrompt,
    kAwArtist,
    kAwSwapName,
    kAwAlbumPrompt,
    kAwAlbum,
    kAwSwapArtistAlbum,
    kAwMediaPrompt,
    kAwMedia,
    kAwCategoryPrompt,
    kAwCategory,
    kAwFileNumberPrompt,
    kAwFileNumber,
    kAwReleasePrompt,
    kAwRelease,
    kAwSidePrompt,
    kAwSide,
    kAwRequired,
    kAwStep3Text,
    kAwNextSide,
    kAwSongs,
    kAwReadCd,
    kAwAdd,
    kAwCopy,
    kAwEdit,
    kAwDelete,
    kAwEditAll,
    kAwMoveUp,
    kAwMoveTop,
    kAwMoveDown,
    kAwMoveBottom,
    kAwPrintCover,
    kAwSwapAll,
    kAwBack,
    kAwNext,
    kAwFinish,
    kAwCancel,
    kAwStep1Picture,
    kAwClipboardPicture,
    kAwClipboardRegion,
    kAwExplainFirst, // the lines of the lookup wizard's first step
};

void AlbumWizard();
void CDDBWizard();

} // namespace tdp
