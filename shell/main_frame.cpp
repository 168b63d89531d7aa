// The main frame: its menu and toolbar, the table of their commands, and the open routine,
// event loop and close routine over them.
#include "shell/main_frame.h"

#include "shell/about.h"
#include "shell/file_manager.h"
#include "core/files.h"
#include "core/help.h"
#include "catalogue/housekeeping/housekeeping.h"
#include "catalogue/housekeeping/housekeeping_procedures.h"
#include "shell/preferences.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "shell/setup_wizard.h"
#include "shell/shell_procedures.h"
#include "shell/splash.h"
#include "core/start.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/menu_table.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <QMainWindow>
#include <QToolBar>
#include <filesystem>

namespace tdp {

// Builds the program's main window, opens the shared catalogue files and then turns menu and
// toolbar events into running procedures until the window closes. Main registers the procedures
// first and then calls OpenFrame, FrameLoop and CloseFrame in that order on one thread. A click
// arrives in FrameLoop as a control number, and RunCommand looks it up in kCommands, which either
// starts a procedure on a thread of its own or runs a small function on the frame's thread.
// FrameThread and FrameMenu are the state shared with other threads: OpenFrame fills them once the
// files are open, and CloseFrame clears them again.
rt::Long FrameThread = 0;
// Starts with all members 0. Filled and cleared as a whole by PublishMenuNumbers, so a reader that
// finds 0 in a member has no menu item to post.
FrameMenuNumbers FrameMenu;

// OpenFiles adds the names in this order and writes the text exactly as it stands here. The array
// size is fixed at 12 in the header as well, so a change in the number of names has to be made in
// both places.
const std::string_view kDefaultMedia[12] = {
    "CD",
    "LP",
    "EP",
    "7\" Single",
    "CD Single",
    "Cassette (Dolby B)",
    "Cassette (Dolby C)",
    "Cassette (Dolby S)",
    "Cassette (DBX)",
    "Cassette (HX Pro)",
    "Cassette (Prerecorded)",
    "Other",
};

// Only trailing blanks are dropped before the comparison: "Explorer  " gives kXploreSongs, while
// "explorer", " Explorer" and an empty setting all fall through to kBrowseSongs. An unknown value
// therefore still opens a browse.
std::string_view SongBrowseFor(std::string_view interfaceSetting) {
    return rt::RTrim(interfaceSetting) == "Explorer" ? kXploreSongs : kBrowseSongs;
}

// Applies the same test as SongBrowseFor, so one Interface value switches both browses together. A
// new interface name has to be added to both functions.
std::string_view AlbumBrowseFor(std::string_view interfaceSetting) {
    return rt::RTrim(interfaceSetting) == "Explorer" ? kXploreAlbums : kBrowseAlbums;
}

// Does not close anything itself. It returns 1 for both session messages and 0 for Other, and the
// close-down that follows reaches FrameLoop as an event.
int FrameWindowProc(FrameMessage message, bool reallyEnding) {
    switch (message) {
    case FrameMessage::QueryEndSession:
        // The answer is given without asking the user or looking at open windows; nothing is
        // closed yet, because the session end can still be called off.
        return 1;
    case FrameMessage::EndSession:
        // Both conditions matter. With reallyEnding false the end was called off and the program
        // goes on running; with FrameThread 0 no frame has published itself, so there is none to
        // tell. The answer is 1 in these cases too.
        if (reallyEnding && FrameThread != 0)
            rt::SessionEnds();
        return 1;
    case FrameMessage::Other:
        break;
    }
    return 0;
}

namespace {

// Menu headers that have no equate of their own.
enum : int {
    // The headers are numbered from -101 down, clear of the FrameCommand equates, which run from
    // -1 to -81. A header with a number inside that range would share it with an item, and items
    // find their parent by number. These numbers have no row in kCommands.
    kFileMenu = -101,
    kEditMenu = -102,
    kBrowseMenu = -103,
    kWindowMenu = -104,
    kHelpMenu = -105
};

// The menu in screen order.
const rt::MenuRow kMenu[] = {
    {kFileMenu, 0, "&File", "", "", true},
    {MenuCDPlayer, kFileMenu, "&CD Player", "Start the CD Player", ""},
    {MenuSetup, kFileMenu, "&Setup", "Options and settings", "F10"},
    {MenuTools, kFileMenu, "&Tools", "", "", true},
    {MenuSetupWizard, MenuTools, "Setup &Wizard", "Call Setup Wizard", ""},
    {MenuBackupRestore, MenuTools, "Backup/Restore", "Launch Backup/Restore Module",
     "Ctrl-Shift-B"},
    {MenuCsv, MenuTools, "ASCII (Comma-separated Values)", "", "", true},
    {MenuCsvImport, MenuCsv, "&Import", "Import from a comma-delimited file", ""},
    {MenuCsvExport, MenuCsv, "&Export", "Export to a comma-delimited file", ""},
    {MenuDatabase, MenuTools, "Database", "", "", true},
    {MenuDatabaseImport, MenuDatabase, "&Import",
     "Import from a Tunedeck database in another directory", ""},
    {MenuDatabaseExport, MenuDatabase, "&Export",
     "Export to a Tunedeck database in another directory", ""},
    {MenuCreateAlbums, MenuDatabase, "&Create Album Database from Song Database",
     "Create album database from songs database", ""},
    {MenuTestIntegrity, MenuDatabase, "&Test Album Database Integrity",
     "Test links between album and song databases", ""},
    {MenuSideDiscToOne, MenuDatabase, "&Set All Side/Disc 0 to 1", "Set all side/disc #0 to #1",
     ""},
    {MenuAlbumTimes, MenuDatabase, "Calculate Album Times", "Fix album times that are 0", ""},
    {MenuDeleteAlbums, MenuDatabase, "&Delete Range of Albums", "Delete albums, en masse", ""},
    {MenuOther, MenuTools, "&Other...", "", "", true},
    {MenuRenameAudio, MenuOther, "&Rename WAV/MP3 files",
     "Rename files in a directory with a file name based on File Number-Track Number",
     "Ctrl-Shift-R"},
    {MenuDeleteAudio, MenuOther, "&Delete WAV/MP3 files",
     "Delete WAV/MP3 files that exist in the database", "Ctrl-Shift-D"},
    {MenuLoadDirectory, MenuOther, "&Load Album Data from Directory",
     "Import a directory of WAV/MP3 files as an Album", ""},
    {MenuLoadClipboard, MenuOther, "Load Album Data from &Clipboard",
     "Load artist and title information from the clipboard", ""},
    {MenuMultiCompilation, MenuOther, "Load Multiple Albums from Clipboard",
     "Load Multiple Albums from Clipboard", "Ctrl-Shift-M"},
    {MenuSongsToClipboard, MenuOther, "&Put Song List for Album on Clipboard",
     "Select an album, place song information on clipboard", ""},
    {MenuExportAlbumsCsv, MenuOther, "Export Album Database", "", ""},
    {MenuPrintSetup, kFileMenu, "&Print Setup ...", "Setup printer", "", false, true},
    {MenuExit, kFileMenu, "E&xit", "Exit this application", "", false, true},

    {kEditMenu, 0, "&Edit", "", "", true},
    {MenuCut, kEditMenu, "Cu&t", "Remove item to Windows Clipboard", ""},
    {MenuCopy, kEditMenu, "&Copy", "Copy item to Windows Clipboard", ""},
    {MenuPaste, kEditMenu, "&Paste", "Paste contents of Windows Clipboard", ""},

    {kBrowseMenu, 0, "&Browse", "", "", true},
    {MenuAlbums, kBrowseMenu, "&Albums", "Browse Information by Album", "Ctrl-A"},
    {MenuSongs, kBrowseMenu, "&Songs", "Browse Tune Deck Database", "Ctrl-S"},
    {MenuBoth, kBrowseMenu, "&Both", "Browse albums and linked songs", "Ctrl-B"},
    {MenuWizards, kBrowseMenu, "&Wizards", "", "", true},
    {MenuAddAlbum, MenuWizards, "Add &Album", "Add an Album", "F2"},
    {MenuAddCddb, MenuWizards, "Add &CD using CDDB", "Add CD using CDDB Internet access", "F3"},
    {MenuQuickCompilation, MenuWizards, "&Quick Compilation", "", "F4"},
    {MenuQuickSingleArtist, MenuWizards, "Quick &Single Artist Album", "", "F6"},
    {MenuAddLabel, MenuWizards, "Add &Label", "", "CtrlShiftL"},
    {MenuSubmitCddb, MenuWizards, "Submit CDDB Entry", "Submit album information to CDDB ", ""},
    {MenuLabels, kBrowseMenu, "&Labels", "", ""},
    {MenuPlayLists, kBrowseMenu, "&Play Lists", "", ""},
    {MenuCategories, kBrowseMenu, "&Categories", "", ""},
    {MenuMedia, kBrowseMenu, "&Media Formats", "Browse Media Formats", ""},

    {MenuReports, 0, "&Reports", "", "", true},
    {MenuSongReports, MenuReports, "&Songs", "Generate Song Report", "", true},
    {MenuSongsByArtist, MenuSongReports, "By &Artist", "Print ordered by Songs By Artist", ""},
    {MenuSongsByTitle, MenuSongReports, "By &Title", "Print ordered by Songs By Title", ""},
    {MenuSongsByAlbum, MenuSongReports, "By A&lbum", "Print ordered by Songs By Album", ""},
    {MenuSongsByMedia, MenuSongReports, "By &Media", "Print ordered by Songs By Media", ""},
    {MenuSongsByCategory, MenuSongReports, "By &Category", "Print ordered by Songs By Category",
     ""},
    {MenuSongsByBPM, MenuSongReports, "By &BPM", "Songs by Beats Per Minute", ""},
    {MenuSongsWizard, MenuSongReports, "&Wizard", "Report Wizard:  Songs", ""},
    {MenuAlbumReports, MenuReports, "&Albums", "Generate Album Report", "", true},
    {MenuAlbumsByArtist, MenuAlbumReports, "By &Artist", "Print List of Albums by Artist", ""},
    {MenuAlbumsByAlbum, MenuAlbumReports, "By A&lbum", "Print List of Albums", ""},
    {MenuAlbumsByFileNumber, MenuAlbumReports, "By &File Number",
     "Print List of Albums by File Number", ""},
    {MenuAlbumsByCategory, MenuAlbumReports, "By &Category", "", ""},
    {MenuAlbumsWithSongs, MenuAlbumReports, "&Albums with Songs",
     "Albums with Songs, File Number Order", ""},
    {MenuBinderPages, MenuAlbumReports, "CD Binder Pages", "Print 4 per page CD listings", ""},
    {MenuAlbumsWizard, MenuAlbumReports, "&Wizard", "Report Wizard:  Albums", ""},
    {MenuPaperSavers, MenuReports, "Paper S&avers", "Reports Using Small Fonts", "", true},
    {MenuPaperSaverByArtist, MenuPaperSavers, "By &Artist", "", ""},
    {MenuPaperSaverByTitle, MenuPaperSavers, "By &Title", "", ""},
    {MenuLabelsReport, MenuReports, "&Labels", "Design and Print CD and Cassette Labels", ""},
    {MenuPlaylistsReport, MenuReports, "&Playlists", "", ""},
    {MenuDJLog, MenuReports, "&DJ Log", "Log ordered by Artist and Title", ""},
    {MenuReportDesigner, MenuReports, "&Report Designer", "Call report designer", ""},

    {kWindowMenu, 0, "&Window", "Create and Arrange windows", "", true},
    {MenuTile, kWindowMenu, "T&ile", "Make all open windows visible", ""},
    {MenuCascade, kWindowMenu, "&Cascade", "Stack all open windows", ""},
    {MenuArrangeIcons, kWindowMenu, "&Arrange Icons", "Align all window icons", ""},

    {kHelpMenu, 0, "&Help", "Windows Help", "", true},
    {MenuHelpContents, kHelpMenu, "&Contents", "View the contents of the help file", ""},
    {MenuHelpSearch, kHelpMenu, "&Search for Help On...", "Search for help on a subject", ""},
    {MenuHelpHowTo, kHelpMenu, "&How to Use Help", "How to use Windows Help", ""},
    {MenuTips, kHelpMenu, "&Tips", "View Tip of the Day", "", false, true},
    {MenuAbout, kHelpMenu, "&About", "Help About This Program", ""},
};

// With open true, copies the equates into FrameMenu, for example -25 into PrintSetup; with open
// false, sets every member back to 0. A member added to FrameMenuNumbers needs a line here, or it
// stays 0 while the frame is open.
void PublishMenuNumbers(bool open) {
    if (!open) {
        // Assigning an empty value applies the default initialisers of the struct, so members
        // added later are cleared without a change here.
        FrameMenu = {};
        return;
    }
    FrameMenu.PrintSetup = MenuPrintSetup;
    FrameMenu.CsvImport = MenuCsvImport;
    FrameMenu.CsvExport = MenuCsvExport;
    FrameMenu.Exit = MenuExit;
    FrameMenu.Cut = MenuCut;
    FrameMenu.Copy = MenuCopy;
    FrameMenu.Paste = MenuPaste;
    FrameMenu.Songs = MenuSongs;
    FrameMenu.Categories = MenuCategories;
    FrameMenu.Albums = MenuAlbums;
    FrameMenu.Labels = MenuLabels;
    FrameMenu.PlayLists = MenuPlayLists;
    FrameMenu.Reports = MenuReports;
    FrameMenu.SongsByArtist = MenuSongsByArtist;
    FrameMenu.SongsByTitle = MenuSongsByTitle;
    FrameMenu.SongsByAlbum = MenuSongsByAlbum;
    FrameMenu.SongsByMedia = MenuSongsByMedia;
    FrameMenu.SongsByCategory = MenuSongsByCategory;
    FrameMenu.LabelsReport = MenuLabelsReport;
    FrameMenu.Tile = MenuTile;
    FrameMenu.Cascade = MenuCascade;
    FrameMenu.ArrangeIcons = MenuArrangeIcons;
    FrameMenu.HelpContents = MenuHelpContents;
    FrameMenu.HelpSearch = MenuHelpSearch;
    FrameMenu.HelpHowTo = MenuHelpHowTo;
    FrameMenu.About = MenuAbout;
}

// Lays out the window before it is opened. The order of the calls counts on the toolbar: the
// buttons come first, then the stretching spacer, then the picture, which the spacer pushes to the
// far end.
void BuildFrame(rt::Window& w) {
    w.Frame().Resizable();
    w.SetFont("MS Sans Serif", 8);
    w.SetWindowIcon("RORURE.ICO");
    rt::BuildMenu(w, kMenu);
    w.ToolButton(ButtonAlbums, "Albums", "NOTEPAGE.ICO");
    w.ToolButton(ButtonSongs, "Songs", "NOTE.ICO");
    w.ToolButton(ButtonLabels, "Labels", "Notepad.ico");
    w.ToolButton(ButtonPlaylists, "Playlists", "SMM_PLAY.ICO");
    w.ToolButton(ButtonPlayCD, "Play CD", "SMCD.ICO");
    // The toolbar is looked up as a child of the Qt window. If there is none, the styling and the
    // spacer are skipped and the rest of the frame is still built.
    if (QToolBar* bar = w.MainWindow()->findChild<QToolBar*>()) {
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setMovable(false);
        bar->setIconSize(QSize(32, 32));
        // The picture sits at the far end of the toolbar.
        auto* spacer = new QWidget;
        // Expanding in width makes the spacer take all the room the buttons leave. It is created
        // without a parent; addWidget hands it to the toolbar, which deletes it with itself.
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(spacer);
    }
    w.ToolImage(FramePicture, "tdptoolb.gif");
}

// The stacks the started procedures are known by.
constexpr std::size_t kStack = 25000;
// Twice kStack, in bytes. Used for the combined album and song browse and for the song reports by
// artist, title, album and media.
constexpr std::size_t kLargeStack = 50000;

// The frame's own commands.

void BackupRestore(rt::Window& w) {
    // Whether it started is not looked at: the frame only redisplays.
    StartProgram("qorback", {std::string(kBackupFileList)});
    // Redraws the frame once StartProgram has returned. The file list goes over as a single
    // argument, commas included, not as one argument for each file.
    w.Display();
}

// The question is put on the frame's own thread, and the check starts on another thread only after
// a yes. Any other answer leaves nothing running.
void TestIntegrity(rt::Window&) {
    if (AskTestLinkIntegrity())
        StartProcedure(kTestLinkIntegrity, kStack);
}

// A false result from StartProgram is reported to the user here, unlike in BackupRestore, since
// the designer is an add-on that may not be installed.
void ReportDesigner(rt::Window&) {
    if (!StartProgram("rd4tdp", {}))
        rt::Message(std::string(kReportDesignerNotFound), "Error", rt::Icon::None, rt::ButtonOk);
}

// Shared by the menu item and the toolbar button. Interface is read at each click, so a changed
// setting takes effect at the next one without a restart.
void Albums(rt::Window&) {
    StartProcedure(AlbumBrowseFor(Interface.str()), kStack);
}

// Works like Albums, with the song views in place of the album views.
void Songs(rt::Window&) {
    StartProcedure(SongBrowseFor(Interface.str()), kStack);
}

// The request goes into the shared CallRequest before the call, because CallProcedure is given
// nothing but the name. The call runs on the frame's thread, so the frame takes no further events
// until it returns.
void Tips(rt::Window&) {
    CallRequest = ChangeRequest;
    CallProcedure(kUpdateTDPTips);
}

// What a menu item or toolbar button does: start a procedure on a thread of its own, with
// the stack it is known by, or run an action of the frame's own.
struct Command {
    // Chosen by rows with three values. It leaves action null, and RunCommand takes that as the
    // sign to start the procedure.
    Command(int n, ProcName started, std::size_t stackBytes)
        : number(n), procedure(started), stack(stackBytes) {}
    // Chosen by rows with two values. A lambda fits only while it captures nothing, since only
    // then does it convert to a plain function pointer. The procedure and the stack stay unset and
    // are not read.
    Command(int n, void (*frameAction)(rt::Window& frame)) : number(n), action(frameAction) {}

