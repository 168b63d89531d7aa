// The main frame: open routine, menu and toolbar, event loop, close routine.
#include "shell/main_frame.h"

#include "catalogue/housekeeping/housekeeping.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"
#include "shell/about.h"
#include "shell/file_manager.h"
#include "shell/preferences.h"
#include "shell/setup_wizard.h"
#include "shell/splash.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QToolBar>
#include <QUrl>
#include <filesystem>
#include <map>

namespace tdp {

rt::Long FrameThread = 0;
FrameMenuNumbers FrameMenu;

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

std::string_view SongBrowseFor(std::string_view interfaceSetting) {
    return rt::RTrim(interfaceSetting) == "Explorer" ? "XploreSongs" : "BrowseSongs";
}

std::string_view AlbumBrowseFor(std::string_view interfaceSetting) {
    return rt::RTrim(interfaceSetting) == "Explorer" ? "XploreAlbums" : "BrowseAlbums";
}

int FrameWindowProc(FrameMessage message, bool reallyEnding) {
    switch (message) {
    case FrameMessage::QueryEndSession:
        return 1;
    case FrameMessage::EndSession:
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
    kFileMenu = -101,
    kEditMenu = -102,
    kBrowseMenu = -103,
    kWindowMenu = -104,
    kHelpMenu = -105
};

struct MenuEntry {
    int number;
    int parent; // 0: the menu bar
    const char* caption;
    const char* hint;     // "" none
    const char* shortcut; // "" none
    bool submenu = false;
    bool separatorBefore = false;
};

// The menu in screen order.
const MenuEntry kMenu[] = {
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

// Commands that start a procedure on a thread of its own, with the stack it is known by.
struct Started {
    const char* procedure;
    std::size_t stack;
};
const std::map<int, Started> kStarted = {
    {MenuCDPlayer, {"IntegratedCDPlayer", 25000}},
    {MenuSetupWizard, {"SetupWizard", 25000}},
    {MenuCsvImport, {"ImportSongsCSV", 25000}},
    {MenuCsvExport, {"ExportSongsCSV", 25000}},
    {MenuDatabaseImport, {"ImportAlbumsSelection", 25000}},
    {MenuDatabaseExport, {"ExportAlbumsSelection", 25000}},
    {MenuCreateAlbums, {"CreateAlbumsFromSongs", 25000}},
    {MenuSideDiscToOne, {"SetSideDiscToOne", 25000}},
    {MenuAlbumTimes, {"CalculateAlbumTimes", 25000}},
    {MenuDeleteAlbums, {"DeleteAlbumsSelection", 25000}},
    {MenuRenameAudio, {"RenameWAVMP3Files", 25000}},
    {MenuDeleteAudio, {"DeleteWAVMP3Files", 25000}},
    {MenuLoadDirectory, {"LoadFromDirectory", 25000}},
    {MenuLoadClipboard, {"LoadFromClipboard", 25000}},
    {MenuMultiCompilation, {"ToolMultiCompilationWizard", 25000}},
    {MenuSongsToClipboard, {"PutSongsOnClipboard", 25000}},
    {MenuExportAlbumsCsv, {"ExportAlbumsCSV", 25000}},
    {MenuBoth, {"BrowseAlbumsAndSongs", 50000}},
    {MenuAddAlbum, {"AlbumWizard", 25000}},
    {MenuAddCddb, {"CDDBWizard", 25000}},
    {MenuQuickCompilation, {"AddCompilation", 25000}},
    {MenuQuickSingleArtist, {"AddSingleArtist", 25000}},
    {MenuAddLabel, {"LabelWizard", 25000}},
    {MenuSubmitCddb, {"CDDBSubmissionWizard", 25000}},
    {MenuLabels, {"BrowseLabels", 25000}},
    {MenuPlayLists, {"BrowsePlayLists", 25000}},
    {MenuCategories, {"BrowseCategories", 25000}},
    {MenuMedia, {"BrowseMedia", 25000}},
    {MenuSongsByArtist, {"ReportSongsByArtist", 50000}},
    {MenuSongsByTitle, {"ReportSongsByTitle", 50000}},
    {MenuSongsByAlbum, {"ReportSongsByAlbum", 50000}},
    {MenuSongsByMedia, {"ReportSongsByMedia", 50000}},
    {MenuSongsByCategory, {"ReportSongsByCategory", 25000}},
    {MenuSongsByBPM, {"ReportSongsByBPM", 25000}},
    {MenuSongsWizard, {"ReportWizardSongs", 25000}},
    {MenuAlbumsByArtist, {"ReportAlbumsByArtist", 25000}},
    {MenuAlbumsByAlbum, {"ReportAlbumsByAlbum", 25000}},
    {MenuAlbumsByFileNumber, {"ReportAlbumsByFileNumber", 25000}},
    {MenuAlbumsByCategory, {"ReportAlbumsByCategory", 25000}},
    {MenuAlbumsWithSongs, {"ReportAlbumsWithSongs", 25000}},
    {MenuBinderPages, {"CDBinderPages", 25000}},
    {MenuAlbumsWizard, {"ReportWizardAlbums", 25000}},
    {MenuPaperSaverByArtist, {"ReportPaperSaverByArtist", 25000}},
    {MenuPaperSaverByTitle, {"ReportPaperSaverByTitle", 25000}},
    {MenuLabelsReport, {"BrowseLabels", 25000}},
    {MenuPlaylistsReport, {"BrowsePlayLists", 25000}},
    {MenuDJLog, {"ReportDJLog", 25000}},
    {MenuAbout, {"AboutBox", 25000}},
    {ButtonLabels, {"BrowseLabels", 25000}},
    {ButtonPlaylists, {"BrowsePlayLists", 25000}},
    {ButtonPlayCD, {"IntegratedCDPlayer", 25000}},
};

void PublishMenuNumbers(bool open) {
    if (!open) {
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

// The help file lives beside the program; its name is the one the program start set.
void ShowHelp() {
    namespace fs = std::filesystem;
    const std::string name = HelpFileName.empty() ? "TDP.HLP" : HelpFileName;
    std::error_code ec;
    const std::string folded = rt::FoldCase(name);
    for (auto it = fs::directory_iterator(ProgramFolder(), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (rt::FoldCase(it->path().filename().string()) == folded) {
            QDesktopServices::openUrl(
                QUrl::fromLocalFile(QString::fromStdString(it->path().string())));
            return;
        }
    }
    rt::Message("The help file " + name + " is not installed.", "Help", rt::Icon::Information);
}

void BuildFrame(rt::Window& w) {
    w.Frame().Resizable();
    w.SetFont("MS Sans Serif", 8);
    w.SetWindowIcon("RORURE.ICO");
    for (const MenuEntry& e : kMenu) {
        if (e.separatorBefore)
            w.MenuSeparator(e.parent);
        rt::Control c = e.submenu ? w.Menu(e.number, e.caption, e.parent)
                                  : w.Item(e.number, e.caption, e.parent);
        if (*e.hint)
            c.Hint(e.hint);
        if (*e.shortcut)
            c.Shortcut(e.shortcut);
    }
    w.ToolButton(ButtonAlbums, "Albums", "NOTEPAGE.ICO");
    w.ToolButton(ButtonSongs, "Songs", "NOTE.ICO");
    w.ToolButton(ButtonLabels, "Labels", "Notepad.ico");
    w.ToolButton(ButtonPlaylists, "Playlists", "SMM_PLAY.ICO");
    w.ToolButton(ButtonPlayCD, "Play CD", "SMCD.ICO");
    if (QToolBar* bar = w.MainWindow()->findChild<QToolBar*>()) {
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setMovable(false);
        bar->setIconSize(QSize(32, 32));
        // The picture sits at the far end of the toolbar.
        auto* spacer = new QWidget;
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(spacer);
    }
    w.ToolImage(FramePicture, "tdptoolb.gif");
}

} // namespace

void Main() {
    // The settings file, the pending request and the compile information.
    SettingsFileName = kSettingsFile;
    ProcedureScope scope;
    if (!IsRegistered("AboutBox"))
        RegisterProcedure("AboutBox", AboutBox);
    if (!IsRegistered("FileManager"))
        RegisterFileManager();
    // The housekeeping processes of the menu, the preferences and the album offer.
    RegisterHousekeeping(true);
    if (!IsRegistered("SplashWindow"))
        RegisterProcedure("SplashWindow", SplashWindow);
    if (!IsRegistered("SetupWizard"))
        RegisterProcedure("SetupWizard", SetupWizard);
    if (!IsRegistered("Preferences"))
        RegisterProcedure("Preferences", Preferences);

    // The song, album and media files stay open for the whole run.
    FileUse files{&Album, &Media, &Tunedeck};
    files.Open();

    // A new catalogue starts with the standard media formats.
    if (Media.Records() == 0) {
        for (std::string_view name : kDefaultMedia) {
            Media.Clear();
            MED.Media = name;
            Media.Add(); // a failing add leaves the format out; nothing to tell the user
        }
    }

    // The window, where the user left it.
    rt::Window w("Tunedeck Pro", 520, 330);
    BuildFrame(w);
    w.Open();
    rt::RestoreWindowPosition(w, PositionFileName.str(), "Main");

    // 5, 6. The configuration file stays open until the program ends.
    VersionText = "2.04";
    OpenDataFile(Configuration);

    const std::string settings = SettingsFileName.str();
    // A logo of the user's choice replaces the toolbar picture.
    if (const std::string logo = rt::GetIni(settings, kGlobalSettingsSection, "FrameLogo");
        !rt::RTrim(logo).empty())
        w.SetImage(FramePicture, std::string(rt::RTrim(logo)));

    // 8, 9. The version that ran last, and this one recorded in its place.
    const rt::FixedText<20> storedVersion{rt::GetIni(settings, kGlobalSettingsSection, "Version")};
    rt::PutIni(settings, kGlobalSettingsSection, "Version", VersionText.str());
    VersionText = "Version " + std::string(rt::RTrim(VersionText.str())) + " (Internet Edition)";

    // MainLogo wins over FrameLogo.
    if (const std::string logo = rt::GetIni(settings, kSettingsSection, "MainLogo");
        !rt::RTrim(logo).empty())
        w.SetImage(FramePicture, std::string(rt::RTrim(logo)));

    // The user's settings.
    LoadSettings();

    // Songs without albums: offer to build the album file from them.
    if (Album.Records() == 0 && Tunedeck.Records() > 0 &&
        rt::TextToReal(storedVersion.str()) < 50.1) {
        const int answer = rt::Message(
            "Do you want to copy your album information from the general music database into "
            "the album database? (Recommended)",
            "Album Database Empty", rt::Icon::Question, rt::ButtonYes + rt::ButtonNo);
        if (answer == rt::ButtonYes) {
            CallProcedure("CreateAlbumsFromSongs");
            AutoAddToAlbums = "1";
            rt::PutIni(kSettingsFile, kSettingsSection, "AutoAddToAlbums", "1");
        }
    }

    // Other threads find the frame and its menu numbers.
    bool published = false;
    if (FrameThread == 0) {
        FrameThread = rt::Thread();
        PublishMenuNumbers(true);
        published = true;
    }

    // The session end reaches the frame from here on.
    rt::CloseDownOnSessionEnd();

    rt::Long splash = 0;
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            splash = StartProcedure("SplashWindow");
            w.Display();
            break;
        case rt::Event::GainFocus:
            w.Display();
            break;
        case rt::Event::Rejected:
            rt::Beep();
            w.Display(ev->control);
            w.Select(ev->control);
            break;
        case rt::Event::CloseDown:
            // Every child window runs its own close routine before the frame closes.
            rt::CloseDownOthers();
            break;
        case rt::Event::Accepted: {
            if (splash != 0) {
                CloseSplash(splash);
                splash = 0;
            }
            const int n = ev->control;
            if (auto it = kStarted.find(n); it != kStarted.end()) {
                StartProcedure(it->second.procedure, it->second.stack);
                break;
            }
            switch (n) {
            case MenuSetup:
                CallProcedure("Preferences");
                break;
            case MenuBackupRestore:
                // Whether it started is not looked at: the frame only redisplays.
                StartProgram("qorback", {std::string(kBackupFileList)});
                w.Display();
                break;
            case MenuTestIntegrity:
                if (AskTestLinkIntegrity())
                    StartProcedure("TestLinkIntegrity", 25000);
                break;
            case MenuPrintSetup:
                rt::PrinterSetupDialog();
                break;
            case MenuExit:
                w.Post(rt::Event::CloseWindow);
                break;
            case MenuCut:
                rt::EditCut();
                break;
            case MenuCopy:
                rt::EditCopy();
                break;
            case MenuPaste:
                rt::EditPaste();
                break;
            case MenuAlbums:
            case ButtonAlbums:
                StartProcedure(AlbumBrowseFor(Interface.str()), 25000);
                break;
            case MenuSongs:
            case ButtonSongs:
                StartProcedure(SongBrowseFor(Interface.str()), 25000);
                break;
            case MenuReportDesigner:
                if (!StartProgram("rd4tdp", {}))
                    rt::Message(std::string(kReportDesignerNotFound), "Error", rt::Icon::None,
                                rt::ButtonOk);
                break;
            case MenuTile:
                rt::TileWindows();
                break;
            case MenuCascade:
                rt::CascadeWindows();
                break;
            case MenuArrangeIcons:
                rt::ArrangeIcons();
                break;
            case MenuHelpContents:
            case MenuHelpSearch:
            case MenuHelpHowTo:
                ShowHelp();
                break;
            case MenuTips:
                CallRequest = ChangeRequest;
                CallProcedure("UpdateTDPTips");
                break;
            default:
                break;
            }
            break;
        }
        default:
            break;
        }
    }

    // Close routine.
    files.Release();
    if (published && FrameThread == rt::Thread()) {
        FrameThread = 0;
        PublishMenuNumbers(false);
    }
    rt::SaveWindowPosition(w, PositionFileName.str(), "Main");
    w.Close();
}

} // namespace tdp
