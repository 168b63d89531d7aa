// The designer's frame and its about window.
#include "designer/designer_frame.h"

#include "core/files.h"
#include "core/help.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/start.h"
#include "designer/designer_data.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/engine/design_files.h"
#include "runtime/engine/report_designer.h"
#include "runtime/ui/menu_table.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

namespace tdp::designer {

namespace {

// Builds the designer's frame window from tables and turns menu choices into actions. Main opens
// the window and waits for events: a toolbar number is posted to the active child's thread, and
// another accepted number goes to RunCommand. RunCommand handles the fixed commands in its switch
// and looks the rest up in kReports, which pairs a menu number with a procedure name and a stack
// size. A new report therefore needs a row in kMenu and one in kReports under the same number,
// besides a registered procedure. Main and About each keep their window position under their own
// section of the settings file.
enum : int {
    kFileMenu = -101,
    kEditMenu = -102,
    kReportsMenu = -103,
    kSongsMenu = -104,
    kAlbumsMenu = -105,
    kWindowMenu = -106,
    kHelpMenu = -107
};

// Each row gives its own number, the number of the row it hangs under (0 for a top-level menu),
// its text and its description. Parents are numbered from -101 down, clear of the commands -1 to
// -33, so a parent matches no case in RunCommand and no row in kReports. MenuSongsByTitle (-9),
// for example, hangs under kSongsMenu (-104), which hangs under kReportsMenu (-103), which hangs
// under 0.
const rt::MenuRow kMenu[] = {
    {kFileMenu, 0, "&File", "", "", true},
    {MenuBackupRestore, kFileMenu, "&Backup/Restore", "Backup and Restore Databases"},
    {MenuPrintSetup, kFileMenu, "&Print Setup ...", "Setup printer", "", false, true},
    {MenuExit, kFileMenu, "E&xit", "Exit this application", "", false, true},
    {kEditMenu, 0, "&Edit", "", "", true},
    {MenuCut, kEditMenu, "Cu&t", "Remove item to Windows Clipboard"},
    {MenuCopy, kEditMenu, "&Copy", "Copy item to Windows Clipboard"},
    {MenuPaste, kEditMenu, "&Paste", "Paste contents of Windows Clipboard"},
    {kReportsMenu, 0, "&Reports", "Report data", "", true},
    {MenuDesigner, kReportsMenu, "&Designer", "Design Reports"},
    {kSongsMenu, kReportsMenu, "Songs", "", "", true, true},
    {MenuSongsByArtist, kSongsMenu, "by Artist", "Print ordered by Songs By Artist"},
    {MenuSongsByTitle, kSongsMenu, "by Title", "Print ordered by Songs By Title"},
    {MenuSongsByAlbum, kSongsMenu, "by Album", "Print ordered by Songs By Album"},
    {MenuSongsByMedia, kSongsMenu, "by Media", "Print ordered by Songs By Media"},
    {MenuSongsByCategory, kSongsMenu, "by Category", "Print ordered by Songs By Category"},
    {MenuSongsByChartNumber, kSongsMenu, "by Chart Number", "Print ordered by By Chart Number"},
    {MenuSongsByUDK, kSongsMenu, "by User Defined Key", "Print ordered by By User Defined Key"},
    {MenuSongsByBPM, kSongsMenu, "by BPM", "Print ordered by BPM"},
    {MenuSongsByMix, kSongsMenu, "by Mix", "Print ordered by Mix"},
    {kAlbumsMenu, kReportsMenu, "Albums", "", "", true},
    {MenuAlbumsByAlbum, kAlbumsMenu, "by Album", "Print ordered by Album"},
    {MenuAlbumsByArtist, kAlbumsMenu, "by Artist", "Print ordered by Artist"},
    {MenuAlbumsByFileNumber, kAlbumsMenu, "by File Number", "Print ordered by File Number"},
    {MenuAlbumsByCategory, kAlbumsMenu, "by Category", "Print ordered by Category"},
    {MenuAlbumsByCategoryArtist, kAlbumsMenu, "by Category/Artist",
     "Print ordered by Category/Artist"},
    {MenuCDCovers, kReportsMenu, "CD Covers", "Single album CD Cover-style report"},
    {MenuPlaylistDetails, kReportsMenu, "Print Playlist (Details)", "Print ordered by Playlist", "",
     false, true},
    {MenuPlaylists, kReportsMenu, "Print Playlists (Descriptions Only)",
     "Print Playlist Descriptions"},
    {MenuCategories, kReportsMenu, "Print Categories", "Print ordered by Category", "", false, true},
    {MenuMediaTypes, kReportsMenu, "Print Media Types", "Print ordered by Media Types"},
    {kWindowMenu, 0, "&Window", "Create and Arrange windows", "", true},
    {MenuTile, kWindowMenu, "T&ile", "Make all open windows visible"},
    {MenuCascade, kWindowMenu, "&Cascade", "Stack all open windows"},
    {MenuArrangeIcons, kWindowMenu, "&Arrange Icons", "Align all window icons"},
    {kHelpMenu, 0, "&Help", "Windows Help", "", true},
    {MenuHelpContents, kHelpMenu, "&Contents", "View the contents of the help file"},
    {MenuHelpSearch, kHelpMenu, "&Search for Help On...", "Search for help on a subject"},
    {MenuHelpHowTo, kHelpMenu, "&How to Use Help", "How to use Windows Help"},
    {MenuAbout, kHelpMenu, "&About", "", "", false, true},
};

// One toolbar button. Its number is what the accepted event carries, and it must lie within the
// range that Main forwards to the child windows.
struct ToolEntry {
    int number;
    const char* tip;
    const char* icon;
};

// Left to right.
const ToolEntry kToolbar[] = {
    {ToolTop, "Go to the First Page", "VCRFIRST.ICO"},
    {ToolPageUp, "Go to the Prior Page", "VCRPRIOR.ICO"},
    {ToolUp, "Go to the Prior Record", "VCRUP.ICO"},
    {ToolLocate, "Locate record", "FIND.ICO"},
    {ToolDown, "Go to the Next Record", "VCRDOWN.ICO"},
    {ToolPageDown, "Go to the Next Page", "VCRNEXT.ICO"},
    {ToolBottom, "Go to the Last Page", "VCRLAST.ICO"},
    {ToolSelect, "Select This Record", "MARK.ICO"},
    {ToolInsert, "Insert a New Record", "INSERT.ICO"},
    {ToolChange, "Edit This Record", "EDIT.ICO"},
    {ToolDelete, "Delete This Record", "DELETE.ICO"},
    {ToolHistory, "Previous value", "DITTO.ICO"},
    {ToolHelp, "Get Help", "HELP.ICO"},
};

// Stack sizes handed on when a menu command starts a thread. The CD covers and the about window
// take the smaller one below; the other rows of kReports take this one.
constexpr std::size_t kStack = 50000;
constexpr std::size_t kSmallStack = 25000;

// Ties a menu number to the procedure it starts. The procedure is held by name, so that name must
// be registered before the item is chosen; DesignerStart does this before it runs the frame.
struct ReportItem {
    int number;
    ProcName procedure;
    std::size_t stack;
};

// RunCommand walks the whole table and does not stop at a match, so a number listed twice would
// start two procedures. Keep each number in one row.
const ReportItem kReports[] = {
    {MenuDesigner, kTHEREPORTDESIGNER, kStack},
    {MenuCDCovers, kDesignedCDCovers, kSmallStack},
    {MenuPlaylistDetails, kDesignedPlaylistDetails, kStack},
    {MenuPlaylists, kDesignedPlaylists, kStack},
    {MenuCategories, kDesignedCategories, kStack},
    {MenuMediaTypes, kDesignedMediaTypes, kStack},
    {MenuSongsByArtist, kDesignedSongsByArtist, kStack},
    {MenuSongsByTitle, kDesignedSongsByTitle, kStack},
    {MenuSongsByAlbum, kDesignedSongsByAlbum, kStack},
    {MenuSongsByMedia, kDesignedSongsByMedia, kStack},
    {MenuSongsByCategory, kDesignedSongsByCategory, kStack},
    {MenuSongsByChartNumber, kDesignedSongsByChartNumber, kStack},
    {MenuSongsByUDK, kDesignedSongsByUDK, kStack},
    {MenuSongsByBPM, kDesignedSongsByBPM, kStack},
    {MenuSongsByMix, kDesignedSongsByMix, kStack},
    {MenuAlbumsByAlbum, kDesignedAlbumsByAlbum, kStack},
    {MenuAlbumsByArtist, kDesignedAlbumsByArtist, kStack},
    {MenuAlbumsByFileNumber, kDesignedAlbumsByFileNumber, kStack},
    {MenuAlbumsByCategory, kDesignedAlbumsByCategory, kStack},
    {MenuAlbumsByCategoryArtist, kDesignedAlbumsByCategoryArtist, kStack},
};

// Menu and toolbar come from the two tables, so a new command or button is a new row there and not
// a change here. The buttons get an empty text and are told apart by icon and tip.
void BuildFrame(rt::Window& w) {
    w.Frame().Resizable();
    w.SetFont("MS Sans Serif", 8);
    w.SetWindowIcon("022.ICO");
    rt::BuildMenu(w, kMenu);
    for (const ToolEntry& t : kToolbar)
        w.ToolButton(t.number, "", t.icon).Tip(t.tip);
}

// Carries out one accepted control of the frame. A number with a case returns from inside the
// switch; one without falls through to the table of reports, and a number found in neither place
// does nothing.
void RunCommand(rt::Window& w, int number) {
    switch (number) {
    case MenuBackupRestore:
        // Whether it started is not looked at: the frame only redisplays.
        StartProgram("qorback", {std::string(kDesignerBackupList)});
        w.Display();
        return;
    case MenuPrintSetup:
        rt::PrinterSetupDialog();
        return;
    case MenuExit:
        // Posting the close instead of closing here lets Main's loop end by itself, so the design
        // files are released and the position is saved on the way out.
        w.Post(rt::Event::CloseWindow);
        return;
    case MenuCut:
        rt::EditCut();
        return;
    case MenuCopy:
        rt::EditCopy();
        return;
    case MenuPaste:
        rt::EditPaste();
        return;
    case MenuTile:
        rt::TileWindows();
        return;
    case MenuCascade:
        rt::CascadeWindows();
        return;
    case MenuArrangeIcons:
        rt::ArrangeIcons();
        return;
    // The three help items lead to the same call; nothing tells ShowHelp which of them was chosen.
    case MenuHelpContents:
    case MenuHelpSearch:
    case MenuHelpHowTo:
        ShowHelp();
        return;
    case MenuAbout:
        // The about window gets a thread of its own, so the frame goes on taking events while it
        // is open.
        rt::Start(About, kSmallStack);
        return;
    default:
        break;
    }
    // MenuSongsByBPM (-15), for example, has no case above; its row here starts
    // kDesignedSongsByBPM with a stack of 50000.
    for (const ReportItem& r : kReports)
        if (r.number == number)
            StartProcedure(r.procedure, r.stack);
}

} // namespace

// Does not return until the frame's event loop has ended, which is what lets DesignerStart tear
// the catalogue files down right after the call.
void Main() {
    ProcedureScope scope;
    // The design files stay open while the frame is: the reports only count their uses.
    FileUse engineFiles{&R_Design, &R_Types, &R_StdDes};
    engineFiles.Open();

    rt::Window w(std::string(kDesignerTitle), 480, 300);
    BuildFrame(w);
    w.Open();
    // The section name must match the one used for saving below, or the saved position would not
    // be found again.
    rt::RestoreWindowPosition(w, kDesignerIniFile, "Main");
    rt::CloseDownOnSessionEnd();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::CloseDown:
            rt::CloseDownOthers();
            break;
        case rt::Event::Accepted:
            // ToolInsert (2000) to ToolHelp (2012) form one unbroken run, so two comparisons cover
            // the toolbar. Menu numbers are negative and cannot fall into it.
            if (ev->control >= ToolInsert && ev->control <= ToolHelp) {
                // The active child's list takes the button as its own key.
                if (const rt::Long child = rt::ActiveChildThread())
                    rt::Post(rt::Event::Accepted, ev->control, child);
                // The press counts as handled even when no child is active. It is then dropped, as
                // a toolbar number means nothing to the frame itself.
                break;
            }
            RunCommand(w, ev->control);
            break;
        default:
            rt::DefaultEvent(w, *ev);
            break;
        }
    }
    engineFiles.Release();
    // The position is read from the window, so this comes before Close.
    rt::SaveWindowPosition(w, kDesignerIniFile, "Main");
    w.Close();
}

// The picture and the text need no handling, so the loop watches the one button. As the default
// button it answers to Enter as well.
void About() {
    ProcedureScope scope;
    constexpr int kPicture = 1, kText = 2, kClose = 5;
    rt::Window w("About", 150, 110);
    w.Image(kPicture, "tdp2000a.gif", {10, 6, 130, 60});
    w.String(kText, "Report Designer", {10, 70, 130, 10});
    w.Button(kClose, "Cl&ose", {52, 88, 45, 14}).Default();
    w.Open();
    rt::RestoreWindowPosition(w, kDesignerIniFile, "About");
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::Accepted && ev->control == kClose)
            w.Post(rt::Event::CloseWindow);
    }
    rt::SaveWindowPosition(w, kDesignerIniFile, "About");
}

} // namespace tdp::designer