    // The equate of a menu item or toolbar button, compared with the control number of the
    // accepted event.
    int number;
    ProcName procedure;
    // In bytes; it has a meaning only when action is null.
    std::size_t stack = 0;
    void (*action)(rt::Window& frame) = nullptr;
};

// Each menu item that is not a header has a row, and so does each toolbar button. Headers such as
// MenuTools or MenuReports have none, because they only open a submenu. Several controls may share
// a procedure: MenuLabels, MenuLabelsReport and ButtonLabels all start kBrowseLabels. A new menu
// row without a row here would show in the menu and do nothing.
const Command kCommands[] = {
    {MenuCDPlayer, kIntegratedCDPlayer, kStack},
    {MenuSetup, [](rt::Window&) { CallProcedure(kPreferences); }},
    {MenuSetupWizard, kSetupWizard, kStack},
    {MenuBackupRestore, BackupRestore},
    {MenuCsvImport, kImportSongsCSV, kStack},
    {MenuCsvExport, kExportSongsCSV, kStack},
    {MenuDatabaseImport, kImportAlbumsSelection, kStack},
    {MenuDatabaseExport, kExportAlbumsSelection, kStack},
    {MenuCreateAlbums, kCreateAlbumsFromSongs, kStack},
    {MenuTestIntegrity, TestIntegrity},
    {MenuSideDiscToOne, kSetSideDiscToOne, kStack},
    {MenuAlbumTimes, kCalculateAlbumTimes, kStack},
    {MenuDeleteAlbums, kDeleteAlbumsSelection, kStack},
    {MenuRenameAudio, kRenameWAVMP3Files, kStack},
    {MenuDeleteAudio, kDeleteWAVMP3Files, kStack},
    {MenuLoadDirectory, kLoadFromDirectory, kStack},
    {MenuLoadClipboard, kLoadFromClipboard, kStack},
    {MenuMultiCompilation, kToolMultiCompilationWizard, kStack},
    {MenuSongsToClipboard, kPutSongsOnClipboard, kStack},
    {MenuExportAlbumsCsv, kExportAlbumsCSV, kStack},
    {MenuPrintSetup, [](rt::Window&) { rt::PrinterSetupDialog(); }},
    {MenuExit, [](rt::Window& w) { w.Post(rt::Event::CloseWindow); }},
    {MenuCut, [](rt::Window&) { rt::EditCut(); }},
    {MenuCopy, [](rt::Window&) { rt::EditCopy(); }},
    {MenuPaste, [](rt::Window&) { rt::EditPaste(); }},
    {MenuAlbums, Albums},
    {MenuSongs, Songs},
    {MenuBoth, kBrowseAlbumsAndSongs, kLargeStack},
    {MenuAddAlbum, kAlbumWizard, kStack},
    {MenuAddCddb, kCDDBWizard, kStack},
    {MenuQuickCompilation, kAddCompilation, kStack},
    {MenuQuickSingleArtist, kAddSingleArtist, kStack},
    {MenuAddLabel, kLabelWizard, kStack},
    {MenuSubmitCddb, kCDDBSubmissionWizard, kStack},
    {MenuLabels, kBrowseLabels, kStack},
    {MenuPlayLists, kBrowsePlayLists, kStack},
    {MenuCategories, kBrowseCategories, kStack},
    {MenuMedia, kBrowseMedia, kStack},
    {MenuSongsByArtist, kReportSongsByArtist, kLargeStack},
    {MenuSongsByTitle, kReportSongsByTitle, kLargeStack},
    {MenuSongsByAlbum, kReportSongsByAlbum, kLargeStack},
    {MenuSongsByMedia, kReportSongsByMedia, kLargeStack},
    {MenuSongsByCategory, kReportSongsByCategory, kStack},
    {MenuSongsByBPM, kReportSongsByBPM, kStack},
    {MenuSongsWizard, kReportWizardSongs, kStack},
    {MenuAlbumsByArtist, kReportAlbumsByArtist, kStack},
    {MenuAlbumsByAlbum, kReportAlbumsByAlbum, kStack},
    {MenuAlbumsByFileNumber, kReportAlbumsByFileNumber, kStack},
    {MenuAlbumsByCategory, kReportAlbumsByCategory, kStack},
    {MenuAlbumsWithSongs, kReportAlbumsWithSongs, kStack},
    {MenuBinderPages, kCDBinderPages, kStack},
    {MenuAlbumsWizard, kReportWizardAlbums, kStack},
    {MenuPaperSaverByArtist, kReportPaperSaverByArtist, kStack},
    {MenuPaperSaverByTitle, kReportPaperSaverByTitle, kStack},
    {MenuLabelsReport, kBrowseLabels, kStack},
    {MenuPlaylistsReport, kBrowsePlayLists, kStack},
    {MenuDJLog, kReportDJLog, kStack},
    {MenuReportDesigner, ReportDesigner},
    {MenuTile, [](rt::Window&) { rt::TileWindows(); }},
    {MenuCascade, [](rt::Window&) { rt::CascadeWindows(); }},
    {MenuArrangeIcons, [](rt::Window&) { rt::ArrangeIcons(); }},
    {MenuHelpContents, [](rt::Window&) { ShowHelp(); }},
    {MenuHelpSearch, [](rt::Window&) { ShowHelp(); }},
    {MenuHelpHowTo, [](rt::Window&) { ShowHelp(); }},
    {MenuTips, Tips},
    {MenuAbout, kAboutBox, kStack},
    {ButtonAlbums, Albums},
    {ButtonSongs, Songs},
    {ButtonLabels, kBrowseLabels, kStack},
    {ButtonPlaylists, kBrowsePlayLists, kStack},
    {ButtonPlayCD, kIntegratedCDPlayer, kStack},
};

// Searches the table from the top and stops at the first match, so a second row with the same
// number would not be reached. A number without a row is ignored silently. For example, -76
// (ButtonAlbums) runs Albums, while -75 (MenuAbout) has no action and starts kAboutBox with 25000
// bytes of stack.
void RunCommand(rt::Window& w, int number) {
    for (const Command& c : kCommands) {
        if (c.number != number)
            continue;
        // The action is tested first because an action row has no procedure to start.
        if (c.action)
            c.action(w);
        else
            StartProcedure(c.procedure, c.stack);
        return;
    }
}

// ---- open routine -------------------------------------------------------------------------

// The song, album and media files; a new catalogue starts with the standard media formats.
void OpenFiles(FileUse& files) {
    // Has to come before the record count below, which needs the media file open.
    files.Open(true);
    // Only an empty file is filled, so formats the user added, renamed or removed are left alone.
    // If the user deletes every format, the 12 standard ones come back at the next start.
    if (Media.Records() == 0) {
        for (std::string_view name : kDefaultMedia) {
            // Empties the record before each add, so that nothing from the previous format is
            // carried into the next one.
            Media.Clear();
            MED.Media = name;
            Media.Add(); // a failing add leaves the format out; nothing to tell the user
        }
    }
}

// Songs without albums: the offer to build the album file from them.
void OfferAlbumsFromSongs(std::string_view storedVersion) {
    // All three conditions must hold: no albums, at least one song, and a stored version number
    // below 50.1. A stored "2.04" reads as 2.04 and passes. While the album file stays empty and
    // songs exist, a user who answers no is asked again at the next start.
    if (Album.Records() == 0 && Tunedeck.Records() > 0 && rt::TextToReal(storedVersion) < 50.1) {
        // The message holds up the opening of the frame: OpenFrame goes on, and FrameLoop begins,
        // only after the answer.
        const int answer = rt::Message(
            "Do you want to copy your album information from the general music database into "
            "the album database? (Recommended)",
            "Album Database Empty", rt::Icon::Question, rt::ButtonYes + rt::ButtonNo);
        if (answer == rt::ButtonYes) {
            // Called rather than started, so the albums are built on this thread before the frame
            // publishes its numbers and takes commands. The same procedure started from the menu
            // runs on its own thread.
            CallProcedure(kCreateAlbumsFromSongs);
            // The setting is changed in memory for this run and, in the next line, in the settings
            // file for later runs. LoadSettings has already run, so the file alone would not reach
            // the current run.
            AutoAddToAlbums = "1";
            rt::PutIni(kSettingsFile, kSettingsSection, "AutoAddToAlbums", "1");
        }
    }
}

// The window where the user left it, the version, the logos and the settings; then, while
// the frame is drawn, the data files, and the album offer; then other threads find the
// frame. True when this frame published its menu numbers.
bool OpenFrame(rt::Window& w, FileUse& files) {
    // The controls must exist before the window opens, and FramePicture before a logo can replace
    // its image further down.
    BuildFrame(w);
    w.Open();
    rt::RestoreWindowPosition(w, PositionFileName.str(), "Main");

    // The configuration file stays open until the program ends.
    VersionText = "2.04";
    OpenDataFile(Configuration);

    const std::string settings = SettingsFileName.str();
    // A logo of the user's choice replaces the toolbar picture.
    if (const std::string logo = rt::GetIni(settings, kGlobalSettingsSection, "FrameLogo");
        !rt::RTrim(logo).empty())
        w.SetImage(FramePicture, std::string(rt::RTrim(logo)));

    // The version that ran last, and this one recorded in its place.
    const rt::FixedText<20> storedVersion{rt::GetIni(settings, kGlobalSettingsSection, "Version")};
    // Must follow the read of storedVersion above; the other way round the previous version would
    // be lost and the album offer would test the current one. It must also precede the next line,
    // so that the file holds the bare "2.04", which OfferAlbumsFromSongs can turn into a number at
    // the next start.
    rt::PutIni(settings, kGlobalSettingsSection, "Version", VersionText.str());
    // Turns "2.04" into "Version 2.04 (Internet Edition)" for display. Trimming keeps trailing
    // blanks from opening a gap before the bracket.
    VersionText = "Version " + std::string(rt::RTrim(VersionText.str())) + " (Internet Edition)";

    // MainLogo wins over FrameLogo.
    if (const std::string logo = rt::GetIni(settings, kSettingsSection, "MainLogo");
        !rt::RTrim(logo).empty())
        w.SetImage(FramePicture, std::string(rt::RTrim(logo)));

    // Runs before the album offer, so a yes there has the last word on AutoAddToAlbums.
    LoadSettings();

    // The song, album and media files open only now, beside the frame: on a large catalogue
    // their opening (each counts its records) would hold its first pixels for tens of
    // milliseconds. Nothing on the frame depends on them; its commands wait meanwhile.
    OpenFiles(files);
    OfferAlbumsFromSongs(storedVersion.str());

    bool published = false;
    // Only a frame that finds FrameThread at 0 publishes itself. If another frame already holds
    // it, its thread and numbers stay in place, and this one returns false so that its CloseFrame
    // leaves them alone.
    if (FrameThread == 0) {
        FrameThread = rt::Thread();
        PublishMenuNumbers(true);
        published = true;
    }
    // The session end reaches the frame from here on.
    rt::CloseDownOnSessionEnd();
    return published;
}

// ---- event loop ---------------------------------------------------------------------------

void FrameLoop(rt::Window& w) {
    // The number StartProcedure gave for the splash while it still has to be closed, else 0.
    rt::Long splash = 0;
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            // Reached only after OpenFrame has returned, so the files are open and the album offer
            // is answered before the splash appears.
            splash = StartProcedure(kSplashWindow);
            w.Display();
            break;
        case rt::Event::CloseDown:
            // Every child window runs its own close routine before the frame closes.
            rt::CloseDownOthers();
            break;
        case rt::Event::Accepted:
            // The first command closes the splash, and is carried out as usual.
            if (splash != 0) {
                // Done once: setting the number to 0 keeps later commands from closing a splash
                // that has already gone.
                CloseSplash(splash);
                splash = 0;
            }
            // Commands posted by other threads with a FrameMenu number come through here as well,
            // so they behave exactly like clicks.
            RunCommand(w, ev->control);
            break;
        default:
            // Everything else takes the standard handling, including the CloseWindow event that
            // the Exit item posts. Exit does not leave the loop itself; the loop ends when Accept
            // returns nothing.
            rt::DefaultEvent(w, *ev);
            break;
        }
    }
}

