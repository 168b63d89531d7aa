// TDPI's application frame: the multiple-document window "Tunedeck Pro" in which every
// browse, form, wizard and report opens. Main opens the catalogue for the whole run (songs,
// albums, media formats, configuration), records the version, loads the settings, offers to
// build the album file from the songs, and then starts the program's tasks from its menu and
// toolbar until it is closed; closing it closes every child window first.
#pragma once

#include "runtime/base/value.h"

#include <string_view>

namespace tdp {

// Menu items and toolbar buttons of the frame (their equates).
enum FrameCommand : int {
    MenuCDPlayer = -1,
    MenuSetup = -2,
    MenuTools = -3,
    MenuSetupWizard = -4,
    MenuBackupRestore = -5,
    MenuCsv = -6,
    MenuCsvImport = -7,
    MenuCsvExport = -8,
    MenuDatabase = -9,
    MenuDatabaseImport = -10,
    MenuDatabaseExport = -11,
    MenuCreateAlbums = -12,
    MenuTestIntegrity = -13,
    MenuSideDiscToOne = -14,
    MenuAlbumTimes = -15,
    MenuDeleteAlbums = -16,
    MenuOther = -17,
    MenuRenameAudio = -18,
    MenuDeleteAudio = -19,
    MenuLoadDirectory = -20,
    MenuLoadClipboard = -21,
    MenuMultiCompilation = -22,
    MenuSongsToClipboard = -23,
    MenuExportAlbumsCsv = -24,
    MenuPrintSetup = -25,
    MenuExit = -26,
    MenuCut = -27,
    MenuCopy = -28,
    MenuPaste = -29,
    MenuAlbums = -30,
    MenuSongs = -31,
    MenuBoth = -32,
    MenuWizards = -33,
    MenuAddAlbum = -34,
    MenuAddCddb = -35,
    MenuQuickCompilation = -36,
    MenuQuickSingleArtist = -37,
    MenuAddLabel = -38,
    MenuSubmitCddb = -39,
    MenuLabels = -40,
    MenuPlayLists = -41,
    MenuCategories = -42,
    MenuMedia = -43,
    MenuReports = -44,
    MenuSongReports = -45,
    MenuSongsByArtist = -46,
    MenuSongsByTitle = -47,
    MenuSongsByAlbum = -48,
    MenuSongsByMedia = -49,
    MenuSongsByCategory = -50,
    MenuSongsByBPM = -51,
    MenuSongsWizard = -52,
    MenuAlbumReports = -53,
    MenuAlbumsByArtist = -54,
    MenuAlbumsByAlbum = -55,
    MenuAlbumsByFileNumber = -56,
    MenuAlbumsByCategory = -57,
    MenuAlbumsWithSongs = -58,
    MenuBinderPages = -59,
    MenuAlbumsWizard = -60,
    MenuPaperSavers = -61,
    MenuPaperSaverByArtist = -62,
    MenuPaperSaverByTitle = -63,
    MenuLabelsReport = -64,
    MenuPlaylistsReport = -65,
    MenuDJLog = -66,
    MenuReportDesigner = -67,
    MenuTile = -68,
    MenuCascade = -69,
    MenuArrangeIcons = -70,
    MenuHelpContents = -71,
    MenuHelpSearch = -72,
    MenuHelpHowTo = -73,
    MenuTips = -74,
    MenuAbout = -75,
    ButtonAlbums = -76,
    ButtonSongs = -77,
    ButtonLabels = -78,
    ButtonPlaylists = -79,
    ButtonPlayCD = -80,
    FramePicture = -81,
};

// The frame's thread while the frame is open, else 0.
extern rt::Long FrameThread;

// The menu numbers the frame publishes while it is open (0 otherwise), so that other threads
// can post them to FrameThread as accepted events.
struct FrameMenuNumbers {
    rt::Long PrintSetup = 0, CsvImport = 0, CsvExport = 0, Exit = 0;
    rt::Long Cut = 0, Copy = 0, Paste = 0;
    rt::Long Songs = 0, Categories = 0, Albums = 0, Labels = 0, PlayLists = 0;
    rt::Long Reports = 0, SongsByArtist = 0, SongsByTitle = 0, SongsByAlbum = 0;
    rt::Long SongsByMedia = 0, SongsByCategory = 0, LabelsReport = 0;
    rt::Long Tile = 0, Cascade = 0, ArrangeIcons = 0;
    rt::Long HelpContents = 0, HelpSearch = 0, HelpHowTo = 0, About = 0;
};
extern FrameMenuNumbers FrameMenu;

// The frame: runs on the program's first thread and returns when the frame has closed.
void Main();

// What the desktop tells the frame's window about the end of the session.
enum class FrameMessage {
    QueryEndSession, // may the session end?
    EndSession,      // the session ends (or the end was called off)
    Other,
};
// Answers a session message: the query is answered yes at once; a session that really ends
// posts the close-down to the frame. Returns the answer (1).
int FrameWindowProc(FrameMessage message, bool reallyEnding = false);

// The song and album browses the frame starts for the [Settings] Interface value: the
// explorer views exactly for "Explorer" (letter case counts, trailing blanks do not).
std::string_view SongBrowseFor(std::string_view interfaceSetting);
std::string_view AlbumBrowseFor(std::string_view interfaceSetting);

// The 12 media formats a new catalogue starts with, in the order they are added.
extern const std::string_view kDefaultMedia[12];

// The files the backup program is handed, as one argument.
inline constexpr std::string_view kBackupFileList =
    "tdpdata.tps, tdpalbum.tps, tdpconf.tps, tdpcat.tps, etc.";
inline constexpr std::string_view kReportDesignerNotFound =
    "Report designer not found.  If you have purchased this add-on, please ensure that it has "
    "been installed into the same directory as Tunedeck Pro";

} // namespace tdp
