// The report designer's frame, "Tunedeck Pro Report Designer Module": every designed report,
// the layout editor and the about window open in it as child windows of their own threads.
// It holds the report engine's design files open for its life. Its toolbar does nothing
// itself: each button is handed on as an accepted event to the thread of the active child
// window, whose list takes it as its own key (first, prior, next, last page; prior, next
// record; locate; select).
#pragma once

#include <string_view>

namespace tdp::designer {

enum FrameCommand : int {
    MenuBackupRestore = -1,
    MenuPrintSetup = -2,
    MenuExit = -3,
    MenuCut = -4,
    MenuCopy = -5,
    MenuPaste = -6,
    MenuDesigner = -7,
    MenuSongsByArtist = -8,
    MenuSongsByTitle = -9,
    MenuSongsByAlbum = -10,
    MenuSongsByMedia = -11,
    MenuSongsByCategory = -12,
    MenuSongsByChartNumber = -13,
    MenuSongsByUDK = -14,
    MenuSongsByBPM = -15,
    MenuSongsByMix = -16,
    MenuAlbumsByAlbum = -17,
    MenuAlbumsByArtist = -18,
    MenuAlbumsByFileNumber = -19,
    MenuAlbumsByCategory = -20,
    MenuAlbumsByCategoryArtist = -21,
    MenuCDCovers = -22,
    MenuPlaylistDetails = -23,
    MenuPlaylists = -24,
    MenuCategories = -25,
    MenuMediaTypes = -26,
    MenuTile = -27,
    MenuCascade = -28,
    MenuArrangeIcons = -29,
    MenuHelpContents = -30,
    MenuHelpSearch = -31,
    MenuHelpHowTo = -32,
    MenuAbout = -33,
};

// The toolbar's buttons, numbered as every list window takes them.
enum ToolbarButton : int {
    ToolInsert = 2000,
    ToolChange = 2001,
    ToolDelete = 2002,
    ToolSelect = 2003,
    ToolBottom = 2004,
    ToolTop = 2005,
    ToolPageDown = 2006,
    ToolPageUp = 2007,
    ToolDown = 2008,
    ToolUp = 2009,
    ToolLocate = 2010,
    ToolHistory = 2011,
    ToolHelp = 2012,
};

inline constexpr std::string_view kDesignerTitle = "Tunedeck Pro Report Designer Module";
// The one argument the backup program is handed.
inline constexpr std::string_view kDesignerBackupList =
    "r*.tps, tdpdata.tps, tdpalbum.tps, tdpconf.tps, tdpcat.tps, etc.";

// The frame: returns when it has closed.
void Main();
// "About": the picture, "Report Designer" and "Cl&ose".
void About();

} // namespace tdp::designer