// ---- close routine ------------------------------------------------------------------------

void CloseFrame(rt::Window& w, FileUse& files, bool published) {
    // Gives up the use of the files that OpenFiles opened through the same object.
    files.Release();
    // Both tests guard the shared state: this frame must have published it, and the thread
    // recorded must still be its own. Clearing it otherwise would cut other threads off from a
    // frame that is still open.
    if (published && FrameThread == rt::Thread()) {
        FrameThread = 0;
        PublishMenuNumbers(false);
    }
    // The position is saved while the window is still open, under the same file and name, "Main",
    // that OpenFrame restores it from.
    rt::SaveWindowPosition(w, PositionFileName.str(), "Main");
    w.Close();
}

} // namespace

// SettingsFileName is set first because OpenFrame reads and writes settings through it, and the
// procedures are registered before the frame can call or start one by name.
void Main() {
    // The settings file, the pending request and the compile information.
    SettingsFileName = kSettingsFile;
    // Declared before the files and the window, so it is destroyed last: locals go in reverse
    // order, first the window, then the file use, then this scope.
    ProcedureScope scope;
    // The frame's own windows and the housekeeping of the menu, the preferences and the
    // album offer; names that have a procedure already keep it.
    RegisterShellProcedures(true);
    // Has to be done before OpenFrame, since the album offer can call a housekeeping procedure
    // while the frame is still opening.
    RegisterHousekeepingProcedures(true);

    // The song, album and media files stay open for the whole run.
    FileUse files{&Album, &Media, &Tunedeck};
    // The window object outlives the loop; CloseFrame closes it explicitly, after the files are
    // released and its position is saved.
    rt::Window w("Tunedeck Pro", 520, 330);
    const bool published = OpenFrame(w, files);
    FrameLoop(w);
    CloseFrame(w, files, published);
}

} // namespace tdp
