// "Compilations from Clipboard": compilation albums entered one after another, each filled
// from a track list on the clipboard, saved with its flap page printed.
#pragma once

namespace tdp {

enum MultiCompilationControl {
    kMcArtistPrompt = 1,
    kMcArtist,
    kMcAlbumPrompt,
    kMcAlbum,
    kMcFileNumberPrompt,
    kMcFileNumber,
    kMcLoad,
    kMcSongs,
    kMcAdd,
    kMcCopy,
    kMcEdit,
    kMcDelete,
    kMcEditAll,
    kMcMoveUp,
    kMcMoveTop,
    kMcMoveDown,
    kMcMoveBottom,
    kMcCancel,
    kMcOk,
};

void ToolMultiCompilationWizard();

} // namespace tdp
